/*
 * Forwards platform calls to the real services inside StepLog::Time, which passes results and
 * exceptions through, so the forms behave as they would without timing. The step name is made
 * before the clock starts and so is not part of the time. Samples are gathered by that name, so it
 * holds an argument only where this usefully tells calls apart and stays the same from capture to
 * capture.
 */
#include "bench/TimedPlatform.h"

#include "platform/Form.h"

namespace orvinta::bench {

namespace {

// Call("ReadSetting", "Preview") gives "ReadSetting(Preview)".
std::string Call(const char* operation, const std::string& argument)
{
    return std::string(operation) + "(" + argument + ")";
}

const char* AxisName(Axis axis)
{
    return axis == Axis::Horizontal ? "horizontal" : "vertical";
}

}  // namespace

// Only the key is named. A capture reads "Preview" and "Directory" once each, so the two stay
// apart without a number.
QString TimedSettingsStore::ReadSetting(const QString& application, const QString& section, const QString& key)
{
    return log_.Time(Call("ReadSetting", key.toStdString()),
                     [&] { return real_.ReadSetting(application, section, key); });
}

void TimedSettingsStore::WriteSetting(const QString& application, const QString& section, const QString& key,
                                      const QString& text)
{
    log_.Time(Call("WriteSetting", key.toStdString()), [&] { real_.WriteSetting(application, section, key, text); });
}

// Handlers run from here call the platform through the same log, and their time stays within this
// step. A capture by the main form makes four such calls, logged as "#1" to "#4".
void TimedFormRuntime::ProcessPendingEvents()
{
    log_.Time("ProcessPendingEvents", [&] { real_.ProcessPendingEvents(); });
}

void TimedFormRuntime::ShowModeless(Form& window)
{
    log_.Time(Call("ShowModeless", window.Name()), [&] { real_.ShowModeless(window); });
}

void TimedFormRuntime::UnloadWindow(Form& window)
{
    log_.Time(Call("UnloadWindow", window.Name()), [&] { real_.UnloadWindow(window); });
}

// The flag is part of the name, so hiding and showing the main form are two separate steps instead
// of two numbered ones.
void TimedFormRuntime::SetWindowVisible(Form& window, bool visible)
{
    log_.Time(Call("SetWindowVisible", std::string(window.Name()) + (visible ? ", true" : ", false")),
              [&] { real_.SetWindowVisible(window, visible); });
}

void TimedFormRuntime::RepaintWindow(Form& window)
{
    log_.Time(Call("RepaintWindow", window.Name()), [&] { real_.RepaintWindow(window); });
}

HWND TimedFormRuntime::GetWindowHandle(Form& window)
{
    return log_.Time(Call("GetWindowHandle", window.Name()), [&] { return real_.GetWindowHandle(window); });
}

// Width and height are asked for in separate calls, which the axis keeps apart.
float TimedFormRuntime::GetClientSize(Form& window, Axis axis)
{
    return log_.Time(Call("GetClientSize", std::string(window.Name()) + ", " + AxisName(axis)),
                     [&] { return real_.GetClientSize(window, axis); });
}

float TimedFormRuntime::GetScreenSize(Axis axis)
{
    return log_.Time(Call("GetScreenSize", AxisName(axis)), [&] { return real_.GetScreenSize(axis); });
}

float TimedFormRuntime::GetTwipsPerPixel(Axis axis)
{
    return log_.Time(Call("GetTwipsPerPixel", AxisName(axis)), [&] { return real_.GetTwipsPerPixel(axis); });
}

void TimedFormRuntime::ShowInformationBox(const QString& text, const QString& title)
{
    log_.Time("ShowInformationBox", [&] { real_.ShowInformationBox(text, title); });
}

void TimedClipboard::ClearClipboard()
{
    log_.Time("ClearClipboard", [&] { real_.ClearClipboard(); });
}

// With the preview on a capture reads the clipboard twice: "#1" is for the preview and "#2" for
// the main form. With it off there is one read, logged without a number.
CapturedPicture TimedClipboard::ReadClipboardBitmap(int format)
{
    return log_.Time("ReadClipboardBitmap", [&] { return real_.ReadClipboardBitmap(format); });
}

// The path is kept out of the name: it holds the run's folder and the time of day, so each capture
// would get a step of its own and no samples would gather.
void TimedFileSystem::SavePictureAsBmp(const CapturedPicture& picture, const QString& path)
{
    log_.Time("SavePictureAsBmp", [&] { real_.SavePictureAsBmp(picture, path); });
}

QString TimedFileSystem::GetProgramFolder()
{
    return log_.Time("GetProgramFolder", [&] { return real_.GetProgramFolder(); });
}

QString TimedFileSystem::PathSeparator()
{
    return log_.Time("PathSeparator", [&] { return real_.PathSeparator(); });
}

DateTime TimedClock::GetCurrentDateTime()
{
    return log_.Time("GetCurrentDateTime", [&] { return real_.GetCurrentDateTime(); });
}

QString TimedClock::FormatDateTime(const DateTime& value, const QString& pattern, int firstDayOfWeek,
                                   int firstWeekOfYear)
{
    return log_.Time("FormatDateTime",
                     [&] { return real_.FormatDateTime(value, pattern, firstDayOfWeek, firstWeekOfYear); });
}

// Only the key-up bit is tested, so other flags do not change the name: flags of 0 are logged as
// "press", KEYEVENTF_KEYUP as "release".
void TimedModule1::keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags, std::uint32_t dwExtraInfo)
{
    const char* direction = (dwFlags & KEYEVENTF_KEYUP) != 0 ? "release" : "press";
    log_.Time(Call("keybd_event", direction),
              [&] { real_.keybd_event(bVk, bScan, dwFlags, dwExtraInfo); });
}

// The main form's timer calls this on its ticks. A tick during ProcessPendingEvents is nested and
// adds no step, while one outside a platform call does.
std::int16_t TimedModule1::GetKeyState(std::int32_t nVirtKey)
{
    return log_.Time("GetKeyState", [&] { return real_.GetKeyState(nVirtKey); });
}

std::int32_t TimedModule1::SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y,
                                        std::int32_t cx, std::int32_t cy, std::uint32_t wFlags)
{
    return log_.Time("SetWindowPos", [&] { return real_.SetWindowPos(hWnd, hWndInsertAfter, X, Y, cx, cy, wFlags); });
}

void TimedModule1::Sleep(std::uint32_t dwMilliseconds)
{
    log_.Time("Sleep", [&] { real_.Sleep(dwMilliseconds); });
}

// The bundle is made of the timed services, except for drives, which is passed on as it is and so
// never appears in the log.
TimedPlatform::TimedPlatform(Platform& real, StepLog& log)
    : settings_(real.settings, log),
      forms_(real.forms, log),
      clipboard_(real.clipboard, log),
      files_(real.files, log),
      clock_(real.clock, log),
      system_(real.system, log),
      services_{settings_, forms_, clipboard_, files_, clock_, system_, real.drives}
{
}

}  // namespace orvinta::bench
