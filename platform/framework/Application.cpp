/*
 * Keeps a program's title, icon, current hint and error presenter, and turns any exception leaving
 * an event handler into one error box, or into none for a silent abort.
 */
#include "Application.h"

#include "FrameworkError.h"

namespace framework {

Application::Application(QString title, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_presenter(&m_messageBox)
{
}

Application::~Application() = default;

void Application::setErrorPresenter(ErrorPresenter *presenter)
{
    m_presenter = presenter ? presenter : &m_messageBox;
}

void Application::handleException(std::exception_ptr error)
{
    QString message;
    // Rethrowing sorts the exception by type; Error must be caught before std::exception, from
    // which it derives.
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return;
    } catch (const Error &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    m_presenter->present(m_title, errorBoxText(message));
}

void Application::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    emit hintChanged(m_hint);
}

} // namespace framework
