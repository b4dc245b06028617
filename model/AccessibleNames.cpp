#include "model/AccessibleNames.h"

#include <QStringList>

#include "model/StatusBar.h"
#include "settings/MemoSettings.h"

namespace {

const char16_t *const kWeekdays[7] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

QString ShortWeekdayName(int wday)
{
    return wday >= 1 && wday <= 7 ? QString::fromUtf16(kWeekdays[wday - 1]) : QString();
}

QString MonthDay(const calinf_rec &day)
{
    return QStringLiteral("%1月%2日").arg(day.month).arg(day.day);
}

QString KindTitle(const std::array<QString, kEntryKindCount> &titles, int kind)
{
    const QString title = titles[kind].trimmed();
    return title.isEmpty() ? DefaultKindTabTitle(kind) : title;
}

} // namespace

QString LongWeekdayName(int wday)
{
    const QString name = ShortWeekdayName(wday);
    return name.isEmpty() ? name : name + QStringLiteral("曜日");
}

QString MonthHeadingName(int year, int month)
{
    return QStringLiteral("%1年%2月").arg(year).arg(month);
}

QString DayCellName(const calinf_rec &day, const calinf_rec &notes,
                    const std::array<QString, kEntryKindCount> &kindTitles)
{
    if (day.day == 0)
        return QString();
    QStringList parts;
    parts << QStringLiteral("%1年").arg(day.year) + MonthDay(day);
    parts << LongWeekdayName(day.wday);
    if (day.holiday && day.holiday_name[0] != 0)
        parts << QString::fromUtf16(day.holiday_name);
    parts << MoonReadingText(day.moon_age, day.moon_lit, day.moon_phase);
    // Kinds 0..2 are notes; kind 3 is the calendar information every day has.
    for (int kind = 0; kind < 3; ++kind) {
        if (!notes.text[kind].isEmpty())
            parts << KindTitle(kindTitles, kind);
    }
    return parts.join(QLatin1Char(' '));
}

QString WeekButtonName(const calinf_rec &day)
{
    if (day.day == 0)
        return QString();
    QString name = MonthDay(day) + QLatin1Char(' ') + LongWeekdayName(day.wday);
    if (day.holiday && day.holiday_name[0] != 0)
        name += QLatin1Char(' ') + QString::fromUtf16(day.holiday_name);
    return name;
}

QString WeekEditorName(const calinf_rec &day, const std::array<QString, kEntryKindCount> &kindTitles,
                       int kind)
{
    const QString title = kind >= 0 && kind < kEntryKindCount ? KindTitle(kindTitles, kind) : QString();
    if (day.day == 0)
        return title;
    return MonthDay(day) + QStringLiteral("(%1) ").arg(ShortWeekdayName(day.wday)) + title;
}
