#include "platform/linux/TemporaryFile.h"

#include "platform/PlatformError.h"
#include "platform/linux/Replacements.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvinta {

namespace {

[[noreturn]] void Fail(const char* what, int error)
{
    throw PlatformError(std::string(what) + ": " + std::strerror(error));
}

// What open() says when the kernel or the file system has no O_TMPFILE.
bool LacksUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

QByteArray RandomName()
{
    return ".orvinta-" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
}

}  // namespace

TemporaryFile::TemporaryFile(const QByteArray& folder, Kind kind)
{
    folder_ = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) Fail("cannot open folder", errno);
    if (kind == Kind::UnnamedWherePossible) {
        file_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (file_ >= 0) return;
        if (!LacksUnnamedFiles(errno)) {
            const int error = errno;
            close(folder_);
            Fail("cannot create file", error);
        }
    }
    for (int attempt = 0; attempt < 100 && file_ < 0; ++attempt) {
        name_ = RandomName();
        file_ = openat(folder_, name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file_ < 0 && errno != EEXIST) break;
    }
    if (file_ < 0) {
        const int error = errno;
        close(folder_);
        Fail("cannot create file", error);
    }
}

TemporaryFile::~TemporaryFile()
{
    close(file_);
    if (!name_.isEmpty()) unlinkat(folder_, name_.constData(), 0);
    close(folder_);
}

void TemporaryFile::Write(const char* data, std::size_t size)
{
    const iovec piece{const_cast<char*>(data), size};
    Write(&piece, 1);
}

void TemporaryFile::Write(const iovec* pieces, int count)
{
    std::vector<iovec> left(pieces, pieces + count);
    iovec* next = left.data();
    iovec* const end = next + count;
    for (;;) {
        while (next != end && next->iov_len == 0) ++next;
        if (next == end) return;
        const ssize_t written = writev(file_, next, static_cast<int>(end - next));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail("cannot write file", errno);
        // A short write ends anywhere, also within a piece.
        for (auto done = static_cast<std::size_t>(written); done > 0;) {
            const std::size_t part = std::min(done, next->iov_len);
            next->iov_base = static_cast<char*>(next->iov_base) + part;
            next->iov_len -= part;
            done -= part;
            if (next->iov_len == 0) ++next;
        }
    }
}

void TemporaryFile::SetMode(mode_t mode)
{
    if (fchmod(file_, mode) != 0) Fail("cannot set file mode", errno);
}

void TemporaryFile::Sync()
{
    if (fsync(file_) != 0) Fail("cannot flush file", errno);
}

void TemporaryFile::Flush()
{
    // Some file systems report a failed write only when a descriptor of the file is closed.
    const int copy = dup(file_);
    if (copy < 0) Fail("cannot write file", errno);
    if (close(copy) != 0 && errno != EINTR) Fail("cannot write file", errno);
}

int TemporaryFile::LinkAs(const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file_);
    if (linkat(AT_FDCWD, self.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    // Without /proc only a privileged process may link a file by its descriptor.
    if (error == ENOENT && linkat(file_, "", folder_, name.constData(), AT_EMPTY_PATH) == 0) return 0;
    return error;
}

void TemporaryFile::MoveToNewName(const QByteArray& name)
{
    Flush();
    if (name_.isEmpty()) {
        if (const int error = LinkAs(name)) Fail("cannot name file", error);
        return;
    }
    if (renameat2(folder_, name_.constData(), folder_, name.constData(), RENAME_NOREPLACE) == 0) {
        name_.clear();
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) Fail("cannot name file", errno);
    // The file system cannot rename without replacing; a hard link never replaces either.
    if (linkat(folder_, name_.constData(), folder_, name.constData(), 0) != 0) Fail("cannot name file", errno);
    unlinkat(folder_, name_.constData(), 0);
    name_.clear();
}

void TemporaryFile::MoveOverName(const QByteArray& name)
{
    Flush();
    if (!name_.isEmpty()) {
        if (renameat(folder_, name_.constData(), folder_, name.constData()) != 0) Fail("cannot name file", errno);
        name_.clear();
        return;
    }
    // No call replaces a name with an unnamed file: it needs a name for the one step between
    // linking and renaming. The lock, held until this object goes, tells a later write that a
    // file left under that name by a kill is no longer in use.
    flock(file_, LOCK_EX);
    struct stat status;
    if (fstat(file_, &status) != 0) Fail("cannot write file", errno);
    RemoveStaleReplacements(folder_, name);
    QByteArray replacement;
    for (int attempt = 0;; ++attempt) {
        replacement = ReplacementName(name, status.st_ino);
        const int error = LinkAs(replacement);
        if (error == 0) break;
        if (error != EEXIST || attempt == 99) Fail("cannot name file", error);
    }
    if (renameat(folder_, replacement.constData(), folder_, name.constData()) != 0) {
        const int error = errno;
        unlinkat(folder_, replacement.constData(), 0);
        Fail("cannot name file", error);
    }
}

}  // namespace orvinta
