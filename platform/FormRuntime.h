#pragma once

#include "platform/Module1.h"

#include <QString>

namespace orvinta {

class Form;

enum class Axis { Horizontal, Vertical };

// The window operations of the desktop form runtime. Sizes are in twips,
// single precision. Every operation throws PlatformError when it fails.
class FormRuntime {
public:
    virtual ~FormRuntime() = default;

    // Dispatches every pending event, then returns. After a window was hidden it
    // returns only once the window is off the screen.
    virtual void ProcessPendingEvents() = 0;
    // Loads the window unless it is loaded (its load handler runs), then shows it
    // modeless and without owner.
    virtual void ShowModeless(Form& window) = 0;
    // Closes the window and drops its controls' state; the program ends when no
    // window remains loaded.
    virtual void UnloadWindow(Form& window) = 0;
    virtual void SetWindowVisible(Form& window, bool visible) = 0;
    // Paints the window before returning.
    virtual void RepaintWindow(Form& window) = 0;
    virtual HWND GetWindowHandle(Form& window) = 0;
    virtual float GetClientSize(Form& window, Axis axis) = 0;
    virtual float GetScreenSize(Axis axis) = 0;
    virtual float GetTwipsPerPixel(Axis axis) = 0;
    // Modal box with the information icon and OK only; returns when closed.
    virtual void ShowInformationBox(const QString& text, const QString& title) = 0;
};

}  // namespace orvinta
