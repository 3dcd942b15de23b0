#pragma once

typedef struct _XDisplay Display;

namespace orvinta {

// True when the X server is XWayland: the X server of a Wayland compositor, which sees
// only X windows and none of the Wayland windows on the screen. Told by the server
// itself, not by the environment, which may name a Wayland display that has nothing to
// do with this server.
bool IsXWayland(Display* display);

}  // namespace orvinta
