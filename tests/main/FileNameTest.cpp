/*
 * Each case stores a folder, a path separator and a clock time in the fake platform, takes one
 * screenshot and compares the path under which the picture was saved.
 */
#include "tests/main/Fixture.h"

namespace orvinta::test {
namespace {

struct NameCase {
    const char* directory;
    const char* separator;
    DateTime now;
    const char* path;
};

class FileNameTest : public MainWindowTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameTest, SavesUnderTheDirectoryWithTheDateAndTimeName)
{
    const NameCase& c = GetParam();
    // The settings must be in place before Start, because an empty folder would be replaced by the
    // default on loading.
    fake.settings[QStringLiteral("Directory")] = QString::fromUtf8(c.directory);
    fake.separator = QString::fromUtf8(c.separator);
    fake.now = c.now;
    Start();

    main.TakeScreenshot();

    ASSERT_EQ(fake.saved.size(), 1u);
    EXPECT_EQ(fake.saved[0].first.toStdString(), c.path);
}

// Hours are on a twelve-hour clock: 16 becomes 04 PM, 0 becomes 12 AM and 12 stays 12 PM. The
// separator is added even when the folder already ends in one, so "/" gives "//01-01-2010...", and
// blanks around a folder are kept.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(NameCase{"/shots", "/", {2009, 3, 3, 16, 5, 6}, "/shots/03-03-2009_04-05-06_PM.bmp"},
                      NameCase{"C:\\", "\\", {2010, 1, 1, 0, 0, 9}, "C:\\\\01-01-2010_12-00-09_AM.bmp"},
                      NameCase{"/", "/", {2010, 1, 1, 0, 0, 9}, "//01-01-2010_12-00-09_AM.bmp"},
                      NameCase{"/s", "/", {2010, 6, 15, 12, 30, 0}, "/s/06-15-2010_12-30-00_PM.bmp"},
                      NameCase{"/s", "/", {2010, 6, 15, 11, 59, 59}, "/s/06-15-2010_11-59-59_AM.bmp"},
                      NameCase{"/s", "/", {2010, 12, 31, 23, 59, 59}, "/s/12-31-2010_11-59-59_PM.bmp"},
                      NameCase{" folder with blanks ", "/", {2009, 3, 7, 16, 5, 6},
                               " folder with blanks /03-07-2009_04-05-06_PM.bmp"}));

}  // namespace
}  // namespace orvinta::test
