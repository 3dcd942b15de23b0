// The built program on a server of another depth than 24 bits.
#include "tests/capture/DepthDesktop.h"
#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/support/XvfbEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

TEST(DepthProgramTest, CaptureSavesTheScreensColours)
{
    DepthDesktop desktop(environment->Display());
    desktop.PaintKnownColours();
    const QImage screen = desktop.ServerColours();  // before the main window covers part of it
    const std::string shots = environment->Home() + "/shots";
    std::filesystem::create_directories(shots);
    // The file must be in place before the program starts. Preview=0 keeps the preview window out
    // of the run.
    WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots + "\nPreview=0\n");
    ChildProcess program({ProgramPath()});
    std::string window;
    ASSERT_TRUE(WaitUntil([&] { return !(window = FindWindow("Orvinta")).empty(); }, 10s));

    const WindowGeometry geometry = GeometryOf(window);
    // Horizontally centred and 30 pixels above the lower edge, which is on the capture button.
    ClickAt(geometry.x + geometry.width / 2, geometry.y + geometry.height - 30);

    ASSERT_TRUE(WaitUntil([&] { return BmpFilesIn(shots).size() == 1; }, 10s));
    const std::string file = BmpFilesIn(shots)[0];
    // Bytes 28 and 29 of a BMP file hold the bits per pixel, low byte first: 0x18 0x00 is 24. The
    // explicit length keeps the zero byte, at which a plain C string would end.
    EXPECT_EQ(ReadFile(file).substr(28, 2), std::string("\x18\0", 2)) << "not 24 bits a pixel";
    // An empty optional means that no differing pixel was found.
    EXPECT_EQ(desktop.FirstDifference(QImage(QString::fromStdString(file)), screen), std::nullopt);
}

}  // namespace
}  // namespace orvinta::test
