#pragma once

#include "platform/CapturedPicture.h"

#include <QTimer>
#include <QWidget>

namespace orvinta {

// An image control: holds a picture and draws it at its natural size or
// stretched over the whole control, aspect not kept.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    const CapturedPicture& Picture() const { return picture_; }
    void SetPicture(const CapturedPicture& picture);
    void SetStretch(bool stretch) { stretch_ = stretch; }
    bool Stretch() const { return stretch_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CapturedPicture picture_;
    bool stretch_ = false;
    QTimer stretchedUpdate_;
};

}  // namespace orvinta
