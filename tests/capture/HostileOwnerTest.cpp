/*
 * Runs the real forms through two capture cycles and checks that the second, during which another
 * process seizes the clipboard, neither saves nor shows a picture. The first cycle runs
 * undisturbed and supplies the earlier picture that the hostile process may serve. The fixture
 * puts a wrapper around the system routines that holds up the end of the synthesized key press
 * until the clipboard has changed hands. Storing the window id of the hostile process in the
 * fixture is what arms this wait, so it must happen between the two cycles.
 */
#include "main/SettingsKeys.h"
#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "platform/LoadedForms.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/XDisplay.h"
#include "preview/previewfrm.h"
#include "tests/capture/TestDesktop.h"
#include "tests/support/Process.h"
#include "tests/support/Xvfb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

// The real routines, except that the synthesized release returns only once the hostile
// owner has taken the clipboard from us: the race it may lose on a quiet machine is always
// won, so every capture meets it.
class RaceLosingModule1 : public Module1 {
public:
    RaceLosingModule1(Module1& real, std::function<void()> afterRelease)
        : real_(real), afterRelease_(std::move(afterRelease))
    {
    }
    void keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags, std::uint32_t dwExtraInfo) override
    {
        real_.keybd_event(bVk, bScan, dwFlags, dwExtraInfo);
        // The real release goes first, so the capture has been triggered before the wait begins.
        // Other keys, and the press of this one, pass straight through.
        if (bVk == VK_SNAPSHOT && (dwFlags & KEYEVENTF_KEYUP) != 0) afterRelease_();
    }
    std::int16_t GetKeyState(std::int32_t nVirtKey) override { return real_.GetKeyState(nVirtKey); }
    std::int32_t SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y, std::int32_t cx,
                              std::int32_t cy, std::uint32_t wFlags) override
    {
        return real_.SetWindowPos(hWnd, hWndInsertAfter, X, Y, cx, cy, wFlags);
    }
    void Sleep(std::uint32_t dwMilliseconds) override { real_.Sleep(dwMilliseconds); }

private:
    Module1& real_;
    std::function<void()> afterRelease_;
};

// The time from the window's hiding to its showing again.
class HiddenTime : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) timer_.start();
        // A Show without an earlier Hide is ignored, and -1 remains if the window was not both
        // hidden and shown again while watched.
        if (event->type() == QEvent::Show && timer_.isValid()) milliseconds_ = timer_.elapsed();
        return false;
    }
    qint64 Milliseconds() const { return milliseconds_; }

private:
    QElapsedTimer timer_;
    qint64 milliseconds_ = -1;
};

struct HostileCase {
    std::string mode;
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.mode; }
};

class HostileOwnerTest : public ::testing::TestWithParam<HostileCase> {
protected:
    HostileOwnerTest() { desktop.PaintPattern(0); }

    // This body runs before the members are destroyed, so the forms, the platform and the desktop
    // still exist while the windows are taken down and the clipboard is emptied.
    ~HostileOwnerTest() override
    {
        for (Form* form : std::initializer_list<Form*>{&main, &preview, &options}) form->Unload();
        // Qt's processEvents does not deliver deferred deletions outside a running event loop, so
        // they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        platform.Services().clipboard.ClearClipboard();
    }

    void Store(const QString& key, const QString& value)
    {
        platform.Services().settings.WriteSetting(kApplication, kSection, key, value);
    }

    // No event loop runs in the test, so each poll handles Qt's events itself until the desktop
    // reports the main window as shown.
    void Start()
    {
        services.forms.ShowModeless(main);
        ASSERT_TRUE(WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                SyncWithQt();
                return desktop.IsShown(main.Window().winId());
            },
            5s));
    }

    // The hostile owner, started with the earlier picture to serve; its window.
    unsigned long StartHostileOwner(const std::string& picture)
    {
        const std::string ready = folder.Path() + "/ready";
        hostile_.emplace(std::vector<std::string>{ORVINTA_HOSTILE_OWNER, GetParam().mode, ready, picture});
        unsigned long window = 0;
        WaitUntil(
            [&] {
                // The helper writes the id under another name and renames it into place, so a
                // non-zero value is a complete one. Before that the read leaves 0, which is also
                // the result after five seconds without an answer.
                std::ifstream(ready) >> window;
                return window != 0;
            },
            5s);
        return window;
    }

    static QStringList FilesIn(const std::string& folder)
    {
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    }

    TestDesktop desktop;
    LinuxPlatform platform;
    unsigned long hostileWindow_ = 0;
    bool hostileTookIt_ = false;
    // Called at every release of the snapshot key. While hostileWindow_ is 0 it returns at once,
    // which keeps the first capture undisturbed; after that it blocks for up to five seconds and
    // records whether the owner changed.
    RaceLosingModule1 system{platform.Services().system, [this] {
                                 hostileTookIt_ = hostileWindow_ != 0 && WaitUntil(
                                     [&] { return desktop.ClipboardOwner() == hostileWindow_; }, 5s);
                             }};
    // The platform's own services with only the system routines replaced. The forms below are
    // built on this object, so it has to be declared before them.
    Platform services{platform.Services().settings, platform.Services().forms, platform.Services().clipboard,
                      platform.Services().files,    platform.Services().clock, system,
                      platform.Services().drives};
    LoadedForms loadedForms{[] {}};
    previewfrm preview{loadedForms, services};
    optionsfrm options{loadedForms, services};
    mainfrm main{loadedForms, services, preview, options};
    TemporaryFolder folder;
    TemporaryFolder earlier;
    TemporaryFolder later;
    // Declared last and so destroyed first, while the desktop it was started on still exists.
    std::optional<ChildProcess> hostile_;
};

// Both reads of the cycle meet the hostile owner (the preview is on); neither may give the
// earlier picture, so the save writes no file at all.
TEST_P(HostileOwnerTest, NoCaptureSavesAnEarlierPicture)
{
    Store(kPreviewKey, QStringLiteral("1"));
    Store(kDirectoryKey, QString::fromStdString(earlier.Path()));
    Start();
    HiddenTime alone;
    main.Window().installEventFilter(&alone);
    main.Controls().Command1->click();
    main.Window().removeEventFilter(&alone);
    ASSERT_EQ(FilesIn(earlier.Path()).size(), 1);
    const std::string earlierPng = folder.Path() + "/earlier.png";
    ASSERT_TRUE(QImage(QString::fromStdString(earlier.Path()) + "/" + FilesIn(earlier.Path()).front())
                    .save(QString::fromStdString(earlierPng), "PNG"));

    hostileWindow_ = StartHostileOwner(earlierPng);
    ASSERT_NE(hostileWindow_, 0u);
    // A new pattern and a new folder set the second cycle apart: a file in later can only come
    // from it, and the earlier picture no longer matches the screen.
    desktop.PaintPattern(1);
    Store(kDirectoryKey, QString::fromStdString(later.Path()));
    HiddenTime hidden;
    main.Window().installEventFilter(&hidden);
    main.Controls().Command1->click();
    main.Window().removeEventFilter(&hidden);

    // Without this the checks below could pass merely because the hostile process never got the
    // clipboard.
    EXPECT_TRUE(hostileTookIt_);
    EXPECT_TRUE(FilesIn(later.Path()).isEmpty()) << FilesIn(later.Path()).join(", ").toStdString();
    EXPECT_TRUE(main.Controls().Orvinta->Picture().isNull());
    EXPECT_TRUE(preview.Controls().Orvinta->Picture().isNull());
    EXPECT_TRUE(main.Window().isVisible());
    std::printf("[ hidden   ] %s owner: main window hidden for %lld ms (%lld ms without it)\n",
                GetParam().mode.c_str(), static_cast<long long>(hidden.Milliseconds()),
                static_cast<long long>(alone.Milliseconds()));
}

// The mode goes to the helper as it stands and also names the test. The helper treats a mode it
// does not know like junk, so a misspelt one would go unnoticed.
INSTANTIATE_TEST_SUITE_P(Modes, HostileOwnerTest,
                         ::testing::Values(HostileCase{"die"}, HostileCase{"silent"}, HostileCase{"junk"},
                                           HostileCase{"serve"}),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.mode; });

}  // namespace
}  // namespace orvinta::test
