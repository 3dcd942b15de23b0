#include "platform/PlatformError.h"
#include "platform/controls/FolderList.h"
#include "tests/options/OptionsFixture.h"

namespace orvinta::test {
namespace {

// The entries as shown from top to bottom.
QStringList Entries(FolderList& list)
{
    QStringList texts;
    for (QTreeWidgetItem* item = list.topLevelItem(0); item != nullptr; item = list.itemBelow(item))
        texts.append(item->text(0));
    return texts;
}

class FolderListTest : public ::testing::Test {
protected:
    FolderListTest()
    {
        QDir(folders.Root()).mkpath(QStringLiteral("other/.hidden"));
        QDir(folders.Root()).mkpath(QStringLiteral("other/Alpha"));
        QFile file(folders["other/zfile"]);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        list.resize(300, 400);
    }

    QRect EntryRect(const QString& text)
    {
        return list.visualItemRect(list.findItems(text, Qt::MatchExactly | Qt::MatchRecursive).front());
    }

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
    expected += folders["other"].split(QLatin1Char('/'), Qt::SkipEmptyParts);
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
    const QString given = *GetParam() ? folders[GetParam()] : QString();

    EXPECT_THROW(list.SetPath(given), PlatformError);

    EXPECT_EQ(list.Path(), folders["other"]);
    EXPECT_EQ(Entries(list), before);
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedPathTest, ::testing::Values("", "gone", "other/zfile", "other/zfile/"));

TEST_F(FolderListTest, HighlightingAnEntryDoesNotOpenIt)
{
    list.SetPath(folders["other"]);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, EntryRect(QStringLiteral("two")).center());
    QTest::keyClick(&list, Qt::Key_Up);

    EXPECT_EQ(list.currentItem()->text(0), QStringLiteral("one"));
    EXPECT_EQ(list.Path(), folders["other"]);
}

TEST_F(FolderListTest, EnterOpensTheHighlightedEntry)
{
    list.SetPath(folders["other"]);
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
    ASSERT_TRUE(QDir(folders["other/two"]).removeRecursively());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, EntryRect(QStringLiteral("two")).center());
    EXPECT_EQ(list.Path(), folders["other"]);
}

}  // namespace
}  // namespace orvinta::test
