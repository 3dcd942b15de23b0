/*
 * Plays sequences of synthetic key events into keybd_event and checks when a picture of the screen
 * lands on the clipboard. The fixture paints a known pattern, takes the focus and empties the
 * clipboard, so a picture found afterwards can only come from the events of the case. The events
 * go in one after another, and the clipboard is read once, after the last of them. The focused
 * desktop also shows whether a key event reached the X server, which must not happen in any case.
 */
#include "platform/linux/ClipboardOwner.h"
#include "platform/linux/LinuxModule1.h"
#include "platform/linux/X11Clipboard.h"
#include "tests/capture/TestDesktop.h"
#include "tests/support/XvfbEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvinta::test {
namespace {

struct KeyEvent {
    std::uint8_t key;
    std::uint32_t flags;
};

struct KeyCase {
    std::string name;
    std::vector<KeyEvent> events;
    bool screenOnClipboard;
};

class KeybdEventTest : public ::testing::TestWithParam<KeyCase> {
protected:
    KeybdEventTest()
    {
        desktop.PaintPattern();
        desktop.TakeFocus();
        clipboard.ClearClipboard();
    }

    TestDesktop desktop;
    ClipboardOwner owner;
    // Both clipboard and system are built from owner, so owner has to stay declared before them.
    X11Clipboard clipboard{owner};
    LinuxModule1 system{owner};
};

TEST_P(KeybdEventTest, OnlyAReleaseAfterAPressPutsTheScreenOnTheClipboard)
{
    for (const KeyEvent& event : GetParam().events) system.keybd_event(event.key, 0, event.flags, 0);

    // No events are processed in between: the picture is there when the call returns.
    if (GetParam().screenOnClipboard) {
        const CapturedPicture picture = clipboard.ReadClipboardBitmap(CF_BITMAP);
        ASSERT_EQ(picture.size(), QSize(environment->Width(), environment->Height()));
        EXPECT_EQ(TestDesktop::FirstPointOffPattern(picture, picture.rect()), std::nullopt);
    } else {
        EXPECT_TRUE(clipboard.ReadClipboardBitmap(CF_BITMAP).isNull());
    }
    EXPECT_FALSE(desktop.KeyEventReceived()) << "a key event reached the X server";
}

// The extra flag 1 on both events must not change the outcome, and the release of another key must
// not count as the release of VK_SNAPSHOT.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeybdEventTest,
    ::testing::Values(KeyCase{"PressThenRelease", {{VK_SNAPSHOT, 0}, {VK_SNAPSHOT, KEYEVENTF_KEYUP}}, true},
                      KeyCase{"ExtendedPressThenRelease", {{VK_SNAPSHOT, 1}, {VK_SNAPSHOT, KEYEVENTF_KEYUP | 1}}, true},
                      KeyCase{"PressAlone", {{VK_SNAPSHOT, 0}}, false},
                      KeyCase{"ReleaseWithoutPress", {{VK_SNAPSHOT, KEYEVENTF_KEYUP}}, false},
                      KeyCase{"OtherKey", {{0x41, 0}, {0x41, KEYEVENTF_KEYUP}}, false},
                      KeyCase{"OtherKeyReleasedAfterPress", {{VK_SNAPSHOT, 0}, {0x41, KEYEVENTF_KEYUP}}, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvinta::test
