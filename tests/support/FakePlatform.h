#pragma once

#include "platform/LoadedForms.h"
#include "platform/Platform.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvinta::test {

// A platform that records every call in order and fails any of them on demand.
// Windows are real Qt widgets; everything else is scripted.
class FakePlatform : public SettingsStore,
                     public FormRuntime,
                     public Clipboard,
                     public FileSystem,
                     public Clock,
                     public Module1,
                     public DriveSource {
public:
    FakePlatform();

    Platform& Services() { return services_; }

    // Calls as "Name(arg,arg)", in order.
    std::vector<std::string> calls;
    // "Name" fails every call of that operation, "Name#n" only its n-th call.
    std::set<std::string> failing;
    // Runs inside each ProcessPendingEvents, to play events into a running handler.
    std::function<void()> onProcessEvents;

    // Settings by key within Orvinta/Options; a missing entry is an absent key.
    std::map<QString, QString> settings;
    CapturedPicture screen;
    CapturedPicture clipboard;
    DateTime now{2009, 3, 3, 16, 5, 6};
    QString separator = QStringLiteral("/");
    QString programFolder = QStringLiteral("/opt/orvinta");
    float screenWidth = 28800, screenHeight = 16200;
    float twipsPerPixelX = 15, twipsPerPixelY = 15;
    std::deque<std::int16_t> keyStates;  // GetKeyState pops these; 0 once empty
    std::vector<std::pair<QString, CapturedPicture>> saved;
    std::vector<std::pair<QString, QString>> informationBoxes;  // text, title
    std::vector<QString> drives{QStringLiteral("/")};
    LoadedForms loadedForms;
    bool programEnded = false;

    // Forgets the calls so far; "Name#n" then counts from the next call.
    void ClearCalls();
    int CountOf(const std::string& name) const;
    // The calls with the given prefix, e.g. "ReadSetting".
    std::vector<std::string> CallsOf(const std::string& name) const;

    QString ReadSetting(const QString& application, const QString& section, const QString& key) override;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& text) override;

    void ProcessPendingEvents() override;
    void ShowModeless(Form& window) override;
    void UnloadWindow(Form& window) override;
    void SetWindowVisible(Form& window, bool visible) override;
    void RepaintWindow(Form& window) override;
    HWND GetWindowHandle(Form& window) override;
    float GetClientSize(Form& window, Axis axis) override;
    float GetScreenSize(Axis axis) override;
    float GetTwipsPerPixel(Axis axis) override;
    void ShowInformationBox(const QString& text, const QString& title) override;

    void ClearClipboard() override;
    CapturedPicture ReadClipboardBitmap(int format) override;

    void SavePictureAsBmp(const CapturedPicture& picture, const QString& path) override;
    QString GetProgramFolder() override;
    QString PathSeparator() override { return separator; }

    DateTime GetCurrentDateTime() override;
    QString FormatDateTime(const DateTime& value, const QString& pattern, int firstDayOfWeek,
                           int firstWeekOfYear) override;

    void keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags, std::uint32_t dwExtraInfo) override;
    std::int16_t GetKeyState(std::int32_t nVirtKey) override;
    std::int32_t SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y, std::int32_t cx,
                              std::int32_t cy, std::uint32_t wFlags) override;
    void Sleep(std::uint32_t dwMilliseconds) override;

    std::vector<QString> Drives() override { return drives; }

private:
    void Record(const std::string& name, const std::string& arguments = {});

    std::map<std::string, int> counts_;
    std::map<HWND, Form*> handles_;
    Platform services_;
};

// A picture of the given size filled with one colour.
CapturedPicture SolidPicture(int width, int height, QRgb colour);

}  // namespace orvinta::test
