#pragma once

#include <QFlags>
#include <Qt>

namespace orvinta {

// The look that all windows share: a narrow sans-serif face at 8 points, the size
// that the fixed window designs are laid out for. Call once the application exists.
void ApplyWindowLook();

// A window of its own with a fixed dialog border: a title bar with the close box,
// no minimise or maximise button. It is no dialog to the window system, so it has
// no owner there (no WM_TRANSIENT_FOR) and Esc does not close it.
inline constexpr Qt::WindowFlags kFixedDialogWindow =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace orvinta
