#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/support/XvfbEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

// A point of the options dialog given in twips within its client area.
void ClickInDialog(const WindowGeometry& dialog, int left, int top)
{
    const double pixelsPerTwip = environment->Dpi() / 1440.0;
    ClickAt(dialog.x + static_cast<int>(left * pixelsPerTwip), dialog.y + static_cast<int>(top * pixelsPerTwip));
}

// File > the n-th item of the main window's menu, by mouse and keyboard.
void ChooseFileItem(const std::string& window, int item)
{
    const WindowGeometry geometry = GeometryOf(window);
    // A synced move to where the pointer already is stalls xdotool for seconds.
    orvinta::test::Run({"xdotool", "mousemove", std::to_string(geometry.x + 40), std::to_string(geometry.y + 40)});
    ClickAt(geometry.x + 15, geometry.y + 8);
    std::vector<std::string> keys(static_cast<size_t>(item), "Down");
    keys.push_back("Return");
    Keys(keys);
}

// The options dialog outlives the main window, and its Apply on the last window ends the program.
TEST(ProgramOptionsTest, ApplyAfterExitStoresBothValuesAndEndsTheProgram)
{
    const std::string shots = environment->Home() + "/shots";
    std::filesystem::create_directories(shots);
    WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots + "\nPreview=1\n");
    ChildProcess program({ProgramPath()});
    std::string main;
    ASSERT_TRUE(WaitUntil([&] { return !(main = FindWindow("Orvinta")).empty(); }, 10s));

    ChooseFileItem(main, 1);
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] { return !(dialog = FindWindow("Options...")).empty(); }, 10s));
    // Both windows open centred; the user moves the dialog off the main window's menu.
    orvinta::test::Run({"xdotool", "windowmove", dialog, "0", "0"});
    ASSERT_TRUE(WaitUntil([&] { return GeometryOf(dialog).x == 0; }, 10s));
    ChooseFileItem(main, 2);
    ASSERT_TRUE(WaitUntil([&] { return FindWindow("Orvinta").empty(); }, 10s));
    EXPECT_TRUE(program.Running());

    const WindowGeometry geometry = GeometryOf(dialog);
    ClickInDialog(geometry, 120 + 90, 120 + 127);  // Check1's box
    ClickInDialog(geometry, 1320 + 487, 3000 + 127);  // Apply

    EXPECT_EQ(program.WaitForExit(10s), std::optional<int>(0));
    const std::string settings = ReadFile(SettingsFilePath());
    EXPECT_NE(settings.find("Directory=" + shots + "\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Preview=0\n"), std::string::npos) << settings;
}

}  // namespace
}  // namespace orvinta::test
