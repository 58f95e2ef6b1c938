#pragma once

#include "BoardReferee.h"
#include "ErrorRecorder.h"
#include "Guest.h"
#include "ServerProgram.h"
#include "TMainForm.h"
#include "TSCom1.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QStringList>

/// A whole server program hosting "Game" on loopback, with its error box replaced by a
/// recorder and a count of the session events its handlers have finished.
class ServerUnderTest
{
public:
    ServerUnderTest()
    {
        program.application().setErrorPresenter(&errors);
        session::TDXPlay &dx = program.SCom1->DXPlay1;
        dx.setNetwork(serverTestNetwork());
        dx.setTiming(serverTestTiming());
        // Count after the program's own handler, also when it throws.
        const auto counted = [](int &count, auto handler) {
            return [&count, handler](auto &&...args) {
                const Counter counter{count};
                handler(args...);
            };
        };
        dx.OnAddPlayer = counted(joins, dx.OnAddPlayer);
        dx.OnDeletePlayer = counted(leaves, dx.OnDeletePlayer);
        dx.OnMessage = counted(messages, dx.OnMessage);
    }

    /// Hosts the session as the connection dialog's Host does.
    void host()
    {
        session::TDXPlay &dx = program.SCom1->DXPlay1;
        dx.TCPIPSetting.Enabled = true;
        dx.TCPIPSetting.HostName = QStringLiteral("127.0.0.1");
        dx.TCPIPSetting.Port = 0;
        dx.SelectProvider(QStringLiteral("TCP/IP"));
        dx.OpenSession(true, QStringLiteral("Game"), QStringLiteral("Sysop"));
    }

    /// Hosts and then resets the table and the board, as a successful start-up does.
    void start()
    {
        host();
        table().ClearPlayerTable();
        program.Referee->ClearBoard();
    }

    quint32 id() const { return program.SCom1->DXPlay1.LocalPlayerId(); }
    messaging::PlayerGameTable &table() { return program.SCom1->PlayerGameData; }
    BoardReferee &referee() { return *program.Referee; }
    int slotOf(const Guest &guest) const { return program.SCom1->PlayerGameData.FindSlot(guest.id()); }

    QStringList log() const { return linesOf(program.MainForm->Memo1); }
    static QStringList linesOf(const QPlainTextEdit *edit)
    {
        return edit->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }

    /// Sends the guest a chat line of the server's own and waits for it: every record the
    /// server sent the guest before has then arrived too.
    bool probe(Guest &guest)
    {
        const qsizetype before = guest.received.size();
        program.SCom1->SendGameMessage(messaging::ChatLine, QStringLiteral("probe"), guest.id());
        return QTest::qWaitFor([&] { return guest.received.size() > before; }, 5000)
               && guest.received.last().text == QStringLiteral("probe")
               && guest.received.size() == before + 1;
    }

    ErrorRecorder errors;
    ServerProgram program;
    int joins = 0;
    int leaves = 0;
    int messages = 0;

private:
    struct Counter
    {
        int &count;
        ~Counter() { ++count; }
    };
};
