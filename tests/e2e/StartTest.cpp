#include "tests/e2e/Desktop.h"
#include "tests/preview/XWindows.h"
#include "tests/support/Process.h"
#include "tests/support/XvfbEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

// How the main window looks and stands on the screen.
struct Appearance {
    Rectangle outer;
    std::string title;
    QImage picture;
};

// The built program started as a user starts it, on a desktop with or without a window manager.
class StartTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A pointer over the window would light up its button.
        test::Run({"xdotool", "mousemove", "0", "0"});
        std::filesystem::remove_all(shots_);
        std::filesystem::create_directories(shots_);
        WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots_ + "\nPreview=0\n");
    }

    // Starts the program and gives its main window once it is on the screen and has the focus.
    unsigned long Start(const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> command{ProgramPath()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        program_.emplace(command);
        std::string found;
        if (!WaitUntil([&] { return !(found = FindWindow("Orvinta")).empty(); }, 10s)) return 0;
        const unsigned long window = std::stoul(found);
        const bool framed = GetParam() == WindowManager::Openbox;
        WaitUntil(
            [&] {
                return x_.HasFocus(window) && (!framed || x_.OuterGeometry(window) != x_.ClientGeometry(window));
            },
            10s);
        return window;
    }

    void Stop()
    {
        program_.reset();
        WaitUntil([] { return FindWindow("Orvinta").empty(); }, 10s);
    }

    // What the window shows once it has drawn itself: the same picture twice running.
    Appearance AppearanceOf(unsigned long window)
    {
        Appearance seen{x_.OuterGeometry(window), x_.Title(window), {}};
        QImage previous;
        WaitUntil(
            [&] {
                previous = seen.picture;
                seen.picture = x_.ScreenPicture(seen.outer);
                return seen.picture == previous;
            },
            10s);
        return seen;
    }

    const std::string shots_ = environment->Home() + "/start-shots";
    std::optional<ChildProcess> program_;
};

// Qt's own options would retitle, move, mirror or restyle the window, or take it off the display.
TEST_P(StartTest, QtsOwnOptionsChangeNothing)
{
    const unsigned long plain = Start();
    ASSERT_NE(plain, 0u);
    const Appearance reference = AppearanceOf(plain);
    ASSERT_EQ(reference.title, "Orvinta");
    Stop();

    const std::vector<std::vector<std::string>> optionSets = {
        {"-qwindowtitle", "Foo", "-geometry", "300x200+10+10", "-reverse", "-style", "fusion"},
        {"-geometry", "300x200+10+10", "-reverse"},
        {"-style", "windows"},
        {"-platform", "offscreen"},
    };
    for (const auto& options : optionSets) {
        SCOPED_TRACE(options.front());
        const unsigned long window = Start(options);
        if (window == 0) {
            ADD_FAILURE() << "no window titled Orvinta";
            Stop();
            continue;
        }
        WaitUntil([&] { return x_.ScreenPicture(reference.outer) == reference.picture; }, 10s);
        const Appearance seen = AppearanceOf(window);
        EXPECT_EQ(seen.outer, reference.outer);
        EXPECT_EQ(seen.title, reference.title);
        EXPECT_TRUE(seen.picture == reference.picture);
        Stop();
    }
}

// The button has the focus from the start, so Return presses it.
TEST_P(StartTest, ReturnOnTheJustStartedWindowTakesOneCapture)
{
    const unsigned long window = Start();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x_.HasFocus(window));

    Keys({"Return"});

    ASSERT_TRUE(WaitUntil([&] { return !BmpFilesIn(shots_).empty() && x_.IsMapped(window); }, 10s));
    EXPECT_EQ(BmpFilesIn(shots_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartTest, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         DesktopName);

}  // namespace
}  // namespace orvinta::test
