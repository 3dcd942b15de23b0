#pragma once

#include "platform/FormRuntime.h"

class QWidget;

namespace orvinta {

// Window designs give places and sizes in twips (1440 per inch); the window
// system takes pixels at the screen's logical DPI.
float TwipsPerPixel(Axis axis);
int TwipsToPixels(double twips, Axis axis);

// Places a control within its window's client area.
void PlaceTwips(QWidget& control, int left, int top, int width, int height);
// Gives a widget a fixed size, so that its window cannot be resized.
void FixSizeTwips(QWidget& widget, int width, int height);
// Centres a top-level window's outer frame, the window manager's frame included,
// on the whole primary screen; the frame is learnt ahead, so the window need not be
// shown. Each backend implements it with its window system.
void CentreOnScreen(QWidget& window);

}  // namespace orvinta
