#include "platform/controls/ImageControl.h"

#include <QPainter>

namespace orvinta {

void ImageControl::SetPicture(const CapturedPicture& picture)
{
    picture_ = picture;
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (stretch_)
        painter.drawImage(rect(), picture_);
    else
        painter.drawImage(QPoint(0, 0), picture_);
}

}  // namespace orvinta
