#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace help {

/// One page of the help book.
struct HelpPage
{
    QString file;      ///< file name inside the book, e.g. "hosting.html"
    QString title;     ///< the page's <title>
    int context = 0;   ///< the help context it answers, from <meta name="help-context">; 0 for none
    QString text;      ///< the page's plain text, searched by search()
    QStringList links; ///< the book-relative targets of its links, without fragments
};

/// The help book: HTML pages in one folder (by default the book compiled into the
/// programs), the first of them the contents page "index.html".
class HelpBook
{
public:
    /// The folder of the book compiled into the programs.
    static QString builtInFolder();

    /// Reads every page of the book in folder.
    explicit HelpBook(const QString &folder = builtInFolder());

    /// The pages in the contents page's order, the contents page first; pages that
    /// the contents page does not list follow by title.
    const QList<HelpPage> &pages() const { return m_pages; }
    /// The page of a file name, or nullptr.
    const HelpPage *page(const QString &file) const;
    /// The page that answers a help context, or nullptr.
    const HelpPage *pageForContext(int context) const;

    /// The pages holding every word of the query in their title or text, case ignored:
    /// pages whose title holds a word first, then the rest, each in book order.
    /// An empty query lists every page by title.
    QList<const HelpPage *> search(const QString &query) const;

    /// The address of a page for a text browser.
    QUrl url(const HelpPage &page) const;
    QUrl url(const QString &file) const;

    static constexpr const char *ContentsFile = "index.html";
    static constexpr const char *UsingHelpFile = "using-help.html";

private:
    QString m_folder;
    QList<HelpPage> m_pages;
};

} // namespace help
