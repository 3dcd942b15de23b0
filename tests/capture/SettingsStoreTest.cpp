// The INI settings store on a settings folder of the test's own.
#include "platform/PlatformError.h"
#include "platform/linux/IniSettingsStore.h"
#include "tests/capture/FileTestSupport.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orvinta {
namespace {

namespace fs = std::filesystem;
using test::EnvironmentVariable;
using test::ReadFile;
using test::TemporaryFolder;

// Points HOME and XDG_CONFIG_HOME at a temporary folder, so the store works on
// config/Orvinta/Orvinta.ini there and not on the user's own settings. Read and Write go through
// the store, while WriteFile and FileText go straight to the file, so a test can check one side
// against the other.
class SettingsStoreTest : public testing::Test {
protected:
    std::string Config() const { return home.Path() + "/config"; }
    fs::path Folder() const { return fs::path(Config()) / "Orvinta"; }
    fs::path IniFile() const { return Folder() / "Orvinta.ini"; }
    std::string FileText() const { return ReadFile(IniFile()); }
    void WriteFile(const std::string& text) const
    {
        fs::create_directories(Folder());
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the caller goes on. Binary mode and the default truncation make the file hold exactly
        // this text.
        std::ofstream(IniFile(), std::ios::binary) << text;
    }
    QString Read(const QString& key, const QString& section = QStringLiteral("Options"))
    {
        return store.ReadSetting(QStringLiteral("Orvinta"), section, key);
    }
    void Write(const QString& key, const QString& text, const QString& section = QStringLiteral("Options"))
    {
        store.WriteSetting(QStringLiteral("Orvinta"), section, key, text);
    }

    // The order of these members matters: the folder has to exist before the variables take its
    // path, and the variables have to be set before the store is built. They are destroyed in the
    // reverse order.
    TemporaryFolder home;
    EnvironmentVariable homeVariable{"HOME", home.Path()};
    EnvironmentVariable configVariable{"XDG_CONFIG_HOME", Config()};
    IniSettingsStore store;
};

// A value that an INI file could easily lose or misread; name becomes part of the test's name.
struct AwkwardValue {
    const char* name;
    QString text;
};

void PrintTo(const AwkwardValue& c, std::ostream* out)
{
    *out << c.name;
}

class AwkwardValueTest : public SettingsStoreTest, public testing::WithParamInterface<AwkwardValue> {};

TEST_P(AwkwardValueTest, ReadsBackExactlyAsWritten)
{
    Write(QStringLiteral("Directory"), GetParam().text);
    // The second write has to carry the awkward value along, so a value that spoils the lines
    // around it is caught by the reads below.
    Write(QStringLiteral("Preview"), QStringLiteral("1"));
    EXPECT_EQ(Read(QStringLiteral("Directory")), GetParam().text);
    // A new store has seen none of the writes, so it can only get the value from the file.
    EXPECT_EQ(IniSettingsStore().ReadSetting(QStringLiteral("Orvinta"), QStringLiteral("Options"),
                                             QStringLiteral("Directory")),
              GetParam().text);
    EXPECT_EQ(Read(QStringLiteral("Preview")), QStringLiteral("1"));
}

// OuterBlanks and BlanksOnly would be lost to a reader that trims plain values. Newlines, written
// raw, would open a second [Options] section with a Directory of its own. LoneSurrogate is half of
// a UTF-16 pair, which has no valid UTF-8 form. LongPath is one slash and 3999 letters, 4000
// characters in all. The literal in ControlCharacters is split because b is a hex digit and would
// otherwise join the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Values, AwkwardValueTest,
    testing::Values(AwkwardValue{"Empty", QString()}, AwkwardValue{"OneBlank", QStringLiteral(" ")},
                    AwkwardValue{"BlanksOnly", QStringLiteral("    ")},
                    AwkwardValue{"OuterBlanks", QStringLiteral("  /home/a b/  ")},
                    AwkwardValue{"Tabs", QStringLiteral("\t/x\t")},
                    AwkwardValue{"Commas", QStringLiteral("a,b, c,")},
                    AwkwardValue{"Semicolons", QStringLiteral(";x;y ; z")},
                    AwkwardValue{"Hashes", QStringLiteral("#x # y")},
                    AwkwardValue{"Equals", QStringLiteral("=a=b==")},
                    AwkwardValue{"LeadingQuote", QStringLiteral("\"quoted\"")},
                    AwkwardValue{"LoneQuote", QStringLiteral("\"")},
                    AwkwardValue{"InnerQuotes", QStringLiteral("it's \"x\"")},
                    AwkwardValue{"Backslashes", QStringLiteral("C:\\Shots\\")},
                    AwkwardValue{"EscapeLookalikes", QStringLiteral("\"\\n\\u0041\\\"")},
                    AwkwardValue{"BracketedLikeASection", QStringLiteral("[Options]")},
                    AwkwardValue{"NonAscii", QStringLiteral("/home/jürgen/Bilder/日本/\U0001F600")},
                    AwkwardValue{"Newlines", QStringLiteral("line one\nline two\r\n[Options]\nDirectory=x\n")},
                    AwkwardValue{"ControlCharacters", QStringLiteral("a\x01" "b\x7f")},
                    AwkwardValue{"LoneSurrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")},
                    AwkwardValue{"LongPath", QStringLiteral("/") + QString(3999, u'p')}),
    [](const testing::TestParamInfo<AwkwardValue>& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, PlainValuesAreStoredAsTyped)
{
    // Blanks, commas, semicolons, hashes, equals signs and quotes inside a value go into the file
    // unescaped. The first write creates the section, and the second puts its key below the first.
    Write(QStringLiteral("Directory"), QStringLiteral("/home/user/Pictures, old;#1=2 \"x\""));
    Write(QStringLiteral("Preview"), QStringLiteral("0"));
    EXPECT_EQ(FileText(), "[Options]\nDirectory=/home/user/Pictures, old;#1=2 \"x\"\nPreview=0\n");
}

TEST_F(SettingsStoreTest, WriteKeepsEveryOtherLineOfTheFile)
{
    WriteFile("; written by hand\n"
              "[Window]\n"
              "Left = 10\n"
              "\n"
              "[Options]\n"
              "# the folder\n"
              "Directory = /old\n"
              "Other=kept\n"
              "\n"
              "; about the last section\n"
              "[Last]\r\n"
              "Directory=/not/this/one\r\n");
    // Three kinds of write. Directory exists, so its line is replaced and loses the blanks around
    // the equals sign. Preview is new and goes after the last key of [Options], above the blank
    // line and the comment that lead to [Last]. Added is a new section, which goes to the end of
    // the file after a blank line.
    Write(QStringLiteral("Directory"), QStringLiteral("/new"));
    Write(QStringLiteral("Preview"), QStringLiteral("1"));
    Write(QStringLiteral("Key"), QStringLiteral("v"), QStringLiteral("Added"));
    // Line ends follow the surroundings: Preview gets a plain \n like the rest of [Options], while
    // the new section gets \r\n like the [Last] section before it.
    EXPECT_EQ(FileText(), "; written by hand\n"
                          "[Window]\n"
                          "Left = 10\n"
                          "\n"
                          "[Options]\n"
                          "# the folder\n"
                          "Directory=/new\n"
                          "Other=kept\n"
                          "Preview=1\n"
                          "\n"
                          "; about the last section\n"
                          "[Last]\r\n"
                          "Directory=/not/this/one\r\n"
                          "\r\n"
                          "[Added]\r\n"
                          "Key=v\r\n");
    EXPECT_EQ(Read(QStringLiteral("Directory"), QStringLiteral("Last")), QStringLiteral("/not/this/one"));
}

TEST_F(SettingsStoreTest, WriteKeepsTheFileMode)
{
    WriteFile("[Options]\nPreview=0\n");
    // This is mode 0640. A new file under the common umask of 022 would get 0644, so a store that
    // puts a new file in place has to carry the mode over.
    fs::permissions(IniFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Write(QStringLiteral("Preview"), QStringLiteral("1"));
    EXPECT_EQ(fs::status(IniFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

struct HandEditedFile {
    const char* name;
    const char* file;
    // An empty QString here means that the key must not be found; QString compares null and empty
    // texts as equal.
    QString directory;
};

void PrintTo(const HandEditedFile& c, std::ostream* out)
{
    *out << c.name;
}

class HandEditedFileTest : public SettingsStoreTest, public testing::WithParamInterface<HandEditedFile> {};

TEST_P(HandEditedFileTest, ReadsTheValue)
{
    WriteFile(GetParam().file);
    EXPECT_EQ(Read(QStringLiteral("Directory")), GetParam().directory);
}

// These cases fix the reading rules. Section and key names match by exact case, the first of two
// equal keys wins, and a key above the first section belongs to none. Blanks around names and
// plain values are dropped. Inside quotes blanks stay and \t becomes a tab, and a comment after
// the closing quote is ignored. An opening quote with no partner is dropped, and the rest is the
// value.
INSTANTIATE_TEST_SUITE_P(
    Files, HandEditedFileTest,
    testing::Values(
        HandEditedFile{"Plain", "[Options]\nDirectory=/x\n", QStringLiteral("/x")},
        HandEditedFile{"BlanksAroundTheSign", "  [ Options ]  \n\tDirectory   =   /x y  \n", QStringLiteral("/x y")},
        HandEditedFile{"WindowsLineEnds", "[Options]\r\nDirectory=/x\r\n", QStringLiteral("/x")},
        HandEditedFile{"ByteOrderMark", "\xEF\xBB\xBF[Options]\nDirectory=/x\n", QStringLiteral("/x")},
        HandEditedFile{"NoFinalLineEnd", "[Options]\nDirectory=/x", QStringLiteral("/x")},
        HandEditedFile{"QuotedWithComment", "[Options]\nDirectory=\" a\\tb \" ; note\n", QStringLiteral(" a\tb ")},
        HandEditedFile{"UnclosedQuote", "[Options]\nDirectory=\"/x\n", QStringLiteral("/x")},
        HandEditedFile{"FirstOfTwo", "[Options]\nDirectory=/1\n[Options]\nDirectory=/2\n", QStringLiteral("/1")},
        HandEditedFile{"InAnotherSection", "[Other]\nDirectory=/x\n", QString()},
        HandEditedFile{"BeforeAnySection", "Directory=/x\n[Options]\n", QString()},
        HandEditedFile{"CommentedOut", "[Options]\n;Directory=/x\n#Directory=/y\n", QString()},
        HandEditedFile{"OtherCase", "[options]\ndirectory=/x\n", QString()},
        HandEditedFile{"NotAnIniFile", "\x89PNG\r\n\x1a\n\x00\x01", QString()}),
    [](const testing::TestParamInfo<HandEditedFile>& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, AbsentKeyMissingFileAndMissingFolderReadEmpty)
{
    // Neither the file nor its folder exists yet. The second read finds the section but not the
    // key.
    EXPECT_EQ(Read(QStringLiteral("Directory")), QString());
    WriteFile("[Options]\nPreview=1\n");
    EXPECT_EQ(Read(QStringLiteral("Directory")), QString());
}

TEST_F(SettingsStoreTest, UnreadableFileReadsEmpty)
{
    fs::create_directories(IniFile());  // a folder where the file should be: unreadable for root too
    EXPECT_EQ(Read(QStringLiteral("Directory")), QString());
}

TEST_F(SettingsStoreTest, FileWithoutReadPermissionReadsEmpty)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    WriteFile("[Options]\nDirectory=/x\n");
    // This replaces the whole mode, so no read permission is left, not even for the owner.
    fs::permissions(IniFile(), fs::perms::owner_write);
    EXPECT_EQ(Read(QStringLiteral("Directory")), QString());
}

TEST_F(SettingsStoreTest, ReadSeesChangesMadeOutside)
{
    Write(QStringLiteral("Directory"), QStringLiteral("/first"));
    // This goes past the store, which must answer with the new text and not with what it wrote
    // itself.
    WriteFile("[Options]\nDirectory=/changed\n");
    EXPECT_EQ(Read(QStringLiteral("Directory")), QStringLiteral("/changed"));
}

// Until the clock that stamps file changes has moved past the file's last change, so that
// a store that keeps what it read keeps this file.
void WaitUntilTheFileClockPasses(const fs::path& file)
{
    struct stat status{};
    // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper, not
    // the test that called it.
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // Pairs compare by seconds first and by nanoseconds only when those are equal.
    const auto since = [](const timespec& t) { return std::pair(t.tv_sec, t.tv_nsec); };
    timespec now{};
    // The coarse clock moves in ticks. While it still equals the file's change time, another
    // change could get the same stamp and look like no change at all, so the loop ends only once
    // the clock is strictly later.
    do clock_gettime(CLOCK_REALTIME_COARSE, &now);
    while (since(now) <= since(status.st_ctim));
}

// The same size and times as the file, and the text, on a new file that takes its name.
void ReplaceKeepingTheTimes(const fs::path& file, const std::string& text, bool byLink)
{
    // The new file sits beside the old one because a rename works only within one file system.
    const fs::path other = file.parent_path() / "other.ini";
    std::ofstream(other, std::ios::binary) << text;
    struct stat status{};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // Access and modification times can be copied, but the change time cannot be set by a program.
    // That and the inode number are what still tells the new file from the old one.
    const timespec times[2] = {status.st_atim, status.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    if (!byLink) return fs::rename(other, file);
    const fs::path link = file.parent_path() / "link.ini";
    // The link holds the bare name other.ini, which counts from the link's own folder, so it stays
    // right when the link takes the file's name.
    fs::create_symlink(other.filename(), link);
    fs::rename(link, file);
}

struct OutsideChange {
    const char* name;
    // A plain function pointer, so the lambdas in the cases below cannot capture anything.
    void (*change)(const fs::path& file);
    QString read;
};

void PrintTo(const OutsideChange& c, std::ostream* out)
{
    *out << c.name;
}

class OutsideChangeTest : public SettingsStoreTest, public testing::WithParamInterface<OutsideChange> {};

// However the store keeps what it read, a change by another program counts at the next read.
TEST_P(OutsideChangeTest, NextReadSeesIt)
{
    IniSettingsStore keeping(TemporaryFile::Kind::UnnamedWherePossible, std::chrono::nanoseconds(0));
    const auto read = [&] {
        return keeping.ReadSetting(QStringLiteral("Orvinta"), QStringLiteral("Options"), QStringLiteral("Directory"));
    };
    WriteFile("[Options]\nDirectory=/first\n");
    WaitUntilTheFileClockPasses(IniFile());
    // This first read gives the store the chance to keep the old text; without it the read after
    // the change would prove nothing.
    ASSERT_EQ(read(), QStringLiteral("/first"));

    GetParam().change(IniFile());

    EXPECT_EQ(read(), GetParam().read);
}

constexpr const char* kOtherText = "[Options]\nDirectory=/other\n";  // as long as the first

// Each case takes away some of the signs of a change. Rewriting in place keeps the inode and the
// size. The replaced files keep the size, the access time and the modification time but bring
// another inode, in the last of them behind a link. After a removal the value has to read empty,
// not as it was last seen.
INSTANTIATE_TEST_SUITE_P(
    Changes, OutsideChangeTest,
    testing::Values(
        OutsideChange{"RewrittenInPlaceToTheSameSize",
                      [](const fs::path& file) { std::ofstream(file, std::ios::binary) << kOtherText; },
                      QStringLiteral("/other")},
        OutsideChange{"ReplacedByAFileOfTheSameSizeAndTimes",
                      [](const fs::path& file) { ReplaceKeepingTheTimes(file, kOtherText, false); },
                      QStringLiteral("/other")},
        OutsideChange{"ReplacedByALinkToAFileOfTheSameSizeAndTimes",
                      [](const fs::path& file) { ReplaceKeepingTheTimes(file, kOtherText, true); },
                      QStringLiteral("/other")},
        OutsideChange{"Removed", [](const fs::path& file) { fs::remove(file); }, QString()}),
    [](const testing::TestParamInfo<OutsideChange>& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, KeyNamesCannotBreakTheFile)
{
    // Written as they stand, these names would be misread: a=b as the key a, [Options] as a
    // section, ;c and #d as comments, the blanks around e would be trimmed, and the line break
    // would make g a key of its own.
    const QString keys[] = {QStringLiteral("a=b"), QStringLiteral("[Options]"), QStringLiteral(";c"),
                            QStringLiteral("#d"), QStringLiteral(" e "), QStringLiteral("f\ng=h"),
                            QStringLiteral("%41"), QStringLiteral("\"i\"")};
    Write(QStringLiteral("Directory"), QStringLiteral("/x"));
    for (const QString& key : keys) Write(key, key + QStringLiteral("!"));
    for (const QString& key : keys) EXPECT_EQ(Read(key), key + QStringLiteral("!")) << key.toStdString();
    EXPECT_EQ(Read(QStringLiteral("Directory")), QStringLiteral("/x"));
    // %41 is the percent form of A, so a reader that decoded the name without its own percent sign
    // being escaped would find a key A here.
    EXPECT_EQ(Read(QStringLiteral("A")), QString());
}

class ConfigHomeTest : public SettingsStoreTest, public testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(ConfigHomeTest, FallsBackToDotConfigInHome)
{
    // Overrides the fixture's value, so that only HOME leads to the settings. The store was built
    // before this line, so it must not fix its folder when it is constructed.
    EnvironmentVariable config("XDG_CONFIG_HOME", GetParam());
    Write(QStringLiteral("Preview"), QStringLiteral("1"));
    EXPECT_EQ(ReadFile(fs::path(home.Path()) / ".config/Orvinta/Orvinta.ini"), "[Options]\nPreview=1\n");
}

// An absent variable and one set to an empty text must both count as no setting.
INSTANTIATE_TEST_SUITE_P(UnsetOrEmpty, ConfigHomeTest, testing::Values(std::nullopt, std::string()));

// Writes that cannot be stored fail and leave the stored value as it was.
TEST_F(SettingsStoreTest, FolderThatCannotBeCreatedFailsTheWrite)
{
    // A plain file in the place of the parent folder makes creating the folder below it fail, even
    // for root.
    std::ofstream(Config()) << "a file where the settings folder should be";
    EXPECT_THROW(Write(QStringLiteral("Directory"), QStringLiteral("/x")), PlatformError);
    EXPECT_EQ(Read(QStringLiteral("Directory")), QString());
}

TEST_F(SettingsStoreTest, WriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    Write(QStringLiteral("Directory"), QStringLiteral("/old"));
    const std::string before = FileText();
    {
        // The stored file has 25 bytes and fits into the 64, while the new one would need 221: 10
        // for the section line and 211 for the key, the 200 letters and the line end. The block
        // ends the limit before the checks below.
        test::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Active());
        EXPECT_THROW(Write(QStringLiteral("Directory"), QString(200, u'x')), PlatformError);
    }
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(test::EntriesIn(Folder()), 1u) << "a temporary file was left behind";
}

TEST_F(SettingsStoreTest, ReadOnlyFolderFailsTheWriteAndKeepsTheOldValue)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    Write(QStringLiteral("Directory"), QStringLiteral("/old"));
    // Without write permission on the folder no entry in it can be created or renamed, though the
    // file itself stays writable. The write has to fail all the same, so the store must not fall
    // back to writing in place.
    fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(Write(QStringLiteral("Directory"), QStringLiteral("/new")), PlatformError);
    EXPECT_EQ(Read(QStringLiteral("Directory")), QStringLiteral("/old"));
}

// Settings files as dotfiles managers lay them out: links, relative to the test's home.
struct LinkedLayout {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, and the target it holds
    std::optional<std::string> file;                          // what the links lead to, if anything
};

void PrintTo(const LinkedLayout& c, std::ostream* out)
{
    *out << c.name;
}

class LinkedSettingsTest : public SettingsStoreTest, public testing::WithParamInterface<LinkedLayout> {};

TEST_P(LinkedSettingsTest, WritesThroughTheLinksAndKeepsThem)
{
    const fs::path root = home.Path();
    const std::string before = "[Other]\nkept=1\n[Options]\nDirectory=/old\n";
    for (const auto& [link, target] : GetParam().links) {
        fs::create_directories((root / link).parent_path());
        // A symbolic link may be made before its target exists, so the links can come first and
        // the file after them.
        fs::create_symlink(target, root / link);
    }
    if (GetParam().file) {
        fs::create_directories((root / *GetParam().file).parent_path());
        std::ofstream(root / *GetParam().file, std::ios::binary) << before;
    }
    fs::create_directories(Folder());
    const std::size_t entriesBefore = test::EntriesIn(Folder());

    if (GetParam().file) {
        Write(QStringLiteral("Directory"), QStringLiteral("/new"));
        EXPECT_EQ(ReadFile(root / *GetParam().file), "[Other]\nkept=1\n[Options]\nDirectory=/new\n");
        // Counted in the folder of the real file, which must hold that file and nothing else.
        EXPECT_EQ(test::EntriesIn((root / *GetParam().file).parent_path()), 1u) << "a temporary was left";
        EXPECT_EQ(Read(QStringLiteral("Directory")), QStringLiteral("/new"));
    } else {
        // A link that leads nowhere fails the write; the store must neither create the missing
        // target folder nor put a plain file in the link's place.
        EXPECT_THROW(Write(QStringLiteral("Directory"), QStringLiteral("/new")), PlatformError);
        EXPECT_FALSE(fs::exists(root / "dotfiles"));
    }
    // A rename onto the link's own name would turn it into a plain file, so both its kind and the
    // target text it holds are checked.
    for (const auto& [link, target] : GetParam().links) {
        ASSERT_TRUE(fs::is_symlink(root / link)) << link << " is no longer a link";
        EXPECT_EQ(fs::read_symlink(root / link), target);
    }
    EXPECT_EQ(test::EntriesIn(Folder()), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LinkedSettingsTest,
    testing::Values(
        LinkedLayout{"LinkToAnotherFolder",
                     {{"config/Orvinta/Orvinta.ini", "../../dotfiles/orvinta/Orvinta.ini"}},
                     "dotfiles/orvinta/Orvinta.ini"},
        LinkedLayout{"ChainOfTwoLinks",
                     {{"config/Orvinta/Orvinta.ini", "../../stow/settings.ini"},
                      {"stow/settings.ini", "../dotfiles/deep/real.ini"}},
                     "dotfiles/deep/real.ini"},
        LinkedLayout{"FolderIsALink", {{"config/Orvinta", "../dotfiles/orvinta"}}, "dotfiles/orvinta/Orvinta.ini"},
        LinkedLayout{"LinkToNothing", {{"config/Orvinta/Orvinta.ini", "../../dotfiles/Orvinta.ini"}}, std::nullopt},
        LinkedLayout{"LinkToItself", {{"config/Orvinta/Orvinta.ini", "Orvinta.ini"}}, std::nullopt}),
    [](const testing::TestParamInfo<LinkedLayout>& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, FolderLinkedBeforeTheFirstWriteGetsTheNewFile)
{
    fs::create_directories(fs::path(home.Path()) / "dotfiles/orvinta");
    fs::create_directories(Config());
    // The linked folder exists but is empty, so the store has to create the file inside it and
    // leave the link alone.
    fs::create_symlink("../dotfiles/orvinta", Folder());
    Write(QStringLiteral("Preview"), QStringLiteral("1"));
    EXPECT_TRUE(fs::is_symlink(Folder()));
    EXPECT_EQ(ReadFile(fs::path(home.Path()) / "dotfiles/orvinta/Orvinta.ini"), "[Options]\nPreview=1\n");
}

// Run as a user whom file modes bind: root may write anything.
struct ModeCase {
    const char* name;
    fs::perms mode;
    // Whether the write is expected to go through under this mode.
    bool stored;
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileModeTest : public SettingsStoreTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(FileModeTest, WriteHonoursTheModeAndKeepsIt)
{
    const std::string before = "[Options]\nDirectory=/old\n";
    WriteFile(before);
    fs::permissions(IniFile(), GetParam().mode);
    const auto write = [this] { Write(QStringLiteral("Directory"), QStringLiteral("/new")); };
    const std::optional<int> exit = test::ExitOfWorkAsUserBoundByModes(home.Path(), write);
    // An empty result means that the work could not run as such a user, so there is nothing to
    // check.
    if (!exit) GTEST_SKIP() << "running as root and cannot become an unprivileged user, whom modes bind";

    EXPECT_EQ(*exit, GetParam().stored ? 0 : 1) << "0: stored, 1: failed";
    EXPECT_EQ(FileText(), GetParam().stored ? "[Options]\nDirectory=/new\n" : before);
    EXPECT_EQ(fs::status(IniFile()).permissions(), GetParam().mode);
    EXPECT_EQ(test::EntriesIn(Folder()), 1u);
}

// Replacing a file by a rename needs permission on its folder only, not on the file. For the two
// read-only cases to fail, the store has to respect the file's own mode as well.
INSTANTIATE_TEST_SUITE_P(
    Modes, FileModeTest,
    testing::Values(ModeCase{"ReadOnly", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
                    ModeCase{"ReadOnlyForTheOwner", fs::perms::owner_read, false},
                    ModeCase{"Writable", fs::perms::owner_read | fs::perms::owner_write, true}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvinta
