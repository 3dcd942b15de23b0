/*
 * Stands in for the whole platform in tests: each overridden service call defined here first goes
 * through Record, which logs it as text, counts it and may throw, and only then has its effect.
 * Answers come from public fields that a test fills beforehand, while effects land in fields the
 * test inspects afterwards. Windows are driven through real forms, so GetWindowHandle must hand
 * out a handle before SetWindowPos can move anything. A simulated screenshot runs from screen to
 * clipboard to saved, started by the release of the Print key.
 */
#include "tests/support/FakePlatform.h"

#include "platform/DateFormat.h"
#include "platform/Form.h"
#include "platform/PlatformError.h"

namespace orvinta::test {

namespace {

std::string Text(const QString& text)
{
    return text.toStdString();
}

// Builds the argument part of a recorded call, so Join({"x", "y"}) gives "x,y".
std::string Join(std::initializer_list<std::string> parts)
{
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += ',';
        joined += part;
    }
    return joined;
}

std::string AxisName(Axis axis)
{
    return axis == Axis::Horizontal ? "x" : "y";
}

}  // namespace

// The same object is passed for every service, so calls through any of them end up in one ordered
// log. The callback given to loadedForms turns its signal into the programEnded flag.
FakePlatform::FakePlatform()
    : loadedForms([this] { programEnded = true; }), services_{*this, *this, *this, *this, *this, *this, *this}
{
}

void FakePlatform::ClearCalls()
{
    calls.clear();
    counts_.clear();
}

int FakePlatform::CountOf(const std::string& name) const
{
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}

// The bracket added to the name makes it match as a whole; an operation whose longer name merely
// starts the same way is left out.
std::vector<std::string> FakePlatform::CallsOf(const std::string& name) const
{
    std::vector<std::string> matching;
    for (const std::string& call : calls)
        if (call.rfind(name + "(", 0) == 0) matching.push_back(call);
    return matching;
}

// Logging and counting come before the failure check, so a failing call still shows in calls and
// uses up its number. With "Sleep#2" in failing, the first Sleep passes, the second throws and the
// third passes. Callers record before they act, so a forced failure leaves their state unchanged.
void FakePlatform::Record(const std::string& name, const std::string& arguments)
{
    calls.push_back(name + "(" + arguments + ")");
    const int n = ++counts_[name];
    if (failing.count(name) != 0 || failing.count(name + "#" + std::to_string(n)) != 0)
        throw PlatformError(name + " fails");
}

// Only the key selects the value; application and section are recorded but not looked at. Using
// find keeps a read from adding an entry, and an absent key gives a null QString.
QString FakePlatform::ReadSetting(const QString& application, const QString& section, const QString& key)
{
    Record("ReadSetting", Join({Text(application), Text(section), Text(key)}));
    const auto found = settings.find(key);
    return found == settings.end() ? QString() : found->second;
}

void FakePlatform::WriteSetting(const QString& application, const QString& section, const QString& key,
                                const QString& text)
{
    Record("WriteSetting", Join({Text(application), Text(section), Text(key), Text(text)}));
    settings[key] = text;
}

// The hook runs after the call is logged, so whatever it calls on this platform follows in the
// log.
void FakePlatform::ProcessPendingEvents()
{
    Record("ProcessPendingEvents");
    if (onProcessEvents) onProcessEvents();
}

void FakePlatform::ShowModeless(Form& window)
{
    Record("ShowModeless", window.Name());
    window.Show();
}

void FakePlatform::UnloadWindow(Form& window)
{
    Record("UnloadWindow", window.Name());
    window.Unload();
}

// A form that is not loaded is left alone, though the call is still recorded.
void FakePlatform::SetWindowVisible(Form& window, bool visible)
{
    Record("SetWindowVisible", Join({window.Name(), visible ? "true" : "false"}));
    if (window.IsLoaded()) window.Window().setVisible(visible);
}

void FakePlatform::RepaintWindow(Form& window)
{
    Record("RepaintWindow", window.Name());
}

HWND FakePlatform::GetWindowHandle(Form& window)
{
    Record("GetWindowHandle", window.Name());
    // Handles count up from 0x1000, and every request adds an entry: the first gives 0x1000, the
    // next 0x1001, even for the same window. The map holds plain pointers, so a form must outlive
    // the use of its handles.
    const HWND handle = static_cast<HWND>(0x1000 + handles_.size());
    handles_[handle] = &window;
    return handle;
}

// Widget sizes are pixels and the result is twips: a client area 200 pixels wide at 15 twips per
// pixel gives 3000.
float FakePlatform::GetClientSize(Form& window, Axis axis)
{
    Record("GetClientSize", Join({window.Name(), AxisName(axis)}));
    const QWidget& client = window.ClientArea();
    return axis == Axis::Horizontal ? static_cast<float>(client.width()) * twipsPerPixelX
                                    : static_cast<float>(client.height()) * twipsPerPixelY;
}

// The fields are already in twips; the default 28800 by 16200 at 15 per pixel stands for 1920 by
// 1080 pixels.
float FakePlatform::GetScreenSize(Axis axis)
{
    Record("GetScreenSize", AxisName(axis));
    return axis == Axis::Horizontal ? screenWidth : screenHeight;
}

float FakePlatform::GetTwipsPerPixel(Axis axis)
{
    Record("GetTwipsPerPixel", AxisName(axis));
    return axis == Axis::Horizontal ? twipsPerPixelX : twipsPerPixelY;
}

// Returns at once without a dialog. The call log has only the title; the text is in
// informationBoxes.
void FakePlatform::ShowInformationBox(const QString& text, const QString& title)
{
    Record("ShowInformationBox", Text(title));
    informationBoxes.emplace_back(text, title);
}

void FakePlatform::ClearClipboard()
{
    Record("ClearClipboard");
    clipboard = CapturedPicture();
}

// The format is recorded but does not affect which picture comes back.
CapturedPicture FakePlatform::ReadClipboardBitmap(int format)
{
    Record("ReadClipboardBitmap", std::to_string(format));
    return clipboard;
}

void FakePlatform::SavePictureAsBmp(const CapturedPicture& picture, const QString& path)
{
    Record("SavePictureAsBmp", Text(path));
    // Checked after recording, so an attempt to save a null picture appears in calls but adds
    // nothing to saved.
    if (picture.isNull()) throw PlatformError("no picture");
    saved.emplace_back(path, picture);
}

QString FakePlatform::GetProgramFolder()
{
    Record("GetProgramFolder");
    return programFolder;
}

DateTime FakePlatform::GetCurrentDateTime()
{
    Record("GetCurrentDateTime");
    return now;
}

// The two week arguments are only recorded. Fixed AM and PM texts keep the result independent of
// the machine's locale.
QString FakePlatform::FormatDateTime(const DateTime& value, const QString& pattern, int firstDayOfWeek,
                                     int firstWeekOfYear)
{
    Record("FormatDateTime", Join({Text(pattern), std::to_string(firstDayOfWeek), std::to_string(firstWeekOfYear)}));
    return FormatDatePattern(value, pattern, QStringLiteral("AM"), QStringLiteral("PM"));
}

void FakePlatform::keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags, std::uint32_t dwExtraInfo)
{
    Record("keybd_event",
           Join({std::to_string(bVk), std::to_string(bScan), std::to_string(dwFlags), std::to_string(dwExtraInfo)}));
    // The picture is taken on key release, so a press alone leaves the clipboard as it was.
    if (bVk == VK_SNAPSHOT && (dwFlags & KEYEVENTF_KEYUP) != 0) clipboard = screen;
}

std::int16_t FakePlatform::GetKeyState(std::int32_t nVirtKey)
{
    Record("GetKeyState", std::to_string(nVirtKey));
    if (keyStates.empty()) return 0;
    const std::int16_t state = keyStates.front();
    keyStates.pop_front();
    return state;
}

// Returns 0 for a handle that GetWindowHandle did not give out, otherwise 1. Size and position are
// taken as pixels, while hWndInsertAfter and wFlags are only recorded and change nothing here.
std::int32_t FakePlatform::SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y,
                                        std::int32_t cx, std::int32_t cy, std::uint32_t wFlags)
{
    Record("SetWindowPos", Join({std::to_string(hWnd), std::to_string(hWndInsertAfter), std::to_string(X),
                                 std::to_string(Y), std::to_string(cx), std::to_string(cy), std::to_string(wFlags)}));
    const auto found = handles_.find(hWnd);
    if (found == handles_.end()) return 0;
    // No frame here: the outer size is the client size.
    QWidget& window = found->second->Window();
    window.setFixedSize(cx, cy);
    window.move(X, Y);
    window.show();
    return 1;
}

// Returns immediately, so waits in the tested code cost no time but can still be checked in calls.
void FakePlatform::Sleep(std::uint32_t dwMilliseconds)
{
    Record("Sleep", std::to_string(dwMilliseconds));
}

CapturedPicture SolidPicture(int width, int height, QRgb colour)
{
    CapturedPicture picture(width, height, QImage::Format_RGB32);
    // A QImage made from a size has uninitialised pixels until it is filled.
    picture.fill(colour);
    return picture;
}

}  // namespace orvinta::test
