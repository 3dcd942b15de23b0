#pragma once

#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "preview/previewfrm.h"
#include "tests/support/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvinta::test {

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
        fake.ClearCalls();
    }

    FakePlatform fake;
    previewfrm preview{fake.loadedForms, fake.Services()};
    optionsfrm options{fake.loadedForms, fake.Services()};
    mainfrm main{fake.loadedForms, fake.Services(), preview, options};
};

}  // namespace orvinta::test
