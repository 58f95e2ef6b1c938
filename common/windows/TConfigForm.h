#pragma once

#include "ProgramVariant.h"

#include <QDialog>

namespace framework {
class Application;
}
namespace messaging {
class SessionModule;
}
namespace session {
class TDXPlay;
}

/// The connection dialog: provider, address settings, search, host (server) or join (client).
class TConfigForm : public QDialog
{
    Q_OBJECT

public:
    TConfigForm(framework::Application &app, messaging::SessionModule &module, QWidget *parent = nullptr);
    ~TConfigForm() override;

    /// The session component the dialog works on; set by the creator, not owned.
    session::TDXPlay *PlayComponent = nullptr;
    /// 1 once Host / Join has opened a session.
    int Tag = 0;

private:
    framework::Application &m_app;
    messaging::SessionModule &m_module;
};
