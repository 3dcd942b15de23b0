#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/wayland/WaylandStack.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <optional>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

// The built program on a private Wayland desktop, driven as its user would.
class WaylandDesktopTest : public ::testing::Test {
protected:
    virtual SessionBus Bus() const = 0;

    void SetUp() override
    {
        stack_.emplace(Bus());
        if (!stack_->Unavailable().empty()) GTEST_SKIP() << "no private Wayland desktop: " << stack_->Unavailable();
        shots_ = stack_->UserFolder("shots");
        stack_->UserFolder(".config");
        const std::string settings = stack_->UserFolder(".config/Orvinta") + "/Orvinta.ini";
        WriteFile(settings, "[Options]\nDirectory=" + shots_ + "\nPreview=0\n");
        stack_->HandOver(settings);
        program_.emplace(stack_->InSession({ProgramPath()}));
        ASSERT_EQ(XClient({"find", "Orvinta", "20"}), 0) << "the main window did not appear";
    }

    int XClient(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {ORVINTA_X_CLIENT};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test::Run(stack_->InSession(command));
    }

    // The close box ends the program, the portal's thread and bus connection with it.
    void ExpectCleanExit()
    {
        ASSERT_EQ(XClient({"close", "Orvinta", "5"}), 0);
        EXPECT_EQ(program_->WaitForExit(10s), std::optional<int>(0));
    }

    QImage ClipboardPicture()
    {
        const std::string png = Output(stack_->InSession({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}));
        return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    }

    std::optional<WaylandStack> stack_;
    std::optional<ChildProcess> program_;
    std::string shots_;
};

// A window of one colour on the desktop, beside the place of the main window, which sway
// floats in the middle of the screen.
struct PlainWindow {
    QRect rect;
    QRgb colour;
};

class PortalDesktopTest : public WaylandDesktopTest {
protected:
    SessionBus Bus() const override { return SessionBus::WithPortals; }

    int Paint(const PlainWindow& window)
    {
        const QRect& r = window.rect;
        return XClient({"paint", std::to_string(r.x()), std::to_string(r.y()), std::to_string(r.width()),
                        std::to_string(r.height()), QColor(window.colour).name().mid(1).toStdString()});
    }

    // The window's corners and centre in its colour; the points just outside it and the
    // given points in the desktop's.
    static void ExpectPixels(const QImage& picture, const PlainWindow& window, const std::vector<QPoint>& desktop)
    {
        const QRect& r = window.rect;
        std::vector<std::pair<QPoint, QRgb>> samples = {
            {r.topLeft(), window.colour},
            {r.bottomRight(), window.colour},
            {r.center(), window.colour},
            {r.topLeft() - QPoint(1, 1), WaylandStack::kBackground},
            {r.bottomRight() + QPoint(1, 1), WaylandStack::kBackground},
        };
        for (const QPoint& point : desktop) samples.emplace_back(point, WaylandStack::kBackground);
        for (const auto& [point, colour] : samples)
            EXPECT_EQ(QColor(picture.pixel(point)).name().toStdString(), QColor(colour).name().toStdString())
                << "at " << point.x() << "," << point.y();
    }
};

TEST_F(PortalDesktopTest, CaptureScreenSavesTheScreenAndPutsItOnTheClipboard)
{
    const PlainWindow red{{80, 60, 320, 200}, 0xffe03c28};
    ASSERT_EQ(Paint(red), 0);

    // The portal may ask for permission on a real desktop; this one answers at once.
    ASSERT_EQ(XClient({"capture", "Orvinta", "90"}), 0) << "the main window was not hidden and shown again";
    ASSERT_TRUE(WaitUntil([&] { return BmpFilesIn(shots_).size() == 1; }, 10s));
    const QImage saved = QImage(QString::fromStdString(BmpFilesIn(shots_)[0])).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(WaylandStack::kWidth, WaylandStack::kHeight));
    const QPoint corner(WaylandStack::kWidth - 1, WaylandStack::kHeight - 1);
    const QPoint centre(WaylandStack::kWidth / 2, WaylandStack::kHeight / 2);
    ExpectPixels(saved, red, {{0, 0}, corner, centre});  // the main window is hidden during the capture
    EXPECT_EQ(ClipboardPicture().convertToFormat(QImage::Format_RGB32), saved);

    // Later captures go to the portal that the first one started.
    const PlainWindow green{{880, 540, 200, 100}, 0xff2ca05a};
    ASSERT_EQ(Paint(green), 0);
    ASSERT_EQ(XClient({"capture", "Orvinta", "90"}), 0) << "the main window was not hidden and shown again";
    const QImage second = ClipboardPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(second.size(), saved.size());
    ExpectPixels(second, red, {});
    ExpectPixels(second, green, {centre});

    EXPECT_TRUE(stack_->DesktopRunning());
    ExpectCleanExit();
}

struct NoPictureCase {
    std::string name;
    SessionBus bus;
};

class NoPortalPictureTest : public WaylandDesktopTest, public ::testing::WithParamInterface<NoPictureCase> {
protected:
    SessionBus Bus() const override { return GetParam().bus; }
};

TEST_P(NoPortalPictureTest, CaptureScreenWritesNoFileAndTheUtilityStaysUsable)
{
    // Well within the portal's minute: where no portal answers, nothing waits for one. The
    // second click is handled only once the first capture has returned.
    for (int click = 1; click <= 2; ++click)
        ASSERT_EQ(XClient({"capture", "Orvinta", "20"}), 0) << "click " << click << ": the main window is not back";
    EXPECT_TRUE(BmpFilesIn(shots_).empty());
    EXPECT_TRUE(ClipboardPicture().isNull());
    EXPECT_TRUE(stack_->DesktopRunning());
    ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(Buses, NoPortalPictureTest,
                         ::testing::Values(NoPictureCase{"NothingAnswersOnTheBus", SessionBus::WithoutServices},
                                           NoPictureCase{"PortalFails", SessionBus::WithFailingPortal},
                                           NoPictureCase{"NoSessionBus", SessionBus::Missing}),
                         [](const ::testing::TestParamInfo<NoPictureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvinta::test
