/*
 * Walks the pattern once from left to right, matching a token at each position in either case and
 * copying any character that starts none. One flag, set by an hour token, decides whether the next
 * MM means minutes or the month.
 */
#include "platform/DateFormat.h"

namespace orvinta {

namespace {

QString TwoDigits(int n)
{
    // Pads only: 7 gives "07", while a longer number is kept whole.
    return QString::number(n).rightJustified(2, u'0');
}

}  // namespace

QString FormatDatePattern(const DateTime& value, const QString& pattern, const QString& amText,
                          const QString& pmText)
{
    // Looked up before the loop because the hour usually stands ahead of the designator that
    // changes it.
    const bool twelveHour = pattern.contains(u"AMPM", Qt::CaseInsensitive);
    QString text;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        auto starts = [&](QStringView token) { return rest.startsWith(token, Qt::CaseInsensitive); };
        if (starts(u"YYYY")) {
            text += QString::number(value.year).rightJustified(4, u'0');
            i += 4;
            afterHour = false;
        } else if (starts(u"AMPM")) {
            text += value.hour < 12 ? amText : pmText;
            i += 4;
            afterHour = false;
        } else if (starts(u"MM")) {
            text += TwoDigits(afterHour ? value.minute : value.month);
            i += 2;
            afterHour = false;
        } else if (starts(u"DD")) {
            text += TwoDigits(value.day);
            i += 2;
            afterHour = false;
        } else if (starts(u"HH")) {
            // Hours 0 and 12 both show as 12, and 13 shows as 01.
            const int hour = twelveHour ? (value.hour % 12 == 0 ? 12 : value.hour % 12) : value.hour;
            text += TwoDigits(hour);
            i += 2;
            afterHour = true;
        } else if (starts(u"SS")) {
            text += TwoDigits(value.second);
            i += 2;
            afterHour = false;
        } else {
            // The flag is left alone here, so the colon in "HH:MM" does not turn the minutes into
            // the month.
            text += pattern[i];
            ++i;
        }
    }
    return text;
}

}  // namespace orvinta
