// Skeleton: the full About box replaces it.
#include "TAboutBox.h"

TAboutBox::TAboutBox(framework::Application &app, QWidget *parent) : QDialog(parent), m_app(app)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
}

TAboutBox::~TAboutBox() = default;
