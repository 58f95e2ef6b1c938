/*
 * Tests the fixed-size game message record. encodeGameMessage writes 264 bytes: type 20 as
 * little-endian 32 bits at offset 0, the code at offset 4, and NUL-terminated UTF-8 text from
 * offset 8. decodeGameMessage turns such bytes back into MessageType, Code and Text, or returns an
 * empty result. SendGameMessage is driven through RecordingSender to check which codes are sent
 * and that send errors reach the caller. The record helper builds raw bytes so decoding can be fed
 * inputs the encoder never produces.
 */
#include "GameMessage.h"
#include "TDXPlay.h"

#include <QTest>
#include <QtEndian>

using namespace messaging;

namespace {

/// Records what SendGameMessage hands to the session, or refuses like the session would.
class RecordingSender : public session::DataSender
{
public:
    // One SendData call: the recipient id and a copy of the bytes handed over.
    struct Sent
    {
        quint32 toId;
        QByteArray bytes;
    };

    // Size and failNext are checked before anything is recorded, so a refused send leaves sent
    // empty.
    void SendData(quint32 toId, const void *data, int size) override
    {
        if (size < 4)
            throw session::EDXPlayError(QStringLiteral("The message form is illegal"));
        if (failNext)
            throw session::EDXPlayError(QStringLiteral("send failed"));
        sent.append({toId, QByteArray(static_cast<const char *>(data), size)});
    }

    bool failNext = false;
    QList<Sent> sent;
};

// Builds a zero-filled GameMessageSize buffer with type and code written little-endian at offsets
// 0 and 4. The text is copied as given from offset 8 with no NUL added, so a 256-byte text fills
// the field to the last byte.
QByteArray record(qint32 type, qint32 code, const QByteArray &text)
{
    QByteArray bytes(GameMessageSize, '\0');
    qToLittleEndian(type, bytes.data());
    qToLittleEndian(code, bytes.data() + 4);
    std::copy(text.cbegin(), text.cend(), bytes.begin() + 8);
    return bytes;
}

} // namespace

class tst_GameMessage : public QObject
{
    Q_OBJECT

private slots:
    void layoutIsLittleEndianAtFixedOffsets();
    void textFitsTheField_data();
    void textFitsTheField();
    void decode_data();
    void decode();
    void decodeNeverReadsPastTheReceivedBytes();
    void sendGameMessage_data();
    void sendGameMessage();
    void sendErrorPassesToCaller();
};

void tst_GameMessage::layoutIsLittleEndianAtFixedOffsets()
{
    // The code 0x01020304 has four distinct bytes, so the byte order is visible: 0x04 must come
    // first. The six text bytes are followed by a NUL at offset 14.
    const QByteArray bytes = encodeGameMessage(0x01020304, QStringLiteral("2~5~0~"));
    QCOMPARE(bytes.size(), 264);
    QCOMPARE(bytes.left(4), QByteArray("\x14\x00\x00\x00", 4));   // 20
    QCOMPARE(bytes.mid(4, 4), QByteArray("\x04\x03\x02\x01", 4)); // code, low byte first
    QCOMPARE(bytes.mid(8, 7), QByteArray("2~5~0~\0", 7));
    // Offsets 15 to 263, 249 bytes, must all be zero.
    QCOMPARE(bytes.mid(15), QByteArray(264 - 15, '\0'));

    // ChatLine encodes as code 999, and empty text leaves just the NUL at offset 8.
    const QByteArray chat = encodeGameMessage(ChatLine, QString());
    QCOMPARE(qFromLittleEndian<qint32>(chat.constData() + 4), 999);
    QCOMPARE(chat.at(8), '\0');
}

// The text field keeps at most 255 bytes plus a NUL and never splits a multi-byte character. For
// example, 254 'a' plus a two-byte character would need 256 bytes, so that character is dropped.
// With 253 'a' the same character fits exactly, and the following 'b' is dropped instead.
void tst_GameMessage::textFitsTheField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    const QString e = QString::fromUtf8("\xC3\xA9");  // é, two bytes
    QTest::newRow("255 characters") << QString(255, u'a') << QByteArray(255, 'a');
    QTest::newRow("256 characters cut to 255") << QString(256, u'a') << QByteArray(255, 'a');
    QTest::newRow("two-byte character across the cut")
        << QString(254, u'a') + e << QByteArray(254, 'a');
    QTest::newRow("two-byte character ending at the cut")
        << QString(253, u'a') + e + u'b' << QByteArray(253, 'a') + e.toUtf8();
    QTest::newRow("four-byte character across the cut")
        << QString(253, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray(253, 'a');
    QTest::newRow("embedded NUL ends the text") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << QByteArray("ab");
}

// Besides the stored prefix, checks the NUL right after it and at offset 263, and that decoding
// gives back exactly the stored bytes.
void tst_GameMessage::textFitsTheField()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    const QByteArray bytes = encodeGameMessage(ChatLine, text);
    QCOMPARE(bytes.size(), GameMessageSize);
    QCOMPARE(bytes.mid(8, stored.size()), stored);
    QCOMPARE(bytes.at(8 + stored.size()), '\0');  // the field always keeps its NUL
    QCOMPARE(bytes.at(263), '\0');
    const auto decoded = decodeGameMessage(bytes.constData(), bytes.size());
    QVERIFY(decoded);
    QCOMPARE(decoded->Text.toUtf8(), stored);
}

// Decoding accepts only type 20 read little-endian and needs at least the 8 header bytes. It takes
// text up to the first NUL, the end of the received bytes or the 256-byte field, whichever comes
// first. Invalid UTF-8 becomes the replacement character, and bytes past 264 are ignored.
void tst_GameMessage::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole record") << record(20, 7, "0~7~6~") << true << 7 << "0~7~6~";
    QTest::newRow("type 21 ignored") << record(21, 7, "0~7~6~") << false << 0 << "";
    // 0x14000000 is 20 with its bytes reversed, so a type sent in big-endian order is rejected.
    QTest::newRow("type in big-endian order ignored") << record(0x14000000, 7, "x") << false << 0 << "";
    QTest::newRow("negative code kept") << record(20, -5, "None") << true << -5 << "None";
    QTest::newRow("bytes after the NUL ignored") << record(20, 999, QByteArray("hi\0junk", 7)) << true << 999 << "hi";
    // Without a NUL the whole field becomes text, one byte longer than anything encodeGameMessage
    // writes.
    QTest::newRow("field without NUL gives 256 bytes")
        << record(20, 999, QByteArray(256, 'z')) << true << 999 << QString(256, u'z');
    QTest::newRow("invalid UTF-8 replaced") << record(20, 999, "\xFF") << true << 999 << QString(QChar::ReplacementCharacter);
    QTest::newRow("empty") << QByteArray() << false << 0 << "";
    QTest::newRow("3 bytes") << QByteArray("\x14\0\0", 3) << false << 0 << "";
    QTest::newRow("type only") << QByteArray("\x14\0\0\0", 4) << false << 0 << "";
    QTest::newRow("7 bytes") << QByteArray("\x14\0\0\0\x07\0\0", 7) << false << 0 << "";
    // Exactly 8 bytes is the smallest accepted input: type and code with empty text.
    QTest::newRow("type and code, no text") << QByteArray("\x14\0\0\0\x07\0\0\0", 8) << true << 7 << "";
    QTest::newRow("short text without NUL") << QByteArray("\x14\0\0\0\x07\0\0\0" "1~2", 11) << true << 7 << "1~2";
    QTest::newRow("longer than a record") << record(20, 5, "None") + QByteArray(100, 'x') << true << 5 << "None";
}

void tst_GameMessage::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(int, code);
    QFETCH(QString, text);
    const auto decoded = decodeGameMessage(bytes.constData(), bytes.size());
    QCOMPARE(bool(decoded), accepted);
    if (decoded) {
        QCOMPARE(decoded->MessageType, 20);
        QCOMPARE(decoded->Code, code);
        QCOMPARE(decoded->Text, text);
    }
}

void tst_GameMessage::decodeNeverReadsPastTheReceivedBytes()
{
    // Each prefix of a record without any NUL in its text sits at the very end of its own heap
    // block, so a read past it is caught by AddressSanitizer when the tests run under it.
    const QByteArray full = record(20, 999, QByteArray(256, 'q'));
    // Each prefix from 0 to 264 bytes is copied into a fresh block. Decoding must succeed from 8
    // bytes on and yield min(size - 8, 256) characters, e.g. size 100 gives 92.
    for (int size = 0; size <= full.size(); ++size) {
        std::unique_ptr<char[]> exact(new char[size_t(size) + 1]);
        std::copy_n(full.constData(), size, exact.get());
        const auto decoded = decodeGameMessage(exact.get(), size);
        QCOMPARE(bool(decoded), size >= 8);
        if (decoded)
            QCOMPARE(decoded->Text.size(), std::min(size - 8, 256));
    }
    // A null pointer is refused even with a nonzero size.
    QVERIFY(!decodeGameMessage(nullptr, 264));
}

// Only positive codes are sent: zero and every negative code down to the most negative qint32 are
// dropped without calling SendData.
void tst_GameMessage::sendGameMessage_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("sent");
    QTest::newRow("code 0") << 0 << false;
    QTest::newRow("code -1") << -1 << false;
    QTest::newRow("most negative") << int(std::numeric_limits<qint32>::min()) << false;
    QTest::newRow("move north") << 1 << true;
    QTest::newRow("chat") << 999 << true;
}

void tst_GameMessage::sendGameMessage()
{
    QFETCH(int, code);
    QFETCH(bool, sent);
    RecordingSender sender;
    // The recipient 2147483648 has its top bit set, so the check shows the id passes through
    // unchanged as an unsigned 32-bit value.
    SendGameMessage(sender, code, QStringLiteral("None"), 2147483648u);
    QCOMPARE(sender.sent.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(sender.sent[0].toId, 2147483648u);
        QCOMPARE(sender.sent[0].bytes, encodeGameMessage(code, QStringLiteral("None")));
    }
}

// SendGameMessage does not catch the sender's exception, and sent stays empty because
// RecordingSender throws before recording.
void tst_GameMessage::sendErrorPassesToCaller()
{
    RecordingSender sender;
    sender.failNext = true;
    QVERIFY_THROWS_EXCEPTION(session::EDXPlayError, SendGameMessage(sender, 5, QStringLiteral("None"), 1));
    QVERIFY(sender.sent.isEmpty());
}

// Runs without an application object.
QTEST_APPLESS_MAIN(tst_GameMessage)
#include "tst_gamemessage.moc"
