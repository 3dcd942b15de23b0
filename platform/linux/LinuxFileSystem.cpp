/*
 * Saves a picture as a BMP file and finds the folder of the running program. A save writes into a
 * TemporaryFile in the target's own folder and gives it the final name last, so an exception while
 * writing leaves that step undone.
 */
#include "platform/linux/LinuxFileSystem.h"

#include "platform/PlatformError.h"
#include "platform/linux/BmpFile.h"
#include "platform/linux/TemporaryFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

namespace orvinta {

namespace {

// The folder and the name within it, as the system spells them.
std::pair<QByteArray, QByteArray> FolderAndName(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray name = encoded.mid(slash + 1);
    // A path ending in a slash has no name, and a null byte would cut the path short in system
    // calls.
    if (name.isEmpty() || encoded.contains('\0')) throw PlatformError("not a valid file name");
    if (slash < 0) return {".", name};
    // For /a.bmp the part before the slash is empty, so the root is named explicitly.
    return {slash == 0 ? QByteArray("/") : encoded.left(slash), name};
}

}  // namespace

void LinuxFileSystem::SavePictureAsBmp(const CapturedPicture& picture, const QString& path)
{
    if (picture.isNull()) throw PlatformError("no picture to save");
    const auto [folder, name] = FolderAndName(path);
    TemporaryFile file(folder, kind_);
    WriteBmp(picture, [&file](const iovec* pieces, int count) { file.Write(pieces, count); });
    file.MoveToNewName(name);
}

QString LinuxFileSystem::GetProgramFolder()
{
    // The kernel's link names the executable itself, with every symbolic link resolved.
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
        if (length < 0) throw PlatformError(std::string("cannot find the program file: ") + std::strerror(errno));
        // readlink cuts a long target silently and adds no terminator. A result that fills the
        // buffer may be incomplete, so 256 bytes out of 256 lead to another try with 512.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    const std::size_t slash = target.rfind('/');
    return QFile::decodeName(slash == 0 ? "/" : target.substr(0, slash).c_str());
}

}  // namespace orvinta
