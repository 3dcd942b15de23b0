#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/support/XvfbEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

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

// The settings file of the shared home is left as a plain file for the other tests.
class SettingsFileFormTest : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(SettingsFilePath()); }

    // Opens the options dialog of the running program, ticks or unticks Check1 and applies.
    static std::string ToggleThePreviewAndApply(const std::string& main)
    {
        ChooseFileItem(main, 1);
        std::string dialog;
        if (!WaitUntil([&] { return !(dialog = FindWindow("Options...")).empty(); }, 10s)) return {};
        // Both windows open centred; the user moves the dialog off the main window's menu.
        orvinta::test::Run({"xdotool", "windowmove", dialog, "0", "0"});
        if (!WaitUntil([&] { return GeometryOf(dialog).x == 0; }, 10s)) return {};
        const WindowGeometry geometry = GeometryOf(dialog);
        ClickInDialog(geometry, 120 + 90, 120 + 127);     // Check1's box
        ClickInDialog(geometry, 1320 + 487, 3000 + 127);  // Apply
        return dialog;
    }
};

TEST_F(SettingsFileFormTest, ApplyWritesThroughALinkedSettingsFileAndKeepsTheLink)
{
    const std::string shots = environment->Home() + "/shots";
    const std::string target = environment->Home() + "/dotfiles/orvinta/Orvinta.ini";
    std::filesystem::create_directories(shots);
    WriteFile(target, "[Options]\nDirectory=" + shots + "\nPreview=1\n");
    std::filesystem::remove(SettingsFilePath());
    std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
    std::filesystem::create_symlink(target, SettingsFilePath());
    ChildProcess program({ProgramPath()});
    std::string main;
    ASSERT_TRUE(WaitUntil([&] { return !(main = FindWindow("Orvinta")).empty(); }, 10s));

    ASSERT_FALSE(ToggleThePreviewAndApply(main).empty());
    ASSERT_TRUE(WaitUntil([&] { return FindWindow("Options...").empty(); }, 10s)) << "Apply did not close the dialog";
    ASSERT_TRUE(std::filesystem::is_symlink(SettingsFilePath()));
    EXPECT_EQ(std::filesystem::read_symlink(SettingsFilePath()), target);
    EXPECT_EQ(ReadFile(target), "[Options]\nDirectory=" + shots + "\nPreview=0\n");
}

std::size_t VisibleWindowsNamed(const std::string& title)
{
    std::istringstream lines(Output({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}));
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) count += !line.empty();
    return count;
}

bool GiveToUser65534(const std::filesystem::path& tree)
{
    if (lchown(tree.c_str(), 65534, 65534) != 0) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
        if (lchown(entry.path().c_str(), 65534, 65534) != 0) return false;
    return true;
}

// Root writes any file, so the program then runs as an unprivileged user, with a home of its own.
TEST_F(SettingsFileFormTest, ApplyWithAReadOnlySettingsFileLeavesTheDialogOpenAndTheFileAsItWas)
{
    const bool root = geteuid() == 0;
    const std::vector<std::string> asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    if (root) {
        std::vector<std::string> probe = asUser;
        probe.insert(probe.end(), {"test", "-x", ProgramPath()});
        if (orvinta::test::Run(probe) != 0)
            GTEST_SKIP() << "running as root, and user 65534 cannot run the program: modes would not bind";
    }
    TemporaryFolder home;
    const std::string settings = home.Path() + "/.config/Orvinta/Orvinta.ini";
    const std::string before = "[Options]\nDirectory=" + home.Path() + "\nPreview=1\n";
    WriteFile(settings, before);
    std::filesystem::create_directories(home.Path() + "/runtime");
    std::filesystem::permissions(home.Path() + "/runtime", std::filesystem::perms::owner_all);
    std::filesystem::permissions(settings, std::filesystem::perms::owner_read);
    if (root) {
        ASSERT_TRUE(GiveToUser65534(home.Path()));
    }

    std::vector<std::string> command = root ? asUser : std::vector<std::string>{};
    command.insert(command.end(), {"env", "HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/.config",
                                   "XDG_RUNTIME_DIR=" + home.Path() + "/runtime", ProgramPath()});
    ChildProcess program(command);
    std::string main;
    ASSERT_TRUE(WaitUntil([&] { return !(main = FindWindow("Orvinta")).empty(); }, 10s));

    const std::string dialog = ToggleThePreviewAndApply(main);
    ASSERT_FALSE(dialog.empty());
    // Help > About, handled only after Apply: once its box shows, Apply has had its turn.
    const WindowGeometry geometry = GeometryOf(main);
    ClickAt(geometry.x + 15, geometry.y + 8);
    Keys({"Right", "Return"});
    ASSERT_TRUE(WaitUntil([] { return VisibleWindowsNamed("Orvinta") == 2; }, 10s)) << "no About box";

    EXPECT_FALSE(FindWindow("Options...").empty()) << "Apply closed the dialog";
    EXPECT_EQ(ReadFile(settings), before);
    EXPECT_EQ(std::filesystem::status(settings).permissions(), std::filesystem::perms::owner_read);
    EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace orvinta::test
