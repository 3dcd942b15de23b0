#pragma once

#include <QString>

#include <vector>

namespace orvinta {

// Where a drive list finds the drives: the mount paths of the file systems a user can browse.
class DriveSource {
public:
    virtual ~DriveSource() = default;

    virtual std::vector<QString> Drives() = 0;
};

}  // namespace orvinta
