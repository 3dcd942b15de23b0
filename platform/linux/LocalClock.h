#pragma once

#include "platform/Clock.h"

namespace orvinta {

// Local time to the second; the designators are the system locale's.
class LocalClock : public Clock {
public:
    DateTime GetCurrentDateTime() override;
    QString FormatDateTime(const DateTime& value, const QString& pattern, int firstDayOfWeek,
                           int firstWeekOfYear) override;
};

}  // namespace orvinta
