// Skeleton: the full frame (menu, speed bar, hints, layout) replaces it.
#include "TMainForm.h"

#include "Application.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

TMainForm::TMainForm(framework::Application &app, messaging::ProgramVariant variant, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_variant(variant)
{
    const bool server = variant == messaging::ProgramVariant::Server;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(server ? QStringLiteral("Direct Play Game Server Example") : QStringLiteral("Direct Play Game Client Example"));
    auto *central = new QWidget(this);
    setCentralWidget(central);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    StringGrid1 = new QTableWidget(7, 8, central);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    Button1 = new QPushButton(server ? QStringLiteral("Startup Server") : QStringLiteral("Startup Client"), central);
    Button2 = new QPushButton(server ? QStringLiteral("Close Server") : QStringLiteral("Close Client"), central);
    Button3 = new QPushButton(QStringLiteral("Chat"), central);
    const auto bind = [this](QPushButton *button, std::function<void()> TMainForm::*handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            m_app.guard([&] {
                if (this->*handler)
                    (this->*handler)();
            });
        });
    };
    bind(Button1, &TMainForm::Button1Click);
    bind(Button2, &TMainForm::Button2Click);
    bind(Button3, &TMainForm::Button3Click);
    if (!server) {
        GroupBox1 = new QGroupBox(QStringLiteral("Move"), central);
        Button4 = new QPushButton(QStringLiteral("North"), GroupBox1);
        Button5 = new QPushButton(QStringLiteral("East"), GroupBox1);
        Button6 = new QPushButton(QStringLiteral("South"), GroupBox1);
        Button7 = new QPushButton(QStringLiteral("West"), GroupBox1);
        bind(Button4, &TMainForm::Button4Click);
        bind(Button5, &TMainForm::Button5Click);
        bind(Button6, &TMainForm::Button6Click);
        bind(Button7, &TMainForm::Button7Click);
    }
}

TMainForm::~TMainForm() = default;

void TMainForm::AddLogLine(const QString &line)
{
    Memo1->appendPlainText(line);
}

QString TMainForm::CellText(int col, int row) const
{
    const QTableWidgetItem *item = StringGrid1->item(row, col);
    return item ? item->text() : QString();
}

void TMainForm::SetCellText(int col, int row, const QString &text)
{
    if (col < 0 || col >= StringGrid1->columnCount() || row < 0 || row >= StringGrid1->rowCount())
        return;
    QTableWidgetItem *item = StringGrid1->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row, col, item);
    }
    item->setText(text);
}
