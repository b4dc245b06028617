#include "model/StatusBar.h"

#include <cmath>

namespace {

int WholeDays(DateSerial from, DateSerial to)
{
    return static_cast<int>(std::llround(to - from));
}

QString CountDateMark(const CountDateRec &countDate)
{
    return FormatDateTime(QStringLiteral("<yy/mm/dd>"), countDate.serial);
}

QString CountDatePart(const CountDateRec &countDate, DateSerial base)
{
    QString part = CountDateMark(countDate) + QLatin1Char(' ');
    const int days = WholeDays(base, countDate.serial);
    if (days == 0)
        part += QStringLiteral(" 当日!");
    else if (days > 0)
        part += QStringLiteral("まで%1日").arg(days);
    else
        part += QStringLiteral("から%1日").arg(-days);
    return part;
}

} // namespace

QString MoonReadingText(double age, double illumination, double phase)
{
    return QString::asprintf("月齢 %.2f (%.2f%%", age, illumination * 100.0) + WaxingMark(phase)
           + QLatin1Char(')');
}

QString MoonPaneText(int hour, int minute, const MoonInfo &reading)
{
    return QString::asprintf("%02u:%02u  ", static_cast<unsigned>(hour),
                             static_cast<unsigned>(minute))
           + MoonReadingText(reading.age, reading.illumination, reading.phase);
}

QString TodayDistanceText(DateSerial selected, DateSerial today)
{
    const int days = WholeDays(today, selected);
    if (days == 0)
        return QStringLiteral(" 本日");
    if (days > 0)
        return QStringLiteral("%1日後").arg(days);
    return QStringLiteral("%1日前").arg(-days);
}

QString CountDatesText(const CountDateRec &countDate1, const CountDateRec &countDate2, DateSerial base)
{
    QString text;
    if (countDate1.IsSet())
        text += CountDatePart(countDate1, base);
    if (countDate2.IsSet()) {
        if (!text.isEmpty())
            text += QStringLiteral("   ");
        text += CountDatePart(countDate2, base);
    }
    return text;
}

std::optional<DateSerial> CountDateAtX(const QString &caption, int x, const CountDateRec &countDate1,
                                       const CountDateRec &countDate2,
                                       const std::function<int(const QString &)> &textWidth)
{
    if (caption.isEmpty())
        return std::nullopt;
    std::optional<DateSerial> hit;
    const CountDateRec *dates[] = {&countDate1, &countDate2};
    for (int k = 0; k < 2; ++k) {
        const CountDateRec &date = *dates[k];
        if (!date.IsSet())
            continue;
        const QString mark = CountDateMark(date);
        const qsizetype position = caption.indexOf(mark);
        if (position < 0)
            continue;
        const int before = textWidth(caption.left(position));
        const int end = before + textWidth(mark) + StatusPane3Margin;
        const int start = k == 0 ? 0 : before + StatusPane3Margin;
        // Both dates selected in turn when both match; the second one stays.
        if (x >= start && x <= end)
            hit = date.serial;
    }
    return hit;
}

void StatusBarClock::Start(DateSerial now)
{
    const CalDate date = DecodeDate(now);
    const TimeOfDay time = DecodeTime(now);
    TodayYear = date.year;
    TodayMonth = date.month;
    TodayDay = date.day;
    TodayWday = static_cast<uint16_t>(WeekdayOf(date.year, date.month, date.day));
    NowHour = time.hour;
    NowMinute = time.minute;
    NowSecond = time.second;
    NowMsec = time.millisecond;
    LastMoonMinute = 0;
}

StatusBarClock::TickResult StatusBarClock::Timer1Timer(DateSerial now, const CalDate &selected, bool forced)
{
    TickResult result;
    const CalDate date = DecodeDate(now);
    const TimeOfDay time = DecodeTime(now);
    NowHour = time.hour;
    NowMinute = time.minute;
    NowSecond = time.second;
    NowMsec = time.millisecond;

    if (forced || NowMinute != LastMoonMinute) {
        LastMoonMinute = NowMinute;
        NowMoon.time = now;
        ComputeMoon(NowMoon);
        if (const std::optional<DateSerial> day = EncodeDate(selected.year, selected.month, selected.day)) {
            SelMoon.time = *day + EncodeTime(NowHour, NowMinute, NowSecond, NowMsec);
            ComputeMoon(SelMoon);
        }
        result.moonRecomputed = true;
    }

    // The whole date, not the day alone: after a month asleep the day of
    // month can be the same again.
    const bool newDay = !(date == Today());
    if (forced || newDay) {
        TodayYear = date.year;
        TodayMonth = date.month;
        TodayDay = date.day;
        TodayWday = static_cast<uint16_t>(WeekdayOf(date.year, date.month, date.day));
        result.todayChanged = newDay;
    }
    return result;
}

StatusPaneTexts StatusPanes(const StatusBarClock &clock, const CalDate &selected, bool selectedMoon,
                            bool countFromSelected, const CountDateRec &countDate1,
                            const CountDateRec &countDate2)
{
    StatusPaneTexts texts;
    texts.pane1 = MoonPaneText(clock.NowHour, clock.NowMinute, selectedMoon ? clock.SelMoon : clock.NowMoon);
    const CalDate today = clock.Today();
    const std::optional<DateSerial> selectedSerial = EncodeDate(selected.year, selected.month, selected.day);
    const std::optional<DateSerial> todaySerial = EncodeDate(today.year, today.month, today.day);
    if (selectedSerial && todaySerial)
        texts.pane2 = TodayDistanceText(*selectedSerial, *todaySerial);
    texts.pane3 = CountDatesText(countDate1, countDate2, CountBase(countFromSelected, selected, today));
    return texts;
}
