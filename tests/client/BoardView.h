#pragma once

#include "TMainForm.h"

#include <QPoint>
#include <QString>

/// Reading a main window's 8 x 7 board as a whole.
namespace boardview {

inline constexpr int Columns = 8;
inline constexpr int Rows = 7;

/// The cells whose text is not "-", as "col,row=text" in column-major order.
inline QString tokens(const TMainForm &form)
{
    QString out;
    for (int col = 0; col < Columns; ++col) {
        for (int row = 0; row < Rows; ++row) {
            const QString text = form.CellText(col, row);
            if (text != QStringLiteral("-"))
                out += QStringLiteral("%1,%2=%3 ").arg(col).arg(row).arg(text);
        }
    }
    return out.trimmed();
}

/// Where a token stands, or (-1, -1) when it stands nowhere.
inline QPoint find(const TMainForm &form, const QString &token)
{
    for (int col = 0; col < Columns; ++col) {
        for (int row = 0; row < Rows; ++row) {
            if (form.CellText(col, row) == token)
                return {col, row};
        }
    }
    return {-1, -1};
}

} // namespace boardview
