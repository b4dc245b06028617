/*
 * Turns iCalendar text into series of events grouped by UID and works out which days, in Japanese
 * standard time, the instances of a series cover. Parse checks the bytes, lets libical build a
 * component tree and fills two parallel vectors: the series facts for callers, and the raw event
 * pointers with their texts. Expand then takes one series by index, collects its start, rule
 * instances and extra dates, drops those excluded or overridden, and passes the rest and the
 * overrides to a visitor. RuleEngine does the walking of rules in the start's own wall clock; the
 * change to Japanese days comes afterwards, in OccurrenceAt. The caller's ExpansionBudget is used
 * up along the way, so a costly rule ends the expansion early instead of running on.
 */
#include "data/ICalendarEvents.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "data/EntryKey.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Japan keeps no daylight saving time, so one fixed offset converts in both directions without a
// zone table.
constexpr int64_t kJstOffsetSeconds = 9 * 3600;
const char kOwnUidDomain[] = "@kalvoran";

// The rule engine walks the days of a rule's periods and the times of the
// days that match; this many such steps cost one unit of ExpansionBudget::work.
constexpr int64_t kStepsPerWorkUnit = 64;

// Freeing a component frees its whole subtree. Only the root may be held by a ComponentPtr; the
// events inside it are kept as plain pointers.
struct ComponentDeleter {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// libical's getters give a null pointer for a property that is absent; it becomes an empty string
// here.
QString Utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Seconds since 1970-01-01 00:00 of a wall-clock date and time.
int64_t WallSeconds(const icaltimetype &t)
{
    // The zone is not looked at, so two results compare only when both times are on the same
    // clock. A leap second, 23:59:60, gives the same value as midnight of the next day.
    return DayNumber(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60
        + t.second;
}

// Seconds since 1970 UTC of a time; a floating time is taken as Japanese
// standard time, the wall clock of the calendar it goes into.
int64_t UtcSeconds(const icaltimetype &t)
{
    // A date stands for its midnight in Japan: 1970-01-02 gives 86400 - 32400 = 54000.
    if (t.is_date)
        return DayNumber(t.year, t.month, t.day) * kSecondsPerDay - kJstOffsetSeconds;
    if (icaltime_is_utc(t))
        return WallSeconds(t);
    if (!t.zone)
        return WallSeconds(t) - kJstOffsetSeconds;
    const icaltimetype utc = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
    return WallSeconds(utc);
}

// Division rounded down, where C++ rounds toward zero. Times before 1970 need it: one second
// before the epoch is FloorDiv(-1, 86400) = -1, the day before, and plain division would give day
// 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Whether the date arithmetic here can work with t. The day is tested against MonthDays, and the
// years 1 to 9999 fit the 16-bit fields of CalDate. Second 60 passes as a leap second; hour 24
// does not.
bool UsableTime(const icaltimetype &t)
{
    return !icaltime_is_null_time(t) && icaltime_is_valid_time(t) && t.year >= 1 && t.year <= 9999
        && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= MonthDays(t.year, t.month)
        && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0
        && t.second <= 60;
}

// The instance identity of a time for RECURRENCE-ID and EXDATE matching.
struct InstanceKey {
    // Compared before value, so a date and a date-time are different instances even when their
    // numbers happen to agree.
    bool date = false;
    int64_t value = 0; // DayNumber for a date, UTC seconds otherwise
    auto operator<=>(const InstanceKey &) const = default;
};

// Equal instants give equal keys whatever their zone: 10:00 in Tokyo, a floating 10:00 and 01:00
// UTC on the same day all match.
InstanceKey KeyOf(const icaltimetype &t)
{
    if (t.is_date)
        return {true, DayNumber(t.year, t.month, t.day)};
    return {false, UtcSeconds(t)};
}

// The text is in UTC, so it does not depend on the zone the file used: 2024-03-05 10:00 in Tokyo
// gives "20240305T010000Z". A date stays a bare "20240305".
QString RecurrenceIdText(const icaltimetype &t)
{
    if (t.is_date)
        return QString::asprintf("%04d%02d%02d", t.year, t.month, t.day);
    const int64_t seconds = UtcSeconds(t);
    // Rounded down, so that the rest of the day below stays between 0 and 86399 for times before
    // 1970 too.
    const CalDate date = DateOfDayNumber(FloorDiv(seconds, kSecondsPerDay));
    const int64_t inDay = seconds - FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay;
    return QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", date.year, date.month, date.day,
                             int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60));
}

// Values of a BY* array up to its end mark.
std::vector<int> ByValues(const short *array, int capacity)
{
    std::vector<int> values;
    // An array filled to its last place has no end mark, hence the capacity test before the
    // element is read.
    for (int i = 0; i < capacity && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        values.push_back(array[i]);
    return values;
}

bool Contains(const std::vector<int> &values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A value counted from the start (1, 2, ...) or from the end (-1, -2, ...)
// of length places.
bool ContainsPlace(const std::vector<int> &values, int place, int length)
{
    // In a month of 31 days, day 31 is also 31 - 31 - 1 = -1 and day 1 is also -31. As place runs
    // from 1 to length, a listed 0 matches nothing.
    return Contains(values, place) || Contains(values, place - length - 1);
}

// The recurrence rules of RFC 5545, walked period by period (a year, a
// month, a week, a day, an hour ...), every day of a period tested against
// the rule's day parts and the times of each matching day made from its
// time parts; BYSETPOS then picks from the period's instances. libical's own
// iterator is not used: with filters that rarely or never match it walks
// for hours inside one call (even inside creating the iterator), where this
// counts every step against the budget.
class RuleEngine {
public:
    // Copies the rule into vectors, where an empty one means that the part was not given, and
    // brings UNTIL onto the start's clock. The rule itself is not kept.
    RuleEngine(const icalrecurrencetype &rule, const icaltimetype &start) : start_(start)
    {
        frequency_ = rule.freq;
        // An interval below 1 would leave the period loops standing still and divide by zero in
        // the skipping.
        interval_ = std::max<int64_t>(rule.interval, 1);
        months_ = ByValues(rule.by_month, ICAL_BY_MONTH_SIZE);
        weekNumbers_ = ByValues(rule.by_week_no, ICAL_BY_WEEKNO_SIZE);
        yearDays_ = ByValues(rule.by_year_day, ICAL_BY_YEARDAY_SIZE);
        monthDays_ = ByValues(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
        // libical packs weekday and ordinal into one number: -1FR unpacks to weekday 6 and ordinal
        // -1, a plain FR to ordinal 0.
        for (int value : ByValues(rule.by_day, ICAL_BY_DAY_SIZE))
            days_.push_back({int(icalrecurrencetype_day_day_of_week(short(value))),
                             icalrecurrencetype_day_position(short(value))});
        hours_ = ByValues(rule.by_hour, ICAL_BY_HOUR_SIZE);
        minutes_ = ByValues(rule.by_minute, ICAL_BY_MINUTE_SIZE);
        seconds_ = ByValues(rule.by_second, ICAL_BY_SECOND_SIZE);
        setPositions_ = ByValues(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
        // Monday is the standard's default for WKST; it also replaces a value outside the seven
        // weekdays.
        weekStart_ = rule.week_start >= ICAL_SUNDAY_WEEKDAY && rule.week_start <= ICAL_SATURDAY_WEEKDAY
            ? int(rule.week_start)
            : int(ICAL_MONDAY_WEEKDAY);
        count_ = rule.count;
        // WallOfUntil reads start_, which the initializer list has already set.
        if (!icaltime_is_null_time(rule.until))
            until_ = WallOfUntil(rule.until);
        startWall_ = WallSeconds(start);
        startDay_ = DayNumber(start.year, start.month, start.day);
        switch (frequency_) {
        case ICAL_SECONDLY_RECURRENCE:
            unit_ = 1;
            break;
        case ICAL_MINUTELY_RECURRENCE:
            unit_ = 60;
            break;
        case ICAL_HOURLY_RECURRENCE:
            unit_ = 3600;
            break;
        default:
            unit_ = 0; // a day or longer
        }
        // The times of day are the same for each matching day, so they are made once. Sub-daily
        // rules make theirs period by period in PeriodInstances.
        if (unit_ == 0)
            timesOfDay_ = TimesOfDay();
    }

    // Visits the instances after the start (the start itself is the
    // caller's) up to wallEnd (wall-clock seconds, inclusive); without COUNT
    // the periods before the one of wallFrom are skipped. False when the
    // budget ran out or the work was cancelled.
    bool Run(int64_t wallFrom, int64_t wallEnd, ExpansionBudget &budget,
             const std::function<bool(const icaltimetype &)> &visit,
             const std::atomic<bool> *cancel)
    {
        // Kept as a pointer for Charge and Emit; the budget has to outlive this call only.
        budget_ = &budget;
        const int64_t end = until_ ? std::min(wallEnd, *until_) : wallEnd;
        produced_ = 1; // the start counts as the first instance
        // COUNT=1 is the start alone, so there is nothing to visit and the run is complete.
        if (count_ > 0 && produced_ >= count_)
            return true;
        if (unit_ != 0)
            return RunSubDaily(wallFrom, end, visit, cancel);
        std::vector<int64_t> set;
        const int64_t startPeriod = PeriodOf(startDay_);
        int64_t period = startPeriod;
        // With COUNT the walk has to begin at the start, since each earlier instance uses up one
        // of the count.
        if (count_ == 0) {
            // The jump is rounded up to a whole number of intervals so that the periods stay on
            // the rule's grid. For a rule of every 3 months from January 2024 and a wallFrom in
            // June, the distance is 5, (5 + 3 - 1) / 3 * 3 = 6, and the walk begins in July.
            const int64_t fromPeriod = PeriodOf(FloorDiv(wallFrom, kSecondsPerDay));
            if (fromPeriod > startPeriod)
                period += (fromPeriod - startPeriod + interval_ - 1) / interval_ * interval_;
        }
        for (; FirstDayOf(period) * kSecondsPerDay <= end; period += interval_) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return false;
            // One period's instances at a time, because BYSETPOS counts within the period.
            set.clear();
            const int64_t last = LastDayOf(period);
            for (int64_t day = FirstDayOf(period); day <= last; ++day) {
                // Charged before the day is tested, so a rule whose filters match rarely or not at
                // all still uses up the budget.
                Charge(1);
                if (!DayMatches(day))
                    continue;
                for (int time : timesOfDay_) {
                    Charge(1);
                    set.push_back(day * kSecondsPerDay + time);
                }
                // Days that do not match skip this test, but Emit looks at the budget after each
                // period, so at most the days of one year pass in between.
                if (budget.Exhausted())
                    return false;
            }
            // Done means that the bound, the count or the visitor ended the series: a full result,
            // unlike Exhausted.
            switch (Emit(set, end, visit)) {
            case Emitted::Continue:
                break;
            case Emitted::Done:
                return true;
            case Emitted::Exhausted:
                return false;
            }
        }
        return !budget.Exhausted();
    }

private:
    enum class Emitted { Continue, Done, Exhausted };

    // Collects steps and takes whole units off the budget: 130 steps cost 2 units and leave 2
    // steps for later. The rest is kept per engine, so fewer than 64 steps go uncharged at the end
    // of a rule.
    void Charge(int64_t steps)
    {
        steps_ += steps;
        if (steps_ >= kStepsPerWorkUnit) {
            budget_->work -= steps_ / kStepsPerWorkUnit;
            steps_ %= kStepsPerWorkUnit;
        }
    }

    // BYSETPOS applied to one period's instances, then each visited in order.
    Emitted Emit(std::vector<int64_t> &set, int64_t end,
                 const std::function<bool(const icaltimetype &)> &visit)
    {
        // Positions count distinct instances in time order, so sorting and removing doubles must
        // come before the picking.
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        if (!setPositions_.empty()) {
            std::vector<int64_t> kept;
            const int size = int(set.size());
            for (int position : setPositions_) {
                // With 5 instances, position 1 gives index 0 and -1 gives index 4; -6 gives -1,
                // which is out of range and picks nothing.
                const int index = position > 0 ? position - 1 : size + position;
                if (position != 0 && index >= 0 && index < size)
                    kept.push_back(set[size_t(index)]);
            }
            // Positions may be listed in any order or name the same instance twice (1 and -5 of
            // 5), and the loop below relies on ascending, distinct times.
            std::sort(kept.begin(), kept.end());
            kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
            set.swap(kept);
        }
        for (int64_t t : set) {
            // Dropped only now, after BYSETPOS: instances of the first period that lie before the
            // start still count as positions.
            if (t <= startWall_)
                continue;
            // The times ascend, so all that follow, in this period and later ones, are past the
            // end as well.
            if (t > end)
                return Emitted::Done;
            // Taken off before the visit, so the instance that exhausts the budget is not
            // delivered.
            --budget_->occurrences;
            if (budget_->Exhausted())
                return Emitted::Exhausted;
            // A visitor that returns false stops the series on purpose, which counts as done and
            // not as exhausted.
            if (!visit(TimeAt(t)))
                return Emitted::Done;
            // COUNT=3: the start was the first, the first visit raises produced_ to 2, the second
            // to 3, and the series ends.
            if (count_ > 0 && ++produced_ >= count_)
                return Emitted::Done;
        }
        return budget_->Exhausted() ? Emitted::Exhausted : Emitted::Continue;
    }

    // Rules of hours, minutes and seconds: the days of the span are tested,
    // and within a matching day the periods of the rule's grid.
    bool RunSubDaily(int64_t wallFrom, int64_t end,
                     const std::function<bool(const icaltimetype &)> &visit,
                     const std::atomic<bool> *cancel)
    {
        const int64_t step = interval_ * unit_;
        // The grid hangs on the beginning of the start's own period: an hourly rule from 10:25 has
        // its periods at 10:00, 11:00 and so on. PeriodInstances adds the minutes and seconds.
        const int64_t origin = FloorDiv(startWall_, unit_) * unit_;
        int64_t firstDay = startDay_;
        // Beginning on a later day does not shift the grid, since the periods are computed from
        // origin each day. With COUNT the days before must be walked to be counted.
        if (count_ == 0)
            firstDay = std::max(firstDay, FloorDiv(wallFrom, kSecondsPerDay));
        std::vector<int64_t> set;
        for (int64_t day = firstDay; day * kSecondsPerDay <= end; ++day) {
            Charge(1);
            if (budget_->Exhausted() || (cancel && cancel->load(std::memory_order_relaxed)))
                return false;
            // A day that fails costs one step instead of up to 86400 periods.
            if (!DayMatches(day))
                continue;
            const int64_t dayStart = day * kSecondsPerDay;
            // The first grid period not before midnight. With origin at 10:00 and a step of 5
            // hours, the next midnight is 14 hours on; rounding up gives k = 3, so 01:00 is that
            // day's first period. On the start's day the difference is zero or negative and k is
            // 0.
            const int64_t k = std::max<int64_t>(0, (dayStart - origin + step - 1) / step);
            for (int64_t period = origin + k * step; period < dayStart + kSecondsPerDay; period += step) {
                Charge(1);
                if (!PeriodMatches(period))
                    continue;
                set.clear();
                for (int64_t t : PeriodInstances(period)) {
                    Charge(1);
                    set.push_back(t);
                }
                // Called for each hour, minute or second, so that BYSETPOS picks within that
                // period.
                switch (Emit(set, end, visit)) {
                case Emitted::Continue:
                    break;
                case Emitted::Done:
                    return true;
                case Emitted::Exhausted:
                    return false;
                }
            }
        }
        return !budget_->Exhausted();
    }

    // Gives the last second the rule may reach, on the clock of the start, so that it compares
    // directly with the times the engine makes.
    int64_t WallOfUntil(icaltimetype until) const
    {
        // An UNTIL given as a date includes that whole day, up to 23:59:59.
        if (until.is_date)
            return DayNumber(until.year, until.month, until.day) * kSecondsPerDay + kSecondsPerDay - 1;
        if (start_.zone && !until.zone && !icaltime_is_utc(until))
            return WallSeconds(until); // floating: the start's own clock
        // 01:00 UTC becomes 10:00 for a start in Tokyo. The cast is there because libical takes
        // the zone as a pointer to non-const.
        if (start_.zone)
            return WallSeconds(icaltime_convert_to_zone(until, const_cast<icaltimezone *>(start_.zone)));
        if (icaltime_is_utc(until) || until.zone)
            return UtcSeconds(until) + kJstOffsetSeconds; // the floating start is JST
        return WallSeconds(until);
    }

    // Periods: days, weeks (from weekStart_), months or years, numbered so
    // that the interval steps from one to the next.
    int64_t PeriodOf(int64_t day) const
    {
        // FirstDayOf is the inverse and must change together with this. March 2024 is month period
        // 2024 * 12 + 2 = 24290, which FirstDayOf takes apart again into year 2024 and month 2 +
        // 1.
        const CalDate date = DateOfDayNumber(day);
        switch (frequency_) {
        case ICAL_YEARLY_RECURRENCE:
            return date.year;
        case ICAL_MONTHLY_RECURRENCE:
            return int64_t(date.year) * 12 + date.month - 1;
        case ICAL_WEEKLY_RECURRENCE:
            return FloorDiv(day - WeekShift(), 7);
        default:
            return day;
        }
    }
    int64_t FirstDayOf(int64_t period) const
    {
        switch (frequency_) {
        case ICAL_YEARLY_RECURRENCE:
            return DayNumber(int(period), 1, 1);
        case ICAL_MONTHLY_RECURRENCE:
            return DayNumber(int(FloorDiv(period, 12)), int(period - FloorDiv(period, 12) * 12) + 1, 1);
        case ICAL_WEEKLY_RECURRENCE:
            return period * 7 + WeekShift();
        default:
            return period;
        }
    }
    int64_t LastDayOf(int64_t period) const
    {
        // Taken from the beginning of the next period, so lengths of months and leap years come
        // out of DayNumber. For the other frequencies a period is one day.
        if (frequency_ == ICAL_YEARLY_RECURRENCE || frequency_ == ICAL_MONTHLY_RECURRENCE
            || frequency_ == ICAL_WEEKLY_RECURRENCE)
            return FirstDayOf(period + 1) - 1;
        return period;
    }
    // Day number 0 (1970-01-01) is a Thursday; weeks begin on weekStart_.
    int64_t WeekShift() const
    {
        const int thursday = 5; // 1 = Sunday .. 7 = Saturday
        // For weeks from Monday (2) this is (2 - 5 + 7) % 7 = 4, and day number 4, 1970-01-05, is
        // a Monday. The added 7 keeps the result from being negative.
        return ((weekStart_ - thursday) % 7 + 7) % 7;
    }

    // The week number of day in its year under weekStart_: week 1 holds at
    // least four days of the year.
    static int64_t FirstWeekOf(int year, int weekStart)
    {
        // The week with 4 January is the first to have four days in the year. In 2024 that day is
        // a Thursday (5); with weeks from Monday, (5 - 2 + 7) % 7 = 3 days back gives 1 January.
        const int64_t fourth = DayNumber(year, 1, 4);
        const int weekday = WeekdayOf(year, 1, 4);
        return fourth - (weekday - weekStart + 7) % 7;
    }
    bool WeekNumberMatches(int64_t day, const CalDate &date) const
    {
        // Days around New Year can belong to a week of the neighbouring year: with weeks from
        // Monday, 30 December 2024 lies in week 1 of 2025. The year is moved first, so that week
        // and weeks are counted in the same year.
        int year = date.year;
        int64_t first = FirstWeekOf(year, weekStart_);
        if (day < first)
            first = FirstWeekOf(--year, weekStart_);
        else if (day >= FirstWeekOf(year + 1, weekStart_))
            first = FirstWeekOf(++year, weekStart_);
        const int week = int((day - first) / 7) + 1;
        // 52 or 53, needed for week numbers counted from the end.
        const int weeks = int((FirstWeekOf(year + 1, weekStart_) - first) / 7);
        return ContainsPlace(weekNumbers_, week, weeks);
    }

    // Tests one day by itself against the day parts; each part that is given and applies to the
    // frequency has to match. Times of day play no role here.
    bool DayMatches(int64_t day) const
    {
        const CalDate date = DateOfDayNumber(day);
        const int weekday = WeekdayOf(date.year, date.month, date.day);
        const bool yearly = frequency_ == ICAL_YEARLY_RECURRENCE;
        if (!months_.empty() && !Contains(months_, date.month))
            return false;
        // Week numbers count for yearly rules only; with other frequencies the part has no effect.
        if (!weekNumbers_.empty() && yearly && !WeekNumberMatches(day, date))
            return false;
        if (!yearDays_.empty()) {
            const int64_t first = DayNumber(date.year, 1, 1);
            // The length is 365 or 366, so -1 is 31 December in leap years too.
            if (!ContainsPlace(yearDays_, int(day - first) + 1, int(DayNumber(date.year + 1, 1, 1) - first)))
                return false;
        }
        if (!monthDays_.empty()
            && !ContainsPlace(monthDays_, date.day, MonthDays(date.year, date.month)))
            return false;
        if (!days_.empty()) {
            // An ordinal counts within the month (MONTHLY, or YEARLY with
            // BYMONTH) or the year; other frequencies take the weekday alone.
            const bool inMonth = frequency_ == ICAL_MONTHLY_RECURRENCE || (yearly && !months_.empty());
            const bool ordinals = inMonth || (yearly && weekNumbers_.empty());
            const int64_t first = inMonth ? DayNumber(date.year, date.month, 1) : DayNumber(date.year, 1, 1);
            const int64_t last = inMonth ? first + MonthDays(date.year, date.month) - 1
                                         : DayNumber(date.year + 1, 1, 1) - 1;
            // The place of the weekday is counted in steps of seven days from both ends. For
            // Friday 29 March 2024, nth is 28 / 7 + 1 = 5 and fromEnd is -(2 / 7) - 1 = -1, so
            // both 5FR and -1FR match.
            const int nth = int((day - first) / 7) + 1;
            const int fromEnd = -int((last - day) / 7) - 1;
            const bool any = std::any_of(days_.begin(), days_.end(), [&](const WeekdayPart &part) {
                return part.weekday == weekday
                    && (part.ordinal == 0 || !ordinals || part.ordinal == nth || part.ordinal == fromEnd);
            });
            if (!any)
                return false;
        }
        // Without day parts the start's own day repeats.
        if (monthDays_.empty() && yearDays_.empty() && days_.empty()) {
            // No day is moved to fit: a start on 29 February repeats in leap years only. With
            // BYMONTH the start's day repeats in each of the months named, which were tested
            // above.
            if (yearly && weekNumbers_.empty())
                return date.day == start_.day && (!months_.empty() || date.month == start_.month);
            if (yearly || frequency_ == ICAL_WEEKLY_RECURRENCE) // in the weeks it names
                return weekday == WeekdayOf(start_.year, start_.month, start_.day);
            // A start on the 31st skips the shorter months.
            if (frequency_ == ICAL_MONTHLY_RECURRENCE)
                return date.day == start_.day;
        }
        // Daily and sub-daily rules without day parts get here on each day that passes the tests
        // above.
        return true;
    }

    // Seconds after midnight of a day's instances (rules of a day or longer).
    std::vector<int> TimesOfDay() const
    {
        // An all-day start has one instance a day, at midnight, whatever hours the rule names.
        if (start_.is_date)
            return {0};
        // A part that is missing takes its value from the start, and the parts are combined: a
        // start at 09:30:00 with BYHOUR=9,14 gives 34200 and 52200.
        const std::vector<int> hours = hours_.empty() ? std::vector<int>{start_.hour} : hours_;
        const std::vector<int> minutes = minutes_.empty() ? std::vector<int>{start_.minute} : minutes_;
        const std::vector<int> seconds = seconds_.empty() ? std::vector<int>{start_.second} : seconds_;
        std::vector<int> times;
        for (int h : hours)
            for (int m : minutes)
                for (int sec : seconds)
                    if (h >= 0 && h < 24 && m >= 0 && m < 60 && sec >= 0 && sec < 60)
                        times.push_back(h * 3600 + m * 60 + sec);
        // BY lists may be unordered or hold doubles.
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        return times;
    }

    // A period of a rule of hours, minutes or seconds: its own parts and
    // those above it limit it.
    bool PeriodMatches(int64_t period) const
    {
        const int64_t inDay = period - FloorDiv(period, kSecondsPerDay) * kSecondsPerDay;
        if (!hours_.empty() && !Contains(hours_, int(inDay / 3600)))
            return false;
        // A part finer than the unit is not tested here, since it does not limit the period but
        // expands it in PeriodInstances. BYMINUTE therefore filters rules of minutes and seconds,
        // and multiplies the instances of hourly ones.
        if (unit_ <= 60 && !minutes_.empty() && !Contains(minutes_, int(inDay / 60 % 60)))
            return false;
        if (unit_ == 1 && !seconds_.empty() && !Contains(seconds_, int(inDay % 60)))
            return false;
        return true;
    }
    // Its instances: the parts finer than its unit expand it, or come from the start.
    std::vector<int64_t> PeriodInstances(int64_t period) const
    {
        if (unit_ == 1)
            return {period};
        // An hourly rule with BYMINUTE=0,30 gives two instances per hour. For a rule of minutes
        // the single 0 only makes the loop run once; the period already holds the minute.
        const std::vector<int> minutes = unit_ == 3600
            ? (minutes_.empty() ? std::vector<int>{start_.minute} : minutes_)
            : std::vector<int>{0};
        const std::vector<int> seconds = seconds_.empty() ? std::vector<int>{start_.second} : seconds_;
        std::vector<int64_t> set;
        for (int minute : minutes)
            for (int second : seconds)
                if (minute >= 0 && minute < 60 && second >= 0 && second < 60)
                    set.push_back(period + (unit_ == 3600 ? minute * 60 : 0) + second);
        return set;
    }

    // Starting from a copy of start_ keeps its zone and its date flag. Only the wall clock
    // changes, so an event at 10:00 stays at 10:00 across a change to summer time.
    icaltimetype TimeAt(int64_t wall) const
    {
        const int64_t day = FloorDiv(wall, kSecondsPerDay);
        const int64_t inDay = wall - day * kSecondsPerDay;
        const CalDate date = DateOfDayNumber(day);
        icaltimetype t = start_;
        t.year = date.year;
        t.month = date.month;
        t.day = date.day;
        if (!start_.is_date) {
            t.hour = int(inDay / 3600);
            t.minute = int(inDay / 60 % 60);
            t.second = int(inDay % 60);
        }
        return t;
    }

    struct WeekdayPart {
        int weekday; // 1 = Sunday .. 7 = Saturday
        int ordinal; // 0: every one
    };
    // Its wall clock is the one in which all the engine's times are counted.
    icaltimetype start_;
    icalrecurrencetype_frequency frequency_ = ICAL_NO_RECURRENCE;
    int64_t interval_ = 1;
    int64_t unit_ = 0; // seconds of a sub-daily period; 0 for a day or longer
    std::vector<int> months_, weekNumbers_, yearDays_, monthDays_, hours_, minutes_, seconds_,
        setPositions_;
    std::vector<WeekdayPart> days_;
    std::vector<int> timesOfDay_;
    int weekStart_ = ICAL_MONDAY_WEEKDAY;
    int count_ = 0;
    // The last second allowed, on the start's clock; empty when the rule has no UNTIL.
    std::optional<int64_t> until_;
    int64_t startWall_ = 0;
    int64_t startDay_ = 0;
    // Set by Run; Charge and Emit must not be called before it.
    ExpansionBudget *budget_ = nullptr;
    int64_t steps_ = 0;
    // Instances so far including the start; compared with count_ only when COUNT is given.
    int64_t produced_ = 0;
};

// Instances of a rule after start up to the wall-clock bound (inclusive),
// from the wall-clock time from on where the rule allows skipping ahead.
// False when the budget ran out or the work was cancelled.
bool ExpandRule(const icalrecurrencetype &rule, const icaltimetype &start, int64_t wallFrom,
                int64_t wallTo, ExpansionBudget &budget,
                const std::function<bool(const icaltimetype &)> &visit,
                const std::atomic<bool> *cancel)
{
    // A rule without a usable frequency adds nothing, and the expansion still counts as complete.
    if (rule.freq == ICAL_NO_RECURRENCE || rule.freq < ICAL_SECONDLY_RECURRENCE
        || rule.freq > ICAL_YEARLY_RECURRENCE)
        return true;
    // A new engine for each call, so the count and the collected steps begin again with each rule.
    return RuleEngine(rule, start).Run(wallFrom, wallTo, budget, visit, cancel);
}

// A rule that gives the start's month and day every year, without end.
bool IsPlainYearly(const icalrecurrencetype &rule, const icaltimetype &start)
{
    // An interval of 0 passes like 1, matching the engine's minimum.
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.count != 0 || !icaltime_is_null_time(rule.until)
        || rule.interval > 1)
        return false;
    // BYMONTH and BYMONTHDAY are accepted when they only repeat the start: for 5 March,
    // BYMONTH=3;BYMONTHDAY=5 is plain and BYMONTH=3,4 is not. The other BY parts disqualify the
    // rule by being there.
    const bool monthFits = rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX
        || (rule.by_month[0] == start.month && rule.by_month[1] == ICAL_RECURRENCE_ARRAY_MAX);
    const bool dayFits = rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX
        || (rule.by_month_day[0] == start.day && rule.by_month_day[1] == ICAL_RECURRENCE_ARRAY_MAX);
    return monthFits && dayFits && rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX
        && rule.by_year_day[0] == ICAL_RECURRENCE_ARRAY_MAX
        && rule.by_week_no[0] == ICAL_RECURRENCE_ARRAY_MAX
        && rule.by_set_pos[0] == ICAL_RECURRENCE_ARRAY_MAX
        && rule.by_hour[0] == ICAL_RECURRENCE_ARRAY_MAX
        && rule.by_minute[0] == ICAL_RECURRENCE_ARRAY_MAX
        && rule.by_second[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// The kind and date a UID of this program's export carries ("0120240305"
// + kOwnUidDomain), or kind -1.
int KindFromUid(const QString &uid, CalDate &date)
{
    const QString domain = QLatin1String(kOwnUidDomain);
    // The length must fit exactly, so a longer UID that merely ends in the domain is not taken for
    // one of this program's.
    if (uid.size() != kEntryKeyLength + domain.size() || !uid.endsWith(domain))
        return -1;
    int digits[kEntryKeyLength];
    for (qsizetype i = 0; i < kEntryKeyLength; ++i) {
        // Compared as characters, so digits of other scripts, full-width ones for instance, are
        // refused.
        const char16_t ch = uid.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return -1;
        digits[i] = ch - u'0';
    }
    const int kind = digits[0] * 10 + digits[1];
    if (kind > kAnniversaryKind)
        return -1;
    // date is written only on this path; with -1 the caller's value is unchanged. "0120240305"
    // gives kind 1 and 2024-03-05.
    date = {uint16_t(digits[2] * 1000 + digits[3] * 100 + digits[4] * 10 + digits[5]),
            uint16_t(digits[6] * 10 + digits[7]), uint16_t(digits[8] * 10 + digits[9])};
    return kind;
}

bool IsCancelled(icalcomponent *event)
{
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

// One line of text: line breaks of a title or place become blanks.
QString OneLine(QString text)
{
    // The pair must go first: replaced one by one, CR LF would leave two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace

// Days since 1970-01-01 in the Gregorian calendar, negative before it. Counting the year from
// March puts the leap day at its end. 2024-03-05: era 5, year 24 of it, day 4 of the year, day 24
// * 365 + 6 + 4 = 8770 of the era, and 5 * 146097 + 8770 - 719468 = 19787.
int64_t DayNumber(int year, int month, int day)
{
    // Howard Hinnant's days_from_civil.
    const int64_t y = int64_t(year) - (month <= 2);
    const int64_t era = FloorDiv(y, 400);
    const int64_t yearOfEra = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
    // 61 for May.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DayNumber: 19787 gives era 5, day 8770 of it, year 24, day 4 and so 2024-03-05
// again.
CalDate DateOfDayNumber(int64_t dayNumber)
{
    const int64_t z = dayNumber + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    // The corrections take out the leap days passed so far, so that dividing by 365 does not run
    // into the next year too early.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2);
    // Years that do not fit the 16-bit field give an empty date instead of a wrapped one.
    if (year < 0 || year > 65535)
        return {};
    return {uint16_t(year), uint16_t(month), uint16_t(day)};
}

// The line for one of the days an occurrence covers. dayNumber matters only for timed events over
// several days: one from 22:00 to 02:00 gives "22:00～" on the first day and "～02:00" on the
// second. All-day events read the same on each day.
QString OccurrenceDayLine(const EventOccurrence &occurrence, int64_t dayNumber)
{
    // text has to be set; Expand does so before each visit.
    const CalendarEventText &text = *occurrence.text;
    QString title = OneLine(text.summary);
    // A title of nothing but blanks or line breaks gets here too, since OneLine trims.
    if (title.isEmpty())
        title = QStringLiteral("（件名なし）");
    auto clock = [](int minute) {
        return QString::asprintf("%02d:%02d", minute / 60, minute % 60);
    };
    const QString wave = QStringLiteral("～");
    QString line;
    // A negative startMinute marks an all-day event.
    if (occurrence.startMinute < 0) {
        line = title;
        if (occurrence.lastDay > occurrence.firstDay) {
            const CalDate first = DateOfDayNumber(occurrence.firstDay);
            const CalDate last = DateOfDayNumber(occurrence.lastDay);
            line += QStringLiteral("（%1/%2～%3/%4）")
                        .arg(first.month).arg(first.day).arg(last.month).arg(last.day);
        }
    } else {
        const bool first = dayNumber <= occurrence.firstDay;
        const bool last = dayNumber >= occurrence.lastDay;
        QString when;
        // An end that is missing or equal to the start leaves the start time alone. An end at
        // midnight arrives as minute 1440 and reads "24:00".
        if (first && last)
            when = occurrence.endMinute >= 0 && occurrence.endMinute != occurrence.startMinute
                ? clock(occurrence.startMinute) + wave + clock(occurrence.endMinute)
                : clock(occurrence.startMinute);
        else if (first)
            when = clock(occurrence.startMinute) + wave;
        else if (last && occurrence.endMinute >= 0)
            when = wave + clock(occurrence.endMinute);
        else
            when = QStringLiteral("終日");
        line = when + QLatin1Char(' ') + title;
    }
    const QString location = OneLine(text.location);
    if (!location.isEmpty())
        line += QStringLiteral(" @") + location;
    return line;
}

// ---- ICalendarEvents ------------------------------------------------------

struct ICalendarEvents::Data {
    // Owns all the events that parts points into, so it has to live as long as they are used.
    ComponentPtr root;
    struct SeriesParts {
        // Null when the file holds only changed instances of the series.
        icalcomponent *master = nullptr;
        // overrides[i] and overrideTexts[i] belong together and are added in one step.
        std::vector<icalcomponent *> overrides;
        CalendarEventText masterText;
        std::vector<CalendarEventText> overrideTexts;
    };
    std::vector<Series> series;
    // Runs parallel to series: one index names the same UID in both.
    std::vector<SeriesParts> parts;
    QString calendarName;
};

ICalendarEvents::ICalendarEvents() : d(std::make_unique<Data>()) {}
// Defined here, where Data is a complete type and can be deleted.
ICalendarEvents::~ICalendarEvents() = default;

const std::vector<ICalendarEvents::Series> &ICalendarEvents::AllSeries() const
{
    return d->series;
}

// Master first, then the overrides in file order. The pointers lead into this object and last no
// longer than it. An index out of range throws std::out_of_range.
std::vector<const CalendarEventText *> ICalendarEvents::Texts(size_t index) const
{
    const Data::SeriesParts &parts = d->parts.at(index);
    std::vector<const CalendarEventText *> texts;
    if (parts.master)
        texts.push_back(&parts.masterText);
    for (const CalendarEventText &text : parts.overrideTexts)
        texts.push_back(&text);
    return texts;
}

QString ICalendarEvents::CalendarName() const
{
    return d->calendarName;
}

namespace {

// Feeds libical's parser line by line, so that a long file shows progress
// and can be cancelled.
struct LineSource {
    QByteArrayView bytes;
    qsizetype position = 0;
    WorkProgress *progress = nullptr;
    // Tells a cancelled parse from a finished one; the parser sees the same null in both cases.
    bool cancelled = false;
};

// Works like fgets: copies up to and including the next newline, at most size - 1 bytes, and ends
// with a zero. A longer line arrives in several pieces. Null ends the parse.
char *NextLine(char *buffer, size_t size, void *data)
{
    auto *source = static_cast<LineSource *>(data);
    // Below two bytes there is no room for a character and the end mark, and position would not
    // move on.
    if (source->position >= source->bytes.size() || size < 2)
        return nullptr;
    if (source->progress) {
        // Relaxed is enough, as no other data depends on the order of these numbers.
        source->progress->done.store(source->position, std::memory_order_relaxed);
        if (source->progress->cancel.load(std::memory_order_relaxed)) {
            source->cancelled = true;
            return nullptr;
        }
    }
    const char *begin = source->bytes.data() + source->position;
    const qsizetype left = source->bytes.size() - source->position;
    const qsizetype room = qsizetype(size) - 1;
    const void *newline = std::memchr(begin, '\n', size_t(std::min(left, room)));
    const qsizetype length = newline ? static_cast<const char *>(newline) - begin + 1
                                     : std::min(left, room);
    std::memcpy(buffer, begin, size_t(length));
    buffer[length] = '\0';
    source->position += length;
    return buffer;
}

// The number of times needle occurs in bytes.
int64_t CountOf(QByteArrayView bytes, QByteArrayView needle)
{
    // Counts raw bytes, so the words also count where they stand inside a description.
    int64_t count = 0;
    for (qsizetype at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

CalendarEventText TextOf(icalcomponent *event)
{
    CalendarEventText text;
    text.summary = Utf8(icalcomponent_get_summary(event));
    text.description = Utf8(icalcomponent_get_description(event));
    // Tells an event with an empty description from one without any.
    text.hasDescription = icalcomponent_get_first_property(event, ICAL_DESCRIPTION_PROPERTY) != nullptr;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char *name = icalproperty_get_x_name(p);
        const QString value = Utf8(icalproperty_get_x(p));
        // The note lies between "v1:" and a closing colon: "v1:abc:" has 7 characters, and 3 of
        // them from place 3 are "abc". The length test refuses a bare "v1:", whose one colon would
        // serve as both marks. With several such properties the last one counts.
        if (name && std::strcmp(name, kExactNoteProperty) == 0 && value.startsWith(u"v1:")
            && value.endsWith(u':') && value.size() >= 4)
            text.exactNote = value.sliced(3, value.size() - 4);
    }
    text.location = Utf8(icalcomponent_get_location(event));
    return text;
}

QString FirstError(icalcomponent *root)
{
    // libical notes its complaints as X-LIC-ERROR properties where it met them.
    std::vector<icalcomponent *> pending{root};
    // Walks the tree with a stack instead of recursion. The last child comes off first, so of
    // several errors the one returned is not necessarily the earliest in the file.
    while (!pending.empty()) {
        icalcomponent *component = pending.back();
        pending.pop_back();
        if (icalproperty *error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY))
            return Utf8(icalproperty_get_xlicerror(error));
        for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
             child; child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
            pending.push_back(child);
    }
    return QString();
}

} // namespace

// Tests run from cheap to costly, and the first that fails ends the parse with its message. The
// result is handed over only when every event has been taken in, so a refused file yields no
// partial series.
ICalendarEvents::ParseOutcome ICalendarEvents::Parse(QByteArrayView bytes, int64_t maxEvents,
                                                     WorkProgress *progress)
{
    ParseOutcome outcome;
    const QString notCalendar = QStringLiteral("iCalendarの形式ではないか、途中で切れています");
    QByteArrayView text = bytes;
    // A byte order mark would stand before BEGIN:VCALENDAR and spoil the first line.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // NextLine passes C strings, which a zero byte would cut short. The test of the ending catches
    // a file that broke off, which the parser might otherwise accept in part.
    if (text.contains('\0') || !text.trimmed().toByteArray().toUpper().endsWith("END:VCALENDAR")) {
        outcome.error = notCalendar;
        return outcome;
    }
    // Tested on the raw text, so a file with too many events is refused before a tree is built for
    // it.
    if (CountOf(text, "BEGIN:VEVENT") > maxEvents) {
        outcome.error = QStringLiteral("予定の数が多すぎます（%L1件まで）").arg(maxEvents);
        return outcome;
    }
    if (progress)
        progress->total.store(text.size(), std::memory_order_relaxed);
    // The parser keeps a pointer to source, which therefore has to stay in place until the parse
    // ends.
    LineSource source{text, 0, progress};
    icalparser *parser = icalparser_new();
    icalparser_set_gen_data(parser, &source);
    ComponentPtr root(icalparser_parse(parser, NextLine));
    icalparser_free(parser);
    // Asked before root is looked at: a cancelled parse may leave no tree or half of one, and
    // neither is an error of the file.
    if (source.cancelled) {
        outcome.cancelled = true;
        return outcome;
    }
    if (!root) {
        outcome.error = notCalendar;
        return outcome;
    }
    std::vector<icalcomponent *> calendars;
    // A single calendar comes back as the root itself; several in one file are put under an XROOT
    // component.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root.get());
    else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT)
        for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    if (calendars.empty()) {
        outcome.error = notCalendar;
        return outcome;
    }
    // One complaint by libical refuses the whole file.
    if (icalcomponent_count_errors(root.get()) > 0) {
        const QString detail = FirstError(root.get());
        outcome.error = detail.isEmpty()
            ? QStringLiteral("iCalendarの内容に誤りがあります")
            : QStringLiteral("iCalendarの内容に誤りがあります（%1）").arg(detail);
        return outcome;
    }

    std::unique_ptr<ICalendarEvents> events(new ICalendarEvents);
    Data &d = *events->d;
    // The name comes from the first calendar only, even when the file holds several.
    for (icalproperty *p = icalcomponent_get_first_property(calendars.front(), ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(calendars.front(), ICAL_X_PROPERTY)) {
        const char *name = icalproperty_get_x_name(p);
        if (name && qstricmp(name, "X-WR-CALNAME") == 0)
            d.calendarName = OneLine(Utf8(icalproperty_get_x(p)));
    }
    // Shared by all calendars of the file, so a UID found in two of them makes one series.
    std::map<QString, size_t> seriesOfUid;
    int64_t withoutUid = 0;
    for (icalcomponent *calendar : calendars)
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            const bool isOverride
                = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            const icaltimetype start = icalcomponent_get_dtstart(event);
            // A changed instance may lack a usable start, since Expand then falls back to its
            // RECURRENCE-ID.
            if (!isOverride && !UsableTime(start)) {
                outcome.error = QStringLiteral("日付のない予定があります");
                return outcome;
            }
            QString uid = Utf8(icalcomponent_get_uid(event));
            // Events without a UID must not merge into one series, so each gets a number. The
            // control character in front keeps these names apart from ordinary UIDs.
            if (uid.isEmpty())
                uid = QStringLiteral("\x01no-uid-%1").arg(++withoutUid);
            // The index is the place the new entry will have; both vectors must grow right after,
            // and together.
            auto [found, added] = seriesOfUid.try_emplace(uid, d.series.size());
            if (added) {
                d.series.emplace_back();
                d.parts.emplace_back();
                d.series.back().uid = uid;
                d.series.back().ownKind = KindFromUid(uid, d.series.back().ownDate);
            }
            // Taken after the vectors have grown, since growing may move their elements and leave
            // older references dangling.
            Series &series = d.series[found->second];
            Data::SeriesParts &parts = d.parts[found->second];
            if (isOverride) {
                parts.overrides.push_back(event);
                parts.overrideTexts.push_back(TextOf(event));
                // An override may come before its master in the file, or without one. The master's
                // branch therefore adds to recurs and does not reset it.
                series.recurs = true;
                continue;
            }
            if (parts.master)
                continue; // a second event of one UID: the first one counts
            parts.master = event;
            parts.masterText = TextOf(event);
            series.hasMaster = true;
            icalproperty *ruleProperty = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
            const bool hasDates = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) != nullptr;
            series.recurs = series.recurs || ruleProperty || hasDates;
            // These facts come from the first RRULE of the master; Expand follows each RRULE it
            // has.
            if (ruleProperty) {
                const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
                series.bounded = rule.count != 0 || !icaltime_is_null_time(rule.until);
                // Extra dates rule out a plain yearly event. The date is tested in 2000, a leap
                // year, so 29 February is accepted.
                series.plainYearly = !hasDates && IsPlainYearly(rule, start)
                    && IsValidDate(2000, start.month, start.day);
                series.month = start.month;
                series.day = start.day;
            }
        }
    // Moving the owner does not move the components, so the pointers stored above stay valid.
    d.root = std::move(root);
    outcome.events = std::move(events);
    return outcome;
}

namespace {

struct Duration {
    bool days = false; // a whole number of days (an all-day event)
    int64_t length = 0; // days, or seconds
    bool given = false; // DTEND or DURATION was there
};

// DTEND goes before DURATION. When DTEND is there but unusable, the event counts as having no
// length given.
Duration DurationOf(icalcomponent *event, const icaltimetype &start)
{
    Duration duration;
    duration.days = start.is_date;
    if (icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalcomponent_get_dtend(event);
        if (UsableTime(end)) {
            duration.given = true;
            // DTEND of an all-day event is the day after the last: 5 March to 7 March makes 2
            // days. For timed events UTC is used, as start and end may be in different zones.
            duration.length = start.is_date
                ? DayNumber(end.year, end.month, end.day) - DayNumber(start.year, start.month, start.day)
                : UtcSeconds(end) - UtcSeconds(start);
        }
    } else if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype value = icalproperty_get_duration(p);
        if (!icaldurationtype_is_bad_duration(value)) {
            duration.given = true;
            const int64_t days = int64_t(value.weeks) * 7 + value.days;
            const int64_t seconds = days * kSecondsPerDay + int64_t(value.hours) * 3600
                + int64_t(value.minutes) * 60 + value.seconds;
            // For an all-day event only weeks and days count: P1W2D makes 9 days, and hours are
            // dropped.
            duration.length = (value.is_neg ? -1 : 1) * (start.is_date ? days : seconds);
        }
    }
    // An end before the start is taken as no length.
    if (duration.length < 0)
        duration.length = 0;
    // An all-day event covers at least its own day.
    if (start.is_date && duration.length == 0)
        duration.length = 1;
    return duration;
}

// The occurrence of an instance starting at start.
EventOccurrence OccurrenceAt(const icaltimetype &start, const Duration &duration)
{
    EventOccurrence occurrence;
    if (start.is_date) {
        occurrence.firstDay = DayNumber(start.year, start.month, start.day);
        // The last day is inclusive: 2 days from 5 March end on 6 March. The minutes keep their
        // initial values, as there is no time of day.
        occurrence.lastDay = occurrence.firstDay + std::max<int64_t>(duration.length, 1) - 1;
        return occurrence;
    }
    // The day is the Japanese one, which may differ from the day in the file: 4 March 20:00 UTC is
    // 5 March, minute 300 (05:00).
    const int64_t begin = UtcSeconds(start) + kJstOffsetSeconds;
    occurrence.firstDay = FloorDiv(begin, kSecondsPerDay);
    occurrence.startMinute = int((begin - occurrence.firstDay * kSecondsPerDay) / 60);
    // Without a length only the start is known, so endMinute is left unset.
    if (!duration.given || duration.length == 0) {
        occurrence.lastDay = occurrence.firstDay;
        return occurrence;
    }
    const int64_t end = begin + duration.length;
    occurrence.lastDay = FloorDiv(end, kSecondsPerDay);
    occurrence.endMinute = int((end - occurrence.lastDay * kSecondsPerDay) / 60);
    // 22:00 to midnight ends at minute 0 of the next day and becomes minute 1440 of the first. The
    // second condition spares an event of some seconds at 00:00, which ends in minute 0 of its own
    // day.
    if (occurrence.endMinute == 0 && occurrence.lastDay > occurrence.firstDay) {
        // Ends at midnight: the day after is not covered.
        --occurrence.lastDay;
        occurrence.endMinute = 24 * 60;
    }
    return occurrence;
}

// Both ranges include their ends, so a single shared day is enough.
bool Touches(const EventOccurrence &occurrence, int64_t from, int64_t to)
{
    return occurrence.lastDay >= from && occurrence.firstDay <= to;
}

// Instances an event names beside its rule (RDATE), or leaves out (EXDATE).
std::vector<icaltimetype> DatesOf(icalcomponent *event, icalproperty_kind kind,
                                  const icaltimetype &start)
{
    std::vector<icaltimetype> dates;
    for (icalproperty *p = icalcomponent_get_first_property(event, kind); p;
         p = icalcomponent_get_next_property(event, kind)) {
        icaltimetype when;
        if (kind == ICAL_RDATE_PROPERTY) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            // An RDATE may hold a period instead of a time. Only its start is used; the length
            // stays that of the event.
            when = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        } else {
            when = icalproperty_get_exdate(p);
        }
        if (!UsableTime(when))
            continue;
        if (!when.zone && !icaltime_is_utc(when))
            when.zone = start.zone; // a TZID the property left out is its event's
        dates.push_back(when);
    }
    return dates;
}

} // namespace

// from and to are day numbers in Japanese time, both included. Visits do not come in date order:
// the start, then each rule, the extra dates and last the overrides. On Exhausted or Cancelled
// some occurrences may already have been visited, so the caller must not take them for the full
// series. An index out of range throws std::out_of_range.
ICalendarEvents::Expansion ICalendarEvents::Expand(
    size_t index, int64_t from, int64_t to, ExpansionBudget &budget,
    const std::function<void(const EventOccurrence &)> &visit, const std::atomic<bool> *cancel) const
{
    const Data::SeriesParts &parts = d->parts.at(index);
    // This leaves out the overrides as well, even those not cancelled themselves.
    if (parts.master && IsCancelled(parts.master))
        return Expansion::Complete; // the whole series is called off
    // Collected before the master is expanded, so the original of a changed instance is skipped.
    // Cancelled overrides are in it too: they remove the instance and put nothing in its place.
    std::set<InstanceKey> overridden;
    for (icalcomponent *instance : parts.overrides)
        overridden.insert(KeyOf(icalcomponent_get_recurrenceid(instance)));

    if (parts.master) {
        icalcomponent *event = parts.master;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        const Duration duration = DurationOf(event, start);
        std::set<InstanceKey> excluded;
        std::set<int64_t> excludedDays; // EXDATE given as dates
        for (const icaltimetype &when : DatesOf(event, ICAL_EXDATE_PROPERTY, start)) {
            // A bare date against a timed event excludes each instance on that day, in the event's
            // own zone. KeyOf would not match them, as a date and a time differ.
            if (when.is_date && !start.is_date)
                excludedDays.insert(DayNumber(when.year, when.month, when.day));
            else
                excluded.insert(KeyOf(when));
        }
        // The start, the rules and the extra dates may name the same instance; it is visited once.
        std::set<InstanceKey> seen;
        auto take = [&](const icaltimetype &when) {
            const InstanceKey key = KeyOf(when);
            if (!seen.insert(key).second || overridden.count(key) || excluded.count(key)
                || excludedDays.count(DayNumber(when.year, when.month, when.day)))
                return;
            EventOccurrence occurrence = OccurrenceAt(when, duration);
            occurrence.text = &parts.masterText;
            if (Touches(occurrence, from, to))
                visit(occurrence);
        };
        // Instances may start before from and still reach into it.
        const int64_t reach = duration.days ? duration.length : duration.length / kSecondsPerDay + 1;
        const int64_t wallFrom = (from - reach - 2) * kSecondsPerDay;
        const int64_t wallTo = (to + 2) * kSecondsPerDay - 1;
        // The start counts as an instance even if the rule does not give it; RuleEngine delivers
        // only later ones.
        take(start);
        bool complete = true;
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p && complete;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
            // Each rule draws on the same budget, and the first that does not finish stops the
            // loop.
            complete = ExpandRule(icalproperty_get_rrule(p), start, wallFrom, wallTo, budget,
                                  [&](const icaltimetype &when) {
                                      take(when);
                                      return true;
                                  },
                                  cancel);
        }
        for (const icaltimetype &when : DatesOf(event, ICAL_RDATE_PROPERTY, start)) {
            if (!complete)
                break;
            // Extra dates cost as much as rule instances, so a long RDATE list is held to the same
            // limit.
            --budget.occurrences;
            complete = !budget.Exhausted();
            if (complete)
                take(when);
        }
        // ExpandRule gives false for both reasons; the flag tells them apart, and cancelling goes
        // first.
        if (!complete)
            return cancel && cancel->load() ? Expansion::Cancelled : Expansion::Exhausted;
    }

    // Runs without a master too, so a file that holds only changed instances still gives
    // occurrences.
    for (size_t i = 0; i < parts.overrides.size(); ++i) {
        icalcomponent *instance = parts.overrides[i];
        if (IsCancelled(instance))
            continue;
        --budget.occurrences;
        if (budget.Exhausted())
            return Expansion::Exhausted;
        const icaltimetype id = icalcomponent_get_recurrenceid(instance);
        icaltimetype start = icalcomponent_get_dtstart(instance);
        // Without a start of its own the instance stays at the time it had in the series.
        if (!UsableTime(start))
            start = id;
        if (!UsableTime(start))
            continue;
        // The length is the override's own and is not inherited from the master.
        EventOccurrence occurrence = OccurrenceAt(start, DurationOf(instance, start));
        // Set for overrides only; it names the original time, not the one the instance was moved
        // to.
        occurrence.recurrenceId = UsableTime(id) ? RecurrenceIdText(id) : QString();
        occurrence.text = &parts.overrideTexts[i];
        if (Touches(occurrence, from, to))
            visit(occurrence);
    }
    // A cancel that came in during the overrides is reported here, even if everything has been
    // visited.
    if (cancel && cancel->load())
        return Expansion::Cancelled;
    return Expansion::Complete;
}
