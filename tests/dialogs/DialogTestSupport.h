#pragma once

#include "ErrorPresenter.h"
#include "GameMessage.h"
#include "TDXPlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

/// Stands in for the modal error box: records what it would have shown.
class ErrorRecorder : public framework::ErrorPresenter
{
public:
    void present(const QString &caption, const QString &text) override { shown.append({caption, text}); }

    /// The texts shown, without their captions.
    QStringList texts() const
    {
        QStringList result;
        for (const auto &entry : shown)
            result.append(entry.second);
        return result;
    }

    QList<QPair<QString, QString>> shown;
};

/// Runs steps on the next modal dialog of type Dialog once it is up, from inside its own
/// event loop. If a check in the steps failed and the dialog is still open, it is rejected,
/// so that a failing test never hangs in the dialog's loop.
template<typename Dialog>
void whenModal(std::function<void(Dialog &)> steps)
{
    QTimer::singleShot(0, [steps] {
        QPointer<Dialog> dialog;
        const bool up = QTest::qWaitFor([&] {
            dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            return !dialog.isNull();
        }, 10000);
        if (!up) {
            QTest::qFail("the modal dialog never came up", __FILE__, __LINE__);
            return;
        }
        steps(*dialog);
        if (dialog && dialog->isVisible() && QTest::currentTestFailed())
            dialog->reject();
    });
}

/// The object names of the widgets that take the focus one after another on Tab, starting at first.
inline QStringList tabChain(QWidget *first, int count)
{
    QStringList names;
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < count; ++i) {
        QWidget *focused = QApplication::focusWidget();
        names.append(focused ? focused->objectName() : QString());
        if (focused)
            QTest::keyClick(focused, Qt::Key_Tab);
    }
    return names;
}

/// Whether the windows' font is one with the classic dialog font's widths, for which the
/// captions are laid out (a metric twin of Arial).
inline bool arialMetrics(const QWidget *window)
{
    static const QStringList twins{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")};
    return twins.contains(QFontInfo(window->font()).family());
}

/// The controls of a window whose caption does not fit into the control, in the window's font.
inline QStringList overflowingCaptions(const QWidget *window)
{
    QStringList overflowing;
    const auto check = [&](const QWidget *control, const QString &caption, int room) {
        if (control->fontMetrics().horizontalAdvance(caption) > room)
            overflowing.append(control->objectName() + QStringLiteral(": ") + caption);
    };
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->text().isEmpty())
            continue;
        if (qobject_cast<const QCheckBox *>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            check(button, button->text(), button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width());
        } else {
            check(button, button->text(), button->width() - 6);
        }
    }
    for (const QGroupBox *group : window->findChildren<QGroupBox *>())
        check(group, group->title(), group->width() - 16);
    for (const QLabel *label : window->findChildren<QLabel *>())
        check(label, label->text(), label->width());
    return overflowing;
}

/// Times small enough for tests, large enough for a loaded machine.
inline session::TDXPlayTiming testTiming()
{
    session::TDXPlayTiming timing;
    timing.searchMs = 300;
    timing.directedSearchMs = 1500;
    timing.heartbeatMs = 50;
    timing.peerTimeoutMs = 3000;
    timing.handshakeMs = 1000;
    timing.joinTimeoutMs = 3000;
    return timing;
}

/// Keeps a component's discovery to a small range of loopback ports of the test's own.
inline void useTestNetwork(session::TDXPlay &component, quint16 discoveryPort)
{
    session::TDXPlayNetwork network;
    network.discoveryPort = discoveryPort;
    network.discoveryPortCount = 4;
    network.broadcast = false;
    component.setNetwork(network);
    component.setTiming(testTiming());
}

/// Points a component's TCP/IP provider at this machine, on any free port.
inline void useLoopback(session::TDXPlay &component)
{
    component.TCPIPSetting.Enabled = true;
    component.TCPIPSetting.HostName = QStringLiteral("127.0.0.1");
    component.TCPIPSetting.Port = 0;
}

/// A game message as it arrived, with its sender.
struct ReceivedMessage
{
    quint32 from = 0;
    qint32 code = 0;
    QString text;

    friend bool operator==(const ReceivedMessage &, const ReceivedMessage &) = default;
};

inline char *toString(const ReceivedMessage &message)
{
    return QTest::toString(QStringLiteral("from %1 code %2 '%3'").arg(message.from).arg(message.code).arg(message.text));
}

/// A bare session component: another player of the session, keeping the game messages it receives.
class Peer
{
public:
    Peer(QString name, quint16 discoveryPort) : name(std::move(name))
    {
        useTestNetwork(dx, discoveryPort);
        useLoopback(dx);
        dx.OnMessage = [this](session::TDXPlay &, const session::TDXPlayPlayer &from, const char *data, int size) {
            if (const std::optional<messaging::TGameMessage> message = messaging::decodeGameMessage(data, size))
                received.append({from.Id, message->Code, message->Text});
        };
    }

    void host(const QString &sessionName)
    {
        dx.SelectProvider(QStringLiteral("TCP/IP"));
        dx.OpenSession(true, sessionName, name);
    }

    void join(const QString &sessionName)
    {
        dx.SelectProvider(QStringLiteral("TCP/IP"));
        dx.FindSessions();
        dx.OpenSession(false, sessionName, name);
    }

    quint32 id() const { return dx.LocalPlayerId(); }

    QString name;
    session::TDXPlay dx;
    QList<ReceivedMessage> received;
};
