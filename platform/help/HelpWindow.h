#pragma once

#include "HelpBook.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QUrl;

namespace help {

/// The help window: the book's contents and a search over its pages beside the page
/// being read. It reads only the book's own pages; links elsewhere are not followed.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(const HelpBook &book, QWidget *parent = nullptr);
    ~HelpWindow() override;

    /// Shows a page of the book; false if the book has no such page.
    bool showPage(const QString &file);
    /// Shows the contents tab and the contents page.
    void showContents();
    /// Shows the search tab with the keyword in its field and the pages it finds.
    void showSearch(const QString &keyword);

    /// The file name of the page shown, e.g. "index.html".
    QString currentPage() const;

    QTabWidget *tabs() const { return m_tabs; }
    QListWidget *contentsList() const { return m_contents; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QListWidget *searchResults() const { return m_results; }
    QTextBrowser *browser() const { return m_browser; }

signals:
    void pageShown(const QString &file);

private:
    void listSearchResults(const QString &query);
    void openItem(const QListWidgetItem *item);
    void followLink(const QUrl &url);
    void sourceChanged(const QUrl &url);

    const HelpBook &m_book;
    QTabWidget *m_tabs = nullptr;
    QListWidget *m_contents = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QListWidget *m_results = nullptr;
    QTextBrowser *m_browser = nullptr;
};

} // namespace help
