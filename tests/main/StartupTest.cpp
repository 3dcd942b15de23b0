/*
 * These tests cover the main window from loading to unloading on the fake platform: which defaults
 * it stores, how it is laid out, and what its button and menu items do. Most of them act on the
 * real widgets and then inspect the recorded calls or the fake's state. Tests about start-up
 * replace the fixture's stored settings and load the window themselves, since Start would erase
 * the calls they look at.
 */
#include "tests/main/Fixture.h"

#include <QTest>

namespace orvinta::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST_F(MainWindowTest, FirstStartStoresTheProgramFolderThenPreviewOff)
{
    // The fixture stores a Directory, which would keep this from being a first start.
    fake.settings.clear();
    fake.ShowModeless(main);

    // Matches the complete list in order, so an additional read or write fails too.
    EXPECT_THAT(fake.calls, ElementsAre("ShowModeless(mainfrm)", "ReadSetting(Orvinta,Options,Directory)",
                                        "GetProgramFolder()", "WriteSetting(Orvinta,Options,Directory,/opt/orvinta)",
                                        "WriteSetting(Orvinta,Options,Preview,0)"));
    EXPECT_EQ(main.DoneSS, vbTrue);
    EXPECT_TRUE(main.Window().isVisible());
}

// An empty optional means the setting is absent, unlike a QString that is stored but empty.
struct StoredCase {
    const char* name;
    std::optional<QString> directory;
    std::optional<QString> preview;
    bool writesDefaults;
};

class StartupTest : public MainWindowTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StartupTest, WritesTheDefaultsOnlyWhenDirectoryReadsEmpty)
{
    const StoredCase& c = GetParam();
    fake.settings.clear();
    if (c.directory) fake.settings[QStringLiteral("Directory")] = *c.directory;
    if (c.preview) fake.settings[QStringLiteral("Preview")] = *c.preview;

    fake.ShowModeless(main);

    // Both defaults are written or neither is. The count of reads shows that Preview isn't looked
    // at when deciding.
    EXPECT_EQ(fake.CountOf("WriteSetting"), c.writesDefaults ? 2 : 0);
    EXPECT_EQ(fake.CountOf("ReadSetting"), 1);
    if (c.writesDefaults) {
        EXPECT_EQ(fake.settings[QStringLiteral("Directory")], QStringLiteral("/opt/orvinta"));
        // In the case EmptyWithPreviewOn, the stored "1" is overwritten with "0".
        EXPECT_EQ(fake.settings[QStringLiteral("Preview")], QStringLiteral("0"));
    } else {
        // A Preview that was absent stays absent when the Directory is present.
        EXPECT_EQ(fake.settings.count(QStringLiteral("Preview")), c.preview ? 1u : 0u);
    }
    EXPECT_EQ(main.DoneSS, vbTrue);
}

// The decision rests on an empty Directory alone. Three blanks count as a value, and so does a
// folder that doesn't exist; neither is trimmed, checked or replaced.
INSTANTIATE_TEST_SUITE_P(
    Stored, StartupTest,
    ::testing::Values(StoredCase{"Absent", std::nullopt, std::nullopt, true},
                      StoredCase{"EmptyWithPreviewOn", QString(), QStringLiteral("1"), true},
                      StoredCase{"OnlyBlanks", QStringLiteral("   "), QStringLiteral("1"), false},
                      StoredCase{"MissingFolder", QStringLiteral("/no/such/folder"), QStringLiteral("1"), false},
                      StoredCase{"PreviewAbsent", QStringLiteral("/shots"), std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, AFailingSettingsStoreAtStartStillMarksNoCaptureUnderWay)
{
    // The flag starts out false, so the check after loading shows that loading set it.
    EXPECT_EQ(main.DoneSS, vbFalse);
    fake.settings.clear();
    // The program folder is needed for the first default, so a failure here stops the start-up
    // before anything is written.
    fake.failing.insert("GetProgramFolder");
    fake.ShowModeless(main);
    EXPECT_EQ(main.DoneSS, vbTrue);
    EXPECT_EQ(fake.CountOf("WriteSetting"), 0);
}

TEST_F(MainWindowTest, ProgramRootBecomesTheDirectory)
{
    fake.settings.clear();
    // The root consists of nothing but its separator, which must not be stripped as a trailing one
    // would be.
    fake.programFolder = QStringLiteral("/");
    fake.ShowModeless(main);
    EXPECT_EQ(fake.settings[QStringLiteral("Directory")], QStringLiteral("/"));
}

TEST_F(MainWindowTest, MainWindowDesign)
{
    Start();
    mainfrmWindow& window = main.Controls();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvinta"));
    EXPECT_EQ(window.client->size(), QSize(169, 97));
    EXPECT_EQ(window.Command1->geometry(), QRect(44, 16, 81, 65));
    EXPECT_EQ(window.Command1->text(), QStringLiteral("Capture Screen"));
    // Return works through the button's focus and not through a default button.
    EXPECT_FALSE(window.Command1->isDefault());
    EXPECT_FALSE(window.Orvinta->isVisible());
    EXPECT_FALSE(window.Orvinta->Stretch());
    EXPECT_EQ(window.Orvinta->geometry(), QRect(152, 0, 17, 17));
    EXPECT_EQ(window.Timer1->interval(), 1000);
    EXPECT_TRUE(window.Timer1->isActive());
    // Equal limits make the size fixed, which goes with the absent maximise button checked next.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window.file->title(), QStringLiteral("File"));
    EXPECT_EQ(window.help->title(), QStringLiteral("Help"));
    ASSERT_EQ(window.file->actions().size(), 2);
    EXPECT_EQ(window.file->actions()[0], window.options);
    EXPECT_EQ(window.options->text(), QStringLiteral("Options"));
    EXPECT_EQ(window.exit->text(), QStringLiteral("Exit"));
    ASSERT_EQ(window.help->actions().size(), 1);
    EXPECT_EQ(window.about->text(), QStringLiteral("About"));
    for (QAction* item : {window.options, window.exit, window.about}) EXPECT_TRUE(item->shortcut().isEmpty());
}

struct ButtonKeyCase {
    const char* name;
    Qt::Key key;
    bool captures;
};

class ButtonKeyTest : public MainWindowTest, public ::testing::WithParamInterface<ButtonKeyCase> {};

// The button has the focus from the start; a key pressed and released there.
TEST_P(ButtonKeyTest, EnterOnTheFocusedButtonRunsOneCapture)
{
    Start();
    mainfrmWindow& window = main.Controls();
    // A precondition for the key cases: without the focus on the button they wouldn't show what a
    // user gets right after the start.
    ASSERT_EQ(window.focusWidget(), window.Command1);

    // Sends press and release, as Space acts on a button only when it is released.
    QTest::keyClick(window.Command1, GetParam().key);

    if (GetParam().captures)
        EXPECT_THAT(fake.calls, ElementsAreArray(CaptureCalls(false)));
    else
        EXPECT_THAT(fake.calls, IsEmpty());
}

// Escape is the counterexample: it must cause no platform call at all.
INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeyTest,
                         ::testing::Values(ButtonKeyCase{"Return", Qt::Key_Return, true},
                                           ButtonKeyCase{"KeypadEnter", Qt::Key_Enter, true},
                                           ButtonKeyCase{"Space", Qt::Key_Space, true},
                                           ButtonKeyCase{"Escape", Qt::Key_Escape, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, AboutShowsThreeLinesTitledOrvinta)
{
    Start();
    main.Controls().about->trigger();
    // The second trigger shows that the box can be opened again with the same content.
    main.Controls().about->trigger();
    ASSERT_EQ(fake.informationBoxes.size(), 2u);
    // The fake receives the text as the window passes it, with "\r\n" between the lines.
    EXPECT_EQ(fake.informationBoxes[0].first.toStdString(),
              "Orvinta Tool\r\nCreated by Quenrick\r\nhttp://www.quenrick.example");
    EXPECT_EQ(fake.informationBoxes[0].second, QStringLiteral("Orvinta"));
    EXPECT_EQ(fake.informationBoxes[1], fake.informationBoxes[0]);
    EXPECT_TRUE(main.IsLoaded());
}

TEST_F(MainWindowTest, ExitUnloadsTheMainWindowAndEndsWhenItWasTheLast)
{
    Start();
    main.Controls().exit->trigger();
    EXPECT_FALSE(main.IsLoaded());
    // No other window is loaded, so unloading this one ends the program.
    EXPECT_TRUE(fake.programEnded);
}

TEST_F(MainWindowTest, ExitLeavesTheProgramRunningWhileAnotherWindowIsLoaded)
{
    Start();
    fake.ShowModeless(options);
    // Closes the window directly, so this way out is covered as well as the menu item.
    main.Controls().close();
    EXPECT_FALSE(main.IsLoaded());
    EXPECT_FALSE(fake.programEnded);
    // Unloading the last remaining window is what ends the program, whichever window that is.
    fake.UnloadWindow(options);
    EXPECT_TRUE(fake.programEnded);
}

TEST_F(MainWindowTest, AFailureEscapingAHandlerEndsItQuietly)
{
    Start();
    fake.failing.insert("ShowInformationBox");
    // Exit goes through this call, so its failure leaves the window loaded and the program
    // running.
    fake.failing.insert("UnloadWindow");
    // An exception that got out of either handler would end the test here.
    main.Controls().about->trigger();
    main.Controls().exit->trigger();
    EXPECT_TRUE(main.IsLoaded());
    EXPECT_FALSE(fake.programEnded);
}

}  // namespace
}  // namespace orvinta::test
