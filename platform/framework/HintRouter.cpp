#include "HintRouter.h"

#include "Application.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

namespace framework {

namespace {

// Dynamic properties, so that any window of the program can carry its hints without
// knowing the router.
constexpr const char *hintProperty = "hint";
constexpr const char *showHintsProperty = "gridplayShowHints";

// The nearest hint from a widget outwards, not beyond its window.
QString nearestHint(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString hint = hintOf(w);
        if (!hint.isEmpty())
            return hint;
        if (w->isWindow())
            break;
    }
    return {};
}

} // namespace

QString hintTip(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString hintStatus(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QObject *object, const QString &hint)
{
    object->setProperty(hintProperty, hint);
}

QString hintOf(const QObject *object)
{
    return object ? object->property(hintProperty).toString() : QString();
}

void setShowHints(QWidget *window, bool on)
{
    window->setProperty(showHintsProperty, on);
}

bool showsHints(const QWidget *window)
{
    return window && window->property(showHintsProperty).toBool();
}

QString statusHintAt(const QWidget *widget)
{
    return hintStatus(nearestHint(widget));
}

HintRouter::HintRouter(Application &app, QWidget *root) : QObject(root), m_app(app)
{
    addWindow(root);
    qApp->installEventFilter(this);
}

HintRouter::~HintRouter()
{
    qApp->removeEventFilter(this);
}

void HintRouter::addWindow(QWidget *window)
{
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

void HintRouter::watchMenuBar(QMenuBar *bar)
{
    // A highlighted menu title shows its own hint, which is empty for a plain title.
    connect(bar, &QMenuBar::hovered, this, &HintRouter::highlight);
    for (QAction *action : bar->actions()) {
        if (QMenu *menu = action->menu())
            watchMenu(menu);
    }
}

void HintRouter::watchMenu(QMenu *menu)
{
    connect(menu, &QMenu::hovered, this, &HintRouter::highlight);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { highlight(menu->menuAction()); });
    // Once the menu is gone the pointer decides again.
    connect(menu, &QMenu::aboutToHide, this, &HintRouter::followPointer);
}

bool HintRouter::owns(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        for (const QPointer<QWidget> &window : m_windows) {
            if (window == w)
                return true;
        }
    }
    return false;
}

bool HintRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::MouseMove && type != QEvent::ToolTip)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !owns(widget))
        return false;

    switch (type) {
    case QEvent::MouseMove: {
        // Moves pass every widget from the one under the pointer outwards, also those
        // that do not track the mouse; each finds the same innermost widget.
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (!widget->rect().contains(pos))
            return false;
        QWidget *under = widget->childAt(pos);
        m_app.setHint(statusHintAt(under ? under : widget));
        return false;
    }
    case QEvent::Enter:
        m_app.setHint(statusHintAt(widget));
        return false;
    case QEvent::Leave:
        // Leave events run from the innermost widget outwards; leaving the window
        // itself means the pointer rests on none of its controls.
        m_app.setHint(widget->isWindow() ? QString() : statusHintAt(widget->parentWidget()));
        return false;
    default:
        return showToolTip(widget, event);
    }
}

void HintRouter::highlight(const QAction *action)
{
    m_app.setHint(hintStatus(hintOf(action)));
}

void HintRouter::followPointer()
{
    QWidget *under = QApplication::widgetAt(QCursor::pos());
    m_app.setHint(under && owns(under) ? statusHintAt(under) : QString());
}

bool HintRouter::showToolTip(QWidget *widget, QEvent *event)
{
    // The nearest hint decides, so the request is not passed on to enclosing widgets.
    const QString tip = showsHints(widget->window()) ? hintTip(nearestHint(widget)) : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, widget);
    event->accept();
    return true;
}

} // namespace framework
