/*
 * Turns design measures in twips into pixels, with a separate factor for each axis taken from the
 * primary screen. Placing and sizing both go through the same rounding.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace orvinta {

float TwipsPerPixel(Axis axis)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 15 twips a pixel is 1440 / 96, the factor at 96 DPI.
    if (screen == nullptr) return 15.0f;
    const double dpi = axis == Axis::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? static_cast<float>(1440.0 / dpi) : 15.0f;
}

int TwipsToPixels(double twips, Axis axis)
{
    // At 15 twips a pixel, 2535 twips become 169 pixels; an exact half goes to the even pixel in
    // the default rounding mode.
    return static_cast<int>(std::nearbyint(twips / TwipsPerPixel(axis)));
}

void PlaceTwips(QWidget& control, int left, int top, int width, int height)
{
    control.setGeometry(TwipsToPixels(left, Axis::Horizontal), TwipsToPixels(top, Axis::Vertical),
                        TwipsToPixels(width, Axis::Horizontal), TwipsToPixels(height, Axis::Vertical));
}

void FixSizeTwips(QWidget& widget, int width, int height)
{
    widget.setFixedSize(TwipsToPixels(width, Axis::Horizontal), TwipsToPixels(height, Axis::Vertical));
}

}  // namespace orvinta
