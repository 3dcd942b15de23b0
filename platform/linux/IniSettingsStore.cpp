#include "platform/linux/IniSettingsStore.h"

#include "platform/PlatformError.h"
#include "platform/linux/IniText.h"
#include "platform/linux/TemporaryFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace orvinta {

namespace {

[[noreturn]] void Fail(const char* what, int error)
{
    throw PlatformError(std::string(what) + ": " + std::strerror(error));
}

QByteArray HomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr ? QByteArray(user->pw_dir) : QByteArray("/");
}

QByteArray ApplicationFolder(const QString& application)
{
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = HomeFolder() + "/.config";
    return config + '/' + QFile::encodeName(application);
}

QByteArray FileName(const QString& application)
{
    return QFile::encodeName(application) + ".ini";
}

// Creates the folder and its missing parents, private to the user as configuration folders are.
void CreateFolder(const QByteArray& folder)
{
    struct stat status;
    if (stat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode)) return;
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0) CreateFolder(folder.left(slash));
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) Fail("cannot create the settings folder", errno);
}

// The file that path names, every symbolic link followed; path itself while nothing is there.
QByteArray FileBehindLinks(const QByteArray& path)
{
    struct stat status;
    if (lstat(path.constData(), &status) != 0) {
        if (errno == ENOENT) return path;
        Fail("cannot find the settings file", errno);
    }
    if (!S_ISLNK(status.st_mode)) return path;
    char* target = realpath(path.constData(), nullptr);
    // A link that leads nowhere stays the user's: no file of ours takes its place.
    if (target == nullptr) Fail("the settings file is a link to no file", errno);
    const QByteArray resolved(target);
    std::free(target);
    return resolved;
}

// Reads the whole file and its version; 0, or the error that stopped it.
int ReadWhole(const QByteArray& path, QByteArray& text, struct stat& version)
{
    const int file = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return errno;
    int error = fstat(file, &version) == 0 ? 0 : errno;
    char buffer[16384];
    for (ssize_t length; error == 0 && (length = read(file, buffer, sizeof buffer)) != 0;) {
        if (length >= 0)
            text.append(buffer, length);
        else if (errno != EINTR)
            error = errno;
    }
    close(file);
    return error;
}

struct StoredFile {
    QByteArray text;
    std::optional<mode_t> mode;  // none when there is no file yet
};

// The file as it stands; a write must not lose what it cannot read.
StoredFile ReadForChange(const QByteArray& path)
{
    StoredFile stored;
    struct stat version;
    const int error = ReadWhole(path, stored.text, version);
    if (error == ENOENT) return {};
    if (error != 0) Fail("cannot read the settings file", error);
    stored.mode = version.st_mode & 07777;
    return stored;
}

bool SameVersion(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::chrono::nanoseconds SinceEpoch(const timespec& time)
{
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// The clock that stamps file changes.
std::chrono::nanoseconds FileClockNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return SinceEpoch(now);
}

}  // namespace

QString IniSettingsStore::ReadSetting(const QString& application, const QString& section, const QString& key)
{
    const QByteArray path = ApplicationFolder(application) + '/' + FileName(application);
    return ini::FindValue(CurrentText(path), section, key).value_or(QString());
}

QByteArray IniSettingsStore::CurrentText(const QByteArray& path)
{
    struct stat now;
    if (kept_ && kept_->path == path && stat(path.constData(), &now) == 0 && SameVersion(now, kept_->version))
        return kept_->text;
    kept_.reset();
    // Taken before the version is: a change after that bears a time not earlier.
    const std::chrono::nanoseconds readAt = FileClockNow();
    QByteArray text;
    struct stat version;
    if (ReadWhole(path, text, version) != 0) return {};
    if (S_ISREG(version.st_mode) && SinceEpoch(version.st_ctim) + settled_ < readAt)
        kept_ = KeptText{path, version, text};
    return text;
}

void IniSettingsStore::WriteSetting(const QString& application, const QString& section, const QString& key,
                                    const QString& text)
{
    const QByteArray folder = ApplicationFolder(application);
    CreateFolder(folder);
    const QByteArray path = FileBehindLinks(folder + '/' + FileName(application));
    const StoredFile stored = ReadForChange(path);
    // As Qt's save files do, a file the user may not write is refused rather than replaced.
    if (stored.mode && faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        Fail("cannot write the settings file", errno);
    const QByteArray changed = ini::WithValue(stored.text, section, key, text);
    const qsizetype slash = path.lastIndexOf('/');
    TemporaryFile file(slash == 0 ? QByteArray("/") : path.left(slash), kind_);
    file.Write(changed.constData(), static_cast<std::size_t>(changed.size()));
    if (stored.mode) file.SetMode(*stored.mode);
    file.Sync();
    file.MoveOverName(path.mid(slash + 1));
}

}  // namespace orvinta
