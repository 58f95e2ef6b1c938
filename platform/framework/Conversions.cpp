/*
 * Converts decimal text to 32-bit integers: both readers share one strict parser and differ only
 * in the sign allowed and the range checked, throwing ConversionError on any failure.
 */
#include "Conversions.h"

#include "FrameworkError.h"

#include <limits>

namespace framework {

ConversionError::ConversionError(const QString &text)
    : Error(QStringLiteral("'%1' is not a valid integer value").arg(text))
{
}

namespace {

// Parses "[sign]digits" into a 64-bit magnitude, refusing anything else and
// stopping before the value can overflow.
bool parseDecimal(const QString &text, bool allowMinus, bool &negative, quint64 &value)
{
    negative = false;
    value = 0;
    qsizetype i = 0;
    // An empty text fails at the next check, and so does "+" alone, because no digit follows the
    // sign.
    if (i < text.size() && (text[i] == u'+' || (allowMinus && text[i] == u'-'))) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Stopping just above 2^32 keeps value * 10 + 9 well inside 64 bits, yet still lets
        // StrToInt see 2147483648.
        if (value > quint64(std::numeric_limits<quint32>::max()) + 1)
            return false;
    }
    return true;
}

} // namespace

qint32 StrToInt(const QString &text)
{
    bool negative = false;
    quint64 magnitude = 0;
    if (!parseDecimal(text, true, negative, magnitude))
        throw ConversionError(text);
    // A negative number reaches one further: "-2147483648" has magnitude 2147483648, equal to the
    // limit, while "2147483648" exceeds 2147483647 and throws.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint32>::max()) + 1
                                   : quint64(std::numeric_limits<qint32>::max());
    if (magnitude > limit)
        throw ConversionError(text);
    // Negating in 64 bits avoids overflow before narrowing to the 32-bit result.
    return negative ? qint32(-qint64(magnitude)) : qint32(magnitude);
}

quint32 StrToUInt32(const QString &text)
{
    bool negative = false;
    quint64 value = 0;
    // With no minus allowed, "-5" fails at the digit check; "+7" gives 7.
    if (!parseDecimal(text, false, negative, value) || value > std::numeric_limits<quint32>::max())
        throw ConversionError(text);
    return quint32(value);
}

} // namespace framework
