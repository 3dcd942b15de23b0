#pragma once

#include "platform/SettingsStore.h"
#include "platform/linux/TemporaryFile.h"

namespace orvinta {

// One INI file per application and user: $XDG_CONFIG_HOME/<application>/<application>.ini
// ($HOME/.config when the variable is unset or empty), the section as the INI group.
// A file that is missing or cannot be read reads as absent keys. A write replaces the
// file in one step and keeps every other line of it. A file that is a symbolic link is
// written through, and the link stays; a link to no file, or a file the user may not write,
// makes the write fail.
class IniSettingsStore : public SettingsStore {
public:
    explicit IniSettingsStore(TemporaryFile::Kind kind = TemporaryFile::Kind::UnnamedWherePossible) : kind_(kind) {}

    QString ReadSetting(const QString& application, const QString& section, const QString& key) override;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& text) override;

private:
    TemporaryFile::Kind kind_;
};

}  // namespace orvinta
