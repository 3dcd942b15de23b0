#pragma once

#include "platform/SettingsStore.h"

namespace orvinta {

// One INI file per application and user: $XDG_CONFIG_HOME/<application>/<application>.ini
// ($HOME/.config when the variable is unset or empty), the section as the INI group.
// A file that is missing or cannot be read reads as absent keys. A write replaces the
// file in one step and keeps every other line of it.
class IniSettingsStore : public SettingsStore {
public:
    QString ReadSetting(const QString& application, const QString& section, const QString& key) override;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& text) override;
};

}  // namespace orvinta
