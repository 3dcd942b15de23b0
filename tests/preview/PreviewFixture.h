#pragma once

#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "platform/LoadedForms.h"
#include "platform/linux/LinuxPlatform.h"
#include "preview/previewfrm.h"
#include "tests/preview/XWindows.h"
#include "tests/support/Process.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace orvinta::test {

// The screen as four solid quadrants.
struct Desktop {
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};

// The three windows on the real platform, as the program builds them, with the
// settings file saying "Preview" = "1", on a desktop with or without a window manager.
class PreviewFixture : public DesktopTest {
protected:
    PreviewFixture();
    ~PreviewFixture() override;
    void SetUp() override;

    void WriteSettings(const std::string& preview);
    // A click on "Capture Screen" of a desktop painted so.
    void CaptureOf(const Desktop& desktop);
    // The preview's X window; 0 when it is not loaded.
    unsigned long PreviewWindow();
    // Waits until the preview's client area shows the desktop, stretched over all of it.
    bool ShowsStretched(const Desktop& desktop);
    // The outer place and size that the load placement gives on this screen.
    static Rectangle ExpectedPlacement();

    std::string shots_;
    bool ended_ = false;
    LinuxPlatform platform_;
    LoadedForms loadedForms_{[this] { ended_ = true; }};
    previewfrm preview_{loadedForms_, platform_.Services()};
    optionsfrm options_{loadedForms_, platform_.Services()};
    mainfrm main_{loadedForms_, platform_.Services(), preview_, options_};
};

}  // namespace orvinta::test
