/*
 * Checks how the preview window places itself and sizes its image on loading, using a fake
 * platform that logs each call. A load reads the screen size and twips per pixel, computes a
 * rectangle in pixels, passes it to SetWindowPos and then fits the image to the client area. The
 * tests set the screen or a failing call before Load and compare the log with kLoad or its first
 * entries, which shows the step where the load stopped. The image's geometry tells how far the
 * sizing got.
 */
#include "preview/previewfrm.h"
#include "tests/support/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace orvinta::test {
namespace {

using ::testing::ElementsAreArray;

// The designed image, 4695 by 3255 twips, at the 15 twips per pixel of the test screen.
const QSize kDesignedImage(313, 217);

// One load on a 1366 by 768 screen at 15 twips per pixel, in order.
const std::vector<std::string> kLoad = {
    "ShowModeless(previewfrm)",
    "GetScreenSize(x)",
    "GetTwipsPerPixel(x)",
    "GetScreenSize(y)",
    "GetTwipsPerPixel(y)",
    "GetTwipsPerPixel(x)",
    "GetScreenSize(x)",
    "GetTwipsPerPixel(y)",
    "GetScreenSize(y)",
    "GetWindowHandle(previewfrm)",
    "SetWindowPos(4096,-1,342,192,911,512,64)",
    "GetClientSize(previewfrm,x)",
    "GetClientSize(previewfrm,y)",
};

// The expected log of a load that stops early. The count must not exceed the size of kLoad, or the
// end iterator would lie beyond the vector.
std::vector<std::string> FirstCalls(std::size_t count)
{
    return {kLoad.begin(), kLoad.begin() + static_cast<std::ptrdiff_t>(count)};
}

class PreviewLoadTest : public ::testing::Test {
protected:
    // A default screen for each test; a test that needs another one calls Screen again before
    // Load.
    PreviewLoadTest() { Screen(1366, 768, 15); }

    void Screen(int width, int height, float twipsPerPixel)
    {
        // The fake holds the screen size in twips: 1366 by 768 pixels at 15 become 20490 by 11520.
        fake.screenWidth = static_cast<float>(width) * twipsPerPixel;
        fake.screenHeight = static_cast<float>(height) * twipsPerPixel;
        fake.twipsPerPixelX = fake.twipsPerPixelY = twipsPerPixel;
    }
    void Load() { fake.ShowModeless(preview); }
    QRect Image() { return preview.Controls().Orvinta->geometry(); }

    // Must come before the window, which is constructed from its form list and services and is
    // destroyed before it.
    FakePlatform fake;
    previewfrm preview{fake.loadedForms, fake.Services()};
};

TEST_F(PreviewLoadTest, ReadsEveryScreenValueAfreshThenPlacesThenSizesTheImage)
{
    Load();
    EXPECT_THAT(fake.calls, ElementsAreArray(kLoad));
}

TEST_F(PreviewLoadTest, ImageCoversTheClientAreaThatThePlacementGave)
{
    Load();
    // Two thirds of 1366 is 910.67, rounded to 911, and two thirds of 768 is 512. The fake gives
    // the window that size, and the image must match it.
    EXPECT_EQ(preview.Controls().size(), QSize(911, 512));
    EXPECT_EQ(Image(), QRect(0, 0, 911, 512));
    EXPECT_TRUE(preview.Controls().Orvinta->Stretch());
}

struct ScreenCase {
    int width, height;
    float twipsPerPixel;
    std::string placement;
};

class PreviewPlacementTest : public PreviewLoadTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PreviewPlacementTest, IsTwoThirdsOfTheScreenAQuarterFromItsCorner)
{
    Screen(GetParam().width, GetParam().height, GetParam().twipsPerPixel);
    Load();
    // Exactly one placement is expected. It is in pixels, so the twips per pixel cancel out: 1280
    // by 1024 at 12 gives 320 and 256 for the corner, then 853.33 and 682.67, rounded to 853 and
    // 683.
    EXPECT_THAT(fake.CallsOf("SetWindowPos"), ElementsAreArray({GetParam().placement}));
}

// 1024 across gives cx = 682.67; 1366 across X = 341.5 and 1050 down Y = 262.5,
// halves going to the even neighbour once up and once down.
INSTANTIATE_TEST_SUITE_P(
    CommonScreens, PreviewPlacementTest,
    ::testing::Values(ScreenCase{1024, 768, 15, "SetWindowPos(4096,-1,256,192,683,512,64)"},
                      ScreenCase{1366, 768, 15, "SetWindowPos(4096,-1,342,192,911,512,64)"},
                      ScreenCase{1680, 1050, 15, "SetWindowPos(4096,-1,420,262,1120,700,64)"},
                      ScreenCase{1920, 1080, 15, "SetWindowPos(4096,-1,480,270,1280,720,64)"},
                      ScreenCase{1280, 1024, 12, "SetWindowPos(4096,-1,320,256,853,683,64)"}),
    [](const auto& info) {
        // Builds names such as 1024x768at15, since a test name may not contain spaces or
        // punctuation.
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "at" +
               std::to_string(static_cast<int>(info.param.twipsPerPixel));
    });

struct FailingCall {
    const char* failing;
    // Counts the failing call too, as the fake logs it: GetScreenSize#1 gives 2, the showing and
    // the failed read.
    std::size_t callsMade;
    QSize image;
};

class PreviewFailingCallTest : public PreviewLoadTest, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(PreviewFailingCallTest, EndsTheLoadAtThatStep)
{
    fake.failing = {GetParam().failing};
    Load();
    EXPECT_THAT(fake.calls, ElementsAreArray(FirstCalls(GetParam().callsMade)));
    EXPECT_EQ(Image(), QRect(QPoint(0, 0), GetParam().image));
}

// The numbers count calls of one name across both axes, so GetScreenSize#2 is the first vertical
// read, fourth in the log. Up to GetClientSize#1 the image keeps its designed size. The width is
// applied before the height is read, so a failure of GetClientSize#2 leaves 911 by 217.
INSTANTIATE_TEST_SUITE_P(
    EachCall, PreviewFailingCallTest,
    ::testing::Values(FailingCall{"GetScreenSize#1", 2, kDesignedImage},
                      FailingCall{"GetTwipsPerPixel#1", 3, kDesignedImage},
                      FailingCall{"GetScreenSize#2", 4, kDesignedImage},
                      FailingCall{"GetTwipsPerPixel#2", 5, kDesignedImage},
                      FailingCall{"GetTwipsPerPixel#3", 6, kDesignedImage},
                      FailingCall{"GetScreenSize#3", 7, kDesignedImage},
                      FailingCall{"GetTwipsPerPixel#4", 8, kDesignedImage},
                      FailingCall{"GetScreenSize#4", 9, kDesignedImage},
                      FailingCall{"GetWindowHandle", 10, kDesignedImage},
                      FailingCall{"GetClientSize#1", 12, kDesignedImage},
                      FailingCall{"GetClientSize#2", 13, QSize(911, 217)}),
    [](const auto& info) {
        std::string name = info.param.failing;
        // GoogleTest does not accept # in a test name.
        std::replace(name.begin(), name.end(), '#', '_');
        return name;
    });

// Its result is not looked at, so a failing placement does not end the load.
TEST_F(PreviewLoadTest, FailingSetWindowPosStillSizesTheImage)
{
    fake.failing = {"SetWindowPos"};
    Load();
    EXPECT_THAT(fake.calls, ElementsAreArray(kLoad));
}

struct InvalidScreen {
    const char* name;
    float width, height, twipsPerPixelX, twipsPerPixelY;
    // Tells which value was rejected, as the load ends right after the read that made the
    // calculation impossible.
    std::size_t callsMade;
};

class PreviewInvalidScreenTest : public PreviewLoadTest, public ::testing::WithParamInterface<InvalidScreen> {};

TEST_P(PreviewInvalidScreenTest, EndsTheLoadBeforeThePlacement)
{
    fake.screenWidth = GetParam().width;
    fake.screenHeight = GetParam().height;
    fake.twipsPerPixelX = GetParam().twipsPerPixelX;
    fake.twipsPerPixelY = GetParam().twipsPerPixelY;
    Load();
    EXPECT_THAT(fake.calls, ElementsAreArray(FirstCalls(GetParam().callsMade)));
    EXPECT_EQ(Image(), QRect(QPoint(0, 0), kDesignedImage));
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A zero divisor ends the load at the read that returned it, the third call across or the fifth
// down. A width of 4e9 exceeds 2147483647 and is refused before the twips are read, as is NaN.
// With 1e-6 the width itself is fine, but 20490 / 1e-6 is about 2e10 pixels, so the load ends one
// call later.
INSTANTIATE_TEST_SUITE_P(
    Screens, PreviewInvalidScreenTest,
    ::testing::Values(InvalidScreen{"NoHorizontalTwipsPerPixel", 20490, 11520, 0, 15, 3},
                      InvalidScreen{"NoVerticalTwipsPerPixel", 20490, 11520, 15, 0, 5},
                      InvalidScreen{"WidthBeyondTheIntegerRange", 4e9f, 11520, 15, 15, 2},
                      InvalidScreen{"PixelWidthBeyondTheIntegerRange", 20490, 11520, 1e-6f, 15, 3},
                      InvalidScreen{"WidthNotANumber", kNaN, 11520, 15, 15, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvinta::test
