#pragma once

#include "platform/Platform.h"
#include "platform/linux/ClipboardOwner.h"
#include "platform/linux/IniSettingsStore.h"
#include "platform/linux/LinuxFileSystem.h"
#include "platform/linux/LinuxModule1.h"
#include "platform/linux/LocalClock.h"
#include "platform/linux/MountedDrives.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11FormRuntime.h"

namespace orvinta {

// The real platform on Linux and X11. Create it after the QApplication.
class LinuxPlatform {
public:
    LinuxPlatform();

    Platform& Services() { return services_; }

private:
    IniSettingsStore settings_;
    X11FormRuntime forms_;
    ClipboardOwner clipboardOwner_;
    X11Clipboard clipboard_;
    LinuxFileSystem files_;
    LocalClock clock_;
    LinuxModule1 system_;
    MountedDrives drives_;
    Platform services_;
};

// Process-wide set-up that must precede the QApplication: Qt talks to the X server,
// pixels are the X server's own, and a write beyond the file size limit fails instead
// of killing us.
void PrepareProcess();

}  // namespace orvinta
