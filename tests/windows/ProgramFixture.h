#pragma once

#include "ClientProgram.h"
#include "ServerProgram.h"
#include "TMainForm.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

/// Either program, for tests that run the same cases over the server and the client.
class AnyProgram
{
public:
    explicit AnyProgram(bool server)
    {
        if (server)
            m_server = std::make_unique<ServerProgram>();
        else
            m_client = std::make_unique<ClientProgram>();
    }

    bool isServer() const { return m_server != nullptr; }
    TMainForm *mainForm() const { return m_server ? m_server->MainForm : m_client->MainForm; }
    TAboutBox *aboutBox() const { return m_server ? m_server->AboutBox : m_client->AboutBox; }
    QDialog *chatWindow() const;
    framework::Application &app() const { return m_server ? m_server->application() : m_client->application(); }
    QStringList creationOrder() const { return m_server ? m_server->CreationOrder : m_client->CreationOrder; }
    void show() const { m_server ? m_server->show() : m_client->show(); }
    int run() const { return m_server ? m_server->run() : m_client->run(); }

private:
    std::unique_ptr<ServerProgram> m_server;
    std::unique_ptr<ClientProgram> m_client;
};

/// Runs action on the first modal window that opens (a dialog shown with exec()), then
/// stops watching; the action must close the window. Waits up to the timeout for it.
inline void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = 10000)
{
    auto *timer = new QTimer;
    auto *deadline = new QTimer(timer);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, timer, &QObject::deleteLater);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start(10);
    deadline->start(timeoutMs);
}
