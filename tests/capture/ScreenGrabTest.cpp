#include "platform/linux/ScreenGrab.h"
#include "tests/capture/TestDesktop.h"
#include "tests/support/XvfbEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvinta::test {
namespace {

// Through a shared segment, and through the requests' replies as without MIT-SHM:
// each comes a band of rows at a time, the last band shorter at most screen sizes.
class ScreenGrabTest : public ::testing::TestWithParam<bool> {
protected:
    ScreenGrabTest() { desktop.PaintPattern(); }

    QRect Screen() const { return QRect(0, 0, environment->Width(), environment->Height()); }

    TestDesktop desktop;
    ScreenGrab grab{GetParam()};
};

TEST_P(ScreenGrabTest, PictureIsTheWholeScreenAsDrawn)
{
    const QRect window(37, 21, 100, 50);
    const QRgb colour = qRgb(200, 10, 30);
    desktop.ShowPlainWindow(window, colour);

    const CapturedPicture picture = grab.GrabWholeScreen();

    ASSERT_EQ(picture.size(), Screen().size());
    ASSERT_EQ(picture.format(), QImage::Format_BGR888);
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb expected = window.contains(x, y) ? colour : TestDesktop::PatternAt(x, y);
            if (picture.pixel(x, y) != expected && wrong++ == 0)
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << picture.pixel(x, y) << " for " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ScreenGrabTest, EarlierPictureKeepsItsPixels)
{
    const CapturedPicture first = grab.GrabWholeScreen();
    desktop.PaintPattern(1);
    const CapturedPicture second = grab.GrabWholeScreen();

    EXPECT_EQ(TestDesktop::FirstPointOffPattern(first, Screen(), 0), std::nullopt);
    EXPECT_EQ(TestDesktop::FirstPointOffPattern(second, Screen(), 1), std::nullopt);
}

// The memory of a picture whose last copy is gone goes to the next grab; no picture
// still held may see its pixels change.
TEST_P(ScreenGrabTest, ReusedMemoryLeavesHeldPicturesAlone)
{
    const CapturedPicture held = grab.GrabWholeScreen();
    desktop.PaintPattern(1);
    CapturedPicture dropped = grab.GrabWholeScreen();
    CapturedPicture copy = dropped;
    dropped = CapturedPicture();  // a copy still holds it: not free yet
    desktop.PaintPattern(2);
    const CapturedPicture whileCopyHeld = grab.GrabWholeScreen();
    const uchar* freed = copy.constBits();
    copy = CapturedPicture();
    desktop.PaintPattern(3);
    const CapturedPicture reusing = grab.GrabWholeScreen();

    EXPECT_EQ(reusing.constBits(), freed) << "the freed memory was not reused";
    EXPECT_EQ(TestDesktop::FirstPointOffPattern(held, Screen(), 0), std::nullopt);
    EXPECT_EQ(TestDesktop::FirstPointOffPattern(whileCopyHeld, Screen(), 2), std::nullopt);
    EXPECT_EQ(TestDesktop::FirstPointOffPattern(reusing, Screen(), 3), std::nullopt);
}

// As a picture left on the clipboard at exit does.
TEST_P(ScreenGrabTest, PictureOutlivesItsGrab)
{
    CapturedPicture picture = std::make_unique<ScreenGrab>(GetParam())->GrabWholeScreen();

    EXPECT_EQ(TestDesktop::FirstPointOffPattern(picture, Screen(), 0), std::nullopt);
    picture = CapturedPicture();  // memory returned to a grab that is gone
}

INSTANTIATE_TEST_SUITE_P(Transports, ScreenGrabTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SharedMemory" : "Replies");
                         });

}  // namespace
}  // namespace orvinta::test
