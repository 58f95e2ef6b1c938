#pragma once

#include "ProgramVariant.h"

#include <QMainWindow>

#include <functional>

class QPlainTextEdit;
class QTableWidget;
class QPushButton;
class QGroupBox;

namespace framework {
class Application;
}

/// The main window of both programs: the log, the board grid, the buttons, the menu,
/// the speed bar and the status line.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    TMainForm(framework::Application &app, messaging::ProgramVariant variant, QWidget *parent = nullptr);
    ~TMainForm() override;

    /// Appends one line at the end of the log.
    void AddLogLine(const QString &line);
    /// The text of a board cell by column 0 to 7 and row 0 to 6.
    QString CellText(int col, int row) const;
    void SetCellText(int col, int row, const QString &text);

    // The buttons' handlers, bound by the program; each runs guarded by the error box.
    std::function<void()> Button1Click;
    std::function<void()> Button2Click;
    std::function<void()> Button3Click;
    std::function<void()> Button4Click;
    std::function<void()> Button5Click;
    std::function<void()> Button6Click;
    std::function<void()> Button7Click;

    QPlainTextEdit *Memo1 = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;  ///< client only
    QPushButton *Button4 = nullptr;  ///< client only
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button7 = nullptr;

private:
    framework::Application &m_app;
    messaging::ProgramVariant m_variant;
};
