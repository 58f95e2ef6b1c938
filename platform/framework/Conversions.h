#pragma once

#include <QString>
#include <QtGlobal>

namespace framework {

/// Reads a signed 32-bit decimal number (an optional sign, then digits only).
/// Throws ConversionError naming the text when it is not one.
qint32 StrToInt(const QString &text);

/// Reads an unsigned 32-bit decimal number, 0 to 4294967295 (digits only, an optional "+").
/// Throws ConversionError naming the text when it is not one.
quint32 StrToUInt32(const QString &text);

} // namespace framework
