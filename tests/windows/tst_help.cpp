// The help book compiled into the programs and the help window: every page and link is
// there, the search finds pages by their words, and the help commands open the right page.

#include "HelpBook.h"
#include "HelpViewer.h"
#include "HelpWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using namespace help;

// Every case builds its own default HelpBook, and the window and viewer cases their own HelpWindow
// or HelpViewer, so no page or search state is shared.
class tst_Help : public QObject
{
    Q_OBJECT

private slots:
    void bookHasEveryPageItsLinksNeed_data();
    void bookHasEveryPageItsLinksNeed();
    void bookStartsWithItsContentsAndAnswersContextTwelve();
    void searchFindsPagesHoldingEveryWord_data();
    void searchFindsPagesHoldingEveryWord();
    void searchFieldListsMatchesAndOpensThem();
    void linksOpenOnlyTheBooksOwnPages_data();
    void linksOpenOnlyTheBooksOwnPages();
    void helpCommandsOpenTheirPages_data();
    void helpCommandsOpenTheirPages();
};

namespace {

// Keeps the file names in result order, duplicates included, so callers can check ranking and
// repeats.
QStringList files(const QList<const HelpPage *> &pages)
{
    QStringList list;
    for (const HelpPage *page : pages)
        list << page->file;
    return list;
}

} // namespace

void tst_Help::bookHasEveryPageItsLinksNeed_data()
{
    QTest::addColumn<QString>("file");
    const HelpBook book;
    // One row per page, named by its file, so a failure names the page that holds the bad link.
    for (const HelpPage &page : book.pages())
        QTest::newRow(qPrintable(page.file)) << page.file;
}

void tst_Help::bookHasEveryPageItsLinksNeed()
{
    QFETCH(QString, file);
    // The data function's book is gone, so each row builds its own and looks its file up again.
    const HelpBook book;
    const HelpPage *page = book.page(file);
    QVERIFY(page);
    QVERIFY(!page->title.isEmpty());
    // The text must be longer than the title, so a page holding only its title fails.
    QVERIFY(page->text.size() > page->title.size());
    // Each link target must itself be a page; the failure message names the missing target.
    for (const QString &target : page->links)
        QVERIFY2(book.page(target), qPrintable(target + QLatin1String(" is not in the book")));
    // Every page can be reached from the contents.
    QVERIFY(book.pages().first().links.contains(file) || file == QLatin1String(HelpBook::ContentsFile));
}

void tst_Help::bookStartsWithItsContentsAndAnswersContextTwelve()
{
    const HelpBook book;
    // At least eight pages, with the contents first.
    QVERIFY(book.pages().size() >= 8);
    QCOMPARE(book.pages().first().file, QLatin1String(HelpBook::ContentsFile));
    QVERIFY(book.page(QLatin1String(HelpBook::UsingHelpFile)));
    // The second page is the first one the contents links to, which the About box test relies on
    // when it clicks contents item 1.
    QCOMPARE(book.pages().at(1).file, book.pages().first().links.first());

    // Context 12 is the About page; its neighbours 0 and 13 map to no page.
    const HelpPage *about = book.pageForContext(12);
    QVERIFY(about);
    QVERIFY(about->title.contains(QLatin1String("About")));
    QVERIFY(about->text.contains(QLatin1String("Example DirectPlay Game Server")));
    QVERIFY(!book.pageForContext(0));
    QVERIFY(!book.pageForContext(13));

    // A book that is not there is empty rather than an error.
    QVERIFY(HelpBook(QStringLiteral(":/no/such/book")).pages().isEmpty());
}

void tst_Help::searchFindsPagesHoldingEveryWord_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("mustFind");
    QTest::addColumn<QStringList>("mustNotFind");
    QTest::addColumn<QString>("first");
    // An empty first column leaves the order unchecked; mustNotFind lists pages that lack at least
    // one query word.
    QTest::newRow("one word") << "modem" << QStringList{"connection.html"} << QStringList{"moving.html"} << "";
    QTest::newRow("letter case ignored") << "CHATTING" << QStringList{"chatting.html"} << QStringList{} << "chatting.html";
    QTest::newRow("every word must occur") << "phone number" << QStringList{"connection.html"}
                                           << QStringList{"moving.html", "chatting.html"} << "";
    QTest::newRow("title matches first") << "troubleshooting" << QStringList{"troubleshooting.html"} << QStringList{}
                                         << "troubleshooting.html";
    // "troublesh" is not a whole word, so matching is by part of a word.
    QTest::newRow("part of a word") << "troublesh" << QStringList{"troubleshooting.html"} << QStringList{} << "";
    // Spaces around the query must not stop "port" from matching.
    QTest::newRow("spaces around") << "  port  " << QStringList{"connection.html"} << QStringList{} << "";
    QTest::newRow("nothing") << "xyzzy" << QStringList{} << QStringList{"index.html"} << "";
}

void tst_Help::searchFindsPagesHoldingEveryWord()
{
    QFETCH(QString, query);
    QFETCH(QStringList, mustFind);
    QFETCH(QStringList, mustNotFind);
    QFETCH(QString, first);
    const HelpBook book;
    const QStringList found = files(book.search(query));
    for (const QString &file : mustFind)
        QVERIFY2(found.contains(file), qPrintable(found.join(QLatin1Char(' '))));
    for (const QString &file : mustNotFind)
        QVERIFY2(!found.contains(file), qPrintable(found.join(QLatin1Char(' '))));
    // value(0) gives an empty string on an empty result, so a missing first result fails the
    // comparison rather than indexing out of range.
    if (!first.isEmpty())
        QCOMPARE(found.value(0), first);
    if (query == QLatin1String("xyzzy"))
        QVERIFY(found.isEmpty());
    // The QSet drops duplicates, so equal sizes mean no page appears twice in a result.
    QCOMPARE(found.size(), QSet<QString>(found.begin(), found.end()).size());

    // An empty query lists every page.
    QCOMPARE(book.search(QString()).size(), book.pages().size());
}

void tst_Help::searchFieldListsMatchesAndOpensThem()
{
    const HelpBook book;
    HelpWindow window(book);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // An empty search switches to tab 1 and lists every page, as book.search(QString()) does.
    window.showSearch(QString());
    QCOMPARE(window.tabs()->currentIndex(), 1);
    QCOMPARE(window.searchResults()->count(), book.pages().size());

    QTest::keyClicks(window.searchEdit(), QStringLiteral("firewall"));
    // The count is checked right after typing, without Return, so the list filters as the text
    // changes; "firewall" matches only the troubleshooting page.
    QCOMPARE(window.searchResults()->count(), 1);
    // Result entries show page titles, not file names.
    QCOMPARE(window.searchResults()->item(0)->text(), book.page(QStringLiteral("troubleshooting.html"))->title);

    // The spy is attached before Return so it records the pageShown signal that Return causes.
    QSignalSpy shown(&window, &HelpWindow::pageShown);
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    QTRY_COMPARE(window.currentPage(), QStringLiteral("troubleshooting.html"));
    // value(0).value(0) is the first emission's first argument, the file name.
    QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("troubleshooting.html"));

    // Clicking a page in the contents list opens it.
    window.tabs()->setCurrentIndex(0);
    QListWidget *contents = window.contentsList();
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport.
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, contents->visualItemRect(contents->item(2)).center());
    QTRY_COMPARE(window.currentPage(), book.pages().at(2).file);
    // The browser must show the page's title in its text.
    QVERIFY(window.browser()->toPlainText().contains(book.pages().at(2).title));
}

void tst_Help::linksOpenOnlyTheBooksOwnPages_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<QString>("page");
    QTest::newRow("page of the book") << QUrl(QStringLiteral("moving.html")) << "moving.html";
    // The #top fragment is dropped and the page itself opens.
    QTest::newRow("place on a page") << QUrl(QStringLiteral("chatting.html#top")) << "chatting.html";
    // Web, mail and other file addresses, and names not in the book, leave index.html on show.
    QTest::newRow("web address") << QUrl(QStringLiteral("https://example.org/")) << "index.html";
    QTest::newRow("mail address") << QUrl(QStringLiteral("mailto:gridplay-team@example.org")) << "index.html";
    QTest::newRow("file elsewhere") << QUrl(QStringLiteral("file:///etc/passwd")) << "index.html";
    QTest::newRow("not in the book") << QUrl(QStringLiteral("missing.html")) << "index.html";
}

void tst_Help::linksOpenOnlyTheBooksOwnPages()
{
    QFETCH(QUrl, link);
    QFETCH(QString, page);
    const HelpBook book;
    HelpWindow window(book);
    // The window is never shown; showContents alone sets index.html as the current page.
    window.showContents();
    QCOMPARE(window.currentPage(), QStringLiteral("index.html"));
    // The signal is emitted directly, as a click on a link would emit it, so no rendered link is
    // needed.
    emit window.browser()->anchorClicked(link);
    QCOMPARE(window.currentPage(), page);
}

void tst_Help::helpCommandsOpenTheirPages_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("page");
    QTest::newRow("contents") << "contents" << "index.html";
    QTest::newRow("help on help") << "how to use" << "using-help.html";
    QTest::newRow("context 12") << "context 12" << "about.html";
}

void tst_Help::helpCommandsOpenTheirPages()
{
    QFETCH(QString, command);
    QFETCH(QString, page);
    QWidget owner;
    owner.show();
    HelpViewer viewer;
    // Context 99 has no page: showContext returns false and creates no window.
    QVERIFY(!viewer.showContext(99, &owner));
    QVERIFY(!viewer.window());

    if (command == QLatin1String("contents"))
        viewer.showContents(&owner);
    else if (command == QLatin1String("how to use"))
        viewer.showHelpOnHelp(&owner);
    else
        QVERIFY(viewer.showContext(12, &owner));
    QVERIFY(viewer.window());
    // The help window opens as its own top-level window with the asking widget as parent.
    QCOMPARE(viewer.window()->parentWidget(), &owner);
    QVERIFY(viewer.window()->isWindow());
    // Showing may complete later, so visibility is waited for.
    QTRY_VERIFY(viewer.window()->isVisible());
    QCOMPARE(viewer.window()->currentPage(), page);

    // The same window serves the next command, opened over whichever window asks.
    QWidget other;
    other.show();
    help::HelpWindow *first = viewer.window();
    // A search from another widget reuses the window, moves it under that widget and fills the
    // search field.
    viewer.showSearch(QStringLiteral("modem"), &other);
    QCOMPARE(viewer.window(), first);
    QCOMPARE(viewer.window()->parentWidget(), &other);
    QTRY_VERIFY(viewer.window()->isVisible());
    QCOMPARE(viewer.window()->searchEdit()->text(), QStringLiteral("modem"));
    // "modem" matches at least one page, as the search test shows.
    QVERIFY(viewer.window()->searchResults()->count() > 0);
}

// QTEST_MAIN builds the QApplication the windows need and runs each slot in order.
QTEST_MAIN(tst_Help)
#include "tst_help.moc"
