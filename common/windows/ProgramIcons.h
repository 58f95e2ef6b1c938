#pragma once

#include <QIcon>
#include <QPixmap>

/// The programs' own pictures, drawn in the sixteen classic colours: the 32 x 32 program
/// icon and the 20 x 20 pictures of the main window's speed buttons.
class ProgramIcons
{
public:
    enum class Glyph {
        PrintSetup,   ///< a printer with a wrench
        Exit,         ///< an open door
        HelpContents, ///< a question mark
        HelpSearch,   ///< a book with a question mark
        HelpHowToUse, ///< two question marks
        About,        ///< the letter i
    };

    static constexpr int GlyphSize = 20;
    static constexpr int IconSize = 32;

    /// The program icon: a game board with two tokens.
    static QPixmap programPixmap();
    static QIcon programIcon();

    /// A speed button's picture.
    static QPixmap glyph(Glyph which);
    /// The greyed twin of a picture for the disabled state: its dark strokes embossed in
    /// grey and white, its light areas gone.
    static QPixmap greyed(const QPixmap &picture);
    /// A speed button's icon: the picture, with its greyed twin for the disabled state.
    static QIcon speedButtonIcon(Glyph which);
};
