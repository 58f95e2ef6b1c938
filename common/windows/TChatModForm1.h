#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace framework {
class Application;
}
namespace messaging {
class SessionModule;
}

/// The chat window: a line to one player or to all, and the conversation record.
/// The same window serves both programs; only the recipient grid's row count and a few
/// sizes differ by the module's variant.
class TChatModForm1 : public QDialog
{
    Q_OBJECT

public:
    TChatModForm1(framework::Application &app, messaging::SessionModule &module, QWidget *parent = nullptr);
    ~TChatModForm1() override;

    /// Appends one line to the conversation record, whether the window is open or not.
    /// The line is shown as plain text.
    void AddRecordLine(const QString &line);

    // Handlers; the widgets' signals run them under the application's guard.

    /// Rebuilds the recipient grid from the session's players at each opening.
    void FormActivate();
    /// Remembers the row of the selected cell as the recipient's row.
    void StringGrid1SelectCell(int col, int row);
    /// The grid can be used only while "Send to all players?" is clear.
    void CheckBox1Click();
    /// Sends the message edit's line to the chosen player, or to all.
    void Button1Click();

    /// The recipient grid's row whose column 0 names the recipient.
    int ChatRow = 1;

    QFrame *Bevel1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString &text);
    void styleHeaderRow();

    framework::Application &m_app;
    messaging::SessionModule &m_module;
    /// 1 while row 0 is the grid's fixed header row; 0 for good once the grid has been cut
    /// to a single row, after which row 0 is an ordinary, selectable row.
    int m_fixedRows = 1;
};
