#include "platform/controls/ImageControl.h"

#include <QPainter>

#include <chrono>

namespace orvinta {

namespace {

// A stretched paint reads the whole picture, tens of milliseconds at the largest screens.
// The caller that sets a new picture has often more to do at once (the capture saves the
// picture next), and this lets the event loop run that first.
constexpr auto kStretchedUpdateDelay = std::chrono::milliseconds(10);

}  // namespace

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    stretchedUpdate_.setSingleShot(true);
    stretchedUpdate_.setTimerType(Qt::PreciseTimer);
    stretchedUpdate_.setInterval(kStretchedUpdateDelay);
    connect(&stretchedUpdate_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ImageControl::SetPicture(const CapturedPicture& picture)
{
    picture_ = picture;
    if (stretch_)
        stretchedUpdate_.start();
    else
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
