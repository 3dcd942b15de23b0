#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "platform/LoadedForms.h"
#include "platform/linux/LinuxPlatform.h"
#include "preview/previewfrm.h"
#include "tests/e2e/Desktop.h"
#include "tests/preview/XWindows.h"
#include "tests/support/XvfbEnvironment.h"

#include <QMenuBar>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

namespace orvinta::test {
namespace {

// Within a pixel of the screen's centre, on both axes.
::testing::AssertionResult CentredOnScreen(const Rectangle& outer)
{
    const double dx = outer.x + outer.width / 2.0 - environment->Width() / 2.0;
    const double dy = outer.y + outer.height / 2.0 - environment->Height() / 2.0;
    if (std::abs(dx) <= 1 && std::abs(dy) <= 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "outer frame " << outer.width << "x" << outer.height << "+" << outer.x
                                         << "+" << outer.y << " on a screen of " << environment->Width() << "x"
                                         << environment->Height();
}

// The three windows on the real platform, on a desktop with or without a window manager.
class WindowFramesTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string shots = environment->Home() + "/shots";
        std::filesystem::create_directories(shots);
        WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots + "\nPreview=0\n");
    }

    ~WindowFramesTest() override
    {
        for (Form* form : std::initializer_list<Form*>{&options_, &preview_, &main_}) form->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the form and gives its X window once the window manager, if any, has framed it.
    unsigned long Shown(Form& form)
    {
        platform_.Services().forms.ShowModeless(form);
        const unsigned long window = form.Window().winId();
        const bool framed = GetParam() == WindowManager::Openbox;
        EXPECT_TRUE(Eventually([&] {
            return x_.IsMapped(window) && (!framed || x_.OuterGeometry(window) != x_.ClientGeometry(window));
        }));
        return window;
    }

    LinuxPlatform platform_;
    LoadedForms loadedForms_{[] {}};
    previewfrm preview_{loadedForms_, platform_.Services()};
    optionsfrm options_{loadedForms_, platform_.Services()};
    mainfrm main_{loadedForms_, platform_.Services(), preview_, options_};
};

TEST_P(WindowFramesTest, MainWindowOpensWithItsOuterFrameCentred)
{
    const unsigned long window = Shown(main_);
    // A window manager that moved the frame after mapping would show here only later.
    Eventually([&] { return static_cast<bool>(CentredOnScreen(x_.OuterGeometry(window))); });
    EXPECT_TRUE(CentredOnScreen(x_.OuterGeometry(window)));
}

TEST_P(WindowFramesTest, OptionsDialogOpensCentredEachTimeAsAWindowOfItsOwn)
{
    Shown(main_);
    for (int opening = 0; opening < 2; ++opening) {
        main_.options_Click();
        const unsigned long window = Shown(options_);
        Eventually([&] { return static_cast<bool>(CentredOnScreen(x_.OuterGeometry(window))); });
        EXPECT_TRUE(CentredOnScreen(x_.OuterGeometry(window)));
        ExpectOwnerlessFixedDialog(x_, window, GetParam());
        EXPECT_TRUE(options_.Window().findChildren<QMenuBar*>().isEmpty());

        // Moved away by the user and closed, it opens centred again.
        x_.MoveAsUser(window, 0, 0);
        ASSERT_TRUE(Eventually([&] { return !CentredOnScreen(x_.OuterGeometry(window)); }));
        x_.CloseAsUser(window);
        ASSERT_TRUE(Eventually([&] { return !options_.IsLoaded(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowFramesTest, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         DesktopName);

}  // namespace
}  // namespace orvinta::test
