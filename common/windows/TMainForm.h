#pragma once

#include "ProgramVariant.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTableWidget;
class QToolButton;
class TAboutBox;

namespace framework {
class Application;
class HintRouter;
}

/// The main window of both programs: the log, the board grid, the buttons, the menu,
/// the speed bar and the status line.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    TMainForm(framework::Application &app, messaging::ProgramVariant variant, QWidget *parent = nullptr);
    ~TMainForm() override;

    /// Appends one line at the end of the log.
    void AddLogLine(const QString &line);
    /// The text of a board cell by column 0 to 7 and row 0 to 6.
    QString CellText(int col, int row) const;
    void SetCellText(int col, int row, const QString &text);

    /// The About box that HelpAbout shows; set by the program once it exists.
    void setAboutBox(TAboutBox *box) { m_aboutBox = box; }
    /// Routes the hints of this program's windows into the application's current hint.
    framework::HintRouter &hintRouter() const { return *m_hintRouter; }

    // The buttons' handlers, bound by the program; each runs guarded by the error box.
    std::function<void()> Button1Click;
    std::function<void()> Button2Click;
    std::function<void()> Button3Click;
    std::function<void()> Button4Click;
    std::function<void()> Button5Click;
    std::function<void()> Button6Click;
    std::function<void()> Button7Click;

    // Handlers of the menu and the speed bar.
    /// The status line follows the application's current hint.
    void ShowHint(const QString &hint);
    /// Shows the printer set-up dialog modally.
    void FilePrintSetup();
    /// Closes the main window, which ends the program.
    void FileExit();
    void HelpContents();
    /// Opens the help's search with an empty keyword.
    void HelpSearch();
    void HelpHowToUse();
    /// Shows the About box modally.
    void HelpAbout();

    QPlainTextEdit *Memo1 = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;  ///< client only
    QPushButton *Button4 = nullptr;  ///< client only
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button7 = nullptr;

    QFrame *SpeedBar = nullptr;
    QToolButton *SpeedButton1 = nullptr; ///< Print Setup
    QToolButton *SpeedButton2 = nullptr; ///< Exit
    QToolButton *SpeedButton3 = nullptr; ///< Help Contents
    QToolButton *SpeedButton4 = nullptr; ///< Topic Search
    QToolButton *SpeedButton5 = nullptr; ///< How to Use Help
    QToolButton *SpeedButton6 = nullptr; ///< About
    QScrollArea *ScrollBox1 = nullptr;
    QScrollArea *ScrollBox2 = nullptr;
    QStatusBar *StatusLine = nullptr;
    QMenuBar *MainMenu = nullptr;
    QMenu *FileMenu = nullptr;
    QAction *FilePrintSetupItem = nullptr;
    QAction *FileExitItem = nullptr;
    QMenu *HelpMenu = nullptr;
    QAction *HelpContentsItem = nullptr;
    QAction *HelpSearchItem = nullptr;
    QAction *HelpHowToUseItem = nullptr;
    QAction *HelpAboutItem = nullptr;
    /// The printer set-up dialog, made the first time it is shown.
    QPrintDialog *PrintSetupDialog = nullptr;

    /// The outer size and place the window takes when it is first shown.
    static constexpr QSize OuterSize{622, 398};
    static constexpr QPoint OuterPlace{4, 12};

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void createMenu();
    void createSpeedBar(QWidget *area);
    void createLogAndBoard(QWidget *area);
    void createButtons(QWidget *area, bool server);
    void setKeyboardOrder();
    void fitOuterSize();
    QToolButton *speedButton(const char *name, int left, const QString &hint, int glyph,
                             void (TMainForm::*handler)());
    QAction *menuItem(QMenu *menu, const char *name, const QString &caption, const QString &hint,
                      void (TMainForm::*handler)());
    void bindButton(QPushButton *button, std::function<void()> TMainForm::*handler);

    framework::Application &m_app;
    messaging::ProgramVariant m_variant;
    framework::HintRouter *m_hintRouter = nullptr;
    TAboutBox *m_aboutBox = nullptr;
    QPrinter *m_printer = nullptr;
    bool m_outerSizeFitted = false;
};
