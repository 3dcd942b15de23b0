#include "platform/linux/WindowPlacement.h"

#include <QWidget>

namespace orvinta {

std::int32_t PlaceWindowTopmost(HWND window, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy)
{
    QWidget* widget = QWidget::find(static_cast<WId>(window));
    if (widget == nullptr) return 0;
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    widget->setGeometry(x, y, cx, cy);
    widget->show();
    return 1;
}

}  // namespace orvinta
