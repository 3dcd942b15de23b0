#pragma once

#include "platform/Clock.h"

#include <QString>

namespace orvinta {

// Formats by a date pattern: "YYYY" year, "MM" month (minutes right after an hour
// token), "DD" day, "HH" hour, "SS" seconds, "AMPM" the designator; the hour is on
// the 12-hour clock when the pattern holds "AMPM". Other characters stand as written.
QString FormatDatePattern(const DateTime& value, const QString& pattern, const QString& amText,
                          const QString& pmText);

}  // namespace orvinta
