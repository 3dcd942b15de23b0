// The grab on real servers of every depth and visual class, each case on an Xvfb of its own.
#include "platform/linux/ScreenGrab.h"
#include "tests/capture/DepthDesktop.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>

namespace orvinta::test {
namespace {

struct Visual {
    const char* name;
    int depth;
    int visualClass;  // as X numbers them
};

void PrintTo(const Visual& visual, std::ostream* out)
{
    *out << visual.name;
}

constexpr int kStaticGray = 0, kGrayScale = 1, kStaticColor = 2, kPseudoColor = 3, kTrueColor = 4, kDirectColor = 5;

constexpr Visual kVisuals[] = {
    {"PseudoColor8", 8, kPseudoColor}, {"StaticColor8", 8, kStaticColor}, {"GrayScale8", 8, kGrayScale},
    {"StaticGray8", 8, kStaticGray},   {"TrueColor15", 15, kTrueColor},   {"TrueColor16", 16, kTrueColor},
    {"TrueColor24", 24, kTrueColor},   {"DirectColor24", 24, kDirectColor}, {"TrueColor30", 30, kTrueColor},
};

// Odd sizes: the last band of rows is short and rows end inside a group of pixels.
constexpr int kWidth = 1001, kHeight = 701;

class ScreenDepthTest : public ::testing::TestWithParam<std::tuple<Visual, bool>> {
protected:
    ScreenDepthTest() : server_(kWidth, kHeight, 96, std::get<0>(GetParam()).depth, std::get<0>(GetParam()).visualClass)
    {
        setenv("DISPLAY", server_.Display().c_str(), 1);
    }

    XvfbServer server_;
};

TEST_P(ScreenDepthTest, PictureHoldsTheServersColours)
{
    DepthDesktop desktop(server_.Display());
    desktop.PaintKnownColours();
    ScreenGrab grab(std::get<1>(GetParam()));

    const CapturedPicture picture = grab.GrabWholeScreen();

    ASSERT_EQ(picture.format(), QImage::Format_BGR888);
    EXPECT_EQ(desktop.FirstDifference(picture, desktop.ServerColours()), std::nullopt);
    // A later grab gives the new colours, from a colormap read afresh.
    desktop.PaintKnownColours(1);
    EXPECT_EQ(desktop.FirstDifference(grab.GrabWholeScreen(), desktop.ServerColours()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Visuals, ScreenDepthTest, ::testing::Combine(::testing::ValuesIn(kVisuals), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "SharedMemory" : "Replies");
                         });

}  // namespace
}  // namespace orvinta::test
