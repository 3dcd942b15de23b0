/*
 * Checks what the options dialog shows when it opens, given the stored settings and platform calls
 * made to fail. Each test changes the fake's settings, failures or drives first and then calls
 * Open, because the dialog reads them while loading. The load has two independent steps, Directory
 * into Dir1 and then Preview into Check1, and a step that fails leaves its control at its initial
 * state. The fake's call log shows the order of the reads and that loading writes nothing.
 */
#include "tests/options/OptionsFixture.h"

namespace orvinta::test {
namespace {

using ::testing::ElementsAre;

TEST_F(OptionsTest, OpeningReadsDirectoryThenPreviewAndWritesNothing)
{
    optionsfrmWindow& dialog = Open();

    // The fixture clears the log after showing the main window, so the dialog's own showing is the
    // first entry.
    EXPECT_THAT(fake.calls, ElementsAre("ShowModeless(optionsfrm)", "ReadSetting(Orvinta,Options,Directory)",
                                        "ReadSetting(Orvinta,Options,Preview)"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Dir1->Path(), folders["shots"]);
    EXPECT_EQ(dialog.Check1->Value(), 1);
    EXPECT_EQ(dialog.Check2->Value(), 2);
    EXPECT_FALSE(dialog.Check2->isEnabled());
}

struct PreviewCase {
    const char* name;
    // No value means that the key is missing, which is a different case from a key with an empty
    // text.
    std::optional<QString> stored;
    int shown;
};

class PreviewTextTest : public OptionsTest, public ::testing::WithParamInterface<PreviewCase> {};

// The box shows the stored number rounded halves-to-even, unchecked for anything it
// cannot show; Apply then writes the state back as a single digit.
TEST_P(PreviewTextTest, Check1ShowsTheStoredStateAndApplyWritesItBack)
{
    const PreviewCase& c = GetParam();
    // The fixture has already stored "1", so without the erase the Absent case would read that
    // value.
    fake.settings.erase(QStringLiteral("Preview"));
    if (c.stored) fake.settings[QStringLiteral("Preview")] = *c.stored;

    optionsfrmWindow& dialog = Open();
    EXPECT_EQ(dialog.Check1->Value(), c.shown);
    EXPECT_TRUE(dialog.Check1->isEnabled());

    dialog.Command1->click();
    // The state is written, not the original text: "1.5" is shown as 2 and stored as "2", while
    // "abc" is shown as 0 and stored as "0".
    EXPECT_EQ(Stored("Preview"), QString::number(c.shown));
}

// Halves go to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2, and .15E+1 is 1.5 again. States run
// from 0 to 2, so 3 and -1 give 0. Tabs and line ends around a number are accepted, but a no-break
// space is not.
INSTANTIATE_TEST_SUITE_P(
    Stored, PreviewTextTest,
    ::testing::Values(PreviewCase{"Zero", QStringLiteral("0"), 0}, PreviewCase{"One", QStringLiteral("1"), 1},
                      PreviewCase{"Two", QStringLiteral("2"), 2}, PreviewCase{"Half", QStringLiteral("0.5"), 0},
                      PreviewCase{"OnePointFour", QStringLiteral("1.4"), 1},
                      PreviewCase{"OneAndAHalf", QStringLiteral("1.5"), 2},
                      PreviewCase{"TwoAndAHalf", QStringLiteral("2.5"), 2}, PreviewCase{"Three", QStringLiteral("3"), 0},
                      PreviewCase{"MinusOne", QStringLiteral("-1"), 0},
                      PreviewCase{"TooLargeFor16Bits", QStringLiteral("40000"), 0},
                      PreviewCase{"Word", QStringLiteral("abc"), 0}, PreviewCase{"Empty", QString(), 0},
                      PreviewCase{"Absent", std::nullopt, 0}, PreviewCase{"Signed", QStringLiteral("+1"), 1},
                      PreviewCase{"Exponent", QStringLiteral("1e0"), 1},
                      PreviewCase{"PointAndExponent", QStringLiteral(".15E+1"), 2},
                      PreviewCase{"TrailingPoint", QStringLiteral("1."), 1},
                      PreviewCase{"TabsAndNewline", QStringLiteral("\t1\r\n"), 1},
                      PreviewCase{"PointOnly", QStringLiteral("."), 0},
                      PreviewCase{"ExponentWithoutDigits", QStringLiteral("1e"), 0},
                      PreviewCase{"TwoNumbers", QStringLiteral("1 1"), 0},
                      PreviewCase{"Hexadecimal", QStringLiteral("0x1"), 0},
                      PreviewCase{"NoBreakSpace", QStringLiteral("\u00a01"), 0},
                      PreviewCase{"ArabicIndicOne", QStringLiteral("\u0661"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FolderCase {
    const char* name;
    const char* directory;  // below the test's folder tree; nullptr for the empty text
    // The number after # counts calls of that name. Directory is read first, so ReadSetting#1
    // fails the folder step and ReadSetting#2 the Preview step.
    const char* failing;    // a platform call that fails, or ""
    bool showsStored;
    int check1;
};

class LoadStepTest : public OptionsTest, public ::testing::WithParamInterface<FolderCase> {};

// A failed step leaves its control as designed; the other step still runs.
TEST_P(LoadStepTest, AFailedStepKeepsItsControlAsDesigned)
{
    const FolderCase& c = GetParam();
    const QString directory = c.directory ? folders[c.directory] : QString();
    fake.settings[QStringLiteral("Directory")] = directory;
    if (*c.failing) fake.failing.insert(c.failing);

    optionsfrmWindow& dialog = Open();

    EXPECT_TRUE(dialog.isVisible());
    // CurrentFolder is where a folder list starts by itself, so it shows that Dir1 was left alone.
    EXPECT_EQ(dialog.Dir1->Path(), c.showsStored ? directory : CurrentFolder());
    EXPECT_EQ(dialog.Check1->Value(), c.check1);
    // Both reads must happen even when the first step fails.
    EXPECT_EQ(fake.CountOf("ReadSetting"), 2);
    EXPECT_EQ(fake.CountOf("WriteSetting"), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, LoadStepTest,
                         ::testing::Values(FolderCase{"StoredFolder", "other/two", "", true, 1},
                                           FolderCase{"FolderNoLongerThere", "gone", "", false, 1},
                                           FolderCase{"EmptyText", nullptr, "", false, 1},
                                           FolderCase{"DirectoryReadFails", "other", "ReadSetting#1", false, 1},
                                           FolderCase{"PreviewReadFails", "other", "ReadSetting#2", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsTest, AFileIsNoFolderToOpen)
{
    // Opening for writing creates the file, so the stored path exists but is not a folder.
    QFile file(folders["shots/picture.bmp"]);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    fake.settings[QStringLiteral("Directory")] = file.fileName();

    EXPECT_EQ(Open().Dir1->Path(), CurrentFolder());
}

// The load handler never sets the drive list, so the two may show different drives.
TEST_F(OptionsTest, AStoredFolderOnAnotherDriveLeavesTheDriveListOnItsInitialDrive)
{
    fake.drives = {QStringLiteral("/"), folders.Root()};
    // If the current folder lay inside the tree, the drive list would start on the tree's root,
    // the deeper of the two drives, and the last check would fail.
    ASSERT_FALSE(CurrentFolder().startsWith(folders.Root()));

    optionsfrmWindow& dialog = Open();

    EXPECT_EQ(dialog.Dir1->Path(), folders["shots"]);
    EXPECT_EQ(dialog.Drive1->Drive(), QStringLiteral("/"));
}

}  // namespace
}  // namespace orvinta::test
