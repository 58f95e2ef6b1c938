/*
 * A help window that lists the book's pages on a Contents tab, searches them on a Search tab and
 * shows the chosen page in a text browser with Contents, Back and Forward buttons. Every way of
 * opening a page ends in showPage() or in the browser's setSource(): list items, the Return key,
 * links and the show commands. Each page shown is announced as pageShown with the page's file
 * name, whether or not the page actually changed.
 */
#include "HelpWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace help {

namespace {

// Each list item carries its page's file name, so an item listed under its file name for lack of a
// title still opens its page.
constexpr int FileRole = Qt::UserRole;

QListWidgetItem *pageItem(const HelpPage &page)
{
    auto *item = new QListWidgetItem(page.title.isEmpty() ? page.file : page.title);
    item->setData(FileRole, page.file);
    return item;
}

} // namespace

HelpWindow::HelpWindow(const HelpBook &book, QWidget *parent) : QWidget(parent, Qt::Window), m_book(book)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Gridplay Help"));
    resize(720, 480);

    auto *back = new QToolButton;
    back->setText(tr("Back"));
    auto *forward = new QToolButton;
    forward->setText(tr("Forward"));
    auto *home = new QToolButton;
    home->setText(tr("Contents"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(home);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();

    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("HelpContentsList"));
    // The contents list is in book order, with the contents page first.
    for (const HelpPage &page : m_book.pages())
        m_contents->addItem(pageItem(page));

    auto *searchPage = new QWidget;
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("HelpSearchEdit"));
    m_searchEdit->setPlaceholderText(tr("Type a word to look for"));
    m_searchEdit->setClearButtonEnabled(true);
    m_results = new QListWidget;
    m_results->setObjectName(QStringLiteral("HelpSearchResults"));
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    searchLayout->addWidget(new QLabel(tr("Pages that hold every word:")));
    searchLayout->addWidget(m_searchEdit);
    searchLayout->addWidget(m_results);

    m_tabs = new QTabWidget;
    m_tabs->addTab(m_contents, tr("Contents"));
    m_tabs->addTab(searchPage, tr("Search"));

    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // The browser does not follow links itself; anchorClicked reaches followLink(), which opens
    // only pages of the book.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 500});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter);

    connect(home, &QToolButton::clicked, this, &HelpWindow::showContents);
    connect(back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    // The buttons follow the browser's history and start disabled because there is no history yet.
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    back->setEnabled(false);
    forward->setEnabled(false);

    // Both a single click and activation open an item.
    connect(m_contents, &QListWidget::itemActivated, this, &HelpWindow::openItem);
    connect(m_contents, &QListWidget::itemClicked, this, &HelpWindow::openItem);
    connect(m_results, &QListWidget::itemActivated, this, &HelpWindow::openItem);
    connect(m_results, &QListWidget::itemClicked, this, &HelpWindow::openItem);
    // The results are rebuilt on every change to the search text.
    connect(m_searchEdit, &QLineEdit::textChanged, this, &HelpWindow::listSearchResults);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] {
        // Return opens the top result, if there is one.
        if (m_results->count() > 0)
            openItem(m_results->item(0));
    });
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::sourceChanged);

    // An empty query lists every page by title, so the Search tab starts with the whole book.
    listSearchResults(QString());
}

HelpWindow::~HelpWindow() = default;

bool HelpWindow::showPage(const QString &file)
{
    // An unknown file leaves the browser as it is and returns false.
    if (!m_book.page(file))
        return false;
    const QUrl url = m_book.url(file);
    // Without this branch, asking for the page already shown would announce nothing.
    if (m_browser->source() == url)
        emit pageShown(file); // the browser signals only a change of page
    else
        m_browser->setSource(url);
    return true;
}

void HelpWindow::showContents()
{
    m_tabs->setCurrentIndex(0);
    showPage(QLatin1String(HelpBook::ContentsFile));
}

void HelpWindow::showSearch(const QString &keyword)
{
    m_tabs->setCurrentIndex(1);
    // setText rebuilds the list through textChanged only when the text differs; the direct call
    // below covers an unchanged keyword.
    m_searchEdit->setText(keyword);
    listSearchResults(keyword);
    m_searchEdit->setFocus();
}

QString HelpWindow::currentPage() const
{
    // The file name of the browser's address, which is empty before any page is shown.
    return QFileInfo(m_browser->source().path()).fileName();
}

void HelpWindow::listSearchResults(const QString &query)
{
    m_results->clear();
    for (const HelpPage *page : m_book.search(query))
        m_results->addItem(pageItem(*page));
}

void HelpWindow::openItem(const QListWidgetItem *item)
{
    if (item)
        showPage(item->data(FileRole).toString());
}

void HelpWindow::followLink(const QUrl &url)
{
    // Only the book's own pages are opened; there is no network and no outside browser.
    if (url.scheme().isEmpty() || url.scheme() == m_browser->source().scheme()) {
        // Relative links and links in the current scheme are resolved against the current page;
        // "hosting.html#setup" over "qrc:/help/index.html" becomes "qrc:/help/hosting.html#setup".
        const QUrl target = m_browser->source().resolved(url);
        // Only the file name is checked against the book; a link to a file the book lacks does
        // nothing.
        if (m_book.page(QFileInfo(target.path()).fileName()))
            m_browser->setSource(target);
    }
}

void HelpWindow::sourceChanged(const QUrl &url)
{
    // Reports just the file name, the same form that showPage() takes.
    emit pageShown(QFileInfo(url.path()).fileName());
}

} // namespace help
