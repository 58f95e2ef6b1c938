/*
 * Builds and parses session frames: a 4-byte little-endian length that counts the type byte and
 * the payload, then the type, then the payload. Writer reserves the header, appends fields, and
 * fills in the length in finish. Reader takes fields off a payload and stays failed after any
 * short read or bad UTF-8. Each decoder reads in its encoder's order and, through finished,
 * rejects missing or trailing bytes.
 */
#include "SessionFrames.h"

#include <QStringDecoder>

#include <cstring>

namespace session::wire {

namespace {

/// Appends little-endian integers, GUIDs and texts to a frame under construction.
class Writer
{
public:
    explicit Writer(FrameType type)
    {
        // Reserves the length field and the type byte; finish fills in the length once the payload
        // is known.
        m_bytes.resize(FrameHeaderSize);
        m_bytes[LengthFieldSize] = char(type);
    }

    Writer &u8(quint8 v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    Writer &u16(quint16 v) { return u8(quint8(v)).u8(quint8(v >> 8)); }
    Writer &u32(quint32 v) { return u16(quint16(v)).u16(quint16(v >> 16)); }
    Writer &uuid(const QUuid &v)
    {
        m_bytes.append(v.toRfc4122());
        return *this;
    }
    Writer &text(const QString &v)
    {
        const QByteArray utf8 = fitText(v);
        // fitText keeps at most MaxTextBytes (255) bytes, so the size fits the single prefix byte.
        u8(quint8(utf8.size()));
        m_bytes.append(utf8);
        return *this;
    }
    Writer &bytes(QByteArrayView v)
    {
        m_bytes.append(v.data(), v.size());
        return *this;
    }
    Writer &magic()
    {
        m_bytes.append(Magic.data(), qsizetype(Magic.size()));
        return *this;
    }
    Writer &padTo(int payloadSize)
    {
        // Pads with zero bytes up to a payload of payloadSize bytes; a longer payload is left as
        // it is.
        const qsizetype want = FrameHeaderSize + payloadSize;
        if (m_bytes.size() < want)
            m_bytes.append(want - m_bytes.size(), '\0');
        return *this;
    }

    QByteArray finish()
    {
        // The length excludes its own four bytes. A 6-byte Refuse frame gives 2: one type byte and
        // one reason byte.
        const quint32 length = quint32(m_bytes.size() - LengthFieldSize);
        for (int i = 0; i < LengthFieldSize; ++i)
            m_bytes[i] = char(quint8(length >> (8 * i)));
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
};

/// Reads a payload field by field; any read past the end marks it bad.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    quint8 u8()
    {
        if (!need(1))
            return 0;
        return quint8(m_bytes[m_pos++]);
    }
    quint16 u16()
    {
        // Storing lo first fixes the order of the two reads, which a single expression would leave
        // unspecified.
        const quint16 lo = u8();
        return quint16(lo | (quint16(u8()) << 8));
    }
    quint32 u32()
    {
        const quint32 lo = u16();
        return lo | (quint32(u16()) << 16);
    }
    QUuid uuid()
    {
        if (!need(16))
            return {};
        const QUuid v = QUuid::fromRfc4122(m_bytes.sliced(m_pos, 16));
        m_pos += 16;
        return v;
    }
    QString text()
    {
        // Too few bytes give an empty string; invalid UTF-8 still advances but fails the reader,
        // so finished rejects it.
        const int size = u8();
        if (!need(size))
            return {};
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString v = decoder(m_bytes.sliced(m_pos, size));
        if (decoder.hasError())
            m_ok = false;
        m_pos += size;
        return v;
    }
    bool magic()
    {
        if (!need(qsizetype(Magic.size())))
            return false;
        // The four bytes are consumed even when they differ.
        const bool same = std::memcmp(m_bytes.data() + m_pos, Magic.data(), Magic.size()) == 0;
        m_pos += qsizetype(Magic.size());
        return same;
    }
    QByteArrayView rest()
    {
        // Takes every remaining byte, possibly none, and marks it read so done() can hold.
        const QByteArrayView v = m_bytes.sliced(m_pos);
        m_pos = m_bytes.size();
        return v;
    }

    bool ok() const { return m_ok; }
    /// True when every byte was read and nothing was missing.
    bool done() const { return m_ok && m_pos == m_bytes.size(); }

private:
    bool need(qsizetype n)
    {
        // Once failed, every later need fails too, so no field is read from misplaced bytes after
        // a short one.
        if (!m_ok || m_bytes.size() - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

template<typename T>
std::optional<T> finished(const Reader &r, T value)
{
    // Nothing when a read ran short or bytes were left over.
    if (!r.done())
        return std::nullopt;
    return value;
}

bool isMessageSize(qsizetype size)
{
    return size >= MinMessageSize && size <= MaxMessageSize;
}

} // namespace

QByteArray fitText(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= MaxTextBytes)
        return utf8;
    qsizetype cut = MaxTextBytes;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (quint8(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    utf8.truncate(cut);
    return utf8;
}

QByteArray encodeFrame(FrameType type, QByteArrayView payload)
{
    return Writer(type).bytes(payload).finish();
}

QByteArray encode(const Hello &m)
{
    return Writer(FrameType::Hello).magic().u16(m.version).uuid(m.application).uuid(m.instance).text(m.playerName).finish();
}

QByteArray encode(const Welcome &m)
{
    Writer w(FrameType::Welcome);
    // The players follow the count byte as id and name pairs, in list order.
    w.u32(m.yourId).u8(m.maxPlayers).text(m.sessionName).u8(quint8(m.players.size()));
    for (const PlayerEntry &p : m.players)
        w.u32(p.id).text(p.name);
    return w.finish();
}

QByteArray encode(const Refuse &m)
{
    return Writer(FrameType::Refuse).u8(quint8(m.reason)).finish();
}

QByteArray encode(const Query &m)
{
    // 4 magic + 2 version + 4 nonce + 16 application give 26 bytes; padTo adds 102 zero bytes to
    // reach 128.
    return Writer(FrameType::Query).magic().u16(m.version).u32(m.nonce).uuid(m.application).padTo(QueryPayloadSize).finish();
}

QByteArray encode(const Answer &m)
{
    return Writer(FrameType::Answer)
        .magic()
        .u16(m.version)
        .u32(m.nonce)
        .uuid(m.application)
        .uuid(m.instance)
        .u16(m.sessionPort)
        .u8(m.players)
        .u8(m.maxPlayers)
        .text(m.sessionName)
        .finish();
}

QByteArray encodeJoined(const PlayerEntry &m)
{
    return Writer(FrameType::Joined).u32(m.id).text(m.name).finish();
}

QByteArray encode(const Left &m)
{
    return Writer(FrameType::Left).u32(m.id).finish();
}

QByteArray encodeSend(quint32 to, QByteArrayView data)
{
    return Writer(FrameType::Send).u32(to).bytes(data).finish();
}

QByteArray encodeDeliver(quint32 from, QByteArrayView data)
{
    return Writer(FrameType::Deliver).u32(from).bytes(data).finish();
}

std::optional<Hello> decodeHello(QByteArrayView payload)
{
    Reader r(payload);
    Hello m;
    if (!r.magic())
        return std::nullopt;
    m.version = r.u16();
    // Only a readable version other than ProtocolVersion takes this path; the Hello returned holds
    // that version with default ids and an empty name.
    if (r.ok() && m.version != ProtocolVersion) {
        // A later version may lay out the rest differently: keep only what identifies it.
        r.rest();
        return m;
    }
    m.application = r.uuid();
    m.instance = r.uuid();
    m.playerName = r.text();
    return finished(r, m);
}

std::optional<Welcome> decodeWelcome(QByteArrayView payload)
{
    Reader r(payload);
    Welcome m;
    m.yourId = r.u32();
    m.maxPlayers = r.u8();
    m.sessionName = r.text();
    const int count = r.u8();
    // Stops once a read fails; finished then rejects the whole Welcome.
    for (int i = 0; i < count && r.ok(); ++i) {
        PlayerEntry p;
        p.id = r.u32();
        p.name = r.text();
        m.players.append(p);
    }
    return finished(r, m);
}

std::optional<Refuse> decodeRefuse(QByteArrayView payload)
{
    Reader r(payload);
    Refuse m;
    m.reason = RefuseReason(r.u8());
    return finished(r, m);
}

std::optional<Query> decodeQuery(QByteArrayView payload)
{
    // Checked before reading. For 128 bytes, the reads plus rest() consume everything, so done()
    // holds whenever the magic matches.
    if (payload.size() != QueryPayloadSize)
        return std::nullopt;
    Reader r(payload);
    Query m;
    if (!r.magic())
        return std::nullopt;
    m.version = r.u16();
    m.nonce = r.u32();
    m.application = r.uuid();
    r.rest(); // padding
    return finished(r, m);
}

std::optional<Answer> decodeAnswer(QByteArrayView payload)
{
    Reader r(payload);
    Answer m;
    if (!r.magic())
        return std::nullopt;
    m.version = r.u16();
    m.nonce = r.u32();
    m.application = r.uuid();
    m.instance = r.uuid();
    m.sessionPort = r.u16();
    m.players = r.u8();
    m.maxPlayers = r.u8();
    m.sessionName = r.text();
    return finished(r, m);
}

std::optional<PlayerEntry> decodeJoined(QByteArrayView payload)
{
    Reader r(payload);
    PlayerEntry m;
    m.id = r.u32();
    m.name = r.text();
    return finished(r, m);
}

std::optional<Left> decodeLeft(QByteArrayView payload)
{
    Reader r(payload);
    Left m;
    m.id = r.u32();
    return finished(r, m);
}

std::optional<Envelope> decodeEnvelope(QByteArrayView payload)
{
    Reader r(payload);
    Envelope m;
    m.peer = r.u32();
    // Everything after the peer ID is the message. It is bounded by size, 4..65536 bytes, instead
    // of by done().
    const QByteArrayView data = r.rest();
    if (!r.ok() || !isMessageSize(data.size()))
        return std::nullopt;
    m.data = data.toByteArray();
    return m;
}

bool isEmptyPayload(QByteArrayView payload)
{
    return payload.isEmpty();
}

std::optional<Frame> decodeFrame(QByteArrayView bytes)
{
    Reader r(bytes);
    const quint32 length = r.u32();
    // Accepts bytes holding exactly one frame: the length must be 1..MaxFrameLength and equal the
    // bytes after the length field (10 bytes need 6). The sums are done in quint64 so they cannot
    // overflow.
    if (!r.ok() || length == 0 || length > MaxFrameLength || quint64(bytes.size()) != LengthFieldSize + quint64(length))
        return std::nullopt;
    Frame f;
    // A length of at least 1 ensures the type byte exists; its value is not checked here.
    f.type = FrameType(r.u8());
    f.payload = r.rest().toByteArray();
    return f;
}

} // namespace session::wire
