#include "preview/previewfrmWindow.h"

#include "platform/Twips.h"

namespace orvinta {

previewfrmWindow::previewfrmWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Preview Screenshot"));
    FixSizeTwips(*this, 4695, 3255);

    Orvinta = new ImageControl(this);
    PlaceTwips(*Orvinta, 0, 0, 4695, 3255);
    Orvinta->SetStretch(true);

    CentreOnScreen(*this);
}

}  // namespace orvinta
