#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace framework {

class Application;

/// The part of a hint before its first "|": the tool tip. A hint without "|" serves as both parts.
QString hintTip(const QString &hint);
/// The part of a hint after its first "|": the status-line text.
QString hintStatus(const QString &hint);

/// Gives a control, a window or a menu item its hint "tip|status".
void setHint(QObject *object, const QString &hint);
/// The hint given with setHint(), or an empty text.
QString hintOf(const QObject *object);

/// Switches tool tips on or off for a window; windows show none unless switched on.
void setShowHints(QWidget *window, bool on);
bool showsHints(const QWidget *window);

/// The status text for the pointer resting on a widget: that of its own hint or, if it has
/// none, of the nearest enclosing control or window that has one; empty with none.
QString statusHintAt(const QWidget *widget);

/// Follows the pointer and the highlighted menu item over one program's windows and keeps
/// the application's current hint, and shows tool tips in the windows that switch them on.
///
/// A program's windows are its root window and every window made below it (dialogs whose
/// parent is the root), plus any window added with addWindow(). Widgets of other programs
/// living in the same process are left to their own routers.
class HintRouter : public QObject
{
    Q_OBJECT

public:
    HintRouter(Application &app, QWidget *root);
    ~HintRouter() override;

    /// Adds a window of the program that is not made below the root window.
    void addWindow(QWidget *window);
    /// Follows the highlighted title of a menu bar and the highlighted items of its menus.
    void watchMenuBar(QMenuBar *bar);
    /// Follows the highlighted items of a menu.
    void watchMenu(QMenu *menu);

    /// Whether a widget belongs to one of this program's windows.
    bool owns(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void highlight(const QAction *action);
    void followPointer();
    bool showToolTip(QWidget *widget, QEvent *event);

    Application &m_app;
    QList<QPointer<QWidget>> m_windows;
};

} // namespace framework
