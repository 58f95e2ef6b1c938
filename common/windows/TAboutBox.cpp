/*
 * Builds the modal About box at fixed pixel positions: a sunken panel with the program icon, two
 * text labels and a bevelled frame holding the contact lines, and an OK button below the panel. OK
 * and Enter accept the dialog. F1 runs showHelp through the application's guard, so a help failure
 * reaches the application's error handling instead of escaping the slot.
 */
#include "TAboutBox.h"

#include "Application.h"
#include "HelpViewer.h"
#include "ProgramIcons.h"
#include "WindowFonts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace {

// A label that takes the size of its text at its place.
QLabel *label(QWidget *parent, const char *name, const QString &text, QPoint place)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(place);
    // Sized to its own text rather than by a layout, so a longer text grows to the right from the
    // fixed point.
    l->resize(l->sizeHint());
    return l;
}

} // namespace

TAboutBox::TAboutBox(framework::Application &app, QWidget *parent)
    // A fixed dialog border with a title but no system menu, so no close box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_app(app)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFont(WindowFonts::windowFont());
    setFixedSize(ClientSize);
    move(Place);
    // The application's icon is used when it has one; otherwise the drawn program icon is used.
    setWindowIcon(m_app.icon().isNull() ? ProgramIcons::programIcon() : m_app.icon());

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(4, 8, 429, 189);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken); // lowered outside, raised inside

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(198, 24, ProgramIcons::IconSize, ProgramIcons::IconSize);
    // Read back from the window icon, so the picture matches whichever icon was chosen above, at
    // 32 by 32.
    ProgramIcon->setPixmap(windowIcon().pixmap(ProgramIcons::IconSize, ProgramIcons::IconSize));

    ProductName = label(Panel1, "ProductName", QStringLiteral("Example DirectPlay Game Server"), {137, 73});
    Version = label(Panel1, "Version", QStringLiteral("Version 1.0 - Written by the Gridplay Team"), {103, 92});

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(12, 120, 401, 53);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    Comments = label(Panel1, "Comments", QStringLiteral("Send inquiries or comments to:"), {142, 127});
    Comments->setWordWrap(true);
    Label1 = new QLabel(QStringLiteral("gridplay-team@example.org"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(WindowFonts::font(13));
    Label1->move(125, 147);
    Label1->resize(Label1->sizeHint());
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(183, 208, 75, 25);
    // As the default button, OK lets Enter accept the box from anywhere in it.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { m_app.guard([this] { showHelp(); }); });
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showHelp()
{
    // Shows topic HelpContext through the application's help viewer.
    help::HelpViewer::of(m_app).showContext(HelpContext, this);
}
