#include "main/mainfrm.h"

#include "main/SettingsKeys.h"
#include "options/optionsfrm.h"
#include "platform/Attempt.h"
#include "platform/Conversions.h"
#include "platform/Handler.h"
#include "platform/PlatformError.h"
#include "preview/previewfrm.h"

namespace orvinta {

namespace {

const QString kFileNamePattern = QStringLiteral("MM-DD-YYYY_HH-MM-SS_AMPM");

}  // namespace

mainfrm::mainfrm(LoadedForms& loadedForms, Platform& platform, previewfrm& preview, optionsfrm& options)
    : FormOf(loadedForms), platform_(platform), preview_(preview), options_(options)
{
}

std::unique_ptr<QWidget> mainfrm::Design()
{
    auto window = std::make_unique<mainfrmWindow>();
    OnEvent(window->about, &QAction::triggered, [this] { about_Click(); });
    OnEvent(window->Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    OnEvent(window->exit, &QAction::triggered, [this] { exit_Click(); });
    OnEvent(window->options, &QAction::triggered, [this] { options_Click(); });
    OnEvent(window->Timer1, &QTimer::timeout, [this] { Timer1_Timer(); });
    window->Timer1->start();
    return window;
}

// Every failing step is skipped and the cycle goes on with the next; it always ends
// with DoneSS true and reports nothing.
void mainfrm::TakeScreenshot()
{
    FormRuntime& forms = platform_.forms;
    DoneSS = vbFalse;
    Attempt([&] { forms.SetWindowVisible(*this, false); });
    Attempt([&] { forms.ProcessPendingEvents(); });
    Attempt([&] { platform_.clipboard.ClearClipboard(); });
    Attempt([&] { platform_.system.keybd_event(VK_SNAPSHOT, 0, 0, 0); });
    Attempt([&] { forms.ProcessPendingEvents(); });
    Attempt([&] { platform_.system.keybd_event(VK_SNAPSHOT, 0, KEYEVENTF_KEYUP, 0); });
    Attempt([&] { forms.ProcessPendingEvents(); });
    if (PreviewIsOn()) {
        Attempt([&] { forms.ShowModeless(preview_); });
        Attempt([&] { preview_.Controls().Orvinta->SetPicture(platform_.clipboard.ReadClipboardBitmap(CF_BITMAP)); });
    }
    Attempt([&] { Controls().Orvinta->SetPicture(platform_.clipboard.ReadClipboardBitmap(CF_BITMAP)); });
    Attempt([&] { forms.ProcessPendingEvents(); });
    Attempt([&] { forms.SetWindowVisible(*this, true); });
    Attempt([&] { forms.RepaintWindow(*this); });
    Attempt([&] { SaveCapture(); });
    DoneSS = vbTrue;
}

// Only a "Preview" that reads as a number equal to 1 shows the preview; a failed
// read or conversion leaves it off.
bool mainfrm::PreviewIsOn()
{
    bool on = false;
    Attempt([&] { on = TextToDouble(platform_.settings.ReadSetting(kApplication, kSection, kPreviewKey)) == 1.0; });
    return on;
}

// The first failing sub-step ends the save; no file is written then.
void mainfrm::SaveCapture()
{
    const CapturedPicture picture = Controls().Orvinta->Picture();
    if (picture.isNull()) throw PlatformError("no picture to save");
    const DateTime now = platform_.clock.GetCurrentDateTime();
    const QString directory = platform_.settings.ReadSetting(kApplication, kSection, kDirectoryKey);
    QString path = directory + platform_.files.PathSeparator();
    path = path + platform_.clock.FormatDateTime(now, kFileNamePattern, vbSunday, vbFirstJan1);
    path = path + QStringLiteral(".bmp");
    platform_.files.SavePictureAsBmp(picture, path);
}

void mainfrm::about_Click()
{
    const QString text = QStringLiteral("Orvinta Tool") + QStringLiteral("\r\n") + QStringLiteral("Created by Quenrick") +
                         QStringLiteral("\r\n") + QStringLiteral("http://www.quenrick.example");
    platform_.forms.ShowInformationBox(text, QStringLiteral("Orvinta"));
}

void mainfrm::Command1_Click()
{
    TakeScreenshot();
}

void mainfrm::exit_Click()
{
    platform_.forms.UnloadWindow(*this);
}

// Stores the defaults when no folder is stored. A settings store that fails here
// must not leave DoneSS false, or the watcher would never start a capture.
void mainfrm::Form_Load()
{
    Attempt([&] {
        const QString directory = platform_.settings.ReadSetting(kApplication, kSection, kDirectoryKey);
        if (directory.size() > 0) return;
        platform_.settings.WriteSetting(kApplication, kSection, kDirectoryKey, platform_.files.GetProgramFolder());
        platform_.settings.WriteSetting(kApplication, kSection, kPreviewKey, QString::number(0));
    });
    DoneSS = vbTrue;
}

void mainfrm::options_Click()
{
    platform_.forms.ShowModeless(options_);
}

// The watcher: a nonzero PrintScreen state starts a capture unless one is under way.
void mainfrm::Timer1_Timer()
{
    if (platform_.system.GetKeyState(VK_SNAPSHOT) == 0) return;
    if (DoneSS != vbTrue) return;
    platform_.system.Sleep(100);
    TakeScreenshot();
    platform_.system.Sleep(500);
}

}  // namespace orvinta
