/*
 * Checks how GetKeyState reports the Print key when real key events reach the X server while
 * another program has the focus. xdotool plays the user's key presses, ServerKeyboard changes or
 * grabs keys on the server, and the fixture's system_ does the reading. Events arrive with a
 * delay, so expected changes are polled for with generous limits, and the absence of a change is
 * checked over 500 ms.
 */
#include "platform/linux/ClipboardOwner.h"
#include "platform/linux/LinuxModule1.h"
#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/watcher/ServerKeyboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

// Without a newline, find gives npos and the whole text comes back.
std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// The key state as the watcher reads it, with the keyboard focus on another program's window.
class PrintKeyTest : public ::testing::Test {
protected:
    // The window appears some time after its process starts, hence the polling. Comparing the
    // focused window's id at the end proves the setup, so a test cannot pass merely because focus
    // was elsewhere.
    void SetUp() override
    {
        focusHolder_.emplace(std::vector<std::string>{"env", "LC_ALL=C", "xmessage", "-title", "Focus holder", "focus"});
        std::string window;
        ASSERT_TRUE(WaitUntil([&] { return !(window = FindWindow("Focus holder")).empty(); }, 10s));
        test::Run({"xdotool", "windowfocus", "--sync", window});
        ASSERT_EQ(FirstLine(Output({"xdotool", "getwindowfocus"})), window);
    }

    // Reading has an effect: a tap is reported once and then used up. ReadsNonzeroWithin therefore
    // consumes the tap it finds, and a read after it is expected to give zero.
    std::int16_t Read() { return system_.GetKeyState(VK_SNAPSHOT); }
    bool ReadsNonzeroWithin(std::chrono::milliseconds timeout)
    {
        return WaitUntil([&] { return Read() != 0; }, timeout);
    }
    // Taps of a key that is not Print take effect or not at once; this bounds the look for one.
    bool ReadsNonzeroSoon() { return ReadsNonzeroWithin(500ms); }

    // Members are built in this order and destroyed in reverse: clipboard_ must exist before
    // system_, which is constructed from it. The process is optional because it starts only in
    // SetUp.
    std::optional<ChildProcess> focusHolder_;
    ClipboardOwner clipboard_;
    LinuxModule1 system_{clipboard_};
};

TEST_F(PrintKeyTest, TapReadsNonzeroOnceThenZero)
{
    // Makes sure no earlier key press is still waiting to be reported.
    EXPECT_EQ(Read(), 0);
    ASSERT_EQ(test::Run({"xdotool", "key", "Print"}), 0);

    ASSERT_TRUE(ReadsNonzeroWithin(5s));
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Read(), 0);
}

TEST_F(PrintKeyTest, HeldKeyReadsNonzeroAtEveryCallUntilReleased)
{
    ASSERT_EQ(test::Run({"xdotool", "keydown", "Print"}), 0);
    ASSERT_TRUE(ReadsNonzeroWithin(5s));
    // Unlike a tap, a held key is not used up by reading.
    for (int call = 0; call < 5; ++call) EXPECT_NE(Read(), 0) << "call " << call;

    ASSERT_EQ(test::Run({"xdotool", "keyup", "Print"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Read() == 0; }, 5s));
    EXPECT_EQ(Read(), 0);
}

// Key events the program sends itself must not look like the user pressing Print.
TEST_F(PrintKeyTest, OwnSynthesizedPressAndReleaseLeaveItZero)
{
    system_.keybd_event(VK_SNAPSHOT, 0, 0, 0);
    system_.keybd_event(VK_SNAPSHOT, 0, KEYEVENTF_KEYUP, 0);

    EXPECT_FALSE(ReadsNonzeroSoon());
}

// A desktop's screenshot tool takes Print with a passive grab; the watcher still sees
// the tap, and the release that comes while the grab is active.
TEST_F(PrintKeyTest, TapIsSeenOnceWhileAnotherProgramGrabsTheKey)
{
    // Its destructor releases the grab and restores the mapping, so later tests find the keyboard
    // unchanged.
    ServerKeyboard keyboard;
    keyboard.Grab("Print");
    ASSERT_EQ(test::Run({"xdotool", "key", "Print"}), 0);

    ASSERT_TRUE(ReadsNonzeroWithin(5s));
    EXPECT_TRUE(WaitUntil([&] { return Read() == 0; }, 5s));
}

// Print leaves its keys and moves onto the key of "a", as a program changing the map would.
struct MapChange {
    const char* name;
    void (*apply)(ServerKeyboard& keyboard);
};

// GoogleTest finds this overload by its parameter type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const MapChange& c, std::ostream* os)
{
    *os << c.name;
}

class MapChangeTest : public PrintKeyTest, public ::testing::WithParamInterface<MapChange> {};

// The fixture's system_ exists before the map changes, so this covers following a change, not just
// reading the map at the start. The old Print key is pressed as Execute and must be ignored; then
// the former "a" key must count.
TEST_P(MapChangeTest, FollowsPrintToItsNewKeycode)
{
    ServerKeyboard keyboard;
    const int letterKey = keyboard.KeycodesOf("a").at(0);
    GetParam().apply(keyboard);
    ASSERT_EQ(keyboard.KeycodesOf("Print"), std::vector<int>{letterKey});

    ASSERT_EQ(test::Run({"xdotool", "key", "Execute"}), 0);
    EXPECT_FALSE(ReadsNonzeroSoon()) << "a key that no longer carries Print";

    ASSERT_EQ(test::Run({"xdotool", "key", "Print"}), 0);
    EXPECT_TRUE(ReadsNonzeroWithin(5s)) << "the key that now carries Print";
}

// Print's old keycodes are looked up before the letter key receives Print; the other way round,
// the letter key would be turned into Execute as well.
void CoreMapping(ServerKeyboard& keyboard)
{
    const int letterKey = keyboard.KeycodesOf("a").at(0);
    for (int keycode : keyboard.KeycodesOf("Print")) keyboard.Map(keycode, "Execute");
    keyboard.Map(letterKey, "Print");
}

void XkbKeymap(ServerKeyboard& keyboard)
{
    // The order of the replacements matters: renaming Print first leaves the Print symbols written
    // in the second step untouched. Both levels of the "a" key become Print.
    keyboard.LoadXkbKeymap([](std::string keymap) {
        keymap = std::regex_replace(keymap, std::regex("\\bPrint\\b"), "Execute");
        return std::regex_replace(keymap, std::regex("\\[ *a, *A *\\]"), "[ Print, Print ]");
    });
}

INSTANTIATE_TEST_SUITE_P(Changes, MapChangeTest,
                         ::testing::Values(MapChange{"CoreMapping", CoreMapping}, MapChange{"XkbKeymap", XkbKeymap}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintKeyTest, ReadsZeroWhilePrintHasNoKeycode)
{
    ServerKeyboard keyboard;
    for (int keycode : keyboard.KeycodesOf("Print")) keyboard.Map(keycode, "Execute");
    // A second reader is built after Print has gone from the map, since the fixture's own one
    // started while the key still existed.
    ClipboardOwner clipboard;
    LinuxModule1 system{clipboard};

    ASSERT_EQ(test::Run({"xdotool", "key", "Execute"}), 0);
    EXPECT_FALSE(WaitUntil([&] { return system.GetKeyState(VK_SNAPSHOT) != 0; }, 500ms));
}

TEST(PrintKeyWithoutDisplayTest, ReadsZero)
{
    // Copied into a string because setenv may invalidate the pointer from getenv. DISPLAY is
    // restored straight after the construction, so later tests reach the real server.
    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":65000", 1);
    PrintKeyState state;
    setenv("DISPLAY", display.c_str(), 1);

    EXPECT_EQ(state.Read(), 0);
}

}  // namespace
}  // namespace orvinta::test
