#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace framework {
class Application;
}

/// The About box, the same in both programs: the program icon, name and version, and
/// where to send inquiries. It is shown modally and closed with OK or Enter; F1 opens
/// its help topic.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(framework::Application &app, QWidget *parent = nullptr);
    ~TAboutBox() override;

    /// The help topic that F1 opens while the box is open.
    static constexpr int HelpContext = 12;
    static constexpr QPoint Place{103, 115};
    static constexpr QSize ClientSize{440, 249};

    QFrame *Panel1 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *Comments = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *OKButton = nullptr;

private:
    void showHelp();

    framework::Application &m_app;
};
