/*
 * Drives a FolderList widget over real folders in a temporary tree and checks which folder it
 * opens, which rows it shows and where it scrolls them. The fixture adds a hidden folder, a
 * capitalised folder and a plain file, so that the tests can tell what the list leaves out and how
 * it orders the rest. Folders are opened through SetPath or by simulated mouse and keyboard input.
 * Path gives the open folder and currentItem the highlighted one, and the two may differ. The
 * placement tests show the widget, because they measure row rectangles against the viewport.
 */
#include "platform/PlatformError.h"
#include "platform/controls/FolderList.h"
#include "tests/options/OptionsFixture.h"

#include <QScrollBar>

namespace orvinta::test {
namespace {

// The entries as shown from top to bottom.
QStringList Entries(FolderList& list)
{
    QStringList texts;
    // itemBelow follows the visible rows across levels, from a folder into its expanded children,
    // and gives null after the last row. An empty list has no top-level item and yields no texts.
    for (QTreeWidgetItem* item = list.topLevelItem(0); item != nullptr; item = list.itemBelow(item))
        texts.append(item->text(0));
    return texts;
}

class FolderListTest : public ::testing::Test {
protected:
    // EXPECT is used here because the ASSERT macros return from the function on failure, which a
    // constructor cannot do with them.
    FolderListTest()
    {
        QDir(folders.Root()).mkpath(QStringLiteral("other/.hidden"));
        QDir(folders.Root()).mkpath(QStringLiteral("other/Alpha"));
        QFile file(folders["other/zfile"]);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        list.resize(300, 400);
    }

    // The search must be recursive, since the folders hang below the root's entry. The text has to
    // be in the list: front() on an empty result is undefined.
    QRect EntryRect(const QString& text)
    {
        return list.visualItemRect(list.findItems(text, Qt::MatchExactly | Qt::MatchRecursive).front());
    }

    // Declared before the list, so the folders exist for as long as the widget does and are
    // removed after it.
    FolderTree folders;
    FolderList list;
};

TEST_F(FolderListTest, StartsOnTheCurrentFolder)
{
    EXPECT_EQ(list.Path(), CurrentFolder());
}

TEST_F(FolderListTest, ShowsTheFoldersFromTheRootDownThenTheVisibleSubfolders)
{
    list.SetPath(folders["other"]);

    QStringList expected{QStringLiteral("/")};
    // The path starts with a separator, so splitting it gives an empty first piece that must be
    // skipped: "/tmp/x/other" gives tmp, x and other. The root has its own entry above them.
    expected += folders["other"].split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The fixture's .hidden and zfile are missing on purpose: neither hidden folders nor files are
    // listed.
    expected += {QStringLiteral("Alpha"), QStringLiteral("one"), QStringLiteral("two")};
    EXPECT_EQ(Entries(list), expected);
    EXPECT_EQ(list.currentItem()->text(0), QStringLiteral("other"));
}

struct PathCase {
    const char* name;
    const char* given;  // below the folder tree, or absolute when it starts with '/'
    const char* opened;
};

class PathFormTest : public FolderListTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathFormTest, GivesAbsolutePathsWithoutTrailingSeparator)
{
    const PathCase& c = GetParam();
    const auto resolve = [&](const char* path) { return *path == '/' ? QString::fromUtf8(path) : folders[path]; };
    list.SetPath(resolve(c.given));
    EXPECT_EQ(list.Path(), resolve(c.opened));
}

INSTANTIATE_TEST_SUITE_P(Forms, PathFormTest,
                         ::testing::Values(PathCase{"Plain", "other/one", "other/one"},
                                           PathCase{"TrailingSeparator", "other/one/", "other/one"},
                                           PathCase{"DoubledSeparatorsAndDots", "other//./one", "other/one"},
                                           PathCase{"Parent", "other/one/..", "other"},
                                           PathCase{"Root", "/", "/"}, PathCase{"RootDoubled", "//", "/"}),
                         [](const auto& info) { return std::string(info.param.name); });

class RefusedPathTest : public FolderListTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedPathTest, ANameOfNoFolderThrowsAndChangesNothing)
{
    list.SetPath(folders["other"]);
    const QStringList before = Entries(list);
    // The empty case must stay an empty string. Joined to the tree it would name the tree's root,
    // which exists and would open.
    const QString given = *GetParam() ? folders[GetParam()] : QString();

    EXPECT_THROW(list.SetPath(given), PlatformError);

    EXPECT_EQ(list.Path(), folders["other"]);
    EXPECT_EQ(Entries(list), before);
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedPathTest, ::testing::Values("", "gone", "other/zfile", "other/zfile/"));

TEST_F(FolderListTest, HighlightingAnEntryDoesNotOpenIt)
{
    list.SetPath(folders["other"]);
    // The click highlights "two" and the key moves up to "one", so both ways of highlighting are
    // covered before Path is compared.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, EntryRect(QStringLiteral("two")).center());
    QTest::keyClick(&list, Qt::Key_Up);

    EXPECT_EQ(list.currentItem()->text(0), QStringLiteral("one"));
    EXPECT_EQ(list.Path(), folders["other"]);
}

TEST_F(FolderListTest, EnterOpensTheHighlightedEntry)
{
    list.SetPath(folders["other"]);
    // After SetPath the highlight is on the open folder, so one step down reaches Alpha, its first
    // subfolder. Once Alpha is open, one step up reaches its parent again.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.Path(), folders["other/Alpha"]);

    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Enter);
    EXPECT_EQ(list.Path(), folders["other"]);
}

TEST_F(FolderListTest, DoubleClickOpensTheEntry)
{
    list.SetPath(folders["other/one"]);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, EntryRect(QStringLiteral("other")).center());
    EXPECT_EQ(list.Path(), folders["other"]);
}

TEST_F(FolderListTest, AFolderRemovedSinceItWasListedStaysUnopened)
{
    list.SetPath(folders["other"]);
    // The row for "two" is still in the list because the folder is deleted after the listing. The
    // double click therefore names a folder that is gone, and the open folder must stay.
    ASSERT_TRUE(QDir(folders["other/two"]).removeRecursively());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, EntryRect(QStringLiteral("two")).center());
    EXPECT_EQ(list.Path(), folders["other"]);
}

// The open folder is on the list's last whole row, or all of the list fits from the top.
::testing::AssertionResult ShownBelowItsPath(FolderList& list)
{
    const QRect row = list.visualItemRect(list.currentItem());
    const QRect view = list.viewport()->rect();
    if (!view.contains(row)) return ::testing::AssertionFailure() << "the open folder is out of sight";
    // True when another row of the same height would not fit completely underneath. With a view
    // bottom of 99 and rows 16 high, a row ending at 95 passes (111 > 99), while one ending at 79
    // leaves room (95).
    const bool lastWholeRow = row.bottom() + row.height() > view.bottom();
    if (!lastWholeRow && list.verticalScrollBar()->value() != 0)
        return ::testing::AssertionFailure() << "rows of the path are scrolled away while rows below are free";
    return ::testing::AssertionSuccess();
}

// The entry's icon and whole name lie within the list's width.
::testing::AssertionResult Readable(FolderList& list, const QTreeWidgetItem* entry)
{
    const QRect row = list.visualItemRect(entry);
    const int icon = list.style()->pixelMetric(QStyle::PM_SmallIconSize);
    // Estimates the right edge of the name from the style's own metrics, so the check follows the
    // style and font in use. The left edge is tested too, since scrolling sideways could cut off
    // the icon.
    const int end = row.left() + icon + 2 * list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 4 +
                    list.fontMetrics().horizontalAdvance(entry->text(0));
    if (row.left() >= 0 && end <= list.viewport()->width()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << entry->text(0).toStdString() << " ends at " << end << " in a list "
                                         << list.viewport()->width() << " wide";
}

// The list at its size in the dialog at 96 DPI, on a path of 30 folders and more.
TEST_F(FolderListTest, ADeepFolderOpensBelowAsMuchOfItsPathAsFitsWithNamesReadable)
{
    QString deep = folders.Root();
    // Levels are padded to two digits, level-01 to level-30. The "below" folder gives the deepest
    // one a child whose readability can be checked as well.
    for (int level = 1; level <= 30; ++level) deep += QStringLiteral("/level-%1").arg(level, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(QDir().mkpath(deep + QStringLiteral("/below")));
    list.resize(225, 111);
    list.show();

    list.SetPath(deep);
    EXPECT_TRUE(ShownBelowItsPath(list));
    EXPECT_TRUE(Readable(list, list.currentItem()));
    EXPECT_TRUE(Readable(list, list.currentItem()->child(0)));
    // Proves that the path did not fit, so ShownBelowItsPath passed because the folder is on the
    // last whole row and not because nothing needed scrolling.
    EXPECT_NE(list.verticalScrollBar()->value(), 0);

    // Opened by the user, the parent is placed the same way.
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(list.currentItem()->text(0), QStringLiteral("level-29"));
    EXPECT_TRUE(ShownBelowItsPath(list));
    EXPECT_TRUE(Readable(list, list.currentItem()));

    // The rows scrolled away must still be reachable: at the top of the range the root's entry is
    // completely in view.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->minimum());
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.topLevelItem(0))));
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("/"));
}

// Loaded before it is shown, as the dialog's load handler does: placed once it has its size.
TEST_F(FolderListTest, AFolderSetBeforeTheFirstShowingIsPlacedThen)
{
    QString deep = folders.Root();
    for (int level = 1; level <= 12; ++level) deep += QStringLiteral("/level-%1").arg(level, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(QDir().mkpath(deep));
    list.resize(225, 111);
    list.SetPath(deep);

    // SetPath is not called again, so the placement has to come from the showing itself.
    list.show();
    EXPECT_TRUE(ShownBelowItsPath(list));
}

TEST_F(FolderListTest, AShallowFolderShowsTheWholePathFromTheTop)
{
    list.show();
    list.SetPath(folders["other"]);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(ShownBelowItsPath(list));
    // A shallow path is indented by 8 pixels a level. At that step 30 levels would take 240
    // pixels, more than the 225 the list has in the deep-folder test.
    EXPECT_EQ(list.indentation(), 8);
}

}  // namespace
}  // namespace orvinta::test
