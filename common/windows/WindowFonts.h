#pragma once

#include <QFont>
#include <QStringList>

/// The fonts of the programs' windows: a plain sans-serif close in width to the classic
/// dialog font, so that every caption fits its control, at a given pixel height.
class WindowFonts
{
public:
    /// The families tried in turn: metric twins of Arial first, then wider fallbacks.
    static QStringList families();
    /// The font at a character height in pixels.
    static QFont font(int pixelHeight);
    /// The windows' font, 11 pixels high.
    static QFont windowFont() { return font(11); }
};
