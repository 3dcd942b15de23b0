#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvinta::ini {

// Reading and changing one value in the text of an INI file. Every other byte of the
// file is kept. Values that a person would type are stored as typed; a value with outer
// blanks, control characters or a leading quote is stored in quotes with \ escapes.
// Section and key names that would break the file are %-encoded.

std::optional<QString> FindValue(const QByteArray& file, const QString& section, const QString& key);
QByteArray WithValue(const QByteArray& file, const QString& section, const QString& key, const QString& value);

}  // namespace orvinta::ini
