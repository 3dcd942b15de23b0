/*
 * Lists the mount points worth showing to a user. Drives reads the process's mount table, and
 * BrowsableDrives filters it by path alone; device and file system type play no part.
 */
#include "platform/linux/MountedDrives.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <mntent.h>

namespace orvinta {

namespace {

bool IsBrowsable(const QString& mountPoint)
{
    if (mountPoint == QStringLiteral("/") || mountPoint == QStringLiteral("/home")) return true;
    const QStringList parts = mountPoint.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return false;
    // System mounts deeper below /mnt or /run are not the user's media.
    if (parts[0] == QStringLiteral("mnt")) return parts.size() == 2;
    // Both /media/disk and /media/user/disk count, but /media itself and deeper paths do not.
    if (parts[0] == QStringLiteral("media")) return parts.size() == 2 || parts.size() == 3;
    if (parts.size() == 4 && parts[0] == QStringLiteral("run") && parts[1] == QStringLiteral("media")) return true;
    return false;
}

}  // namespace

std::vector<QString> BrowsableDrives(const std::vector<QString>& mountPoints)
{
    // The root comes first even if the table cannot be opened, and the search below keeps the
    // table's own root entry from appearing twice. The others follow in table order.
    std::vector<QString> drives{QStringLiteral("/")};
    for (const QString& mountPoint : mountPoints)
        if (IsBrowsable(mountPoint) && std::find(drives.begin(), drives.end(), mountPoint) == drives.end())
            drives.push_back(mountPoint);
    return drives;
}

std::vector<QString> MountedDrives::Drives()
{
    std::vector<QString> mountPoints;
    if (FILE* table = setmntent("/proc/self/mounts", "r")) {
        mntent entry;
        char buffer[4096];
        // getmntent_r undoes the table's octal escapes of blanks and backslashes.
        while (getmntent_r(table, &entry, buffer, sizeof buffer) != nullptr)
            mountPoints.push_back(QFile::decodeName(entry.mnt_dir));
        endmntent(table);
    }
    return BrowsableDrives(mountPoints);
}

}  // namespace orvinta
