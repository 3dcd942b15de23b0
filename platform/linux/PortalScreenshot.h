#pragma once

#include "platform/CapturedPicture.h"

namespace orvinta {

// A picture of the whole screen from the desktop portal's Screenshot interface on the
// session bus, the one way to the pixels of a Wayland desktop; asks no question of the
// user where the desktop lets it. Waits up to about a minute while the portal's request
// is pending (a desktop may ask its user for permission first), and not at all when no
// portal is on the bus. The portal's file is the desktop's and stays where it is.
// Throws PlatformError when there is no session bus or no portal, when the portal
// refuses or does not answer in time, and when its picture cannot be read.
CapturedPicture TakePortalScreenshot();

}  // namespace orvinta
