/*
 * Builds the windows' font from an ordered list of sans-serif families at a pixel height.
 */
#include "WindowFonts.h"

QStringList WindowFonts::families()
{
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
            QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")};
}

QFont WindowFonts::font(int pixelHeight)
{
    QFont font;
    font.setFamilies(families());
    // The hint chooses a sans-serif face when none of the listed families is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}
