/*
 * Declares file access for Linux, with the kind of temporary file chosen at construction.
 */
#pragma once

#include "platform/FileSystem.h"
#include "platform/linux/TemporaryFile.h"

namespace orvinta {

class LinuxFileSystem : public FileSystem {
public:
    explicit LinuxFileSystem(TemporaryFile::Kind kind = TemporaryFile::Kind::UnnamedWherePossible) : kind_(kind) {}

    void SavePictureAsBmp(const CapturedPicture& picture, const QString& path) override;
    QString GetProgramFolder() override;
    QString PathSeparator() override { return QStringLiteral("/"); }

private:
    // Handed to the TemporaryFile of each save; the other methods do not depend on it.
    TemporaryFile::Kind kind_;
};

}  // namespace orvinta
