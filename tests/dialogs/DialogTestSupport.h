#pragma once

#include "ErrorPresenter.h"

#include <QApplication>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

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
        QTest::qWaitFor([&] {
            dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            return !dialog.isNull();
        }, 10000);
        if (!dialog) {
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
