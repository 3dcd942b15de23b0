#pragma once

#include "platform/CapturedPicture.h"

namespace orvinta {

// A picture of the whole X screen, all monitors; throws PlatformError when the
// server gives none.
CapturedPicture GrabWholeScreen();

}  // namespace orvinta
