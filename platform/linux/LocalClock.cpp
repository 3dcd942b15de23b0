/*
 * Reads the local time and formats dates with the system locale's designators, leaving the pattern
 * itself to FormatDatePattern.
 */
#include "platform/linux/LocalClock.h"

#include "platform/DateFormat.h"

#include <QDateTime>
#include <QLocale>

namespace orvinta {

DateTime LocalClock::GetCurrentDateTime()
{
    // Date and time come from one reading, so midnight cannot fall between them.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

QString LocalClock::FormatDateTime(const DateTime& value, const QString& pattern, int, int)
{
    const QLocale locale = QLocale::system();
    // A locale may have no designators; AM and PM then stand in.
    const QString am = locale.amText().isEmpty() ? QStringLiteral("AM") : locale.amText();
    const QString pm = locale.pmText().isEmpty() ? QStringLiteral("PM") : locale.pmText();
    return FormatDatePattern(value, pattern, am, pm);
}

}  // namespace orvinta
