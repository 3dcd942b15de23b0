// BMP saves and settings writes of the real file layer killed midway, and the named
// temporaries that stand in where a file system holds no unnamed files.
#include "platform/PlatformError.h"
#include "platform/linux/IniSettingsStore.h"
#include "platform/linux/LinuxFileSystem.h"
#include "platform/linux/Replacements.h"
#include "tests/capture/FileTestSupport.h"
#include "tests/capture/FuseMount.h"
#include "tests/capture/KilledWrite.h"
#include "tests/support/Xvfb.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvinta {
namespace {

namespace fs = std::filesystem;
using test::KillPoint;
using test::ReadFile;
using Kind = TemporaryFile::Kind;

// About 9 MB as a BMP.
QImage LargePicture()
{
    // RGB32 holds one QRgb per pixel, so rows can be filled in place. The colours vary both across
    // and down.
    QImage picture(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) row[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    return picture;
}

// Lists hidden names as well, which the temporaries have, but does not descend into subfolders.
// The order is unspecified, so callers compare whole lists only where a single entry is expected.
std::vector<fs::path> Entries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

// A kill leaves a temporary behind where unnamed files cannot be had.
void SkipWithoutUnnamedFiles()
{
    // GTEST_SKIP leaves only this function, but when it is called from SetUp, GoogleTest does not
    // run the test body either.
    if (!test::HoldsUnnamedFiles(fs::temp_directory_path()))
        GTEST_SKIP() << "the file system of the temporary folder has no O_TMPFILE";
}

class KilledBmpSaveTest : public testing::TestWithParam<KillPoint> {
protected:
    void SetUp() override { SkipWithoutUnnamedFiles(); }
    void Save(const QImage& picture, const std::string& name) const
    {
        LinuxFileSystem().SavePictureAsBmp(picture, QString::fromStdString(folder.Path() + "/" + name));
    }

    test::TemporaryFolder folder;
};

TEST_P(KilledBmpSaveTest, LeavesNoFileAndNoTemporary)
{
    const QImage picture = LargePicture();
    // A 24-bit BMP: 54 bytes of headers, then 1500 rows of 2000 * 3 = 6000 bytes, which is a
    // multiple of 4 and needs no padding. That makes 9,000,054 bytes.
    const std::size_t size = 54 + 6000u * 1500u;
    ASSERT_TRUE(test::DiesAt(GetParam(), size, [&] { Save(picture, "shot.bmp"); })) << "the save was not killed";
    EXPECT_TRUE(Entries(folder.Path()).empty());
}

// Points with a number are placed by the share of the file written: 0.9999999 of 9,000,054 is
// about 9,000,053.1, so inside the last byte. The point without a number is placed by system call,
// here the ones that give the finished file its name.
INSTANTIATE_TEST_SUITE_P(Points, KilledBmpSaveTest,
                         testing::Values(KillPoint{"AtTheFirstByte", 0.0, {}}, KillPoint{"InTheFirstBand", 0.05, {}},
                                         KillPoint{"HalfWay", 0.5, {}}, KillPoint{"AtTheLastByte", 0.9999999, {}},
                                         KillPoint{"WhenNamingIt", std::nullopt, test::kLinkCalls}),
                         [](const testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

// A plain TEST_F on a parameterized fixture: it runs once and must not call GetParam.
TEST_F(KilledBmpSaveTest, SigkillAtSpreadMomentsLeavesOnlyWholeFiles)
{
    const QImage picture = LargePicture();
    test::TemporaryFolder reference;
    // An uninterrupted save of the same picture gives the bytes that each surviving file must
    // have.
    LinuxFileSystem().SavePictureAsBmp(picture, QString::fromStdString(reference.Path() + "/shot.bmp"));
    const std::string whole = ReadFile(reference.Path() + "/shot.bmp");

    constexpr int kKills = 8;
    // The kills are spread evenly from 0 to 7/8 of the file's size. Each save has a name of its
    // own, because a save under a taken name fails.
    for (int kill = 0; kill < kKills; ++kill)
        test::KillWithSigkillAfter(static_cast<long long>(whole.size()) * kill / kKills,
                                   [&] { Save(picture, "shot-" + std::to_string(kill) + ".bmp"); });
    for (const fs::path& entry : Entries(folder.Path())) {
        // A kill may leave no file at all, so the count is not checked. A temporary would show by
        // its other extension, a partial save by its content.
        EXPECT_EQ(entry.extension(), ".bmp") << entry;
        EXPECT_TRUE(ReadFile(entry) == whole) << entry << " is not whole";
    }
}

// Asks for named temporaries outright, so it needs no support for unnamed files and no skip. The
// kill comes at the rename, when the complete file still has its temporary name.
TEST(FallbackTest, WritesUnderAHiddenNameOfItsOwn)
{
    test::TemporaryFolder folder;
    const KillPoint naming{"WhenNamingIt", std::nullopt, test::kRenameCalls};
    const QString path = QString::fromStdString(folder.Path() + "/shot.bmp");
    // The size is 0 because this kill point goes by system call and not by bytes written.
    ASSERT_TRUE(test::DiesAt(naming, 0, [&] { LinuxFileSystem(Kind::Named).SavePictureAsBmp(LargePicture(), path); }));
    const std::vector<fs::path> entries = Entries(folder.Path());
    ASSERT_EQ(entries.size(), 1u);
    // With a start position of 0, rfind can only match at the beginning, so this tests for the
    // prefix.
    EXPECT_EQ(entries[0].filename().string().rfind(".orvinta-", 0), 0u) << entries[0];
}

// Each call makes a new store, so nothing kept in memory by an earlier write can hide what is in
// the file.
void Write(const QString& key, const QString& text, Kind kind = Kind::UnnamedWherePossible)
{
    IniSettingsStore(kind).WriteSetting(QStringLiteral("Orvinta"), QStringLiteral("Options"), key, text);
}

// Points XDG_CONFIG_HOME at a private folder, so that the store under test works on files the test
// can write, list and compare. The folder itself is not created here, because one test mounts a
// file system at that place first.
class SettingsFolderTest : public testing::Test {
protected:
    std::string Config() const { return home.Path() + "/config"; }
    fs::path Folder() const { return fs::path(Config()) / "Orvinta"; }
    fs::path IniFile() const { return Folder() / "Orvinta.ini"; }
    void WriteFile(const std::string& text) const
    {
        fs::create_directories(Folder());
        std::ofstream(IniFile(), std::ios::binary) << text;
    }
    // The settings file with the given folder and some 10 MB of lines of other programs.
    static std::string LargeSettings(const std::string& directory)
    {
        // Two versions differ only in the value of Directory, so with names of equal length, such
        // as /old and /new, they have the same size. Comparing whole texts also shows that the
        // lines of other programs are kept.
        std::string text = "[Options]\nDirectory=" + directory + "\n\n[Other]\n";
        for (int line = 0; text.size() < 10'000'000; ++line)
            text += "key" + std::to_string(line) + "=a value that another program keeps here\n";
        return text;
    }

    test::TemporaryFolder home;
    // Must stay below home: its initializer calls Config(), which reads home's path. Being
    // destroyed first, it also restores the variable before the folder goes.
    test::EnvironmentVariable configVariable{"XDG_CONFIG_HOME", Config()};
};

class KilledSettingsWriteTest : public SettingsFolderTest, public testing::WithParamInterface<KillPoint> {
protected:
    void SetUp() override { SkipWithoutUnnamedFiles(); }
};

// Kills a write that would change /old to /new, checks the folder, then lets a write to /next
// finish. That last write must both succeed and clear away whatever the killed one left.
TEST_P(KilledSettingsWriteTest, LeavesTheOldFileWholeAndNothingAfterTheNextWrite)
{
    const std::string old = LargeSettings("/old");
    const std::string changed = LargeSettings("/new");
    WriteFile(old);
    const auto write = [] { Write(QStringLiteral("Directory"), QStringLiteral("/new")); };
    ASSERT_TRUE(test::DiesAt(GetParam(), changed.size(), write)) << "the write was not killed";

    EXPECT_TRUE(ReadFile(IniFile()) == old) << "the settings file is not the old version";
    // Only a kill between linking the new version and renaming it over the file leaves it.
    const bool mayLeaveTheNewVersion = GetParam().calls == test::kRenameCalls;
    for (const fs::path& entry : Entries(Folder())) {
        if (entry == IniFile()) continue;
        // Even where a leftover is allowed, it has to be the complete new version, never a part of
        // it.
        EXPECT_TRUE(mayLeaveTheNewVersion) << entry << " left behind";
        EXPECT_TRUE(ReadFile(entry) == changed) << entry << " is not a whole version";
    }

    Write(QStringLiteral("Directory"), QStringLiteral("/next"));
    EXPECT_EQ(Entries(Folder()), std::vector<fs::path>{IniFile()});
    EXPECT_TRUE(ReadFile(IniFile()) == LargeSettings("/next"));
}

// The first three points lie within the writing of the data. The others stop at a system call, so
// that each step around the replacement of the file is interrupted once.
INSTANTIATE_TEST_SUITE_P(
    Points, KilledSettingsWriteTest,
    testing::Values(KillPoint{"AtTheFirstByte", 0.0, {}}, KillPoint{"HalfWay", 0.5, {}},
                    KillPoint{"AtTheLastByte", 0.9999999, {}},
                    KillPoint{"WhenKeepingTheMode", std::nullopt, {SYS_fchmod}},
                    KillPoint{"WhenFlushing", std::nullopt, {SYS_fsync}},
                    KillPoint{"WhenLocking", std::nullopt, {SYS_flock}},
                    KillPoint{"WhenLinking", std::nullopt, test::kLinkCalls},
                    KillPoint{"WhenRenaming", std::nullopt, test::kRenameCalls}),
    [](const testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

// Kills ten writes in a row on the same file. The file may hold the old version or that of any
// write so far, since a write may have finished before its kill; the set therefore grows before
// each attempt.
TEST_F(KilledSettingsWriteTest, SigkillAtSpreadMomentsLeavesOneWholeVersion)
{
    WriteFile(LargeSettings("/old"));
    std::set<std::string> versions = {LargeSettings("/old")};
    const auto size = static_cast<long long>(versions.begin()->size());
    constexpr int kKills = 10;
    for (int kill = 0; kill < kKills; ++kill) {
        const std::string directory = "/new" + std::to_string(kill);
        versions.insert(LargeSettings(directory));
        test::KillWithSigkillAfter(size * kill / kKills, [&] {
            Write(QStringLiteral("Directory"), QString::fromStdString(directory));
        });
        // Leftovers are tolerated during the loop as long as they are whole versions. The
        // undisturbed write after it has to remove them all.
        for (const fs::path& entry : Entries(Folder()))
            ASSERT_TRUE(versions.count(ReadFile(entry)) == 1) << entry << " is not a whole version";
    }
    Write(QStringLiteral("Directory"), QStringLiteral("/last"));
    EXPECT_EQ(Entries(Folder()), std::vector<fs::path>{IniFile()});
}

// What a kill between linking and renaming leaves is removed by the next write only when it
// is surely such a leftover; anything else under a name like it is kept.
struct Leftover {
    const char* name;
    // Changes the leftover; gives the entry to look for after the next write.
    std::function<fs::path(const fs::path& leftover, int& heldOpen)> change;
    // Whether the entry that change returns should be gone after the next write.
    bool removed;
    bool needsRoot = false;
};

void PrintTo(const Leftover& c, std::ostream* out)
{
    *out << c.name;
}

// A rename within the folder keeps the inode, so only the name changes and the case tests the name
// alone.
fs::path RenamedTo(const fs::path& leftover, const std::string& name)
{
    fs::rename(leftover, leftover.parent_path() / name);
    return leftover.parent_path() / name;
}

// Follows symbolic links, and gives 0 if the file cannot be examined, as status starts out zeroed.
ino_t InodeOf(const fs::path& path)
{
    struct stat status{};
    stat(path.c_str(), &status);
    return status.st_ino;
}

class LeftoverTest : public SettingsFolderTest, public testing::WithParamInterface<Leftover> {
protected:
    void SetUp() override { SkipWithoutUnnamedFiles(); }
};

// Makes a real leftover by killing a write at its rename, lets the case alter it, then writes
// another setting and looks whether the altered entry survived.
TEST_P(LeftoverTest, NextWriteRemovesOnlyWhatIsSurelyALeftover)
{
    if (GetParam().needsRoot && geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    WriteFile("[Options]\nDirectory=/old\n");
    const KillPoint renaming{"WhenRenaming", std::nullopt, test::kRenameCalls};
    ASSERT_TRUE(test::DiesAt(renaming, 0, [] { Write(QStringLiteral("Directory"), QStringLiteral("/new")); }));
    std::vector<fs::path> entries = Entries(Folder());
    // What remains beside the settings file is the one leftover.
    std::erase(entries, IniFile());
    ASSERT_EQ(entries.size(), 1u);

    int heldOpen = -1;
    const fs::path watched = GetParam().change(entries[0], heldOpen);
    Write(QStringLiteral("Preview"), QStringLiteral("1"));
    // Closed only after the write, so that a lock taken by the case is held while the write
    // decides what to remove.
    if (heldOpen >= 0) close(heldOpen);
    // symlink_status looks at the entry itself. For the case with a link, plain exists would
    // answer for the link's target instead.
    EXPECT_EQ(!fs::exists(fs::symlink_status(watched)), GetParam().removed);
    // Directory is still /old because the killed write never replaced the file.
    EXPECT_EQ(ReadFile(IniFile()), "[Options]\nDirectory=/old\nPreview=1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, LeftoverTest,
    testing::Values(
        Leftover{"AsLeft", [](const fs::path& leftover, int&) { return leftover; }, true},
        Leftover{"WithASecondLink",
                 [](const fs::path& leftover, int&) {
                     // The name and inode stay right; only the link count of 2 tells that someone
                     // else has a use for the file.
                     fs::create_hard_link(leftover, leftover.parent_path() / "copy");
                     return leftover;
                 },
                 false},
        Leftover{"LockedByALiveWrite",
                 [](const fs::path& leftover, int& heldOpen) {
                     heldOpen = open(leftover.c_str(), O_RDONLY | O_CLOEXEC);
                     // An flock lock belongs to this opening of the file, so it also conflicts
                     // with one taken through another descriptor in the same process.
                     flock(heldOpen, LOCK_EX);
                     return leftover;
                 },
                 false},
        Leftover{"NamedWithAnotherInode",
                 [](const fs::path& leftover, int&) {
                     // A well-formed name whose number is one more than the file's inode, so name
                     // and file do not belong together.
                     return RenamedTo(leftover, ReplacementName("Orvinta.ini", InodeOf(leftover) + 1).toStdString());
                 },
                 false},
        Leftover{"NumberWithALeadingZero",
                 [](const fs::path& leftover, int&) {
                     // The number still equals the inode when read as a number; only its spelling
                     // differs.
                     return RenamedTo(leftover, ".Orvinta.ini.0" + std::to_string(InodeOf(leftover)) + "-0.tmp");
                 },
                 false},
        Leftover{"OfAnotherFileName",
                 [](const fs::path& leftover, int&) {
                     return RenamedTo(leftover, ReplacementName("Other.ini", InodeOf(leftover)).toStdString());
                 },
                 false},
        Leftover{"ALinkInItsPlace",
                 [](const fs::path& leftover, int&) {
                     const fs::path kept = leftover.parent_path() / "kept";
                     fs::rename(leftover, kept);
                     // The link has the name that fits the inode of the file it points to, so a
                     // check that followed the link would find everything in order.
                     const fs::path link =
                         kept.parent_path() / ReplacementName("Orvinta.ini", InodeOf(kept)).toStdString();
                     fs::create_symlink("kept", link);
                     return link;
                 },
                 false},
        Leftover{"OfAnotherUser",
                 [](const fs::path& leftover, int&) {
                     // Name, inode and link count all fit here, and only the owner differs. Giving
                     // a file away takes root, hence the second true in this case.
                     if (lchown(leftover.c_str(), 65534, 65534) != 0) throw std::runtime_error("lchown failed");
                     return leftover;
                 },
                 false, true}),
    [](const testing::TestParamInfo<Leftover>& info) { return std::string(info.param.name); });

// Failures that a save or a write survives leave no temporary, unnamed or named.
struct SurvivedFailure {
    const char* name;
    std::function<void(const fs::path& folder, Kind kind)> fail;  // into folder
    // The files that rightly remain: 0 where nothing was saved before the failure, 1 where an
    // earlier save or write succeeded.
    std::size_t entriesLeft;
};

void PrintTo(const SurvivedFailure& c, std::ostream* out)
{
    *out << c.name;
}

enum class Temporaries {
    Unnamed,
    NamedByChoice,
    NamedOnFuse,  // a file system that holds no unnamed files
};

void PrintTo(Temporaries temporaries, std::ostream* out)
{
    // Indexed by the enumerator's value, so the names must keep the order of the enum. They also
    // become part of the test names.
    static const char* const kNames[] = {"Unnamed", "NamedByChoice", "NamedOnFuse"};
    *out << kNames[static_cast<int>(temporaries)];
}

class SurvivedFailureTest : public SettingsFolderTest,
                            public testing::WithParamInterface<std::tuple<SurvivedFailure, Temporaries>> {};

TEST_P(SurvivedFailureTest, LeavesNoTemporary)
{
    const auto& [failure, temporaries] = GetParam();
    // Local to the test, so the file system is unmounted before the fixture removes the folder it
    // is mounted in.
    std::optional<test::FuseMount> fuse;
    if (temporaries == Temporaries::NamedOnFuse) {
        fuse.emplace(Config());
        if (!fuse->Mounted()) GTEST_SKIP() << "cannot mount a FUSE file system here (bindfs, /dev/fuse)";
        // Makes sure that the mount really lacks unnamed files; otherwise this case would only
        // repeat the unnamed one.
        ASSERT_FALSE(test::HoldsUnnamedFiles(Config()));
    }
    // Created after the mount, so that the folder lies on the mounted file system and not beneath
    // it.
    fs::create_directories(Folder());
    // On FUSE the kind stays UnnamedWherePossible, so the code under test has to fall back to
    // named temporaries by itself.
    failure.fail(Folder(), temporaries == Temporaries::NamedByChoice ? Kind::Named : Kind::UnnamedWherePossible);
    EXPECT_EQ(test::EntriesIn(Folder()), failure.entriesLeft);
}

void SaveBmp(const fs::path& folder, Kind kind, int size)
{
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    LinuxFileSystem(kind).SavePictureAsBmp(picture, QString::fromStdString((folder / "shot.bmp").string()));
}

QString ReadDirectory()
{
    return IniSettingsStore().ReadSetting(QStringLiteral("Orvinta"), QStringLiteral("Options"),
                                          QStringLiteral("Directory"));
}

// Joins both parameters, as in BmpUnderATakenName_NamedOnFuse, so that each of the nine
// combinations has a name of its own.
std::string SurvivedFailureName(const testing::TestParamInfo<std::tuple<SurvivedFailure, Temporaries>>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + testing::PrintToString(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SurvivedFailureTest,
    testing::Combine(
        testing::Values(SurvivedFailure{"BmpBeyondTheFileSizeLimit",
                                        [](const fs::path& folder, Kind kind) {
                                            // A picture of 100 by 100 takes 54 + 300 * 100 =
                                            // 30,054 bytes, so the save hits the limit of 1000
                                            // partway through the file.
                                            test::FileSizeLimit limit(1000);
                                            ASSERT_TRUE(limit.Active());
                                            EXPECT_THROW(SaveBmp(folder, kind, 100), PlatformError);
                                        },
                                        0},
                        SurvivedFailure{"BmpUnderATakenName",
                                        [](const fs::path& folder, Kind kind) {
                                            SaveBmp(folder, kind, 2);
                                            EXPECT_THROW(SaveBmp(folder, kind, 3), PlatformError);
                                            // Rows are padded to a multiple of 4, so the 6 bytes
                                            // of two pixels take 8 and the file has 54 + 16 = 70.
                                            // The refused picture would have 54 + 3 * 12 = 90, so
                                            // the size shows that the first one is still there.
                                            EXPECT_EQ(fs::file_size(folder / "shot.bmp"), 54u + 2 * 8);
                                        },
                                        1},
                        SurvivedFailure{"SettingsBeyondTheFileSizeLimit",
                                        [](const fs::path&, Kind kind) {
                                            Write(QStringLiteral("Directory"), QStringLiteral("/old"), kind);
                                            {
                                                // The limit covers only the failing write and is
                                                // lifted at the end of this block. The value of 200
                                                // characters alone exceeds 64 bytes, so the new
                                                // version cannot fit.
                                                test::FileSizeLimit limit(64);
                                                ASSERT_TRUE(limit.Active());
                                                EXPECT_THROW(
                                                    Write(QStringLiteral("Directory"), QString(200, u'x'), kind),
                                                    PlatformError);
                                            }
                                            // Read through a new store, so this is what the file
                                            // holds after the failure.
                                            EXPECT_EQ(ReadDirectory(), QStringLiteral("/old"));
                                        },
                                        1}),
        testing::Values(Temporaries::Unnamed, Temporaries::NamedByChoice, Temporaries::NamedOnFuse)),
    SurvivedFailureName);

}  // namespace
}  // namespace orvinta
