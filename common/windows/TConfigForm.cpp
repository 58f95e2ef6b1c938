// Skeleton: the full connection dialog replaces it.
#include "TConfigForm.h"

TConfigForm::TConfigForm(framework::Application &app, messaging::SessionModule &module, QWidget *parent)
    : QDialog(parent), m_app(app), m_module(module)
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("Config"));
}

TConfigForm::~TConfigForm() = default;
