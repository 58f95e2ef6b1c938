/*
 * Gives each application object one help facility, a direct child found or made by of(). It reads
 * the help book on first use and keeps at most one help window. Every show command goes through
 * openOver(), which creates the window over the asking window or moves it there, then brings it to
 * the front.
 */
#include "HelpViewer.h"

#include "Application.h"
#include "HelpWindow.h"

namespace help {

HelpViewer &HelpViewer::of(framework::Application &app)
{
    // The viewer is made as the application's child, so this lookup finds it on later calls, and
    // the application deletes it.
    auto *viewer = app.findChild<HelpViewer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!viewer)
        viewer = new HelpViewer(&app);
    return *viewer;
}

HelpViewer::HelpViewer(QObject *parent) : QObject(parent) {}

HelpViewer::~HelpViewer()
{
    // The window belongs to the window it was opened over, unless that one is gone.
    delete m_window.data();
}

HelpWindow *HelpViewer::window() const
{
    return m_window;
}

const HelpBook &HelpViewer::book()
{
    // Reads the built-in book the first time only.
    if (!m_book)
        m_book.emplace();
    return *m_book;
}

void HelpViewer::showContents(QWidget *from)
{
    openOver(from).showContents();
}

void HelpViewer::showSearch(const QString &keyword, QWidget *from)
{
    openOver(from).showSearch(keyword);
}

void HelpViewer::showHelpOnHelp(QWidget *from)
{
    openOver(from).showPage(QLatin1String(HelpBook::UsingHelpFile));
}

bool HelpViewer::showContext(int context, QWidget *from)
{
    const HelpPage *page = book().pageForContext(context);
    // A context of 0 or one the book lacks opens nothing.
    if (!page)
        return false;
    openOver(from).showPage(page->file);
    return true;
}

HelpWindow &HelpViewer::openOver(QWidget *from)
{
    // A null from gives a window without a parent.
    QWidget *owner = from ? from->window() : nullptr;
    if (!m_window) {
        // As a child of the asking window, the help window is deleted with it; the QPointer then
        // turns null, and the next call makes a new one.
        m_window = new HelpWindow(book(), owner);
        if (owner)
            m_window->move(owner->geometry().topLeft() + QPoint(40, 40));
    } else if (m_window->parentWidget() != owner) {
        // A window made below a modal window stays usable while that one is open.
        const QRect geometry = m_window->geometry();
        // Passing the flags keeps it a separate window; setParent without them would make it a
        // child widget.
        m_window->setParent(owner, m_window->windowFlags());
        // Reparenting can move the window, so its old place and size are restored.
        m_window->setGeometry(geometry);
    }
    // Reparenting hides a widget, so it is shown again here.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return *m_window;
}

} // namespace help
