/*
 * Declares a form runtime in which hiding a window and processing events share one WindowSync,
 * while the other calls leave it alone.
 */
#pragma once

#include "platform/FormRuntime.h"
#include "platform/linux/WindowSync.h"

namespace orvinta {

// The form runtime on Qt Widgets under X11.
class X11FormRuntime : public FormRuntime {
public:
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
    // Keeps the windows registered since the last wait; a hide made directly on a widget bypasses
    // it.
    WindowSync sync_;
};

}  // namespace orvinta
