/*
 * Builds a parentless, fixed-size window whose single stretched image has the same 4695 by 3255
 * twips as the window, then centres it.
 */
#include "preview/previewfrmWindow.h"

#include "platform/Twips.h"
#include "platform/WindowLook.h"

namespace orvinta {

previewfrmWindow::previewfrmWindow()
    : QWidget(nullptr, kFixedDialogWindow)
{
    setWindowTitle(QStringLiteral("Preview Screenshot"));
    FixSizeTwips(*this, 4695, 3255);

    Orvinta = new ImageControl(this);
    PlaceTwips(*Orvinta, 0, 0, 4695, 3255);
    Orvinta->SetStretch(true);

    CentreOnScreen(*this);
}

}  // namespace orvinta
