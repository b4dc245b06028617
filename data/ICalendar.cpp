#include "data/ICalendar.h"

#include <libical/ical.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include <QFile>

#include "calendar/DateUtil.h"
#include "data/DataMaintenance.h"
#include "data/EntryKey.h"

namespace {

constexpr int kJstOffsetHours = 9;
// The last day notes can be put on; recurrences are expanded up to it.
constexpr int kLastYear = 2100;
// Anniversaries have no year; a yearly event needs one to start in. 1904 is
// the first leap year of the calendar's range, so that 29 February exists.
constexpr int kAnniversaryYear = 1900;
constexpr int kLeapDayAnniversaryYear = 1904;
const char *const kUidDomain = "@kalvoran";

struct Civil {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const Civil &) const = default;
};

// Kind, year, month, day of a data line; false when the line is no exportable
// note (kinds 0..2, all digits, an existing date, text after the "=").
bool ReadDataLine(const QString &line, int &kind, Civil &date)
{
    if (line.size() < kEntryKeyLength + 2 || line.at(kEntryKeyLength) != QLatin1Char('='))
        return false;
    for (qsizetype i = 0; i < kEntryKeyLength; ++i)
        if (!line.at(i).isDigit() || line.at(i).unicode() > u'9')
            return false;
    kind = QStringView(line).first(2).toInt();
    date = {QStringView(line).sliced(2, 4).toInt(), QStringView(line).sliced(6, 2).toInt(),
            QStringView(line).sliced(8, 2).toInt()};
    if (kind == kAnniversaryKind)
        return date.year == 0 && IsValidDate(2000, date.month, date.day);
    return (kind == kSchedule1Kind || kind == kSchedule2Kind) && date.year >= 1
        && IsValidDate(date.year, date.month, date.day);
}

icaltimetype DateValue(const Civil &date)
{
    icaltimetype value = icaltime_null_date();
    value.year = date.year;
    value.month = date.month;
    value.day = date.day;
    value.is_date = 1;
    return value;
}

struct ComponentDeleter {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

QString Utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The note of an event: the description when it repeats the summary as its
// first line (as this program writes it), else summary and description.
QString EventText(icalcomponent *event)
{
    const QString summary = Utf8(icalcomponent_get_summary(event)).trimmed();
    const QString description = Utf8(icalcomponent_get_description(event));
    if (description.trimmed().isEmpty())
        return summary;
    if (summary.isEmpty())
        return description;
    qsizetype lineEnd = 0;
    while (lineEnd < description.size() && description.at(lineEnd) != QLatin1Char('\n')
           && description.at(lineEnd) != QLatin1Char('\r'))
        ++lineEnd;
    if (QStringView(description).first(lineEnd).trimmed() == summary)
        return description;
    return summary + QLatin1Char('\n') + description;
}

// The JST day of a start (or occurrence) and, for a timed one, "hh:mm ".
Civil LocalDay(icaltimetype time, QString *timePrefix)
{
    if (time.is_date || (!time.zone && !icaltime_is_utc(time))) {
        // A date, or a floating time: the same wall clock everywhere.
        if (!time.is_date && timePrefix)
            *timePrefix = QStringLiteral("%1:%2 ").arg(time.hour, 2, 10, QLatin1Char('0'))
                              .arg(time.minute, 2, 10, QLatin1Char('0'));
        return {time.year, time.month, time.day};
    }
    icaltimetype utc = icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
    icaltime_adjust(&utc, 0, kJstOffsetHours, 0, 0);
    if (timePrefix)
        *timePrefix = QStringLiteral("%1:%2 ").arg(utc.hour, 2, 10, QLatin1Char('0'))
                          .arg(utc.minute, 2, 10, QLatin1Char('0'));
    return {utc.year, utc.month, utc.day};
}

// A rule that repeats the start's month and day every year, without end.
bool IsPlainYearly(const icalrecurrencetype &rule, const icaltimetype &start)
{
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.count != 0 || !icaltime_is_null_time(rule.until)
        || rule.interval > 1)
        return false;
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
// + kUidDomain), or kind -1.
int KindFromUid(icalcomponent *event, Civil &date)
{
    const char *uid = icalcomponent_get_uid(event);
    if (!uid)
        return -1;
    const std::string_view text(uid);
    if (text.size() != kEntryKeyLength + std::strlen(kUidDomain) || !text.ends_with(kUidDomain))
        return -1;
    int digits[kEntryKeyLength];
    for (qsizetype i = 0; i < kEntryKeyLength; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        digits[i] = text[i] - '0';
    }
    const int kind = digits[0] * 10 + digits[1];
    if (kind > kAnniversaryKind)
        return -1;
    date = {digits[2] * 1000 + digits[3] * 100 + digits[4] * 10 + digits[5], digits[6] * 10 + digits[7],
            digits[8] * 10 + digits[9]};
    return kind;
}

bool UsableDay(const Civil &day)
{
    return day.year >= 1 && day.year <= 9999 && IsValidDate(day.year, day.month, day.day);
}

QString DataLine(int kind, const Civil &day, const QString &storedText)
{
    return EntryKey(unsigned(kind), unsigned(day.year), unsigned(day.month), unsigned(day.day))
        + QLatin1Char('=') + storedText;
}

// The notes of one event; false when the event has no start.
bool ReadEvent(icalcomponent *event, QStringList &lines, int &taken)
{
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
        return false;
    const QString text = ToStoredText(EventText(event));
    if (text.isEmpty())
        return true; // nothing to note; a note is never empty

    Civil ownDate;
    const int ownKind = KindFromUid(event, ownDate);
    if (ownKind == kAnniversaryKind && IsValidDate(2000, ownDate.month, ownDate.day)) {
        lines.append(DataLine(kAnniversaryKind, {0, ownDate.month, ownDate.day}, text));
        ++taken;
        return true;
    }
    const int kind = ownKind == kSchedule2Kind ? kSchedule2Kind : kSchedule1Kind;

    icalproperty *ruleProperty = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!ruleProperty) {
        QString prefix;
        const Civil day = LocalDay(start, &prefix);
        if (!UsableDay(day))
            return true;
        lines.append(DataLine(kind, day, prefix + text));
        ++taken;
        return true;
    }

    const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    if (IsPlainYearly(rule, start)) {
        const Civil day = LocalDay(start, nullptr);
        if (!IsValidDate(2000, day.month, day.day))
            return true;
        lines.append(DataLine(kAnniversaryKind, {0, day.month, day.day}, text));
        ++taken;
        return true;
    }

    // Other recurrences: a note on each occurrence, excluded dates left out.
    std::set<Civil> excluded;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        icaltimetype when = icalproperty_get_exdate(p);
        if (!when.zone && !icaltime_is_utc(when))
            when.zone = start.zone;
        excluded.insert(LocalDay(when, nullptr));
    }
    icalrecur_iterator *iterator = icalrecur_iterator_new(rule, start);
    if (!iterator)
        return true;
    int occurrences = 0;
    for (icaltimetype when = icalrecur_iterator_next(iterator);
         !icaltime_is_null_time(when) && occurrences < kMaxOccurrences;
         when = icalrecur_iterator_next(iterator)) {
        when.zone = start.zone;
        QString prefix;
        const Civil day = LocalDay(when, &prefix);
        if (day.year > kLastYear)
            break;
        if (excluded.count(day) || !UsableDay(day))
            continue;
        lines.append(DataLine(kind, day, prefix + text));
        ++occurrences;
    }
    icalrecur_iterator_free(iterator);
    if (occurrences > 0)
        ++taken;
    return true;
}

} // namespace

ICalendarExport ExportICalendar(const QStringList &dataList, const QDateTime &stamp)
{
    // One event per key; same-key lines joined as a merge joins them.
    std::map<QString, QStringList> lines;
    for (const QString &line : dataList) {
        int kind = 0;
        Civil date;
        if (ReadDataLine(line, kind, date))
            lines[line.first(kEntryKeyLength)].append(line);
    }
    std::map<QString, QString> notes;
    for (auto &[key, sameKey] : lines) {
        if (sameKey.size() > 1) {
            SortDataList(sameKey);
            JoinSameKeyLines(sameKey);
        }
        notes.emplace(key, sameKey.constFirst().sliced(kEntryKeyLength + 1));
    }

    ComponentPtr calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Kalvoran//Kalvoran//JA"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype dtstamp = icaltime_from_timet_with_zone(
        time_t(stamp.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());

    ICalendarExport result;
    for (const auto &[key, storedText] : notes) {
        int kind = 0;
        Civil date;
        ReadDataLine(key + QLatin1Char('=') + storedText, kind, date);
        const bool anniversary = kind == kAnniversaryKind;
        if (anniversary)
            date.year = date.month == 2 && date.day == 29 ? kLeapDayAnniversaryYear : kAnniversaryYear;
        const QString description = FromStoredText(storedText, u"\n");
        const QString summary = description.section(QLatin1Char('\n'), 0, 0);

        icalcomponent *event = icalcomponent_new_vevent();
        icalcomponent_add_property(event, icalproperty_new_uid((key + QLatin1String(kUidDomain)).toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(DateValue(date)));
        icaltimetype end = DateValue(date);
        icaltime_adjust(&end, 1, 0, 0, 0);
        icalcomponent_add_property(event, icalproperty_new_dtend(end));
        icalcomponent_add_property(event, icalproperty_new_summary(summary.toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_description(description.toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        if (anniversary) {
            icalrecurrencetype rule;
            icalrecurrencetype_clear(&rule);
            rule.freq = ICAL_YEARLY_RECURRENCE;
            icalcomponent_add_property(event, icalproperty_new_rrule(rule));
        }
        icalcomponent_add_component(calendar.get(), event);
        ++result.count;
    }
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    result.text = QByteArray(text);
    std::free(text);
    return result;
}

ICalendarImport ReadICalendar(const QByteArray &bytes)
{
    ICalendarImport result;
    const QString notCalendar = QStringLiteral("iCalendarの形式ではないか、途中で切れています");
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.contains('\0') || !text.trimmed().toUpper().endsWith("END:VCALENDAR")) {
        result.error = notCalendar;
        return result;
    }
    ComponentPtr root(icalparser_parse_string(text.constData()));
    if (!root) {
        result.error = notCalendar;
        return result;
    }
    std::vector<icalcomponent *> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root.get());
    else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT)
        for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    if (calendars.empty()) {
        result.error = notCalendar;
        return result;
    }
    if (icalcomponent_count_errors(root.get()) > 0) {
        result.error = QStringLiteral("iCalendarの内容に誤りがあります");
        return result;
    }
    for (icalcomponent *calendar : calendars)
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            if (!ReadEvent(event, result.lines, result.count)) {
                result.lines.clear();
                result.count = 0;
                result.error = QStringLiteral("日付のない予定があります");
                return result;
            }
    result.ok = true;
    return result;
}

bool ExportICalendarFile(const QStringList &dataList, const QString &path,
                         const QDateTime &stamp, MessageSink &sink, const QString &notesFile)
{
    const ICalendarExport exported = ExportICalendar(dataList, stamp);
    if (exported.count == 0) {
        sink.WarningMessage(QStringLiteral("書き出すデータがありません"));
        return false;
    }
    if (path.isEmpty()
        || !WriteFileAtomically(path, exported.text, nullptr, {}, NamedCopyOf(notesFile))) {
        sink.ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(path));
        return false;
    }
    sink.InfoMessage(QStringLiteral("%1個の項目を書き出しました").arg(exported.count));
    return true;
}

std::optional<int> ImportICalendarFile(ScheduleData &data, const QString &path, MessageSink &sink,
                                       const QLocale &locale)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        sink.ErrorMessage(QStringLiteral(" [%1] を読み込めません").arg(path));
        return std::nullopt;
    }
    const ICalendarImport read = ReadICalendar(file.readAll());
    if (!read.ok) {
        sink.ErrorMessage(QStringLiteral(" [%1] を取り込めません\n%2").arg(path, read.error));
        return std::nullopt;
    }
    if (read.count == 0)
        return 0;
    QStringList merged = data.DataList;
    merged.append(read.lines);
    SortDataList(merged, locale);
    JoinSameKeyLines(merged);
    data.DataList = std::move(merged);
    data.DataModified = true;
    return read.count;
}

void ReportICalendarImport(int count, MessageSink &sink)
{
    if (count < 1)
        sink.WarningMessage(QStringLiteral("取り込む予定がありません"));
    else
        sink.InfoMessage(QStringLiteral("%1個の項目を取り込みました").arg(count));
}
