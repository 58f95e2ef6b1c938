#include "ProgramIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// The sixteen classic colours the pictures keep to.
const QColor Black(0, 0, 0);
const QColor Maroon(128, 0, 0);
const QColor Olive(128, 128, 0);
const QColor Navy(0, 0, 128);
const QColor Teal(0, 128, 128);
const QColor Silver(192, 192, 192);
const QColor Gray(128, 128, 128);
const QColor Red(255, 0, 0);
const QColor Lime(0, 255, 0);
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);
const QColor White(255, 255, 255);

QImage blank(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A question mark in box: a hook of pen width thickness ending in a stem, and a dot below.
void questionMark(QPainter &p, const QRectF &box, const QColor &colour, qreal thickness)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal half = thickness / 2;
    const qreal arcSize = box.width() - thickness;
    const QRectF arc(box.left() + half, box.top() + half, arcSize, arcSize);
    const qreal stemBottom = box.bottom() - thickness * 1.6;
    QPainterPath hook;
    hook.arcMoveTo(arc, 160);
    hook.arcTo(arc, 160, -230);
    hook.lineTo(arc.center().x(), arc.bottom() + half * 0.5);
    hook.lineTo(arc.center().x(), stemBottom);
    p.setPen(QPen(colour, thickness, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(arc.center().x(), box.bottom() - half), half * 1.1, half * 1.1);
    p.restore();
}

void drawPrintSetup(QPainter &p)
{
    // The sheet in the feeder.
    p.fillRect(5, 1, 8, 7, White);
    p.setPen(Black);
    p.drawRect(5, 1, 7, 7);
    p.setPen(Gray);
    p.drawLine(7, 3, 10, 3);
    p.drawLine(7, 5, 10, 5);
    // The body with its paper slot and lamp.
    p.fillRect(1, 8, 16, 7, Silver);
    p.fillRect(2, 12, 14, 2, Gray);
    p.setPen(Black);
    p.drawRect(1, 8, 15, 6);
    p.drawLine(4, 10, 11, 10);
    p.fillRect(14, 10, 1, 1, Lime);
    // The wrench lying across the front, its open jaw at the upper right.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Navy, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 18.5), QPointF(15.5, 13.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawEllipse(QPointF(16.8, 12.2), 2.9, 2.9);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::transparent, 1.9, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(17.2, 11.8), QPointF(20.5, 8.5));
}

void drawExit(QPainter &p)
{
    // The doorway: frame and the dark room beyond.
    p.fillRect(3, 1, 10, 18, Maroon);
    p.fillRect(5, 3, 6, 16, Black);
    // The door swung open outwards on its right-hand hinge.
    const QPolygon door({QPoint(11, 3), QPoint(17, 1), QPoint(17, 19), QPoint(11, 18)});
    p.setPen(Black);
    p.setBrush(Olive);
    p.drawPolygon(door);
    p.fillRect(15, 10, 1, 2, Yellow);
    // The floor.
    p.setPen(Gray);
    p.drawLine(0, 19, 19, 19);
}

void drawHelpContents(QPainter &p)
{
    questionMark(p, QRectF(4.5, 1, 11, 18), Navy, 3.2);
}

void drawHelpSearch(QPainter &p)
{
    // The page edges below and to the right of the cover.
    p.fillRect(5, 3, 13, 16, White);
    p.setPen(Gray);
    p.drawLine(6, 17, 17, 17);
    p.drawLine(16, 4, 16, 17);
    p.setPen(Black);
    p.drawRect(5, 3, 12, 15);
    // The cover with its spine.
    p.fillRect(2, 1, 13, 16, Teal);
    p.fillRect(2, 1, 2, 16, Navy);
    p.drawRect(2, 1, 12, 15);
    questionMark(p, QRectF(6, 3, 7, 12), Yellow, 2.0);
}

void drawHelpHowToUse(QPainter &p)
{
    questionMark(p, QRectF(1, 1, 9, 15), Navy, 2.6);
    questionMark(p, QRectF(10, 4, 9, 15), Red, 2.6);
}

void drawAbout(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawEllipse(QPointF(10, 3.5), 2.2, 2.2);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(8, 8, 4, 9, Blue);  // stem
    p.fillRect(6, 8, 2, 2, Blue);  // serif at the top left
    p.fillRect(6, 16, 8, 2, Blue); // foot
}

} // namespace

QPixmap ProgramIcons::programPixmap()
{
    // A three-by-three board in a wooden frame with a red and a blue token, drawn without
    // smoothing so that only the sixteen colours occur.
    QImage image = blank(IconSize);
    QPainter p(&image);
    p.fillRect(2, 2, 29, 29, Maroon);
    p.fillRect(4, 4, 25, 25, Black);
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row)
            p.fillRect(5 + 8 * col, 5 + 8 * row, 7, 7, (col + row) % 2 ? Silver : White);
    }
    p.setPen(Black);
    p.setBrush(Red);
    p.drawEllipse(5, 5, 6, 6);
    p.setBrush(Blue);
    p.drawEllipse(21, 13, 6, 6);
    p.fillRect(14, 23, 3, 3, Yellow); // a marker for the last move
    p.end();
    return QPixmap::fromImage(image);
}

QIcon ProgramIcons::programIcon()
{
    return QIcon(programPixmap());
}

QPixmap ProgramIcons::glyph(Glyph which)
{
    QImage image = blank(GlyphSize);
    QPainter p(&image);
    switch (which) {
    case Glyph::PrintSetup:
        drawPrintSetup(p);
        break;
    case Glyph::Exit:
        drawExit(p);
        break;
    case Glyph::HelpContents:
        drawHelpContents(p);
        break;
    case Glyph::HelpSearch:
        drawHelpSearch(p);
        break;
    case Glyph::HelpHowToUse:
        drawHelpHowToUse(p);
        break;
    case Glyph::About:
        drawAbout(p);
        break;
    }
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap ProgramIcons::greyed(const QPixmap &picture)
{
    const QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage twin(source.size(), QImage::Format_ARGB32);
    twin.fill(Qt::transparent);
    const auto dark = [&source](int x, int y) {
        const QRgb pixel = source.pixel(x, y);
        return qAlpha(pixel) > 127 && qGray(pixel) < 160;
    };
    // Highlight first, one pixel down and right, then the grey stroke over it.
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            if (dark(x, y) && x + 1 < twin.width() && y + 1 < twin.height())
                twin.setPixel(x + 1, y + 1, White.rgb());
        }
    }
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            if (dark(x, y))
                twin.setPixel(x, y, Gray.rgb());
        }
    }
    return QPixmap::fromImage(twin);
}

QIcon ProgramIcons::speedButtonIcon(Glyph which)
{
    const QPixmap picture = glyph(which);
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(greyed(picture), QIcon::Disabled);
    return icon;
}
