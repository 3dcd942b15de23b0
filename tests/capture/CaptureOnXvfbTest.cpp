/*
 * Clicks the capture button of the main window on the real platform and checks what arrives in the
 * save folder and on the clipboard. SetUp stores the preview setting before it starts the windows,
 * and each test stores its directory before it captures. The desktop shows a pattern known for
 * each pixel, so a window left in a picture shows up as a point off the pattern, and nullopt means
 * that there is none.
 */
#include "main/SettingsKeys.h"
#include "tests/capture/RealWindows.h"
#include "tests/support/XvfbEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace orvinta::test {
namespace {

// A click on "Capture Screen" with the real platform, saving into a folder of the test's own.
class CaptureOnXvfbTest : public RealWindowsTest {
protected:
    void SetUp() override
    {
        // This first write also probes the settings store: if it fails, the tests are skipped, as
        // they could not choose their directory.
        if (!StoreSetting(kPreviewKey, QStringLiteral("0"))) GTEST_SKIP() << "the settings store stores nothing yet";
        Start();
    }

    void SaveInto(const QString& directory) { ASSERT_TRUE(StoreSetting(kDirectoryKey, directory)); }

    // The tests look at the folder as soon as click() returns, so the whole capture must finish
    // within the click.
    void Capture() { main.Controls().Command1->click(); }

    // Hidden and system files are listed too, so a leftover under a hidden name is also counted.
    static QStringList FilesIn(const QString& directory)
    {
        return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QRect Screen() const { return QRect(0, 0, environment->Width(), environment->Height()); }

    // The one BMP file of the folder, loaded.
    static QImage OnlyPicture(const QString& directory)
    {
        // Any other content records a failure and gives a null picture, whose size then stops the
        // caller at its size check.
        const QStringList files = FilesIn(directory);
        if (files.size() != 1 || !files.front().endsWith(QStringLiteral(".bmp"))) {
            ADD_FAILURE() << "files: " << files.join(QStringLiteral(", ")).toStdString();
            return {};
        }
        return QImage(directory + QStringLiteral("/") + files.front(), "BMP");
    }

    TemporaryFolder shots;
    // Initialised from shots, so it must stay declared after it.
    const QString folder = QString::fromStdString(shots.Path());
};

TEST_F(CaptureOnXvfbTest, SavesTheScreenWithoutTheMainWindow)
{
    SaveInto(folder);
    const QRect mainWindow = main.Window().frameGeometry();

    Capture();

    const QImage saved = OnlyPicture(folder);
    ASSERT_EQ(saved.size(), Screen().size());
    // The window has to lie fully on the screen, as its rectangle is used to read pixels of the
    // picture.
    ASSERT_TRUE(Screen().contains(mainWindow));
    EXPECT_EQ(TestDesktop::FirstPointOffPattern(saved, mainWindow), std::nullopt);
    EXPECT_EQ(TestDesktop::FirstPointOffPattern(saved, Screen()), std::nullopt);
    // Both sides are converted to RGB32, so that only the colours count and not the pixel format
    // each source delivers.
    EXPECT_EQ(platform.Services().clipboard.ReadClipboardBitmap(CF_BITMAP).convertToFormat(QImage::Format_RGB32),
              saved.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(main.Window().isVisible());
    EXPECT_TRUE(WaitUntilViewable(main.Window()));
}

TEST_F(CaptureOnXvfbTest, OpenDialogIsInThePicture)
{
    SaveInto(folder);
    platform.Services().forms.ShowModeless(options);
    options.Window().move(0, 0);
    ASSERT_TRUE(WaitUntilViewable(options.Window()));
    const QRect dialog = options.Window().frameGeometry();

    Capture();

    const QImage saved = OnlyPicture(folder);
    ASSERT_EQ(saved.size(), Screen().size());
    // One point off the pattern within the dialog's frame is enough to show that the dialog was
    // captured.
    EXPECT_NE(TestDesktop::FirstPointOffPattern(saved, dialog), std::nullopt);
}

TEST_F(CaptureOnXvfbTest, MissingDirectoryGivesNoFileAndNoFolder)
{
    const QString missing = folder + QStringLiteral("/missing");
    SaveInto(missing);

    Capture();

    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(FilesIn(folder).isEmpty());
    EXPECT_TRUE(main.Window().isVisible());
    EXPECT_TRUE(WaitUntilViewable(main.Window()));
}

// The real clock cannot be held still: the pair is started right after a second begins
// and tried again on a fresh folder whenever its saves still fell into two seconds.
TEST_F(CaptureOnXvfbTest, SecondCaptureInTheSameSecondKeepsTheFirstFile)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        TemporaryFolder pair;
        const QString directory = QString::fromStdString(pair.Path());
        SaveInto(directory);
        desktop.PaintPattern(0);
        // Waiting in steps of 1 ms for the second to change leaves nearly a full second for both
        // captures.
        const int second = QTime::currentTime().second();
        while (QTime::currentTime().second() == second) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        Capture();
        // The second pattern tells the captures apart: the file must show pattern 0 and the
        // clipboard pattern 1.
        desktop.PaintPattern(1);
        Capture();

        // Two files mean that the saves fell into different seconds, so this attempt proves
        // nothing.
        if (FilesIn(directory).size() == 2) continue;
        const QImage saved = OnlyPicture(directory);
        ASSERT_EQ(saved.size(), Screen().size());
        EXPECT_EQ(TestDesktop::FirstPointOffPattern(saved, Screen(), 0), std::nullopt);
        // The second cycle did grab the changed desktop.
        EXPECT_EQ(TestDesktop::FirstPointOffPattern(platform.Services().clipboard.ReadClipboardBitmap(CF_BITMAP),
                                                    Screen(), 1),
                  std::nullopt);
        return;
    }
    GTEST_SKIP() << "two captures never fitted into one second on this machine";
}

// SIGXFSZ is ignored (PrepareProcess), so a write past the limit fails part-way.
TEST_F(CaptureOnXvfbTest, SaveFailingPartWayLeavesNoFile)
{
    SaveInto(folder);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit low = previous;
    // Only the soft limit drops to 64 KiB; the hard limit stays, so the process may raise it
    // again. Even a 640 by 480 picture of 24 bits needs 921,654 bytes.
    low.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);

    Capture();

    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(main.Window().isVisible());
}

}  // namespace
}  // namespace orvinta::test
