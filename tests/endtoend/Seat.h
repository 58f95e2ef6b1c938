#pragma once

// One program at its seat, worked only through its windows: the start, close, chat and
// move buttons of its main window and the modal dialogs they open. Several seats share
// one process and meet in a real session over loopback or the Local provider.

#include "ErrorPresenter.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ClientBoard;
class ClientProgram;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;
class ServerProgram;
class TChatModForm1;
class TConfigForm;
class TMainForm;

namespace messaging {
class SessionModule;
}

namespace endtoend {

/// Long enough for a loaded machine; waits end as soon as their condition holds.
inline constexpr int WaitMs = 10000;
/// The server's session port, typed into its dialog; not the default, so that a game on
/// this machine and these tests keep apart.
inline constexpr int ServerPort = 26720;
/// The discovery ports every seat of these tests searches and answers on.
inline constexpr quint16 DiscoveryPort = 26710;  // 26710..26713
inline constexpr int ClientDefaultPort = 4646;

/// Where the seats of a test meet: the provider each picks in its dialog, and the folder
/// of the Local provider's sockets.
struct Venue
{
    QString provider;
    QString localFolder;
};

/// Stands in for the modal error box of one program.
class ErrorRecorder : public framework::ErrorPresenter
{
public:
    void present(const QString &caption, const QString &text) override { shown.append({caption, text}); }
    /// The texts shown, without their captions.
    QStringList texts() const;
    /// The texts shown so far; forgets them.
    QStringList take();

    QList<QPair<QString, QString>> shown;
};

/// Replaces an edit's text by keys, as the operator does.
void typeOver(QLineEdit *edit, const QString &text);
void typeOver(QSpinBox *spin, int value);
/// Clicks a list entry or a grid cell with the mouse.
void clickRow(QListWidget *list, int row);
void clickCell(QTableWidget *grid, int row, int col);
/// Moves the provider list to the named provider by keys (each step is a provider change).
void pickProvider(TConfigForm &dialog, const QString &name);
/// The rows of a plain text box.
QStringList linesOf(const QString &text);

enum class Role { Server, Client };

class Seat
{
public:
    Seat(Role role, const Venue &venue);
    ~Seat();
    Seat(const Seat &) = delete;
    Seat &operator=(const Seat &) = delete;

    bool isServer() const { return m_server != nullptr; }
    TMainForm &mainForm() const;
    TChatModForm1 &chatWindow() const;
    messaging::SessionModule &module() const;
    /// The client's board (clients only).
    ClientBoard &board() const;
    bool online() const;

    QStringList log() const;
    QStringList record() const;
    /// The tokens on this seat's board, by their text.
    QMap<QString, QPoint> tokens() const;

    /// Presses the start button; steps work the connection dialog from inside its modal loop
    /// and must leave it closed: a dialog still open after them fails the case and is closed.
    void startUp(std::function<void(TConfigForm &)> steps);
    /// Presses the close button.
    void closeDown();
    /// Presses "Chat"; steps work the chat window from inside its modal loop and close it.
    void chat(std::function<void(TChatModForm1 &)> steps);

    /// In the dialog: the venue's provider, its address (the server types its port), Connect.
    void connectDialog(TConfigForm &dialog) const;
    /// A whole start-up that hosts the session.
    void host(const QString &sessionName = QStringLiteral("Game"), const QString &playerName = QStringLiteral("Sysop"));
    /// A whole start-up that joins the session listed in row 0, or the one typed as typedName.
    void join(const QString &playerName, const QString &typedName = QString());

    /// Sends a line from the chat window to the player named in the recipient grid, or to
    /// all players when recipient is empty; the window is then closed with Cancel.
    void sendChat(const QString &recipient, const QString &text);

    /// Presses a move button (1 North, 2 East, 3 South, 4 West) and waits for the host's
    /// answer. Returns false when no answer came.
    bool move(int code);
    /// The own token's cell on a client's board.
    QPoint cell() const;

    ErrorRecorder errors;

private:
    template<typename Dialog>
    void whenModal(std::function<void(Dialog &)> steps);

    Venue m_venue;
    std::unique_ptr<ServerProgram> m_server;
    std::unique_ptr<ClientProgram> m_client;
};

} // namespace endtoend
