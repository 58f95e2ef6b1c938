#pragma once

#include <QDialog>

namespace framework {
class Application;
}
namespace messaging {
class SessionModule;
}

/// The chat window: a line to one player or to all, and the conversation record.
class TChatModForm1 : public QDialog
{
    Q_OBJECT

public:
    TChatModForm1(framework::Application &app, messaging::SessionModule &module, QWidget *parent = nullptr);
    ~TChatModForm1() override;

    /// Appends one line to the conversation record, whether the window is open or not.
    void AddRecordLine(const QString &line);

private:
    framework::Application &m_app;
    messaging::SessionModule &m_module;
};
