#include "data/OtherCalendars.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/ICalendar.h"
#include "data/ICalendarEvents.h"
#include "data/TextFile.h"

namespace {

constexpr int64_t kMonthsPerYear = 12;

int64_t MonthIndexOf(const CalDate &day)
{
    return int64_t(day.year) * kMonthsPerYear + day.month - 1;
}

CalDate FirstOfMonth(int64_t monthIndex)
{
    return {uint16_t(monthIndex / kMonthsPerYear), uint16_t(monthIndex % kMonthsPerYear + 1), 1};
}

bool InCalendarRange(const CalDate &day)
{
    return day.year >= kFirstCalendarDay.year && day.year <= kLastCalendarDay.year
        && IsValidDate(day.year, day.month, day.day);
}

bool Holds(const CalendarEventText &text, const QString &wanted)
{
    return text.summary.contains(wanted) || text.location.contains(wanted)
        || text.description.contains(wanted);
}

// A file name of its own for a copy: the original's name, made safe, with
// a number when another calendar has it already.
QString CopyNameFor(const QString &path, const QString &folder)
{
    QString stem = QFileInfo(path).completeBaseName();
    stem.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (stem.isEmpty() || stem.startsWith(QLatin1Char('.')))
        stem.prepend(QStringLiteral("calendar"));
    stem.truncate(64);
    QString name = stem + QStringLiteral(".ics");
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++n)
        name = stem + QStringLiteral("-%1.ics").arg(n);
    return name;
}

} // namespace

CalendarSource::CalendarSource() = default;
CalendarSource::~CalendarSource() = default;

std::shared_ptr<CalendarSource> CalendarSource::FromICalendar(QByteArrayView text, QString *error)
{
    ICalendarEvents::ParseOutcome parsed = ICalendarEvents::Parse(text, kMaxCalendarEvents);
    if (!parsed.events) {
        if (error)
            *error = parsed.error;
        return nullptr;
    }
    std::shared_ptr<CalendarSource> source(new CalendarSource);
    source->name = parsed.events->CalendarName();
    source->events = std::move(parsed.events);
    return source;
}

std::shared_ptr<CalendarSource> CalendarSource::FromICalendarObjects(const QList<QByteArray> &objects,
                                                                     QString *error)
{
    QByteArray joined;
    for (const QByteArray &object : objects) {
        joined += object.trimmed();
        joined += "\r\n";
    }
    if (joined.isEmpty())
        joined = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kalvoran//Kalvoran//JA\r\nEND:VCALENDAR\r\n";
    return FromICalendar(joined, error);
}

int CalendarSource::EventCount() const
{
    return int(events->AllSeries().size());
}

QString CalendarSource::CalendarName() const
{
    return name;
}

const std::vector<QStringList> &CalendarSource::Month(int64_t monthIndex) const
{
    const auto found = months.find(monthIndex);
    if (found != months.end())
        return found->second;
    const CalDate first = FirstOfMonth(monthIndex);
    const int length = MonthDays(first.year, first.month);
    const int64_t from = DayNumber(first);
    const int64_t to = from + length - 1;
    // Per day: the sort key of each line (all-day first, then by start).
    std::vector<std::vector<std::pair<int, QString>>> days(static_cast<size_t>(length));
    // Each event may spend a share of the month's budget, so that a few
    // hostile rules cannot hide the ordinary events after them.
    ExpansionBudget month{kMonthOccurrenceBudget, kMonthWorkBudget};
    for (size_t i = 0; i < events->AllSeries().size() && !month.Exhausted(); ++i) {
        ExpansionBudget share{std::min(month.occurrences, kMonthOccurrenceBudget / 4),
                              std::min(month.work, kMonthWorkBudget / 64)};
        const ExpansionBudget given = share;
        events->Expand(i, from, to, share, [&](const EventOccurrence &occurrence) {
            for (int64_t day = std::max(occurrence.firstDay, from);
                 day <= std::min(occurrence.lastDay, to); ++day) {
                const int order = occurrence.startMinute < 0 || day > occurrence.firstDay
                    ? -1
                    : occurrence.startMinute;
                days[size_t(day - from)].emplace_back(order, OccurrenceDayLine(occurrence, day));
            }
        });
        month.occurrences -= given.occurrences - std::max<int64_t>(share.occurrences, 0);
        month.work -= given.work - std::max<int64_t>(share.work, 0);
    }
    std::vector<QStringList> lines(static_cast<size_t>(length));
    for (size_t d = 0; d < days.size(); ++d) {
        std::stable_sort(days[d].begin(), days[d].end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &entry : days[d])
            lines[d].append(std::move(entry.second));
    }
    return months.emplace(monthIndex, std::move(lines)).first->second;
}

QStringList CalendarSource::LinesOn(const CalDate &day) const
{
    if (!InCalendarRange(day))
        return {};
    return Month(MonthIndexOf(day)).at(size_t(day.day - 1));
}

std::vector<CalendarSource::Hit> CalendarSource::Find(const QString &text, const CalDate &today) const
{
    std::vector<Hit> hits;
    if (text.isEmpty())
        return hits;
    const int64_t now = DayNumber(today);
    const int64_t first = DayNumber(kFirstCalendarDay);
    const int64_t last = DayNumber(kLastCalendarDay);
    ExpansionBudget budget{kMonthOccurrenceBudget * 10, kMonthWorkBudget * 10};
    const auto &allSeries = events->AllSeries();
    for (size_t i = 0; i < allSeries.size() && !budget.Exhausted(); ++i) {
        const std::vector<const CalendarEventText *> texts = events->Texts(i);
        if (std::none_of(texts.begin(), texts.end(),
                         [&](const CalendarEventText *t) { return Holds(*t, text); }))
            continue;
        // The first occurrence from today on, or else the last before it.
        std::optional<std::pair<int64_t, QString>> next, previous;
        events->Expand(i, first, last, budget, [&](const EventOccurrence &occurrence) {
            if (!Holds(*occurrence.text, text))
                return;
            if (occurrence.lastDay >= now) {
                const int64_t day = std::max(occurrence.firstDay, now);
                if (!next || day < next->first)
                    next.emplace(day, OccurrenceDayLine(occurrence, day));
            } else if (!previous || occurrence.lastDay > previous->first) {
                previous.emplace(occurrence.lastDay, OccurrenceDayLine(occurrence, occurrence.lastDay));
            }
        });
        const auto &chosen = next ? next : previous;
        if (chosen)
            hits.push_back({DateOfDayNumber(chosen->first), chosen->second});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        return DayNumber(a.day) < DayNumber(b.day);
    });
    return hits;
}

// ---- OtherCalendars ---------------------------------------------------------

int OtherCalendars::IndexOf(const QString &id) const
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return int(i);
    return -1;
}

int OtherCalendars::Put(OtherCalendar calendar)
{
    const int index = IndexOf(calendar.id);
    if (index >= 0) {
        list[size_t(index)] = std::move(calendar);
        return index;
    }
    list.push_back(std::move(calendar));
    return int(list.size()) - 1;
}

QStringList OtherCalendars::InfoLines(const CalDate &day) const
{
    QStringList lines;
    for (const OtherCalendar &calendar : list) {
        if (!calendar.visible || !calendar.source)
            continue;
        for (const QString &line : calendar.source->LinesOn(day))
            lines.append(QStringLiteral("【%1】").arg(calendar.name) + line);
    }
    return lines;
}

int OtherCalendars::FirstWithEventsOn(const CalDate &day) const
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].visible && list[i].source && !list[i].source->LinesOn(day).isEmpty())
            return int(i);
    return -1;
}

QStringList OtherCalendars::FindLines(const QString &text, const CalDate &today) const
{
    QStringList lines;
    for (const OtherCalendar &calendar : list) {
        if (!calendar.visible || !calendar.source)
            continue;
        for (const CalendarSource::Hit &hit : calendar.source->Find(text, today))
            lines.append(QString::asprintf("03%04u%02u%02u=", hit.day.year, hit.day.month, hit.day.day)
                         + QStringLiteral("【%1】").arg(calendar.name) + hit.line);
    }
    return lines;
}

QString OtherCalendarsFolder(const QString &settingsDir)
{
    return QDir(settingsDir).filePath(QStringLiteral("Calendars"));
}

std::optional<int> AddCalendarFile(OtherCalendars &calendars, const QString &path,
                                   const QString &folder, MessageSink &sink)
{
    const std::optional<QByteArray> bytes = ReadICalendarFile(path, sink);
    if (!bytes)
        return std::nullopt;
    QString error;
    std::shared_ptr<CalendarSource> source = CalendarSource::FromICalendar(*bytes, &error);
    if (!source) {
        sink.ErrorMessage(QStringLiteral(" [%1] を取り込めません\n%2").arg(path, error));
        return std::nullopt;
    }
    const QString origin = QFileInfo(path).absoluteFilePath();
    int index = -1;
    for (size_t i = 0; i < calendars.list.size(); ++i)
        if (!calendars.list[i].copyPath.isEmpty() && calendars.list[i].origin == origin)
            index = int(i);
    OtherCalendar calendar = index >= 0 ? calendars.list[size_t(index)] : OtherCalendar();
    if (index < 0) {
        if (!QDir().mkpath(folder)) {
            sink.ErrorMessage(QStringLiteral("ディレクトリ [%1] が存在しません\n設定を確認してください").arg(folder));
            return std::nullopt;
        }
        calendar.id = CopyNameFor(path, folder);
        calendar.copyPath = QDir(folder).filePath(calendar.id);
        calendar.origin = origin;
        calendar.name = source->CalendarName().isEmpty() ? QFileInfo(path).completeBaseName()
                                                         : source->CalendarName();
    }
    QString writeError;
    if (!WriteFileAtomically(calendar.copyPath, *bytes, &writeError)) {
        sink.ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(calendar.copyPath));
        return std::nullopt;
    }
    calendar.source = std::move(source);
    return calendars.Put(std::move(calendar));
}

void RemoveCalendar(OtherCalendars &calendars, int index)
{
    if (index < 0 || size_t(index) >= calendars.list.size())
        return;
    const QString copy = calendars.list[size_t(index)].copyPath;
    calendars.list.erase(calendars.list.begin() + index);
    if (!copy.isEmpty())
        QFile::remove(copy);
}

void LoadCalendarCopies(OtherCalendars &calendars)
{
    for (OtherCalendar &calendar : calendars.list) {
        if (calendar.copyPath.isEmpty())
            continue;
        const std::optional<QByteArray> bytes = ReadRegularFile(calendar.copyPath, kMaxICalendarFileBytes);
        calendar.source = bytes ? CalendarSource::FromICalendar(*bytes) : nullptr;
    }
}
