#include "platform/linux/TemporaryFile.h"

#include "platform/PlatformError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvinta {

namespace {

[[noreturn]] void Fail(const char* what, int error)
{
    throw PlatformError(std::string(what) + ": " + std::strerror(error));
}

QByteArray RandomName()
{
    return ".orvinta-" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
}

}  // namespace

TemporaryFile::TemporaryFile(const QByteArray& folder)
{
    folder_ = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) Fail("cannot open folder", errno);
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
    if (file_ >= 0) close(file_);
    if (!name_.isEmpty()) unlinkat(folder_, name_.constData(), 0);
    close(folder_);
}

void TemporaryFile::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(file_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail("cannot write file", errno);
        data += written;
        size -= static_cast<std::size_t>(written);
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

void TemporaryFile::Close()
{
    const int file = file_;
    file_ = -1;
    // Some file systems report a failed write only here.
    if (close(file) != 0 && errno != EINTR) Fail("cannot write file", errno);
}

void TemporaryFile::MoveToNewName(const QByteArray& name)
{
    Close();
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
    Close();
    if (renameat(folder_, name_.constData(), folder_, name.constData()) != 0) Fail("cannot name file", errno);
    name_.clear();
}

}  // namespace orvinta
