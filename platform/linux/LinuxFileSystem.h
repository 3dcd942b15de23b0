#pragma once

#include "platform/FileSystem.h"

namespace orvinta {

class LinuxFileSystem : public FileSystem {
public:
    void SavePictureAsBmp(const CapturedPicture& picture, const QString& path) override;
    QString GetProgramFolder() override;
    QString PathSeparator() override { return QStringLiteral("/"); }
};

}  // namespace orvinta
