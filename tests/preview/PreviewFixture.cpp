/*
 * Sets up the preview window tests and gives them their shared steps. SetUp writes the settings
 * and shows the main window. CaptureOf then paints the desktop and clicks the capture button, and
 * ShowsStretched and ExpectedPlacement supply what the result is compared with.
 */
#include "tests/preview/PreviewFixture.h"

#include "tests/e2e/Desktop.h"
#include "tests/support/XvfbEnvironment.h"


#include <filesystem>

namespace orvinta::test {

namespace {

// The outer rectangle starts at a quarter of the screen and spans two thirds of it, rounded:
// 1366x768 gives 341.5 -> 342 and 910.67 -> 911.
struct Placement {
    int width, height, dpi;
    Rectangle outer;
};

// Screens of common sizes and where the preview goes on them.
const Placement kPlacements[] = {
    {1024, 768, 96, {256, 192, 683, 512}},   {1366, 768, 96, {342, 192, 911, 512}},
    {1680, 1050, 96, {420, 262, 1120, 700}}, {1920, 1080, 96, {480, 270, 1280, 720}},
    {1280, 1024, 120, {320, 256, 853, 683}},
};

}  // namespace

PreviewFixture::PreviewFixture() : shots_(environment->Home() + "/shots") {}

void PreviewFixture::SetUp()
{
    DesktopTest::SetUp();
    // A skip or a fatal failure in the base returns from the base's SetUp alone, so it has to be
    // checked here.
    if (IsSkipped() || HasFatalFailure()) return;
    std::filesystem::create_directories(shots_);
    WriteSettings("1");
    platform_.Services().forms.ShowModeless(main_);
    ASSERT_TRUE(Eventually([&] { return x_.IsMapped(main_.Window().winId()); }));
}

PreviewFixture::~PreviewFixture()
{
    preview_.Unload();
    options_.Unload();
    main_.Unload();
    // Carries out pending deleteLater() requests while platform_ and loadedForms_ still exist;
    // members are destroyed after this body.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PreviewFixture::WriteSettings(const std::string& preview)
{
    WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots_ + "\nPreview=" + preview + "\n");
}

void PreviewFixture::CaptureOf(const Desktop& desktop)
{
    x_.PaintDesktop(desktop.topLeft, desktop.topRight, desktop.bottomLeft, desktop.bottomRight);
    main_.Controls().Command1->click();
}

unsigned long PreviewFixture::PreviewWindow()
{
    return preview_.IsLoaded() ? preview_.Window().winId() : 0;
}

bool PreviewFixture::ShowsStretched(const Desktop& desktop)
{
    // Near the client area's corners, where the picture shows the screen's corners,
    // beyond the preview and the main window that a later picture holds too.
    return Eventually([&] {
        // Read again on each poll, as the window may still be moving. With x = 100 and width = 400
        // the samples are at 101 and 498, one pixel inside the edges.
        const Rectangle client = x_.ClientGeometry(PreviewWindow());
        const int left = client.x + 1, right = client.x + client.width - 2;
        const int top = client.y + 1, bottom = client.y + client.height - 2;
        return x_.ScreenPixel(left, top) == desktop.topLeft && x_.ScreenPixel(right, top) == desktop.topRight &&
               x_.ScreenPixel(left, bottom) == desktop.bottomLeft &&
               x_.ScreenPixel(right, bottom) == desktop.bottomRight;
    });
}

Rectangle PreviewFixture::ExpectedPlacement()
{
    for (const Placement& placement : kPlacements)
        if (placement.width == environment->Width() && placement.height == environment->Height() &&
            placement.dpi == environment->Dpi())
            return placement.outer;
    // Not fatal: the test goes on and compares with an empty rectangle.
    ADD_FAILURE() << "no placement known for this screen";
    return {};
}

}  // namespace orvinta::test
