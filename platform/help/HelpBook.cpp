/*
 * Reads a folder of HTML help pages into HelpPage records, orders them as a book and answers
 * lookups by file, by help context and by word search. The constructor reads each *.html file with
 * readPage(), which pulls the title, context number, link targets and plain text out with regular
 * expressions. It then puts the contents page first, the pages the contents page links to next in
 * link order, and the rest by title. Lookups return pointers into the page list, so they stay
 * valid only while the book does. url() maps a file to a qrc or local-file address for a browser.
 */
#include "HelpBook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace help {

namespace {

HelpPage readPage(const QString &folder, const QString &file)
{
    HelpPage page;
    page.file = file;
    // A file that cannot be opened still yields a page, with only its file name set: empty title
    // and text, context 0 and no links.
    QFile source(folder + QLatin1Char('/') + file);
    if (!source.open(QIODevice::ReadOnly))
        return page;
    const QString html = QString::fromUtf8(source.readAll());

    // Static, so each pattern is compiled once for all pages; the title may span lines, and its
    // entities and spacing are normalised below.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    // The meta tag must give name before content, both in double quotes, and the context must be
    // decimal digits.
    static const QRegularExpression context(
        QStringLiteral("<meta\\s+name=\"help-context\"\\s+content=\"(\\d+)\""),
        QRegularExpression::CaseInsensitiveOption);
    // The capture stops at "#" or at the closing quote, so "hosting.html#setup" yields
    // "hosting.html" and "#top" yields nothing.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)[^\"]*\""),
                                         QRegularExpression::CaseInsensitiveOption);

    if (const auto match = title.match(html); match.hasMatch())
        page.title = QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().simplified();
    if (const auto match = context.match(html); match.hasMatch())
        page.context = match.captured(1).toInt();
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        // Each target is kept once, in order of first appearance, and this order fixes the book
        // order of the listed pages.
        if (!target.isEmpty() && !page.links.contains(target))
            page.links.append(target);
    }
    page.text = QTextDocumentFragment::fromHtml(html).toPlainText();
    return page;
}

bool holdsAll(const QString &text, const QStringList &words)
{
    return std::all_of(words.begin(), words.end(),
                       [&text](const QString &word) { return text.contains(word, Qt::CaseInsensitive); });
}

bool holdsAny(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(),
                       [&text](const QString &word) { return text.contains(word, Qt::CaseInsensitive); });
}

} // namespace

QString HelpBook::builtInFolder()
{
    return QStringLiteral(":/help");
}

HelpBook::HelpBook(const QString &folder) : m_folder(folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    QList<HelpPage> unordered;
    for (const QString &file : files)
        unordered.append(readPage(folder, file));

    // Book order: the contents page, then the pages it lists, then the rest by title.
    const auto take = [&unordered, this](const QString &file) {
        // Moving the page out of unordered places a file only once, even when it is linked twice
        // or is also the contents page; links to unknown files are ignored.
        const auto it = std::find_if(unordered.begin(), unordered.end(),
                                     [&file](const HelpPage &p) { return p.file == file; });
        if (it != unordered.end()) {
            m_pages.append(*it);
            unordered.erase(it);
        }
    };
    take(QLatin1String(ContentsFile));
    if (!m_pages.isEmpty()) {
        // This is a copy because appending to m_pages inside the loop may reallocate it. Without
        // index.html, m_pages stays empty and every page is ordered by title.
        const QStringList listed = m_pages.first().links;
        for (const QString &file : listed)
            take(file);
    }
    std::sort(unordered.begin(), unordered.end(),
              [](const HelpPage &a, const HelpPage &b) { return a.title.localeAwareCompare(b.title) < 0; });
    m_pages.append(unordered);
}

const HelpPage *HelpBook::page(const QString &file) const
{
    for (const HelpPage &p : m_pages) {
        if (p.file == file)
            return &p;
    }
    return nullptr;
}

const HelpPage *HelpBook::pageForContext(int context) const
{
    // Context 0 marks pages without a context, so it never matches; when contexts are duplicated,
    // the first page in book order wins.
    if (context == 0)
        return nullptr;
    for (const HelpPage &p : m_pages) {
        if (p.context == context)
            return &p;
    }
    return nullptr;
}

QList<const HelpPage *> HelpBook::search(const QString &query) const
{
    QList<const HelpPage *> found;
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A query of only whitespace splits into no words and counts as empty.
    if (words.isEmpty()) {
        for (const HelpPage &p : m_pages)
            found.append(&p);
        std::sort(found.begin(), found.end(), [](const HelpPage *a, const HelpPage *b) {
            return a->title.localeAwareCompare(b->title) < 0;
        });
        return found;
    }
    QList<const HelpPage *> inText;
    for (const HelpPage &p : m_pages) {
        // The newline keeps a word from matching across the end of the title and the start of the
        // text.
        if (!holdsAll(p.title + QLatin1Char('\n') + p.text, words))
            continue;
        (holdsAny(p.title, words) ? found : inText).append(&p);
    }
    // For "host game", a page titled "Hosting a game" that holds both words comes before a page
    // that holds them only in its text.
    found.append(inText);
    return found;
}

QUrl HelpBook::url(const HelpPage &page) const
{
    return url(page.file);
}

QUrl HelpBook::url(const QString &file) const
{
    const QString path = m_folder + QLatin1Char('/') + file;
    // With the built-in folder ":/help", "index.html" becomes "qrc:/help/index.html"; any other
    // folder gives a local file URL.
    if (path.startsWith(QLatin1Char(':')))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

} // namespace help
