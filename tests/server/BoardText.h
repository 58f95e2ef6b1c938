#pragma once

#include "BoardReferee.h"
#include "TMainForm.h"

#include <QString>
#include <QStringList>

/// The server's board as seven lines of eight characters, north row first: "-" an empty
/// cell, "." a blank (never cleared) cell, a digit a token, "?" any other text.
inline QString boardText(const TMainForm &form)
{
    QStringList rows;
    for (int row = 0; row < BoardReferee::RowCount; ++row) {
        QString line;
        for (int col = 0; col < BoardReferee::ColumnCount; ++col) {
            const QString cell = form.CellText(col, row);
            line += cell.isEmpty() ? QChar(u'.') : cell.size() == 1 ? cell.at(0) : QChar(u'?');
        }
        rows.append(line);
    }
    return rows.join(u'\n');
}

/// Fills the board from the form boardText gives.
inline void setBoard(TMainForm &form, const QString &text)
{
    const QStringList rows = text.split(u'\n');
    for (int row = 0; row < BoardReferee::RowCount; ++row) {
        for (int col = 0; col < BoardReferee::ColumnCount; ++col) {
            const QString line = rows.value(row);
            const QChar c = col < line.size() ? line.at(col) : QChar(u'.');
            form.SetCellText(col, row, c == u'.' ? QString() : QString(c));
        }
    }
}

/// Builds the board text from its seven rows.
inline QString rows(const char *r0, const char *r1, const char *r2, const char *r3, const char *r4,
                    const char *r5, const char *r6)
{
    return QStringList{QString::fromLatin1(r0), QString::fromLatin1(r1), QString::fromLatin1(r2),
                       QString::fromLatin1(r3), QString::fromLatin1(r4), QString::fromLatin1(r5),
                       QString::fromLatin1(r6)}
        .join(u'\n');
}
