/*
 * Checks the preview window as the X server and the user see it: where it appears, that it stays
 * on top, what picture it shows and when it goes away. Tests drive the program through CaptureOf
 * and through user-like moves and closes from a second X connection, then read geometry,
 * properties and pixels back over that connection. X and the window manager work asynchronously,
 * so steps that depend on them are polled with Eventually before exact values are compared.
 */
#include "tests/e2e/Desktop.h"
#include "tests/preview/PreviewFixture.h"
#include "tests/support/XvfbEnvironment.h"

#include <QMenuBar>

#include <gmock/gmock.h>

namespace orvinta::test {
namespace {

using ::testing::Contains;

// The two desktops differ in all four corners, so a stale picture cannot pass for the new one.
const Desktop kFirst{qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0)};
const Desktop kSecond{qRgb(0, 200, 200), qRgb(200, 0, 200), qRgb(90, 90, 90), qRgb(250, 130, 10)};

using PreviewWindowTest = PreviewFixture;

// Value() turns the matcher into a plain bool, which lets Eventually poll it.
bool IsAbove(XWindows& x, unsigned long window)
{
    return ::testing::Value(x.Atoms(window, "_NET_WM_STATE"), Contains("_NET_WM_STATE_ABOVE"));
}

TEST_P(PreviewWindowTest, FirstCaptureShowsThePictureTopmostAtThePlacement)
{
    EXPECT_FALSE(preview_.IsLoaded());
    CaptureOf(kFirst);

    ASSERT_TRUE(preview_.IsLoaded());
    const unsigned long window = PreviewWindow();
    // FindWindow gives the window id as decimal text, hence the conversion.
    EXPECT_EQ(FindWindow("Preview Screenshot"), std::to_string(window));
    ASSERT_TRUE(Eventually([&] { return x_.IsMapped(window); }));
    EXPECT_EQ(x_.OuterGeometry(window), ExpectedPlacement());
    EXPECT_TRUE(IsAbove(x_, window));

    const Rectangle client = x_.ClientGeometry(window);
    EXPECT_EQ(preview_.Controls().Orvinta->geometry(), QRect(0, 0, client.width, client.height));
    EXPECT_TRUE(ShowsStretched(kFirst));
    // On the bare server there is no frame, so the client area may fill the whole outer rectangle.
    if (GetParam() == WindowManager::Openbox) {
        // The frame and the title bar are within the outer size.
        EXPECT_LT(client.width, ExpectedPlacement().width);
        EXPECT_LT(client.height, ExpectedPlacement().height);
    }
    ExpectOwnerlessFixedDialog(x_, window, GetParam());
    EXPECT_TRUE(preview_.Window().findChildren<QMenuBar*>().isEmpty());
}

TEST_P(PreviewWindowTest, LaterCaptureKeepsAMovedWindowWhereItIsWithTheNewPicture)
{
    CaptureOf(kFirst);
    const unsigned long window = PreviewWindow();
    ASSERT_TRUE(Eventually([&] { return x_.IsMapped(window); }));
    const Rectangle placed = x_.OuterGeometry(window);
    const QSize imageSize = preview_.Controls().Orvinta->size();

    // An eighth of the screen is well away from the placement at a quarter: on 1024 pixels, x goes
    // from 256 to about 128.
    const int x = environment->Width() / 8, y = environment->Height() / 8;
    x_.MoveAsUser(window, x, y);
    ASSERT_TRUE(Eventually([&] { return x_.OuterGeometry(window).x != placed.x; }));
    // The place is read back instead of taken from x and y, because a window manager decides where
    // the frame ends up.
    const Rectangle moved = x_.OuterGeometry(window);
    CaptureOf(kSecond);

    EXPECT_EQ(PreviewWindow(), window);
    EXPECT_TRUE(ShowsStretched(kSecond));
    EXPECT_EQ(x_.OuterGeometry(window), moved);
    EXPECT_EQ(moved.width, placed.width);
    EXPECT_EQ(moved.height, placed.height);
    EXPECT_EQ(preview_.Controls().Orvinta->size(), imageSize);
}

TEST_P(PreviewWindowTest, PreviewOffLeavesTheOpenWindowWithItsPicture)
{
    CaptureOf(kFirst);
    ASSERT_TRUE(ShowsStretched(kFirst));
    // Kept to compare cache keys later, which tells whether the picture was replaced and not just
    // whether it looks alike.
    const CapturedPicture shown = preview_.Controls().Orvinta->Picture();

    WriteSettings("0");
    CaptureOf(kSecond);
    // There is no event to wait for when nothing should change, so pending ones are dispatched
    // once to let an unwanted update show itself.
    QCoreApplication::processEvents();

    ASSERT_TRUE(preview_.IsLoaded());
    EXPECT_EQ(preview_.Controls().Orvinta->Picture().cacheKey(), shown.cacheKey());
    EXPECT_TRUE(ShowsStretched(kFirst));
    EXPECT_EQ(x_.OuterGeometry(PreviewWindow()), ExpectedPlacement());
}

TEST_P(PreviewWindowTest, ClosedWindowComesBackAtThePlacementWithTheNewPicture)
{
    CaptureOf(kFirst);
    unsigned long window = PreviewWindow();
    ASSERT_TRUE(Eventually([&] { return x_.IsMapped(window); }));
    x_.MoveAsUser(window, environment->Width() / 8, environment->Height() / 8);
    ASSERT_TRUE(Eventually([&] { return x_.OuterGeometry(window) != ExpectedPlacement(); }));

    x_.CloseAsUser(window);
    // Unloading follows from a message sent through the X server, so the next capture has to wait
    // until it has arrived.
    ASSERT_TRUE(Eventually([&] { return !preview_.IsLoaded(); }));
    EXPECT_TRUE(Eventually([&] { return FindWindow("Preview Screenshot").empty(); }));

    CaptureOf(kSecond);
    ASSERT_TRUE(preview_.IsLoaded());
    // The id is fetched anew, since the reloaded form may have another X window.
    window = PreviewWindow();
    ASSERT_TRUE(Eventually([&] { return x_.IsMapped(window); }));
    EXPECT_EQ(x_.OuterGeometry(window), ExpectedPlacement());
    EXPECT_TRUE(IsAbove(x_, window));
    EXPECT_TRUE(ShowsStretched(kSecond));
}

TEST_P(PreviewWindowTest, ClosingTheLastLoadedWindowEndsTheUtility)
{
    CaptureOf(kFirst);
    const unsigned long window = PreviewWindow();
    ASSERT_TRUE(Eventually([&] { return x_.IsMapped(window); }));

    main_.exit_Click();
    QCoreApplication::processEvents();
    // The callback given to loadedForms_ sets ended_. It must not have run yet, because the
    // preview is still loaded after the main window's exit.
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(x_.IsMapped(window));

    x_.CloseAsUser(window);
    EXPECT_TRUE(Eventually([&] { return ended_; }));
}

TEST_P(PreviewWindowTest, SetWindowPosPlacesAWindowThatIsShownAlready)
{
    QWidget shown;
    shown.setFixedSize(200, 150);
    shown.show();
    const unsigned long window = shown.winId();
    const bool framed = GetParam() == WindowManager::Openbox;
    // Openbox frames a window some time after it is mapped. An outer height above the widget's own
    // 150 shows that the title bar is there; placing the window earlier would race with the
    // framing.
    ASSERT_TRUE(Eventually([&] { return x_.IsMapped(window) && (!framed || x_.OuterGeometry(window).height > 150); }));

    // Differs from the widget's fixed 200x150, so the call has to change the size as well as the
    // position. The rectangle is the outer one, frame included.
    const Rectangle place{40, 50, 500, 400};
    EXPECT_NE(platform_.Services().system.SetWindowPos(window, HWND_TOPMOST, place.x, place.y, place.width,
                                                       place.height, SWP_SHOWWINDOW),
              0);

    EXPECT_TRUE(Eventually([&] { return x_.OuterGeometry(window) == place; }));
    // Only a window manager keeps a layer for a window that is on the screen.
    if (framed) {
        EXPECT_TRUE(Eventually([&] { return IsAbove(x_, window); }));
    }
}

// Runs every test above twice, with the desktop's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Desktops, PreviewWindowTest, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         DesktopName);

}  // namespace
}  // namespace orvinta::test
