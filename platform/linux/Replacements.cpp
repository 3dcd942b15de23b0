#include "platform/linux/Replacements.h"

#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvinta {

namespace {

QByteArray Prefix(const QByteArray& name)
{
    return '.' + name + '.';
}

constexpr char kSuffix[] = ".tmp";

// The inode number that entry's name holds, or 0 when it is no replacement name of `name`.
ino_t InodeInName(const QByteArray& entry, const QByteArray& name)
{
    const QByteArray prefix = Prefix(name);
    if (!entry.startsWith(prefix) || !entry.endsWith(kSuffix)) return 0;
    const qsizetype dash = entry.indexOf('-', prefix.size());
    if (dash < 0) return 0;
    const QByteArray number = entry.mid(prefix.size(), dash - prefix.size());
    bool ok = false;
    const qulonglong inode = number.toULongLong(&ok);
    // Only the spelling ReplacementName gives: no sign, blank or leading zero.
    return ok && QByteArray::number(inode) == number ? static_cast<ino_t>(inode) : 0;
}

void RemoveIfStale(int folder, const char* entry, ino_t inode)
{
    const int file = openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return;
    struct stat opened;
    struct stat named;
    // The lock stays ours until the file is closed, so no write can take the name meanwhile.
    if (fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_ino == inode && opened.st_nlink == 1 &&
        opened.st_uid == geteuid() && flock(file, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        unlinkat(folder, entry, 0);
    close(file);
}

}  // namespace

QByteArray ReplacementName(const QByteArray& name, ino_t inode)
{
    return Prefix(name) + QByteArray::number(static_cast<qulonglong>(inode)) + '-' +
           QByteArray::number(QRandomGenerator::global()->generate(), 36) + kSuffix;
}

void RemoveStaleReplacements(int folder, const QByteArray& name)
{
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const ino_t inode = InodeInName(QByteArray(entry->d_name), name);
        if (inode != 0) RemoveIfStale(folder, entry->d_name, inode);
    }
    closedir(entries);
}

}  // namespace orvinta
