/*
 * Captures the screen under openbox, alone and with several compositors, and checks that the main
 * window and its shadow are absent while a neighbouring window is complete. SetUp starts the
 * desktop programs before the application's windows and then waits for the main window to be fully
 * painted. The waits compare real screen pixels, because shadows and fades change the screen after
 * a window is already mapped.
 */
#include "main/SettingsKeys.h"
#include "tests/capture/CompositedDesktop.h"
#include "tests/capture/RealWindows.h"
#include "tests/support/XvfbEnvironment.h"

#include <QDir>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// For the failures' messages: the first point where a picture is wrong.
inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

struct Compositor {
    const char* name;
    std::vector<std::string> command;  // empty: none runs
};

void PrintTo(const Compositor& compositor, std::ostream* out)
{
    *out << compositor.name;
}

// The empty configuration keeps a user's own picom settings out of the test. This must stay above
// kCompositors, which copies it during static initialisation, in order of definition.
const std::vector<std::string> kPicom{"picom", "--backend", "xrender", "--no-vsync", "--config", "/dev/null"};

const Compositor kCompositors[] = {
    {"None", {}},
    {"Picom", kPicom},
    {"PicomWithShadowsAndFades", [] {
         std::vector<std::string> command = kPicom;
         command.insert(command.end(), {"--shadow", "--fading"});
         return command;
     }()},
    {"Xcompmgr", {"xcompmgr"}},
    {"XcompmgrWithShadowsAndFades", {"xcompmgr", "-cfF"}},
};

// The alpha byte is 0xff because the comparison takes whole pixels and CompositedDesktop::Screen
// returns opaque ones.
constexpr QRgb kOtherWindowColour = 0xff30c060;
// Beyond the main window's shadow and the other window's.
constexpr int kShadowReach = 40;
constexpr int kCaptures = 5;

// Captures under openbox with each compositor: a click on "Capture Screen" with the
// real platform, a window of another client beside the main window.
class CompositedCaptureTest : public RealWindowsTest, public ::testing::WithParamInterface<Compositor> {
protected:
    void SetUp() override
    {
        std::string why;
        // A desktop that cannot be set up, for example because a program is not installed, skips
        // the case with the reason instead of failing it.
        if (!composited.Start(GetParam().command, why)) GTEST_SKIP() << why;
        ASSERT_TRUE(StoreSetting(kPreviewKey, QStringLiteral("0")));
        Start();
        ASSERT_TRUE(WaitUntilFullyShown());
    }

    // Until the screen shows the main window as Qt paints it, any fade-in over.
    bool WaitUntilFullyShown()
    {
        QWidget& window = main.Window();
        const QPoint inside(3, 3);
        return WaitUntil(
            [&] {
                // No event loop runs during the wait, so the window's paint events have to be
                // handled here.
                QCoreApplication::processEvents();
                // One pixel at (3, 3) of the client area is compared with Qt's own rendering;
                // during a fade-in the screen still shows a mixture.
                const QImage screen = composited.Screen(QRect(window.mapToGlobal(inside), QSize(1, 1)));
                return screen.pixel(0, 0) == window.grab().toImage().pixel(inside);
            },
            5s);
    }

    bool ScreenShows(const QRect& rect, QRgb colour)
    {
        // The grabbed picture starts at its own (0, 0), so the rectangle is moved there before the
        // comparison.
        const QRect all(QPoint(0, 0), rect.size());
        return WaitUntil([&] { return FirstPointOff(composited.Screen(rect), all, colour) == std::nullopt; }, 5s);
    }

    // Searches row by row and returns the first differing point in the picture's coordinates. The
    // rectangle must lie within the picture.
    static std::optional<QPoint> FirstPointOff(const QImage& picture, const QRect& rect, QRgb colour)
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (picture.pixel(x, y) != colour) return QPoint(x, y);
        return std::nullopt;
    }

    // The picture of one capture, saved into a folder of its own.
    QImage Capture()
    {
        // A fresh folder for each capture keeps two saves within one second from meeting under the
        // same name. The picture is loaded before the folder object goes away.
        TemporaryFolder shots;
        const QString folder = QString::fromStdString(shots.Path());
        if (!StoreSetting(kDirectoryKey, folder)) return {};
        main.Controls().Command1->click();
        const QStringList files = QDir(folder).entryList(QDir::Files);
        return files.size() == 1 ? QImage(folder + QStringLiteral("/") + files.front(), "BMP") : QImage();
    }

    CompositedDesktop composited;
};

TEST_P(CompositedCaptureTest, PicturesHoldNothingOfTheMainWindowAndAllOfTheOtherOne)
{
    const QRect screen(0, 0, environment->Width(), environment->Height());
    const QRect mainWindow = main.Window().frameGeometry();
    const QRect mainPlace = mainWindow.adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach) & screen;
    // If mainPlace ends at x = 340, the other window starts at 420 and its own shadow reaches back
    // to 380 at most, clear of the area checked for the pattern.
    const QRect otherWindow(mainPlace.right() + 2 * kShadowReach, mainWindow.top(), 120, 100);
    ASSERT_TRUE(screen.contains(otherWindow));
    desktop.ShowPlainWindow(otherWindow, kOtherWindowColour);
    ASSERT_TRUE(ScreenShows(otherWindow, kOtherWindowColour));

    for (int capture = 0; capture < kCaptures; ++capture) {
        SCOPED_TRACE(capture);
        const QImage picture = Capture();
        ASSERT_EQ(picture.size(), screen.size());
        EXPECT_EQ(TestDesktop::FirstPointOffPattern(picture, mainPlace), std::nullopt);
        EXPECT_EQ(FirstPointOff(picture, otherWindow, kOtherWindowColour), std::nullopt);
        // The next capture must start with the main window fully back on the screen, or it would
        // have nothing to remove.
        ASSERT_TRUE(WaitUntilFullyShown());
    }
}

INSTANTIATE_TEST_SUITE_P(OpenboxWith, CompositedCaptureTest, ::testing::ValuesIn(kCompositors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvinta::test
