#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/wayland/WaylandStack.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdlib>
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

class PortalDesktopTest : public WaylandDesktopTest {
protected:
    SessionBus Bus() const override { return SessionBus::WithPortals; }
};

TEST_F(PortalDesktopTest, CaptureScreenSavesTheScreenAndPutsItOnTheClipboard)
{
    // An X window beside the place of the main window, which sway floats in the middle.
    const QRect window(80, 60, 320, 200);
    const QRgb colour = 0xffe03c28;
    ASSERT_EQ(XClient({"paint", std::to_string(window.x()), std::to_string(window.y()), std::to_string(window.width()),
                       std::to_string(window.height()), "e03c28"}),
              0);

    // The portal may ask for permission on a real desktop; this one answers at once.
    ASSERT_EQ(XClient({"capture", "Orvinta", "90"}), 0) << "the main window was not hidden and shown again";
    ASSERT_TRUE(WaitUntil([&] { return BmpFilesIn(shots_).size() == 1; }, 10s));
    const QImage saved = QImage(QString::fromStdString(BmpFilesIn(shots_)[0])).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(WaylandStack::kWidth, WaylandStack::kHeight));

    struct Sample {
        QPoint point;
        QRgb colour;
    };
    const QPoint centre(WaylandStack::kWidth / 2, WaylandStack::kHeight / 2);
    const Sample samples[] = {
        {{0, 0}, WaylandStack::kBackground},
        {{WaylandStack::kWidth - 1, WaylandStack::kHeight - 1}, WaylandStack::kBackground},
        {centre, WaylandStack::kBackground},  // the main window is hidden during the capture
        {window.topLeft(), colour},
        {window.bottomRight(), colour},
        {window.center(), colour},
        {window.topLeft() - QPoint(1, 1), WaylandStack::kBackground},
        {window.bottomRight() + QPoint(1, 1), WaylandStack::kBackground},
    };
    for (const Sample& sample : samples)
        EXPECT_EQ(saved.pixel(sample.point), sample.colour)
            << "at " << sample.point.x() << "," << sample.point.y();

    EXPECT_EQ(ClipboardPicture().convertToFormat(QImage::Format_RGB32), saved);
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
