/*
 * Shows errors in a modal critical box over the active window, and adds a closing full stop to
 * messages that lack one.
 */
#include "ErrorPresenter.h"

#include <QApplication>
#include <QMessageBox>

namespace framework {

void MessageBoxPresenter::present(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // Plain text, so markup-like characters in a message are shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString errorBoxText(const QString &message)
{
    // For example, "Disk full" becomes "Disk full.", while "Done." keeps its single stop.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

} // namespace framework
