#pragma once

#include <QString>

namespace orvinta {

// Where the utility keeps its two per-user settings.
inline const QString kApplication = QStringLiteral("Orvinta");
inline const QString kSection = QStringLiteral("Options");
inline const QString kDirectoryKey = QStringLiteral("Directory");
inline const QString kPreviewKey = QStringLiteral("Preview");

}  // namespace orvinta
