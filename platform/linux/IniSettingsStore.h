#pragma once

#include "platform/SettingsStore.h"

namespace orvinta {

// One INI file per application and user: $XDG_CONFIG_HOME/<application>/<application>.ini,
// the section as the INI group.
class IniSettingsStore : public SettingsStore {
public:
    QString ReadSetting(const QString& application, const QString& section, const QString& key) override;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& text) override;
};

}  // namespace orvinta
