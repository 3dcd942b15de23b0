#include "platform/linux/WindowSync.h"

namespace orvinta {

void WindowSync::ExpectHidden(QWidget& window)
{
    hidden_.append(&window);
}

void WindowSync::WaitUntilHiddenWindowsAreOffScreen()
{
    hidden_.clear();
}

}  // namespace orvinta
