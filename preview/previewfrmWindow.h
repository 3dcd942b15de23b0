#pragma once

#include "platform/controls/ImageControl.h"

#include <QWidget>

namespace orvinta {

// The preview window in its design state: one image stretched over the client area.
class previewfrmWindow : public QWidget {
    Q_OBJECT
public:
    previewfrmWindow();

    ImageControl* Orvinta;
};

}  // namespace orvinta
