/*
 * Runs the main window's capture cycle against a fake platform and checks the calls it records,
 * the pictures it hands to the images and the files it saves. The sequence in kCycle is the
 * baseline: a test compares the filtered record with it, either whole or minus the calls that a
 * failing step suppresses. A test first calls Start, then arms failures or hooks, and only then
 * runs the cycle through TakeScreenshot or the Command1 button. DoneSS has to end as vbTrue even
 * when a step failed.
 */
#include "tests/main/Fixture.h"

#include <algorithm>

namespace orvinta::test {
namespace {

using ::testing::ElementsAreArray;

// The calls of one cycle with the preview on, in order.
const std::vector<std::string> kCycle = CaptureCalls(true);

// The preview window's own load handler runs inside ShowModeless; its calls are not the cycle's.
std::vector<std::string> CycleCalls(const std::vector<std::string>& calls)
{
    std::vector<std::string> cycle;
    for (const std::string& call : calls) {
        // A call is recorded as its name followed by its arguments in parentheses, so the text
        // before the first '(' is the name. Without a '(' the search gives npos and substr keeps
        // the whole text.
        const std::string name = call.substr(0, call.find('('));
        if (name != "GetScreenSize" && name != "GetTwipsPerPixel" && name != "GetWindowHandle" &&
            name != "SetWindowPos" && name != "GetClientSize")
            cycle.push_back(call);
    }
    return cycle;
}

// Erases from the highest index down, because each erase moves the later entries one place left.
// For {8, 9} it removes 9 and then 8; starting with 8 would move the old 9 to 8, and the second
// erase would take the old 10. The indices must be distinct and lie inside the list.
std::vector<std::string> Without(std::vector<std::string> calls, const std::vector<int>& steps)
{
    std::vector<int> indices = steps;
    std::sort(indices.rbegin(), indices.rend());
    for (int index : indices) calls.erase(calls.begin() + index);
    return calls;
}

TEST_F(MainWindowTest, CycleRunsItsStepsInOrder)
{
    // kCycle holds the calls made with the preview on, so the setting has to match it.
    fake.settings[QStringLiteral("Preview")] = QStringLiteral("1");
    Start();

    main.Controls().Command1->click();

    EXPECT_THAT(CycleCalls(fake.calls), ElementsAreArray(kCycle));
    EXPECT_EQ(main.DoneSS, vbTrue);
    ASSERT_EQ(fake.saved.size(), 1u);
    EXPECT_EQ(fake.saved[0].second, fake.screen);
    EXPECT_EQ(main.Controls().Orvinta->Picture(), fake.screen);
    EXPECT_EQ(preview.Controls().Orvinta->Picture(), fake.screen);
    EXPECT_EQ(fake.clipboard, fake.screen);
    EXPECT_TRUE(main.Controls().isVisible());
}

// The hook samples DoneSS each time the cycle lets pending events run, which happens four times. A
// flag cleared late or set again early would put a vbTrue among the samples.
TEST_F(MainWindowTest, CycleSetsDoneSSFalseWhileItRuns)
{
    Start();
    std::vector<VbBoolean> seen;
    fake.onProcessEvents = [&] { seen.push_back(main.DoneSS); };
    main.TakeScreenshot();
    EXPECT_EQ(seen, std::vector<VbBoolean>(4, vbFalse));
    EXPECT_EQ(main.DoneSS, vbTrue);
}

// `failing` names the platform call that fails, with #n picking the nth call where the cycle makes
// several of that name. The failing call is itself still recorded, so skippedCalls holds only the
// later calls that depend on it.
struct FailureCase {
    const char* name;
    const char* failing;
    std::vector<int> skippedCalls;  // indices into kCycle that must not run
    bool saves;
    // False only where showing the window again fails; when hiding fails, the window was never
    // hidden.
    bool mainVisibleAfter;
};

class StepFailureTest : public MainWindowTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StepFailureTest, SkipsTheFailingStepAndGoesOn)
{
    const FailureCase& c = GetParam();
    fake.settings[QStringLiteral("Preview")] = QStringLiteral("1");
    Start();
    // Armed after Start, so that start-up runs without the failure.
    fake.failing.insert(c.failing);

    main.TakeScreenshot();

    // For Step16Directory, {16, 17} takes the name formatting and the save out of the expected
    // list; the sixteen calls before them must still appear in order.
    EXPECT_THAT(CycleCalls(fake.calls), ElementsAreArray(Without(kCycle, c.skippedCalls)));
    EXPECT_EQ(fake.saved.size(), c.saves ? 1u : 0u);
    EXPECT_EQ(main.Controls().isVisible(), c.mainVisibleAfter);
    EXPECT_EQ(main.DoneSS, vbTrue);
}

// A failed release leaves the emptied clipboard: both reads fail and there is no picture to save.
const std::vector<int> kNoPictureToSave = {14, 15, 16, 17};

// Steps that nothing depends on skip no calls. A failed read of the preview setting counts as
// preview off, which drops 8 and 9, the showing and the preview's own clipboard read. Clock,
// directory, name and save (14 to 17) form a chain that ends at its first failure. Step16Save
// skips nothing, because the save is attempted and recorded, yet no file results.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepFailureTest,
    ::testing::Values(FailureCase{"Step2Hide", "SetWindowVisible#1", {}, true, true},
                      FailureCase{"Step3Events", "ProcessPendingEvents#1", {}, true, true},
                      FailureCase{"Step4Clear", "ClearClipboard", {}, true, true},
                      FailureCase{"Step5Press", "keybd_event#1", {}, true, true},
                      FailureCase{"Step6Events", "ProcessPendingEvents#2", {}, true, true},
                      FailureCase{"Step7Release", "keybd_event#2", kNoPictureToSave, false, true},
                      FailureCase{"Step8Events", "ProcessPendingEvents#3", {}, true, true},
                      FailureCase{"Step9PreviewRead", "ReadSetting#1", {8, 9}, true, true},
                      FailureCase{"Step10ShowPreview", "ShowModeless", {}, true, true},
                      FailureCase{"Step11PreviewPicture", "ReadClipboardBitmap#1", {}, true, true},
                      FailureCase{"Step12MainPicture", "ReadClipboardBitmap#2", kNoPictureToSave, false, true},
                      FailureCase{"Step13Events", "ProcessPendingEvents#4", {}, true, true},
                      FailureCase{"Step14Show", "SetWindowVisible#2", {}, true, false},
                      FailureCase{"Step15Repaint", "RepaintWindow", {}, true, true},
                      FailureCase{"Step16Clock", "GetCurrentDateTime", {15, 16, 17}, false, true},
                      FailureCase{"Step16Directory", "ReadSetting#2", {16, 17}, false, true},
                      FailureCase{"Step16Name", "FormatDateTime", {17}, false, true},
                      FailureCase{"Step16Save", "SavePictureAsBmp", {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, AFailedReadKeepsThePreviousPictureAndSavesItUnderTheNewName)
{
    Start();
    main.TakeScreenshot();
    const CapturedPicture first = fake.screen;
    // A new screen colour tells a stale picture from a fresh one, and the changed second gives the
    // second file a name of its own.
    fake.screen = SolidPicture(64, 48, qRgb(200, 0, 0));
    fake.now.second = 7;
    fake.failing.insert("ReadClipboardBitmap");

    main.TakeScreenshot();

    ASSERT_EQ(fake.saved.size(), 2u);
    EXPECT_EQ(fake.saved[1].first, QStringLiteral("/shots/03-03-2009_04-05-07_PM.bmp"));
    EXPECT_EQ(fake.saved[1].second, first);
}

// The clipboard held no bitmap of this run (another owner took it, say): both images lose
// the previous picture and no file is written.
TEST_F(MainWindowTest, AnEmptyReadReplacesThePreviousPictureAndSavesNothing)
{
    fake.settings[QStringLiteral("Preview")] = QStringLiteral("1");
    Start();
    main.TakeScreenshot();
    // This read succeeds with a null picture, which is then assigned to the images; a read that
    // fails assigns nothing and leaves the old picture.
    fake.screen = CapturedPicture();
    fake.now.second = 7;

    main.TakeScreenshot();

    EXPECT_EQ(fake.saved.size(), 1u);
    EXPECT_TRUE(main.Controls().Orvinta->Picture().isNull());
    EXPECT_TRUE(preview.Controls().Orvinta->Picture().isNull());
    EXPECT_EQ(main.DoneSS, vbTrue);
}

// Showing the preview and giving it the picture are separate steps, so a failure of the first does
// not stop the second.
TEST_F(MainWindowTest, PreviewFailingToShowStillGetsItsPicture)
{
    fake.settings[QStringLiteral("Preview")] = QStringLiteral("1");
    Start();
    fake.failing.insert("ShowModeless");
    main.TakeScreenshot();
    EXPECT_EQ(preview.Controls().Orvinta->Picture(), fake.screen);
}

struct PreviewCase {
    const char* name;
    // std::nullopt erases the entry instead of storing a text.
    std::optional<QString> text;
    bool shows;
};

class PreviewSettingTest : public MainWindowTest, public ::testing::WithParamInterface<PreviewCase> {};

// The setting is compared as a number, not as text, and whatever fails to convert counts as
// preview off. The capture itself is saved in each case.
TEST_P(PreviewSettingTest, OnlyANumberEqualToOneShowsThePreview)
{
    const PreviewCase& c = GetParam();
    if (c.text) fake.settings[QStringLiteral("Preview")] = *c.text;
    else fake.settings.erase(QStringLiteral("Preview"));
    Start();

    main.TakeScreenshot();

    EXPECT_EQ(fake.CountOf("ShowModeless"), c.shows ? 1 : 0);
    // The preview and the main window each read the clipboard for themselves, hence two reads with
    // the preview and one without.
    EXPECT_EQ(fake.CountOf("ReadClipboardBitmap"), c.shows ? 2 : 1);
    EXPECT_EQ(preview.IsLoaded(), c.shows);
    EXPECT_EQ(fake.saved.size(), 1u);
}

// " 1 " and "1.0" both convert to 1. "1e309" is beyond the largest double, about 1.8e308, so it
// does not convert.
INSTANTIATE_TEST_SUITE_P(Texts, PreviewSettingTest,
                         ::testing::Values(PreviewCase{"One", QStringLiteral("1"), true},
                                           PreviewCase{"Zero", QStringLiteral("0"), false},
                                           PreviewCase{"Two", QStringLiteral("2"), false},
                                           PreviewCase{"Word", QStringLiteral("abc"), false},
                                           PreviewCase{"Empty", QString(), false},
                                           PreviewCase{"Absent", std::nullopt, false},
                                           PreviewCase{"Blanks", QStringLiteral(" 1 "), true},
                                           PreviewCase{"Decimal", QStringLiteral("1.0"), true},
                                           PreviewCase{"OutOfRange", QStringLiteral("1e309"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, AClickHandledInsideACaptureRunsAWholeCycleInside)
{
    Start();
    fake.failing.insert("SetWindowVisible#1");  // the button stays usable while the outer cycle runs
    bool clicked = false;
    std::vector<VbBoolean> afterInner;
    fake.onProcessEvents = [&] {
        // The inner cycle processes events too; without this guard each of its calls here would
        // click again and the nesting would not end.
        if (clicked) return;
        clicked = true;
        main.Controls().Command1->click();
        afterInner.push_back(main.DoneSS);
    };

    main.TakeScreenshot();

    // The inner cycle sets DoneSS to vbTrue on finishing, although the outer one is still under
    // way at that point.
    EXPECT_EQ(afterInner, std::vector<VbBoolean>{vbTrue});
    EXPECT_EQ(fake.CountOf("SavePictureAsBmp"), 2);
    EXPECT_EQ(fake.CountOf("ClearClipboard"), 2);
    // The inner cycle ran to its save before the outer one emptied the clipboard.
    const auto innerSave = std::find_if(fake.calls.begin(), fake.calls.end(),
                                        [](const std::string& c) { return c.rfind("SavePictureAsBmp", 0) == 0; });
    const auto outerClear = std::find(innerSave, fake.calls.end(), "ClearClipboard()");
    EXPECT_NE(outerClear, fake.calls.end());
    EXPECT_EQ(main.DoneSS, vbTrue);
}

// DoneSS reports the state of a cycle but does not gate the button: a vbFalse left in it does not
// block the click.
TEST_F(MainWindowTest, ClickRunsACycleWhateverDoneSSHolds)
{
    Start();
    main.DoneSS = vbFalse;
    main.Controls().Command1->click();
    EXPECT_EQ(fake.saved.size(), 1u);
    EXPECT_EQ(main.DoneSS, vbTrue);
}

}  // namespace
}  // namespace orvinta::test
