#pragma once

#include "platform/CapturedPicture.h"

#include <QString>

namespace orvinta {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Writes the picture as a BMP file at path: the file appears whole or not at all,
    // and an existing file is never replaced. Throws PlatformError on any failure.
    virtual void SavePictureAsBmp(const CapturedPicture& picture, const QString& path) = 0;
    // The folder that holds the program file; only the root ends in a separator.
    virtual QString GetProgramFolder() = 0;
    // The separator that joins a folder and a file name.
    virtual QString PathSeparator() = 0;
};

}  // namespace orvinta
