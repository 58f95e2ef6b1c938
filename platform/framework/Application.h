#pragma once

#include "ErrorPresenter.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace framework {

/// One program's application object: its title (the caption of every error box), its
/// icon, the error box that every exception leaving an event handler reaches, and the
/// current hint that the main window's status line follows.
///
/// Each program owns one; several programs can live side by side in one process.
class Application : public QObject
{
    Q_OBJECT

public:
    explicit Application(QString title, QObject *parent = nullptr);
    ~Application() override;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    const QIcon &icon() const { return m_icon; }
    void setIcon(const QIcon &icon) { m_icon = icon; }

    /// Replaces the error box, for example by a recorder in tests. The application
    /// does not take ownership; nullptr restores the message box.
    void setErrorPresenter(ErrorPresenter *presenter);

    /// Shows an exception the way the framework does at the end of an event handler:
    /// the error box for an error, nothing for a silent abort.
    void handleException(std::exception_ptr error);

    /// Runs an event handler; an exception leaving it is handled as above and the
    /// program goes on with the next event.
    template<typename Handler>
    void guard(Handler &&handler) noexcept
    {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            handleException(std::current_exception());
        }
    }

    /// Wraps a handler for connecting to a signal, so that it runs under guard(). The handler
    /// takes the signal's arguments, or none when it does not need them.
    template<typename Handler>
    auto guarded(Handler handler)
    {
        return [this, handler](auto &&...args) {
            guard([&] {
                if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                    handler(args...);
                else
                    handler();
            });
        };
    }

    /// The current hint's status text, which the main window's status line shows.
    const QString &hint() const { return m_hint; }
    void setHint(const QString &hint);

signals:
    void hintChanged(const QString &hint);

private:
    QString m_title;
    QIcon m_icon;
    MessageBoxPresenter m_messageBox;
    ErrorPresenter *m_presenter;
    QString m_hint;
};

} // namespace framework
