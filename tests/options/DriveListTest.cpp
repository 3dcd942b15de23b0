#include "platform/PlatformError.h"
#include "platform/linux/MountedDrives.h"
#include "tests/options/OptionsFixture.h"

#include <QSignalSpy>

namespace orvinta::test {
namespace {

// Runs with the process's current folder moved, and moves it back.
class InFolder {
public:
    explicit InFolder(const QString& folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~InFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

struct InitialCase {
    const char* name;
    std::vector<const char*> drives;  // "~" stands for the test's folder tree
    const char* shown;
};

class InitialDriveTest : public ::testing::TestWithParam<InitialCase> {};

// The current folder lies inside the test's folder tree, at shots/.
TEST_P(InitialDriveTest, StartsOnTheDriveThatHoldsTheCurrentFolder)
{
    const InitialCase& c = GetParam();
    FolderTree folders;
    const auto resolve = [&](const char* drive) {
        return QString::fromUtf8(drive).replace(QStringLiteral("~"), folders.Root());
    };
    FakeDrives source;
    source.drives.clear();
    for (const char* drive : c.drives) source.drives.push_back(resolve(drive));
    InFolder inShots(folders["shots"]);

    DriveList list(source);

    EXPECT_EQ(list.Drive(), resolve(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Drives, InitialDriveTest,
                         ::testing::Values(InitialCase{"RootOnly", {"/"}, "/"},
                                           InitialCase{"MountHoldingIt", {"/", "~", "/home"}, "~"},
                                           InitialCase{"DeepestMount", {"/", "~/shots", "~"}, "~/shots"},
                                           InitialCase{"NameThatIsOnlyAPrefix", {"/", "~/sho"}, "/"},
                                           InitialCase{"NoneHoldsIt", {"/nowhere", "/else"}, "/nowhere"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriveListTest, WithoutDrivesThereIsNoDriveToRead)
{
    FakeDrives source;
    source.drives.clear();
    DriveList list(source);
    EXPECT_THROW(list.Drive(), PlatformError);
}

// Only the user's pick of another drive reports a change: the dialog relies on nothing
// else moving its folder list away from the stored folder.
TEST(DriveListTest, ReportsAChangeOnlyWhenTheUserPicksAnotherDrive)
{
    FakeDrives source;
    source.drives = {QStringLiteral("/"), QStringLiteral("/media/a"), QStringLiteral("/media/b")};
    DriveList list(source);
    QSignalSpy changes(&list, &DriveList::Change);

    list.setCurrentIndex(2);
    EXPECT_EQ(changes.count(), 0);

    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.Drive(), QStringLiteral("/media/a"));
    EXPECT_EQ(changes.count(), 1);

    emit list.activated(1);  // the drive already shown, picked again
    EXPECT_EQ(changes.count(), 1);
}

// The dialog's narrow closed box: two sticks under /media must not look the same.
TEST_F(OptionsTest, TheClosedDriveBoxTellsDrivesApartThatDifferAtTheEnd)
{
    fake.drives = {QStringLiteral("/"), QStringLiteral("/media/usb1"), QStringLiteral("/media/usb2")};
    DriveList& box = *Open().Drive1;
    const auto shown = [&](int index) {
        box.setCurrentIndex(index);
        return box.grab().toImage();
    };

    const QImage first = shown(1);
    EXPECT_NE(shown(2), first);
    // What the box shows is its own business: the drive is still the whole path.
    EXPECT_EQ(box.Drive(), QStringLiteral("/media/usb2"));
}

struct MountCase {
    const char* name;
    std::vector<QString> mounts;
    std::vector<QString> drives;
};

class BrowsableDrivesTest : public ::testing::TestWithParam<MountCase> {};

TEST_P(BrowsableDrivesTest, KeepsTheRootHomeAndRemovableMedia)
{
    EXPECT_EQ(BrowsableDrives(GetParam().mounts), GetParam().drives);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, BrowsableDrivesTest,
    ::testing::Values(
        MountCase{"SystemMountsOnly",
                  {"/proc", "/sys", "/dev", "/dev/shm", "/", "/run", "/boot", "/sys/fs/cgroup"},
                  {"/"}},
        MountCase{"HomeOfItsOwn", {"/", "/home"}, {"/", "/home"}},
        MountCase{"RemovableMedia",
                  {"/", "/media/cdrom", "/media/ann/USB STICK", "/run/media/ann/disk", "/mnt/backup"},
                  {"/", "/media/cdrom", "/media/ann/USB STICK", "/run/media/ann/disk", "/mnt/backup"}},
        MountCase{"DeepSystemMounts",
                  {"/", "/mnt/tools/env/v1/python", "/run/user/1000", "/run/media", "/media/a/b/c"},
                  {"/"}},
        MountCase{"RepeatedAndNoRoot", {"/home", "/home", "/mnt/x"}, {"/", "/home", "/mnt/x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MountedDrivesTest, TheSystemHasItsRoot)
{
    const std::vector<QString> drives = MountedDrives().Drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), QStringLiteral("/"));
}

}  // namespace
}  // namespace orvinta::test
