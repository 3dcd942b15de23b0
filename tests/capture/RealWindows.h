#pragma once

#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "platform/LoadedForms.h"
#include "platform/linux/LinuxPlatform.h"
#include "preview/previewfrm.h"
#include "tests/capture/TestDesktop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>

namespace orvinta::test {

// The real platform and the three windows, put together as the program does, on a
// desktop of known pixels.
class RealWindowsTest : public ::testing::Test {
protected:
    RealWindowsTest() { desktop.PaintPattern(); }

    ~RealWindowsTest() override
    {
        for (Form* form : std::initializer_list<Form*>{&main, &preview, &options}) form->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Shows the main window as at start and waits until the server shows it.
    void Start();
    // Processes Qt's events until the server shows the window or about five seconds pass.
    bool WaitUntilViewable(QWidget& window);
    // Stores a setting; false while the settings store cannot store it.
    bool StoreSetting(const QString& key, const QString& value);

    TestDesktop desktop;
    LinuxPlatform platform;
    LoadedForms loadedForms{[] {}};
    previewfrm preview{loadedForms, platform.Services()};
    optionsfrm options{loadedForms, platform.Services()};
    mainfrm main{loadedForms, platform.Services(), preview, options};
};

}  // namespace orvinta::test
