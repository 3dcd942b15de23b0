/*
 * Exercises the options dialog's Apply button, its close box and its drive and folder lists
 * against a fake platform. Opening the dialog loads Directory and Preview from the settings into
 * the controls; Apply writes both back in that order and then unloads the window, while closing
 * writes nothing. The tests change controls as a user would, then compare the recorded calls and
 * the stored values. The stored values at the start are the "shots" folder and a preview of 1, so
 * a test that needs a visible change moves away from these.
 */
#include "tests/options/OptionsFixture.h"

namespace orvinta::test {
namespace {

using ::testing::ElementsAre;

// The entry of the folder list whose text is `name`.
QTreeWidgetItem* Entry(FolderList& list, const QString& name)
{
    // Searches nested entries too, because the list is a tree. The first match wins, so a name
    // used here should be unique among the entries shown; with no match the result is null.
    const QList<QTreeWidgetItem*> found = list.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// Highlights the entry and presses Enter on it, as a user opens a folder.
void OpenEntry(FolderList& list, const QString& name)
{
    list.setCurrentItem(Entry(list, name));
    QTest::keyClick(&list, Qt::Key_Return);
}

TEST_F(OptionsTest, ApplyWritesDirectoryThenPreviewThenUnloads)
{
    optionsfrmWindow& dialog = Open();
    // Drops the calls made while opening, so that the list below can be matched exactly.
    fake.ClearCalls();

    dialog.Command1->click();

    EXPECT_THAT(fake.calls,
                ElementsAre("WriteSetting(Orvinta,Options,Directory," + folders["shots"].toStdString() + ")",
                            "WriteSetting(Orvinta,Options,Preview,1)", "UnloadWindow(optionsfrm)"));
    EXPECT_FALSE(options.IsLoaded());
}

// Starts from "other" and opens its subfolder "two", so the stored path shows that the opened
// folder is taken with its parent. The click turns the preview from 1 to 0.
TEST_F(OptionsTest, ApplyStoresWhatTheUserChanged)
{
    fake.settings[QStringLiteral("Directory")] = folders["other"];
    optionsfrmWindow& dialog = Open();

    ClickBox(*dialog.Check1);
    OpenEntry(*dialog.Dir1, QStringLiteral("two"));
    dialog.Command1->click();

    EXPECT_EQ(Stored("Directory"), folders["other/two"]);
    EXPECT_EQ(Stored("Preview"), QStringLiteral("0"));
}

// `calls` ends with the failing call itself, since a call is recorded even when it fails. The two
// flags tell whether the new value reached the settings or the old one is still there.
struct FailingStep {
    const char* name;
    const char* failing;
    std::vector<std::string> calls;
    bool directoryStored;
    bool previewStored;
};

class ApplyFailureTest : public OptionsTest, public ::testing::WithParamInterface<FailingStep> {};

// The first failing step ends Apply: the later ones do not run and the dialog stays open.
TEST_P(ApplyFailureTest, StopsAtTheFirstFailingStep)
{
    const FailingStep& c = GetParam();
    optionsfrmWindow& dialog = Open();
    // Both values are changed, 1 to 0 and "shots" to "/", so that the checks below can tell a
    // finished write from one that never happened.
    ClickBox(*dialog.Check1);
    OpenEntry(*dialog.Dir1, QStringLiteral("/"));
    fake.ClearCalls();
    fake.failing.insert(c.failing);

    dialog.Command1->click();

    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_EQ(Stored("Directory"), c.directoryStored ? QStringLiteral("/") : folders["shots"]);
    EXPECT_EQ(Stored("Preview"), c.previewStored ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_TRUE(options.IsLoaded());
    EXPECT_TRUE(dialog.isVisible());
}

const std::string kWriteDirectory = "WriteSetting(Orvinta,Options,Directory,/)";
const std::string kWritePreview = "WriteSetting(Orvinta,Options,Preview,0)";

// With WriteSetting#2 failing, the directory is already "/" while the preview is still 1: Apply
// does not roll back what it has written. When only the unloading fails, both values are stored
// and the dialog is still open.
INSTANTIATE_TEST_SUITE_P(
    Steps, ApplyFailureTest,
    ::testing::Values(FailingStep{"Directory", "WriteSetting#1", {kWriteDirectory}, false, false},
                      FailingStep{"Preview", "WriteSetting#2", {kWriteDirectory, kWritePreview}, true, false},
                      FailingStep{"Unload", "UnloadWindow", {kWriteDirectory, kWritePreview, "UnloadWindow(optionsfrm)"},
                                  true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A single click highlights "/" without opening it, so the list's path stays at "shots", and that
// path is what Apply stores.
TEST_F(OptionsTest, ApplyStoresTheOpenFolderNotAHighlightedOne)
{
    optionsfrmWindow& dialog = Open();
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list.
    QTest::mouseClick(dialog.Dir1->viewport(), Qt::LeftButton, {},
                      dialog.Dir1->visualItemRect(Entry(*dialog.Dir1, QStringLiteral("/"))).center());
    ASSERT_EQ(dialog.Dir1->currentItem()->text(0), QStringLiteral("/"));

    dialog.Command1->click();

    EXPECT_EQ(Stored("Directory"), folders["shots"]);
}

// `ready` chooses between a folder that can be opened and one that cannot as the root of the
// second drive.
struct DriveCase {
    const char* name;
    bool ready;
};

class DriveChangeTest : public OptionsTest, public ::testing::WithParamInterface<DriveCase> {};

// A drive whose root cannot be opened leaves the folder list where it was, and Apply
// stores that folder; a drive that opens moves the folder list to its root.
TEST_P(DriveChangeTest, PickingADriveMovesTheFolderListOnlyWhenTheDriveOpens)
{
    const QString drive = GetParam().ready ? folders["other"] : folders["not-mounted"];
    fake.drives = {QStringLiteral("/"), drive};
    optionsfrmWindow& dialog = Open();
    ASSERT_EQ(dialog.Drive1->Drive(), QStringLiteral("/"));

    // One press of Down moves from "/" to the second entry, the drive under test.
    QTest::keyClick(dialog.Drive1, Qt::Key_Down);

    // The drive list keeps the new choice even when the drive does not open; only the folder list
    // stays behind, and no message box appears.
    EXPECT_EQ(dialog.Drive1->Drive(), drive);
    const QString expected = GetParam().ready ? drive : folders["shots"];
    EXPECT_EQ(dialog.Dir1->Path(), expected);
    EXPECT_TRUE(fake.informationBoxes.empty());
    dialog.Command1->click();
    EXPECT_EQ(Stored("Directory"), expected);
}

INSTANTIATE_TEST_SUITE_P(Drives, DriveChangeTest,
                         ::testing::Values(DriveCase{"Ready", true}, DriveCase{"NotReady", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second Open on a loaded dialog just shows it again. ShowModeless being the sole recorded call
// proves that the settings were not read anew, which would have overwritten the edits.
TEST_F(OptionsTest, ChoosingOptionsAgainShowsTheSameDialogWithTheUnsavedChanges)
{
    optionsfrmWindow& dialog = Open();
    ClickBox(*dialog.Check1);
    OpenEntry(*dialog.Dir1, QStringLiteral("/"));
    fake.ClearCalls();

    optionsfrmWindow& again = Open();

    EXPECT_EQ(&again, &dialog);
    EXPECT_TRUE(again.isVisible());
    EXPECT_THAT(fake.calls, ElementsAre("ShowModeless(optionsfrm)"));
    EXPECT_EQ(again.Check1->Value(), 0);
    EXPECT_EQ(again.Dir1->Path(), QStringLiteral("/"));
}

// Closing unloads the form, so the next Open loads it afresh from the settings and the edits are
// gone.
TEST_F(OptionsTest, TheCloseBoxStoresNothingAndTheNextShowingReadsTheStoredValues)
{
    optionsfrmWindow& dialog = Open();
    ClickBox(*dialog.Check1);
    OpenEntry(*dialog.Dir1, QStringLiteral("/"));

    dialog.close();
    EXPECT_FALSE(options.IsLoaded());
    EXPECT_EQ(fake.CountOf("WriteSetting"), 0);

    optionsfrmWindow& reopened = Open();
    EXPECT_EQ(reopened.Dir1->Path(), folders["shots"]);
    EXPECT_EQ(reopened.Check1->Value(), 1);
}

// The exit command goes first and the program keeps running, because the dialog is still loaded.
// Apply then unloads the last window, which ends the program, but only after both writes.
TEST_F(OptionsTest, ApplyOnTheLastLoadedWindowStoresBothValuesAndEndsTheProgram)
{
    optionsfrmWindow& dialog = Open();
    main.Controls().exit->trigger();
    ASSERT_FALSE(fake.programEnded);
    ClickBox(*dialog.Check1);

    dialog.Command1->click();

    EXPECT_EQ(Stored("Directory"), folders["shots"]);
    EXPECT_EQ(Stored("Preview"), QStringLiteral("0"));
    EXPECT_TRUE(fake.programEnded);
}

}  // namespace
}  // namespace orvinta::test
