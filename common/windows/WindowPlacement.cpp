/*
 * Centres a window's whole frame, title bar included, on the usable area of its screen; a window
 * with no screen stays where it is.
 */
#include "WindowPlacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget *window)
{
    if (const QScreen *shown = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        window->move(frame.topLeft());
    }
}
