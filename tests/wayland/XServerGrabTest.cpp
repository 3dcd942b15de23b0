#include "platform/linux/WholeScreenPicture.h"
#include "tests/capture/TestDesktop.h"
#include "tests/support/XvfbEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvinta::test {
namespace {

// The variables of a Wayland session, but the X server is Xvfb: the picture is the X
// server's. Were the portal asked, it would fail on the bus that is not there.
TEST(XServerGrabTest, WaylandVariablesDoNotTurnAnXServerIntoXWayland)
{
    setenv("WAYLAND_DISPLAY", "wayland-nonexistent", 1);
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    TestDesktop desktop;
    desktop.PaintPattern();

    WholeScreenPicture screen;
    const CapturedPicture picture = screen.GrabWholeScreen();
    ASSERT_EQ(picture.size(), QSize(environment->Width(), environment->Height()));
    EXPECT_EQ(TestDesktop::FirstPointOffPattern(picture, picture.rect()), std::nullopt);
}

}  // namespace
}  // namespace orvinta::test
