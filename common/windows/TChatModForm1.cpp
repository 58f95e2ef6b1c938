// Skeleton: the full chat window replaces it.
#include "TChatModForm1.h"

TChatModForm1::TChatModForm1(framework::Application &app, messaging::SessionModule &module, QWidget *parent)
    : QDialog(parent), m_app(app), m_module(module)
{
    setObjectName(QStringLiteral("ChatModForm1"));
    setWindowTitle(QStringLiteral("Chat Module"));
}

TChatModForm1::~TChatModForm1() = default;

void TChatModForm1::AddRecordLine(const QString &) {}
