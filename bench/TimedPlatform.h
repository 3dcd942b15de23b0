/*
 * Lets forms run unchanged while their platform calls are timed. TimedPlatform owns one wrapper
 * for each timed service and bundles them into a Platform, which the forms take in place of the
 * real one. The wrappers share one StepLog, so a call to one service made while another is at work
 * counts as nested. The real services and the log are held by reference and must outlive these
 * objects.
 */
#pragma once

#include "bench/StepLog.h"
#include "platform/Platform.h"

namespace orvinta::bench {

// Each class forwards to the real interface and logs the time of every call.

class TimedSettingsStore : public SettingsStore {
public:
    TimedSettingsStore(SettingsStore& real, StepLog& log) : real_(real), log_(log) {}
    QString ReadSetting(const QString& application, const QString& section, const QString& key) override;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& text) override;

private:
    SettingsStore& real_;
    StepLog& log_;
};

// A form is handed on as it is, so the real runtime works on the same object that the caller
// holds.
class TimedFormRuntime : public FormRuntime {
public:
    TimedFormRuntime(FormRuntime& real, StepLog& log) : real_(real), log_(log) {}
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

private:
    FormRuntime& real_;
    StepLog& log_;
};

class TimedClipboard : public Clipboard {
public:
    TimedClipboard(Clipboard& real, StepLog& log) : real_(real), log_(log) {}
    void ClearClipboard() override;
    CapturedPicture ReadClipboardBitmap(int format) override;

private:
    Clipboard& real_;
    StepLog& log_;
};

class TimedFileSystem : public FileSystem {
public:
    TimedFileSystem(FileSystem& real, StepLog& log) : real_(real), log_(log) {}
    void SavePictureAsBmp(const CapturedPicture& picture, const QString& path) override;
    QString GetProgramFolder() override;
    QString PathSeparator() override;

private:
    FileSystem& real_;
    StepLog& log_;
};

// The base is the platform's Clock interface, not the steady_clock alias of the same name in
// ScreenRun.cpp.
class TimedClock : public Clock {
public:
    TimedClock(Clock& real, StepLog& log) : real_(real), log_(log) {}
    DateTime GetCurrentDateTime() override;
    QString FormatDateTime(const DateTime& value, const QString& pattern, int firstDayOfWeek,
                           int firstWeekOfYear) override;

private:
    Clock& real_;
    StepLog& log_;
};

class TimedModule1 : public Module1 {
public:
    TimedModule1(Module1& real, StepLog& log) : real_(real), log_(log) {}
    void keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags, std::uint32_t dwExtraInfo) override;
    // Polled by the main form's timer, so the log also grows between captures until Take empties
    // it.
    std::int16_t GetKeyState(std::int32_t nVirtKey) override;
    std::int32_t SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y, std::int32_t cx,
                              std::int32_t cy, std::uint32_t wFlags) override;
    void Sleep(std::uint32_t dwMilliseconds) override;

private:
    Module1& real_;
    StepLog& log_;
};

// The real platform with every call timed.
class TimedPlatform {
public:
    TimedPlatform(Platform& real, StepLog& log);
    // A copy's bundle would still lead to the wrappers of the object it was copied from.
    TimedPlatform(const TimedPlatform&) = delete;
    TimedPlatform& operator=(const TimedPlatform&) = delete;

    // The reference points into this object, so forms built on it must be destroyed first.
    Platform& Services() { return services_; }

private:
    TimedSettingsStore settings_;
    TimedFormRuntime forms_;
    TimedClipboard clipboard_;
    TimedFileSystem files_;
    TimedClock clock_;
    TimedModule1 system_;
    // Declared last, as members are built in this order and the bundle is made from the wrappers
    // above.
    Platform services_;
};

}  // namespace orvinta::bench
