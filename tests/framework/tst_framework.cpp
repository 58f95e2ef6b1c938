/*
 * Checks the framework's error path and its string-to-number conversions with Qt Test data-driven
 * slots. The error tests build an Application and point its presenter at an ErrorRecorder, so each
 * error lands in a list instead of a dialog. They then run code through guard, guarded or
 * handleException and inspect the recorded caption and text pairs. The conversion tests feed rows
 * of text to StrToInt and StrToUInt32: valid rows compare the returned number, and invalid rows
 * expect a ConversionError whose message quotes the input.
 */
#include "Application.h"
#include "Conversions.h"
#include "ErrorRecorder.h"
#include "FrameworkError.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace framework;

class tst_Framework : public QObject
{
    Q_OBJECT

private slots:
    void errorBoxAddsFullStopAfterCharactersSortingAfterDot_data();
    void errorBoxAddsFullStopAfterCharactersSortingAfterDot();
    void errorReachesBoxWithTitleAndProgramGoesOn();
    void silentAbortShowsNothing();
    void handlerErrorFromWidgetEventReachesBox();
    void strToInt_data();
    void strToInt();
    void strToUInt32_data();
    void strToUInt32();
};

// The rows pin the full-stop rule by character code: '/' (0x2F) sorts after '.' (0x2E) and gains a
// stop, while ',' (0x2C), ')' and '!' sort before it and do not. A text already ending in '.' is
// left alone because '.' does not sort after itself, and empty text stays empty.
void tst_Framework::errorBoxAddsFullStopAfterCharactersSortingAfterDot_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Session name is not specified" << "Session name is not specified.";
    QTest::newRow("quote") << "'' is not a valid integer value" << "'' is not a valid integer value.";
    QTest::newRow("full stop") << "TDXPlay component is not connected now." << "TDXPlay component is not connected now.";
    QTest::newRow("exclamation") << "Error unable to start up!" << "Error unable to start up!";
    QTest::newRow("digit") << "List index out of bounds (-1)" << "List index out of bounds (-1)";
    QTest::newRow("slash sorts after dot") << "a/" << "a/.";
    QTest::newRow("comma sorts before dot") << "a," << "a,";
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("Größe") << QString::fromUtf8("Größe.");
    QTest::newRow("empty") << "" << "";
}

void tst_Framework::errorBoxAddsFullStopAfterCharactersSortingAfterDot()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(errorBoxText(message), shown);
}

// Checks that guard catches an exception thrown inside its callable and stops that callable at the
// throw. The message must reach the presenter with the application name as caption and a full stop
// added, and later guard calls must still run.
void tst_Framework::errorReachesBoxWithTitleAndProgramGoesOn()
{
    Application app(QStringLiteral("Dplay Server"));
    ErrorRecorder recorder;
    app.setErrorPresenter(&recorder);

    bool before = false;
    bool after = false;
    // The lambda captures by reference, so the flags it sets are visible here after guard returns.
    app.guard([&] {
        before = true;
        throw Error(QStringLiteral("Session name is not specified"));
        after = true;  // never reached
    });
    QVERIFY(before);
    QVERIFY(!after);
    QCOMPARE(recorder.shown.size(), 1);
    QCOMPARE(recorder.shown[0].first, QStringLiteral("Dplay Server"));
    QCOMPARE(recorder.shown[0].second, QStringLiteral("Session name is not specified."));

    // A standard exception is shown with its message too, and the next handler runs normally.
    app.guard([] { throw std::runtime_error("Out of memory"); });
    // A callable that does not throw runs once and records nothing, which is why shown holds only
    // 2 entries after three guard calls.
    int ran = 0;
    app.guard([&] { ++ran; });
    QCOMPARE(ran, 1);
    QCOMPARE(recorder.shown.size(), 2);
    // The runtime_error's own text is shown, and it gains a stop because 'y' sorts after '.'.
    QCOMPARE(recorder.shown[1].second, QStringLiteral("Out of memory."));
}

// SilentAbort must be swallowed without presenting anything, both when thrown inside guard and
// when passed to handleException.
void tst_Framework::silentAbortShowsNothing()
{
    Application app(QStringLiteral("Dplay Client"));
    ErrorRecorder recorder;
    app.setErrorPresenter(&recorder);
    app.guard([] { throw SilentAbort(); });
    // handleException takes an exception_ptr, so this covers an exception that has already been
    // captured rather than one thrown inside guard.
    app.handleException(std::make_exception_ptr(SilentAbort()));
    QVERIFY(recorder.shown.isEmpty());
}

// The lambda is wrapped by guarded and connected with app as context object, so the
// ConversionError from StrToInt on "x" is reported on each click and the second click still runs.
void tst_Framework::handlerErrorFromWidgetEventReachesBox()
{
    Application app(QStringLiteral("Dplay Client"));
    ErrorRecorder recorder;
    app.setErrorPresenter(&recorder);
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &app, app.guarded([&](bool) {
        ++clicks;
        StrToInt(QStringLiteral("x"));
    }));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(recorder.shown.size(), 2);
    QCOMPARE(recorder.shown[0].first, QStringLiteral("Dplay Client"));
    // The ConversionError message gains the full stop only in the shown text.
    QCOMPARE(recorder.shown[0].second, QStringLiteral("'x' is not a valid integer value."));
}

// Only the whole int range is accepted, with an optional '+' or '-'. Text one past either end,
// empty text, a lone sign, a leading blank, letters and trailing text are rejected.
void tst_Framework::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("negative") << "-1" << true << -1;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    // The long long literal is needed because -2147483648 is unary minus applied to 2147483648,
    // which does not fit in int.
    QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("above max") << "2147483648" << false << 0;
    QTest::newRow("below min") << "-2147483649" << false << 0;
    QTest::newRow("huge") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("blank around") << " 5" << false << 0;
    QTest::newRow("letters") << "None" << false << 0;
    QTest::newRow("trailing text") << "5x" << false << 0;
    QTest::newRow("fullwidth digit") << QString::fromUtf8("\xEF\xBC\x95") << false << 0;
}

// On invalid rows the value column is unused. The catch checks that the message quotes the exact
// input, e.g. "5x" gives "'5x' is not a valid integer value" with no stop, which only errorBoxText
// adds.
void tst_Framework::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(StrToInt(text), value);
        return;
    }
    try {
        StrToInt(text);
        // Reached only if StrToInt returns instead of throwing.
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// StrToUInt32 takes the whole unsigned 32-bit range, including 2147483648 which exceeds int. It
// rejects 4294967296, a minus sign and non-numeric text with the same message form as StrToInt.
void tst_Framework::strToUInt32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("value");
    QTest::newRow("zero") << "0" << true << 0u;
    QTest::newRow("top bit") << "2147483648" << true << 2147483648u;
    QTest::newRow("max") << "4294967295" << true << 4294967295u;
    QTest::newRow("above max") << "4294967296" << false << 0u;
    QTest::newRow("negative") << "-1" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("header text") << "ID Number" << false << 0u;
}

void tst_Framework::strToUInt32()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, value);
    if (valid) {
        QCOMPARE(StrToUInt32(text), value);
        return;
    }
    try {
        StrToUInt32(text);
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// QTEST_MAIN supplies the application object that the QPushButton test needs.
QTEST_MAIN(tst_Framework)
#include "tst_framework.moc"
