#pragma once

#include <QDialog>

namespace framework {
class Application;
}

/// The About box, the same in both programs.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(framework::Application &app, QWidget *parent = nullptr);
    ~TAboutBox() override;

private:
    framework::Application &m_app;
};
