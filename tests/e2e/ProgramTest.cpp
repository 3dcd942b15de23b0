/*
 * These tests run the built program on a virtual screen and operate it by mouse and keyboard as a
 * user would. Each one prepares the settings file first, then starts the program, finds its window
 * and judges it by its files, its window and its exit status. The child process lives in the
 * fixture, so it is started only once the settings are ready.
 */
#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/support/XvfbEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

class ProgramTest : public ::testing::Test {
protected:
    // Starts the program and waits for its main window.
    std::string Start()
    {
        program_.emplace(std::vector<std::string>{ProgramPath()});
        std::string window;
        // The condition stores the id as it polls. After a timeout the id is empty, which the
        // callers check.
        WaitUntil([&] { return !(window = FindWindow("Orvinta")).empty(); }, 10s);
        return window;
    }

    // File > Exit, by mouse and keyboard as a user would.
    void ChooseExit(const std::string& window)
    {
        const WindowGeometry geometry = GeometryOf(window);
        ClickAt(geometry.x + 15, geometry.y + 8);
        // No entry is selected in a menu opened by mouse, so the first Down reaches Options and
        // the second Exit.
        Keys({"Down", "Down", "Return"});
    }

    std::optional<ChildProcess> program_;
};

TEST_F(ProgramTest, FirstStartStoresDefaultsAndExitEndsWithStatusZero)
{
    std::filesystem::remove(SettingsFilePath());
    const std::string window = Start();
    ASSERT_FALSE(window.empty());

    // Symbolic links are resolved, since the program is expected to store its real folder.
    const std::string programFolder = std::filesystem::canonical(ProgramPath()).parent_path().string();
    const std::string settings = ReadFile(SettingsFilePath());
    EXPECT_NE(settings.find("[Options]"), std::string::npos) << settings;
    // The line break rules out a longer path that only starts with this folder.
    EXPECT_NE(settings.find("Directory=" + programFolder + "\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Preview=0"), std::string::npos) << settings;

    // Centred on the screen, within a pixel or two of rounding.
    const WindowGeometry geometry = GeometryOf(window);
    EXPECT_NEAR(geometry.x + geometry.width / 2, environment->Width() / 2, 2);

    ChooseExit(window);
    // A timeout gives an empty optional, so this fails for a hanging program as well as for
    // another status.
    EXPECT_EQ(program_->WaitForExit(10s), std::optional<int>(0));
}

TEST_F(ProgramTest, CaptureScreenSavesThePictureIntoTheStoredFolder)
{
    const std::string shots = environment->Home() + "/shots";
    std::filesystem::create_directories(shots);
    WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots + "\nPreview=0\n");
    const std::string window = Start();
    ASSERT_FALSE(window.empty());

    const WindowGeometry geometry = GeometryOf(window);
    // By the window's design the client area is 169 x 97 and the button covers x 44 to 124 and y
    // 16 to 80. With the client area at the bottom of the window, the click lands at about 84, 67,
    // inside it.
    ClickAt(geometry.x + geometry.width / 2, geometry.y + geometry.height - 30);

    ASSERT_TRUE(WaitUntil([&] { return BmpFilesIn(shots).size() == 1; }, 10s));
    const QImage picture(QString::fromStdString(BmpFilesIn(shots)[0]));
    EXPECT_EQ(picture.width(), environment->Width());
    EXPECT_EQ(picture.height(), environment->Height());
    // The window is hidden during the capture and must be back afterwards.
    EXPECT_FALSE(FindWindow("Orvinta").empty());

    ChooseExit(window);
    EXPECT_EQ(program_->WaitForExit(10s), std::optional<int>(0));
}

}  // namespace
}  // namespace orvinta::test
