/*
 * This fixture wires the main, preview and options windows to one fake platform that records the
 * calls made to it as text. A test adjusts the fake's settings, loads the main window with Start
 * and then compares the recorded calls with the sequence listed here.
 */
#pragma once

#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "preview/previewfrm.h"
#include "tests/support/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvinta::test {

// The platform calls of one whole capture with the fixture's settings, in order.
inline std::vector<std::string> CaptureCalls(bool preview)
{
    // The order is part of the expectation: the window is hidden before the key press, and the old
    // clipboard content is cleared before the new picture can arrive.
    std::vector<std::string> calls = {
        "SetWindowVisible(mainfrm,false)",
        "ProcessPendingEvents()",
        "ClearClipboard()",
        "keybd_event(44,0,0,0)",
        "ProcessPendingEvents()",
        "keybd_event(44,0,2,0)",
        "ProcessPendingEvents()",
        "ReadSetting(Orvinta,Options,Preview)",
    };
    // With the preview on, the picture is read twice, first for the preview window and then for
    // saving.
    if (preview) calls.insert(calls.end(), {"ShowModeless(previewfrm)", "ReadClipboardBitmap(2)"});
    calls.insert(calls.end(), {
                                  "ReadClipboardBitmap(2)",
                                  "ProcessPendingEvents()",
                                  "SetWindowVisible(mainfrm,true)",
                                  "RepaintWindow(mainfrm)",
                                  "GetCurrentDateTime()",
                                  "ReadSetting(Orvinta,Options,Directory)",
                                  "FormatDateTime(MM-DD-YYYY_HH-MM-SS_AMPM,1,1)",
                                  "SavePictureAsBmp(/shots/03-03-2009_04-05-06_PM.bmp)",
                              });
    return calls;
}

// The three windows on a fake platform, with the main window loaded as at start.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        fake.settings[QStringLiteral("Directory")] = QStringLiteral("/shots");
        fake.screen = SolidPicture(64, 48, qRgb(10, 20, 30));
    }

    void Start()
    {
        fake.ShowModeless(main);
        // Drops the calls made while loading, so that tests see only what their own action causes.
        fake.ClearCalls();
    }

    // Must stay the first member, because the windows below are constructed from its services and
    // its list of loaded forms.
    FakePlatform fake;
    previewfrm preview{fake.loadedForms, fake.Services()};
    optionsfrm options{fake.loadedForms, fake.Services()};
    mainfrm main{fake.loadedForms, fake.Services(), preview, options};
};

}  // namespace orvinta::test
