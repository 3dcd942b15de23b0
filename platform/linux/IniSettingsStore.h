#pragma once

#include "platform/SettingsStore.h"
#include "platform/linux/TemporaryFile.h"

#include <QByteArray>

#include <chrono>
#include <optional>
#include <sys/stat.h>

namespace orvinta {

// One INI file per application and user: $XDG_CONFIG_HOME/<application>/<application>.ini
// ($HOME/.config when the variable is unset or empty), the section as the INI group.
// A file that is missing or cannot be read reads as absent keys. A write replaces the
// file in one step and keeps every other line of it. A file that is a symbolic link is
// written through, and the link stays; a link to no file, or a file the user may not write,
// makes the write fail.
// The text last read is kept and read again only when the file's identity, size or times
// differ; only a file whose last change lies more than `settled` behind the read is kept,
// so that a later change cannot bear the same times on a file system's coarse clock
// (two seconds on FAT).
class IniSettingsStore : public SettingsStore {
public:
    explicit IniSettingsStore(TemporaryFile::Kind kind = TemporaryFile::Kind::UnnamedWherePossible,
                              std::chrono::nanoseconds settled = std::chrono::seconds(2))
        : kind_(kind), settled_(settled)
    {
    }

    QString ReadSetting(const QString& application, const QString& section, const QString& key) override;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& text) override;

private:
    struct KeptText {
        QByteArray path;
        struct stat version;
        QByteArray text;
    };

    QByteArray CurrentText(const QByteArray& path);

    TemporaryFile::Kind kind_;
    std::chrono::nanoseconds settled_;
    std::optional<KeptText> kept_;
};

}  // namespace orvinta
