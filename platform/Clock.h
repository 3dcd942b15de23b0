/*
 * Separates reading the time from formatting it, so one DateTime can be formatted more than once
 * and still stand for the same moment.
 */
#pragma once

#include <QString>

namespace orvinta {

// A default value is no valid date: month and day start at 0, below their ranges.
struct DateTime {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;
};

inline constexpr int vbSunday = 1;
inline constexpr int vbFirstJan1 = 1;

class Clock {
public:
    virtual ~Clock() = default;

    virtual DateTime GetCurrentDateTime() = 0;
    virtual QString FormatDateTime(const DateTime& value, const QString& pattern, int firstDayOfWeek,
                                   int firstWeekOfYear) = 0;
};

}  // namespace orvinta
