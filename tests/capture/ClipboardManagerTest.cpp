#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/support/XvfbEnvironment.h"

#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

// Last: its macros (None, Bool, ...) clash with the headers above.
#include <X11/Xlib.h>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

bool ManagerSelectionHasOwner()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD_MANAGER", False)) != 0;
    XCloseDisplay(display);
    return owned;
}

// xfsettingsd, the clipboard manager of Xfce, on a D-Bus session of its own; the session
// ends with it.
class ClipboardManager {
public:
    explicit ClipboardManager(const std::string& folder)
    {
        // Keeps GTK from starting an accessibility bus that would outlive the session.
        setenv("NO_AT_BRIDGE", "1", 1);
        const std::string pidFile = folder + "/manager.pid";
        session_.emplace(std::vector<std::string>{
            "dbus-run-session", "--", "sh", "-c", "echo $$ > " + pidFile + "; exec xfsettingsd --disable-wm-check"});
        WaitUntil(
            [&] {
                std::ifstream(pidFile) >> pid_;
                return pid_ > 0 && ManagerSelectionHasOwner();
            },
            10s);
    }

    ~ClipboardManager()
    {
        if (pid_ > 0) kill(pid_, SIGTERM);
        session_->WaitForExit(5s);
    }

    bool Running() { return session_->Running() && ManagerSelectionHasOwner(); }

private:
    pid_t pid_ = 0;
    std::optional<ChildProcess> session_;
};

// A capture with the built program, then File > Exit: the manager keeps the picture.
TEST(ClipboardManagerTest, PictureOutlivesTheProgramPixelForPixel)
{
    ClipboardManager manager(environment->Home());
    ASSERT_TRUE(manager.Running()) << "the clipboard manager did not start";
    const std::string shots = environment->Home() + "/shots";
    std::filesystem::create_directories(shots);
    WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots + "\nPreview=0\n");

    ChildProcess program({ProgramPath()});
    std::string window;
    ASSERT_TRUE(WaitUntil([&] { return !(window = FindWindow("Orvinta")).empty(); }, 20s));
    const WindowGeometry geometry = GeometryOf(window);
    ClickAt(geometry.x + geometry.width / 2, geometry.y + geometry.height - 30);
    ASSERT_TRUE(WaitUntil([&] { return BmpFilesIn(shots).size() == 1; }, 30s));
    ASSERT_FALSE(WaitUntil([&] { return FindWindow("Orvinta").empty(); }, 1s));

    ClickAt(geometry.x + 15, geometry.y + 8);
    Keys({"Down", "Down"});
    QElapsedTimer exit;
    exit.start();
    Keys({"Return"});
    ASSERT_EQ(program.WaitForExit(30s), std::optional<int>(0));
    std::printf("[ exit     ] %dx%d: File > Exit took %lld ms with the clipboard manager\n", environment->Width(),
                environment->Height(), static_cast<long long>(exit.elapsed()));

    const QImage saved(QString::fromStdString(BmpFilesIn(shots).front()), "BMP");
    ASSERT_EQ(saved.size(), QSize(environment->Width(), environment->Height()));
    // The BMP, larger than one X request at the large sizes, came in increments.
    for (const auto& [target, format] : {std::pair{"image/png", "PNG"}, std::pair{"image/bmp", "BMP"}}) {
        const std::string file = Output({"xclip", "-selection", "clipboard", "-t", target, "-o"});
        const QImage kept =
            QImage::fromData(reinterpret_cast<const uchar*>(file.data()), static_cast<int>(file.size()), format);
        ASSERT_EQ(kept.size(), saved.size()) << target;
        EXPECT_TRUE(kept.convertToFormat(QImage::Format_RGB32) == saved.convertToFormat(QImage::Format_RGB32))
            << target;
    }
    EXPECT_TRUE(manager.Running()) << "the clipboard manager died";
}

}  // namespace
}  // namespace orvinta::test
