#include "data/DayText.h"

#include "calendar/Holiday.h"
#include "calendar/Koyomi.h"
#include "data/CalendarInfo.h"
#include "data/EntryKey.h"
#include "data/OtherCalendars.h"
#include "data/ScheduleData.h"

QString GetDayText(int kind, uint16_t year, uint16_t month, uint16_t day, const QStringList &lines,
                   const DayTextSources &sources)
{
    if (kind == kCalendarInfoKind)
        return CalendarInfoText(year, month, day, sources);
    return FindNoteText(lines, kind, year, month, day);
}

QString CalendarInfoText(uint16_t year, uint16_t month, uint16_t day,
                         const DayTextSources &sources)
{
    QString text;
    auto addPart = [&text](const QString &part) {
        if (!text.isEmpty())
            text += QLatin1String("\r\n");
        text += part;
    };
    QString holidayName;
    if (sources.holidays && sources.holidays->IsHoliday(year, month, day, &holidayName)
        && !holidayName.isEmpty())
        addPart(holidayName);
    if (sources.showKoyomi) {
        const QString oldCalendar =
            sources.koyomi ? sources.koyomi->OldCalendarText(year, month, day) : QString();
        addPart(QStringLiteral("旧") + oldCalendar);
    }
    if (sources.info && !sources.info->IsEmpty()) {
        const QString info = sources.info->Lookup(year, month, day);
        if (!info.isEmpty())
            addPart(info);
    }
    if (sources.others)
        for (const QString &line : sources.others->InfoLines({year, month, day}))
            addPart(line);
    return text;
}
