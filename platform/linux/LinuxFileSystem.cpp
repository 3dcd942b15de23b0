#include "platform/linux/LinuxFileSystem.h"

#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QFile>

namespace orvinta {

void LinuxFileSystem::SavePictureAsBmp(const CapturedPicture& picture, const QString& path)
{
    if (picture.isNull() || QFile::exists(path) || !picture.save(path, "BMP"))
        throw PlatformError("picture not saved");
}

QString LinuxFileSystem::GetProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

}  // namespace orvinta
