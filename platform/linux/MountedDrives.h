#pragma once

#include "platform/DriveSource.h"

#include <vector>

namespace orvinta {

// The mount points a user browses, in the order given, each once: the root, /home
// when it is a mount of its own, and removable media (/media/NAME, /media/USER/NAME,
// /run/media/USER/NAME, /mnt/NAME). The root is always among them.
std::vector<QString> BrowsableDrives(const std::vector<QString>& mountPoints);

// The drives of the system, read from the mount table at each call.
class MountedDrives : public DriveSource {
public:
    std::vector<QString> Drives() override;
};

}  // namespace orvinta
