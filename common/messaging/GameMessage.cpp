/*
 * Converts game messages to and from the 264-byte wire record. Encoding writes the type word 20,
 * the code and the fitted text into a zero-filled record. Decoding checks the length and the type
 * before reading the text up to its NUL.
 */
#include "GameMessage.h"

#include <QtEndian>

namespace messaging {

QByteArray fitText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.size() > MaxTextBytes) {
        // Example: 254 ASCII bytes followed by a three-byte character put its lead byte at index
        // 254 and a continuation byte at 255, so cut steps back to 254 and the whole character is
        // dropped.
        qsizetype cut = MaxTextBytes;
        // Step back over continuation bytes (10xxxxxx) so that no character is split.
        while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    return bytes;
}

QByteArray encodeGameMessage(qint32 code, const QString &text)
{
    // The zero fill guarantees a NUL after at most 255 text bytes and zeros in the rest of the
    // field.
    QByteArray record(GameMessageSize, '\0');
    qToLittleEndian<qint32>(GameMessageType, record.data() + MessageTypeOffset);
    qToLittleEndian<qint32>(code, record.data() + CodeOffset);
    const QByteArray bytes = fitText(text);
    std::copy(bytes.cbegin(), bytes.cend(), record.begin() + TextOffset);
    return record;
}

std::optional<TGameMessage> decodeGameMessage(const char *data, qsizetype size)
{
    if (data == nullptr || size < TextOffset)
        return std::nullopt;
    TGameMessage message;
    message.MessageType = qFromLittleEndian<qint32>(data + MessageTypeOffset);
    if (message.MessageType != GameMessageType)
        return std::nullopt;
    message.Code = qFromLittleEndian<qint32>(data + CodeOffset);
    const qsizetype available = std::min<qsizetype>(size - TextOffset, TextFieldSize);
    const char *text = data + TextOffset;
    qsizetype length = 0;
    while (length < available && text[length] != '\0')
        ++length;
    message.Text = QString::fromUtf8(text, length);
    return message;
}

void SendGameMessage(session::DataSender &sender, qint32 code, const QString &text, quint32 toId)
{
    if (code <= 0)
        return;
    const QByteArray record = encodeGameMessage(code, text);
    sender.SendData(toId, record.constData(), int(record.size()));
}

} // namespace messaging
