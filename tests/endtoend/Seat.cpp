/*
 * Drives one program only through its widgets with QTest key and mouse events. A Seat owns either
 * a ServerProgram or a ClientProgram, sends its error boxes to an ErrorRecorder, and points its
 * DXPlay1 at the test discovery ports, short timings and the venue's folder. Modal windows are
 * worked by whenModal: a zero-delay timer queued before the opening click runs inside the window's
 * modal loop, finds this seat's window, runs the steps and closes the window if it is still open.
 * host and join are built from startUp and connectDialog, and move waits until the client's board
 * has no pending moves.
 */
#include "Seat.h"

#include "ClientBoard.h"
#include "ClientProgram.h"
#include "ServerProgram.h"
#include "SessionModule.h"
#include "TCCom1.h"
#include "TChatModForm1.h"
#include "TConfigForm.h"
#include "TMainForm.h"
#include "TSCom1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace endtoend {

namespace {

/// Short enough for tests, long enough for a loaded machine.
session::TDXPlayTiming testTiming()
{
    session::TDXPlayTiming timing;
    timing.searchMs = 300;
    timing.directedSearchMs = 1500;
    timing.heartbeatMs = 50;
    // A peer is given up after 3000 ms, which is 60 heartbeats of 50 ms.
    timing.peerTimeoutMs = 3000;
    timing.handshakeMs = 1000;
    timing.joinTimeoutMs = 3000;
    return timing;
}

QPushButton *moveButton(const TMainForm &form, int code)
{
    // Codes 1 to 4 map to Button4 to Button7. Any other code gives null, so move() returns false
    // without clicking anything.
    switch (code) {
    case 1: return form.Button4;
    case 2: return form.Button5;
    case 3: return form.Button6;
    case 4: return form.Button7;
    default: return nullptr;
    }
}

} // namespace

QStringList ErrorRecorder::texts() const
{
    QStringList result;
    // Captions are dropped, and the texts keep the order in which they were presented.
    for (const auto &entry : shown)
        result.append(entry.second);
    return result;
}

QStringList ErrorRecorder::take()
{
    // Reading and then clearing lets the next check see only boxes shown after this call.
    const QStringList result = texts();
    shown.clear();
    return result;
}

void typeOver(QLineEdit *edit, const QString &text)
{
    // Ctrl+A selects everything and Delete removes it before the new keys. With empty text the
    // edit ends up empty.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void typeOver(QSpinBox *spin, int value)
{
    // The typed digits replace the text selected by Ctrl+A, so no Delete is needed here.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
}

void clickRow(QListWidget *list, int row)
{
    // The click lands at the centre of the item's rectangle, given in viewport coordinates, which
    // is where the mouse events must go.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void clickCell(QTableWidget *grid, int row, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
}

void pickProvider(TConfigForm &dialog, const QString &name)
{
    QComboBox *list = dialog.ProviderList;
    const int target = list->findText(name);
    // A provider that is not listed fails the check, and QVERIFY2 then returns before any key is
    // pressed.
    QVERIFY2(target >= 0, qPrintable(name));
    // The list is stepped by arrow keys rather than set directly, so each entry passed raises its
    // own provider change, as the operator's keys would.
    while (list->currentIndex() < target)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > target)
        QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentText(), name);
}

QStringList linesOf(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

Seat::Seat(Role role, const Venue &venue) : m_venue(venue)
{
    if (role == Role::Server) {
        m_server = std::make_unique<ServerProgram>();
        m_server->application().setErrorPresenter(&errors);
    } else {
        m_client = std::make_unique<ClientProgram>();
        m_client->application().setErrorPresenter(&errors);
    }
    // Discovery covers 4 ports from DiscoveryPort, 26710 to 26713. With broadcast off, seats find
    // only one another.
    session::TDXPlayNetwork network;
    network.discoveryPort = DiscoveryPort;
    network.discoveryPortCount = 4;
    network.broadcast = false;  // searches stay on this machine
    network.localFolder = venue.localFolder;
    module().DXPlay1.setNetwork(network);
    module().DXPlay1.setTiming(testTiming());
    mainForm().show();
}

Seat::~Seat() = default;

TMainForm &Seat::mainForm() const
{
    // The constructor sets exactly one of the two programs, so the null test picks the right main
    // form.
    return m_server ? *m_server->MainForm : *m_client->MainForm;
}

TChatModForm1 &Seat::chatWindow() const
{
    return m_server ? *m_server->ChatModForm1 : *m_client->ChatModForm1;
}

messaging::SessionModule &Seat::module() const
{
    if (m_server)
        return *m_server->SCom1;
    return *m_client->CCom1;
}

ClientBoard &Seat::board() const
{
    // Only clients have a board, so calling this on a server seat trips the assert.
    Q_ASSERT(m_client);
    return *m_client->Board;
}

bool Seat::online() const
{
    return module().DXPlay1.Opened();
}

QStringList Seat::log() const
{
    return linesOf(mainForm().Memo1->toPlainText());
}

QStringList Seat::record() const
{
    return linesOf(chatWindow().Memo1->toPlainText());
}

QMap<QString, QPoint> Seat::tokens() const
{
    QMap<QString, QPoint> found;
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 8; ++col) {
            const QString text = mainForm().CellText(col, row);
            // Empty cells and "-" cells are skipped. The map is keyed by text, so of two cells
            // with the same text only the later one in row-major order is kept.
            if (!text.isEmpty() && text != QStringLiteral("-"))
                found.insert(text, QPoint(col, row));
        }
    }
    return found;
}

template<typename Dialog>
void Seat::whenModal(std::function<void(Dialog &)> steps)
{
    // The lambda runs after whenModal has returned, so it captures plain pointers and a copy of
    // steps rather than references to locals.
    TMainForm *owner = &mainForm();
    const ErrorRecorder *seatErrors = &errors;
    // With owner as the context object, the timer is dropped if the main form is destroyed first.
    // It fires once the click's modal loop starts processing events.
    QTimer::singleShot(0, owner, [owner, seatErrors, steps] {
        // This seat's own dialog: other seats' dialogs may be up beneath it.
        QPointer<Dialog> dialog;
        // Polls for up to WaitMs while processing events. Checking the parent skips modal windows
        // of other seats that are still up.
        const bool up = QTest::qWaitFor([&] {
            dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            return dialog && dialog->parentWidget() == owner;
        }, WaitMs);
        if (!up) {
            QTest::qFail("the modal window never came up", __FILE__, __LINE__);
            return;
        }
        steps(*dialog);
        // Every case's steps end with the window closed. One still open (a check failed, or
        // Host / Join did not go through) fails the case and is closed, so that the test
        // never hangs in it.
        if (dialog && dialog->isVisible()) {
            // An earlier failure keeps its own message; this one is added only when nothing else
            // failed.
            if (!QTest::currentTestFailed())
                QTest::qFail(qPrintable(QStringLiteral("the window stayed open; errors shown: ")
                                        + seatErrors->texts().join(u'|')),
                             __FILE__, __LINE__);
            dialog->close();
        }
    });
}

void Seat::startUp(std::function<void(TConfigForm &)> steps)
{
    whenModal<TConfigForm>(std::move(steps));
    // The steps are queued first, because the click returns only after the dialog has closed.
    QTest::mouseClick(mainForm().Button1, Qt::LeftButton);
}

void Seat::closeDown()
{
    QTest::mouseClick(mainForm().Button2, Qt::LeftButton);
}

void Seat::chat(std::function<void(TChatModForm1 &)> steps)
{
    whenModal<TChatModForm1>(std::move(steps));
    QTest::mouseClick(mainForm().Button3, Qt::LeftButton);
}

void Seat::connectDialog(TConfigForm &dialog) const
{
    pickProvider(dialog, m_venue.provider);
    if (QTest::currentTestFailed())
        return;
    // A visible TCP/IP Connect button marks the TCP/IP page. Otherwise the Local provider's
    // OtherConnectButton must be showing.
    if (dialog.TCPIPConnectButton->isVisible()) {
        // The host name stays as offered; the server moves off the default port.
        if (isServer())
            typeOver(dialog.TCPIPPort, ServerPort);
        QTest::mouseClick(dialog.TCPIPConnectButton, Qt::LeftButton);
    } else {
        QVERIFY(dialog.OtherConnectButton->isVisible());
        QTest::mouseClick(dialog.OtherConnectButton, Qt::LeftButton);
    }
}

void Seat::host(const QString &sessionName, const QString &playerName)
{
    startUp([&](TConfigForm &dialog) {
        connectDialog(dialog);
        QVERIFY(dialog.HostButton->isEnabled());
        typeOver(dialog.SessionNameEdit, sessionName);
        typeOver(dialog.PlayerNameEdit, playerName);
        QTest::mouseClick(dialog.HostButton, Qt::LeftButton);
    });
}

void Seat::join(const QString &playerName, const QString &typedName)
{
    startUp([&](TConfigForm &dialog) {
        connectDialog(dialog);
        // A disabled Join means the search found nothing, so the error texts are shown to explain
        // why.
        QVERIFY2(dialog.JoinButton->isEnabled(), qPrintable(errors.texts().join(u'|')));
        // With no typed name, row 0 is clicked, and the name field must then hold that row's text.
        if (typedName.isEmpty()) {
            clickRow(dialog.SessionListBox, 0);
            QCOMPARE(dialog.SessionNameEdit->text(), dialog.SessionListBox->item(0)->text());
        } else {
            typeOver(dialog.SessionNameEdit, typedName);
        }
        typeOver(dialog.PlayerNameEdit, playerName);
        QTest::mouseClick(dialog.JoinButton, Qt::LeftButton);
    });
}

void Seat::sendChat(const QString &recipient, const QString &text)
{
    chat([&](TChatModForm1 &window) {
        // Checked must match an empty recipient, so checked means sending to all. The box is
        // clicked only when its state differs.
        if (window.CheckBox1->isChecked() != recipient.isEmpty())
            QTest::mouseClick(window.CheckBox1, Qt::LeftButton);
        QCOMPARE(window.CheckBox1->isChecked(), recipient.isEmpty());
        if (!recipient.isEmpty()) {
            QTableWidget *grid = window.StringGrid1;
            int row = -1;
            // Row 0 is skipped, and names are searched in column 1. The matching row is clicked in
            // column 0.
            for (int r = 1; r < grid->rowCount() && row < 0; ++r) {
                if (grid->item(r, 1) && grid->item(r, 1)->text() == recipient)
                    row = r;
            }
            QVERIFY2(row > 0, qPrintable(recipient + QStringLiteral(" is not in the recipient grid")));
            clickCell(grid, row, 0);
        }
        typeOver(window.Edit1, text);
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        // An emptied Edit1 shows that the send went through.
        QVERIFY(window.Edit1->text().isEmpty());
        // Cancel closes the window, so that whenModal does not fail the case for a window left
        // open.
        QTest::mouseClick(window.CancelBtn, Qt::LeftButton);
    });
}

bool Seat::move(int code)
{
    QPushButton *button = moveButton(mainForm(), code);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    // board() asserts a client, so only client seats can move. A timeout returns false.
    return QTest::qWaitFor([this] { return board().PendingMoves().isEmpty(); }, WaitMs);
}

QPoint Seat::cell() const
{
    const QMap<QString, QPoint> own = tokens();
    // Exactly one token is expected. Zero or several tokens give (-1,-1).
    return own.size() == 1 ? own.first() : QPoint(-1, -1);
}

} // namespace endtoend
