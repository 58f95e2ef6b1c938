#pragma once

#include <QString>

namespace framework {

/// Shows an error to the operator. The program's default shows a modal message box;
/// tests put a recorder in its place so that nothing blocks on a modal box.
class ErrorPresenter
{
public:
    virtual ~ErrorPresenter() = default;

    /// Shows text under the caption; returns when the operator has acknowledged it.
    virtual void present(const QString &caption, const QString &text) = 0;
};

/// The error box: a critical message box with the caption, the error icon and OK.
class MessageBoxPresenter : public ErrorPresenter
{
public:
    void present(const QString &caption, const QString &text) override;
};

/// The text the error box shows for a message: a full stop is added when the
/// message's last character sorts after ".".
QString errorBoxText(const QString &message);

} // namespace framework
