#pragma once

#include "HelpBook.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace framework {
class Application;
}

namespace help {

class HelpWindow;

/// A program's help facility: it opens the help window on the help book for the help
/// commands (contents, keyword search, help on using help, a topic by its context).
///
/// The window opens above the window that asked, so that it can be used while that
/// window is modal, as the About box is.
class HelpViewer : public QObject
{
    Q_OBJECT

public:
    /// The help facility of a program's application object, made on first use.
    static HelpViewer &of(framework::Application &app);

    explicit HelpViewer(QObject *parent = nullptr);
    ~HelpViewer() override;

    /// Opens the book's contents page.
    void showContents(QWidget *from);
    /// Opens the search over the book with the keyword (possibly empty) in its field.
    void showSearch(const QString &keyword, QWidget *from);
    /// Opens the page on using the help.
    void showHelpOnHelp(QWidget *from);
    /// Opens the topic of a help context; false, and nothing opens, for a context the
    /// book does not answer.
    bool showContext(int context, QWidget *from);

    /// The help window, once it has been opened.
    HelpWindow *window() const;
    /// The help book, read on first use.
    const HelpBook &book();

private:
    HelpWindow &openOver(QWidget *from);

    std::optional<HelpBook> m_book;
    QPointer<HelpWindow> m_window;
};

} // namespace help
