#pragma once

#include <QString>

namespace orvinta {

// Per-user text values by application, section and key. Every read sees the last
// write, also one made by another process.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // An absent key, or a store that cannot be read, reads as the empty text.
    virtual QString ReadSetting(const QString& application, const QString& section, const QString& key) = 0;
    // Stored whole when the call returns; throws PlatformError when it cannot be.
    virtual void WriteSetting(const QString& application, const QString& section, const QString& key,
                              const QString& text) = 0;
};

}  // namespace orvinta
