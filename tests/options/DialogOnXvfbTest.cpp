/*
 * Drives the options dialog on a real X server with the real Linux platform, using the server's
 * mouse and keyboard instead of synthetic Qt events. The fixture writes a settings file, builds
 * the forms and shows the main window in Start; ChooseOptions then opens the dialog through the
 * menu. Input arrives asynchronously, so an action whose effect matters is followed by PumpUntil,
 * which keeps Qt's event loop turning until the effect is seen. Results are read from the widgets,
 * the X windows, the settings file and the saved bitmaps.
 */
#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "platform/LoadedForms.h"
#include "platform/linux/LinuxPlatform.h"
#include "preview/previewfrm.h"
#include "tests/e2e/Desktop.h"
#include "tests/support/Process.h"
#include "tests/support/XvfbEnvironment.h"

#include <QApplication>
#include <QMenuBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

// Processes Qt's events while waiting for the condition.
template <class Condition>
bool PumpUntil(Condition condition)
{
    // The windows live in this process, so a plain wait would never let them handle the input.
    // Each round processes events for at most 20 ms and then tests the condition, for up to 10
    // seconds in all.
    return WaitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return condition();
        },
        10s);
}

void ClickOn(QWidget& widget, QPoint point)
{
    // The server's mouse works in screen coordinates, not in those of the widget.
    const QPoint global = widget.mapToGlobal(point);
    ClickAt(global.x(), global.y());
}

// The real platform and the three windows as the program puts them together, driven
// with the server's mouse and keyboard.
class DialogOnXvfbTest : public ::testing::Test {
protected:
    // The members are already constructed when this body runs, but no form has been shown, so the
    // settings are in place before Start loads anything from them.
    DialogOnXvfbTest()
    {
        std::filesystem::create_directories(shots_ + "/new");
        WriteFile(SettingsFilePath(), "[Options]\nDirectory=" + shots_ + "\nPreview=1\n");
    }

    // Runs while the forms and the platform still exist, as members are destroyed after the body.
    // No event loop is left to carry out deferred deletions, so they are flushed here by hand.
    ~DialogOnXvfbTest() override
    {
        for (Form* form : std::initializer_list<Form*>{&options, &preview, &main}) form->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::filesystem::remove_all(shots_);
    }

    void Start()
    {
        platform.Services().forms.ShowModeless(main);
        // A click before the window is exposed could miss it. A failed ASSERT leaves only Start,
        // not the calling test.
        ASSERT_TRUE(PumpUntil([&] { return main.Window().windowHandle()->isExposed(); }));
    }

    // File > Options with the mouse.
    optionsfrmWindow& ChooseOptions()
    {
        mainfrmWindow& window = main.Controls();
        ClickOn(*window.menuBar(), window.menuBar()->actionGeometry(window.file->menuAction()).center());
        // The entry can be clicked only once the menu has popped up.
        EXPECT_TRUE(PumpUntil([&] { return window.file->isVisible(); }));
        ClickOn(*window.file, window.file->actionGeometry(window.options).center());
        // IsLoaded is tested first, so the window is not asked for before the form is loaded.
        EXPECT_TRUE(PumpUntil([&] { return options.IsLoaded() && options.Window().windowHandle()->isExposed(); }));
        return options.Controls();
    }

    void ClickBox(CheckBox& box) { ClickOn(box, QPoint(6, box.height() / 2)); }

    // Highlights the entry with a click, then opens it with Enter.
    void OpenEntry(FolderList& list, const QString& name)
    {
        // front() needs a match, so the named entry must be in the list.
        QTreeWidgetItem* entry = list.findItems(name, Qt::MatchExactly | Qt::MatchRecursive).front();
        ClickOn(*list.viewport(), list.visualItemRect(entry).center());
        ASSERT_TRUE(PumpUntil([&] { return list.currentItem() == entry; }));
        Keys({"Return"});
        // The path is compared with a '/' before the name, so a folder that merely ends in the
        // same letters does not pass.
        ASSERT_TRUE(PumpUntil([&] { return list.Path().endsWith(QLatin1Char('/') + name); }));
    }

    const std::string shots_ = environment->Home() + "/shots";
    LinuxPlatform platform;
    LoadedForms loadedForms{[] {}};
    previewfrm preview{loadedForms, platform.Services()};
    optionsfrm options{loadedForms, platform.Services()};
    mainfrm main{loadedForms, platform.Services(), preview, options};
};

TEST_F(DialogOnXvfbTest, OpensFromTheMenuCentredWithTheStoredValues)
{
    Start();
    optionsfrmWindow& dialog = ChooseOptions();

    const std::string id = FindWindow("Options...");
    ASSERT_FALSE(id.empty());
    const WindowGeometry geometry = GeometryOf(id);
    // At 96 DPI the width is 3615 * 96 / 1440 = 241 pixels; the formula follows the server's
    // actual DPI.
    const int pixels = environment->Dpi();  // a pixel is 1440 / DPI twips
    EXPECT_NEAR(geometry.width, 3615 * pixels / 1440.0, 1);
    EXPECT_NEAR(geometry.height, 3375 * pixels / 1440.0, 1);
    EXPECT_NEAR(geometry.x + geometry.width / 2, environment->Width() / 2, 2);
    EXPECT_NEAR(geometry.y + geometry.height / 2, environment->Height() / 2, 2);
    EXPECT_EQ(dialog.Dir1->Path().toStdString(), shots_);
    EXPECT_EQ(dialog.Check1->Value(), 1);
    EXPECT_EQ(dialog.Check2->Value(), 2);
    EXPECT_FALSE(dialog.Check2->isEnabled());
    EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dialog.Check1; }));
}

// The capture at the end makes the stored values count: the bitmap lands in "new", none in the old
// folder, and the preview stays unloaded.
TEST_F(DialogOnXvfbTest, ApplyStoresTheChangesAndTheNextCaptureUsesThem)
{
    Start();
    optionsfrmWindow& dialog = ChooseOptions();
    ClickBox(*dialog.Check1);
    ASSERT_TRUE(PumpUntil([&] { return dialog.Check1->Value() == 0; }));
    OpenEntry(*dialog.Dir1, QStringLiteral("new"));

    ClickOn(*dialog.Command1, dialog.Command1->rect().center());
    ASSERT_TRUE(PumpUntil([&] { return !options.IsLoaded(); }));
    EXPECT_TRUE(FindWindow("Options...").empty());
    const std::string settings = ReadFile(SettingsFilePath());
    // The newline in the search text makes the match cover the whole value, so a longer path would
    // not pass.
    EXPECT_NE(settings.find("Directory=" + shots_ + "/new\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Preview=0\n"), std::string::npos) << settings;

    QPushButton& capture = *main.Controls().Command1;
    ClickOn(capture, capture.rect().center());
    EXPECT_TRUE(PumpUntil([&] { return BmpFilesIn(shots_ + "/new").size() == 1; }));
    EXPECT_TRUE(BmpFilesIn(shots_).empty());
    EXPECT_FALSE(preview.IsLoaded());
}

// Keys from the server's keyboard reach the control that has the focus.
TEST_F(DialogOnXvfbTest, ReturnPressesApplyOnlyWhileApplyHasTheFocus)
{
    Start();
    const std::string before = ReadFile(SettingsFilePath());
    optionsfrmWindow& dialog = ChooseOptions();
    // Keys go to the focused control, so the focus must have settled before any are sent.
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dialog.Check1; }));

    // The space that follows is handled after the Return, so the Return has had its effect by then.
    Keys({"Return", "space"});
    ASSERT_TRUE(PumpUntil([&] { return dialog.Check1->Value() == 0; }));
    EXPECT_TRUE(options.IsLoaded());
    EXPECT_EQ(ReadFile(SettingsFilePath()), before);

    // Two Tabs lead from Check1 over the folder list to Apply.
    Keys({"Tab", "Tab"});
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dialog.Command1; }));
    Keys({"Return"});
    ASSERT_TRUE(PumpUntil([&] { return !options.IsLoaded(); }));
    const std::string settings = ReadFile(SettingsFilePath());
    EXPECT_NE(settings.find("Directory=" + shots_ + "\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Preview=0\n"), std::string::npos) << settings;
}

// Closing by the close box is the window system's close request, which Qt turns into close().
TEST_F(DialogOnXvfbTest, ClosingWithoutApplyStoresNothing)
{
    Start();
    const std::string before = ReadFile(SettingsFilePath());
    optionsfrmWindow& dialog = ChooseOptions();
    ClickBox(*dialog.Check1);
    OpenEntry(*dialog.Dir1, QStringLiteral("new"));

    dialog.close();
    ASSERT_TRUE(PumpUntil([&] { return FindWindow("Options...").empty(); }));
    // Comparing the whole file shows that no setting changed, not just the two edited here.
    EXPECT_EQ(ReadFile(SettingsFilePath()), before);

    optionsfrmWindow& reopened = ChooseOptions();
    EXPECT_EQ(reopened.Dir1->Path().toStdString(), shots_);
    EXPECT_EQ(reopened.Check1->Value(), 1);
}

}  // namespace
}  // namespace orvinta::test
