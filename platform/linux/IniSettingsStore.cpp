#include "platform/linux/IniSettingsStore.h"

#include "platform/PlatformError.h"

namespace orvinta {

QString IniSettingsStore::ReadSetting(const QString&, const QString&, const QString&)
{
    return {};
}

void IniSettingsStore::WriteSetting(const QString&, const QString&, const QString&, const QString&)
{
    throw PlatformError("settings not stored yet");
}

}  // namespace orvinta
