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

struct StoredFile {
    QByteArray text;
    std::optional<mode_t> mode;  // none when there is no file yet
};

// The file as it stands; a write must not lose what it cannot read.
StoredFile ReadForChange(const QByteArray& path)
{
    const int file = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) return {};
    if (file < 0) Fail("cannot read the settings file", errno);
    StoredFile stored;
    struct stat status;
    if (fstat(file, &status) == 0) stored.mode = status.st_mode & 07777;
    char buffer[65536];
    ssize_t length;
    while ((length = read(file, buffer, sizeof buffer)) != 0) {
        if (length < 0 && errno == EINTR) continue;
        if (length < 0) {
            const int error = errno;
            close(file);
            Fail("cannot read the settings file", error);
        }
        stored.text.append(buffer, length);
    }
    close(file);
    return stored;
}

}  // namespace

QString IniSettingsStore::ReadSetting(const QString& application, const QString& section, const QString& key)
{
    QFile file(QFile::decodeName(ApplicationFolder(application) + '/' + FileName(application)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ini::FindValue(file.readAll(), section, key).value_or(QString());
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
