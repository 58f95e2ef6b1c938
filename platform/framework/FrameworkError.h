#pragma once

#include <QString>
#include <exception>

namespace framework {

/// An error whose message reaches the operator through the error box.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// A failed text-to-integer conversion: "'%s' is not a valid integer value".
class ConversionError : public Error
{
public:
    explicit ConversionError(const QString &text);
};

/// Ends the current event handler without showing anything.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace framework
