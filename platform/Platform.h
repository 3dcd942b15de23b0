#pragma once

#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/DriveSource.h"
#include "platform/FileSystem.h"
#include "platform/FormRuntime.h"
#include "platform/Module1.h"
#include "platform/SettingsStore.h"

namespace orvinta {

// Everything a window may call on the platform, one interface per job.
struct Platform {
    SettingsStore& settings;
    FormRuntime& forms;
    Clipboard& clipboard;
    FileSystem& files;
    Clock& clock;
    Module1& system;
    DriveSource& drives;
};

}  // namespace orvinta
