#include "data/ICalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "calendar/DateUtil.h"
#include "calendar/ProgramClock.h"
#include "data/DataMaintenance.h"
#include "data/EntryKey.h"
#include "data/ImportRecord.h"
#include "data/TextFile.h"

namespace {

// Anniversaries have no year; a yearly event needs one to start in. 1904 is
// the first leap year of the calendar's range, so that 29 February exists.
constexpr int kAnniversaryYear = 1900;
constexpr int kLeapDayAnniversaryYear = 1904;
const char *const kUidDomain = "@kalvoran";

// "v1:" + the stored note + ":": the frame keeps blanks at either end,
// which libical would trim from a value.
QString ExactNoteValue(const QString &storedText)
{
    return QStringLiteral("v1:") + storedText + QLatin1Char(':');
}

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

// Backslash, semicolon, comma and line break escaped, as TEXT values want;
// appended to to. utf8 is scratch space, kept between calls.
void AppendEscapedText(QByteArray &to, QStringView text, QByteArray &utf8)
{
    utf8 = text.toUtf8(); // a lone surrogate becomes "?", as everywhere else
    const char *const end = utf8.constEnd();
    const char *run = utf8.constData();
    for (const char *p = run; p != end; ++p) {
        const char c = *p;
        if (c != '\\' && c != ';' && c != ',' && c != '\n' && c != '\r')
            continue;
        to.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '\\': to += "\\\\"; break;
        case ';': to += "\\;"; break;
        case ',': to += "\\,"; break;
        case '\n': to += "\\n"; break;
        default: break; // CR: the LF beside it stands for the break
        }
    }
    to.append(run, end - run);
}

// line emptied, its room kept, and started with the property's name.
void StartLine(QByteArray &line, const char *name)
{
    line.truncate(0);
    line += name;
}

// One content line, folded after at most 75 octets, never inside a
// character, then CR LF.
void AppendContentLine(QByteArray &out, QByteArrayView line)
{
    qsizetype start = 0;
    qsizetype limit = 75;
    while (line.size() - start > limit) {
        qsizetype cut = start + limit;
        while (cut > start && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.sliced(start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = 74; // the leading blank of a continuation counts
    }
    out += line.sliced(start);
    out += "\r\n";
}

QByteArray DateText(const Civil &date)
{
    QByteArray text(8, '0');
    int value = date.year * 10000 + date.month * 100 + date.day; // years 1900..2100
    for (qsizetype i = 7; i >= 0; --i, value /= 10)
        text[i] = char('0' + value % 10);
    return text;
}

Civil NextDay(const Civil &date)
{
    Civil next = date;
    if (++next.day > MonthDays(next.year, next.month)) {
        next.day = 1;
        if (++next.month > 12) {
            next.month = 1;
            ++next.year;
        }
    }
    return next;
}



} // namespace

ICalendarExport ExportICalendar(const QStringList &dataList, const QDateTime &stamp)
{
    // One event per key, in key order; same-key lines joined as a merge
    // joins them. Keys are ten digits, so their number sorts as they do.
    struct Note {
        uint32_t key;
        int kind;
        Civil date;
        qsizetype line;
    };
    std::vector<Note> found;
    found.reserve(size_t(dataList.size()));
    for (qsizetype i = 0; i < dataList.size(); ++i) {
        int kind = 0;
        Civil date;
        if (ReadDataLine(dataList[i], kind, date))
            found.push_back({uint32_t(kind) * 100'000'000u
                                 + uint32_t(date.year * 10000 + date.month * 100 + date.day),
                             kind, date, i});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Note &a, const Note &b) { return a.key < b.key; });

    // Written here rather than through libical's components: for 100,000
    // notes its allocations cost several times the whole export.
    ICalendarExport result;
    QByteArray &out = result.text;
    out.reserve(qsizetype(found.size()) * 260 + 128);
    AppendContentLine(out, "BEGIN:VCALENDAR");
    AppendContentLine(out, "VERSION:2.0");
    AppendContentLine(out, "PRODID:-//Kalvoran//Kalvoran//JA");
    AppendContentLine(out, "CALSCALE:GREGORIAN");
    const QByteArray dtstamp = "DTSTAMP:"
        + stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    QByteArray line, scratch;
    QStringList sameKey;
    for (size_t first = 0; first < found.size();) {
        size_t next = first + 1;
        while (next < found.size() && found[next].key == found[first].key)
            ++next;
        const QString &firstLine = dataList[found[first].line];
        QString joined;
        if (next - first > 1) {
            sameKey.clear();
            for (size_t i = first; i < next; ++i)
                sameKey.append(dataList[found[i].line]);
            SortDataList(sameKey);
            JoinSameKeyLines(sameKey);
            joined = sameKey.constFirst();
        }
        const QStringView key = QStringView(firstLine).first(kEntryKeyLength);
        const QStringView storedText =
            QStringView(next - first > 1 ? joined : firstLine).sliced(kEntryKeyLength + 1);
        const bool anniversary = found[first].kind == kAnniversaryKind;
        Civil date = found[first].date;
        first = next;
        if (anniversary)
            date.year = date.month == 2 && date.day == 29 ? kLeapDayAnniversaryYear : kAnniversaryYear;
        // The title once: the first line; the lines after it, if any, below.
        const QString whole = FromStoredText(storedText, u"\n");
        const qsizetype lineEnd = whole.indexOf(QLatin1Char('\n'));
        const QStringView summary = lineEnd < 0 ? QStringView(whole) : QStringView(whole).first(lineEnd);
        const QStringView rest = lineEnd < 0 ? QStringView() : QStringView(whole).sliced(lineEnd + 1);

        AppendContentLine(out, "BEGIN:VEVENT");
        StartLine(line, "UID:");
        AppendEscapedText(line, key, scratch);
        line += kUidDomain;
        AppendContentLine(out, line);
        AppendContentLine(out, dtstamp);
        StartLine(line, "DTSTART;VALUE=DATE:");
        line += DateText(date);
        AppendContentLine(out, line);
        StartLine(line, "DTEND;VALUE=DATE:");
        line += DateText(NextDay(date));
        AppendContentLine(out, line);
        // Readers trim the blanks around a value and drop an empty one.
        if (!summary.trimmed().isEmpty()) {
            StartLine(line, "SUMMARY:");
            AppendEscapedText(line, summary, scratch);
            AppendContentLine(out, line);
        }
        if (!rest.trimmed().isEmpty()) {
            StartLine(line, "DESCRIPTION:");
            AppendEscapedText(line, rest, scratch);
            AppendContentLine(out, line);
        }
        // What title and description cannot carry comes back from here,
        // written by libical, which reads it back.
        if (summary.size() != summary.trimmed().size() || summary.isEmpty()
            || rest.size() != rest.trimmed().size() || (lineEnd >= 0 && rest.isEmpty())) {
            icalproperty *exact =
                icalproperty_new_x(ExactNoteValue(storedText.toString()).toUtf8().constData());
            icalproperty_set_x_name(exact, kExactNoteProperty);
            char *text = icalproperty_as_ical_string_r(exact);
            out += text;
            std::free(text);
            icalproperty_free(exact);
        }
        AppendContentLine(out, "TRANSP:TRANSPARENT");
        if (anniversary)
            AppendContentLine(out, "RRULE:FREQ=YEARLY");
        AppendContentLine(out, "END:VEVENT");
        ++result.count;
    }
    AppendContentLine(out, "END:VCALENDAR");
    return result;
}


bool ExportICalendarFile(const QStringList &dataList, const QString &path, const QDateTime &stamp,
                         MessageSink &sink, const QString &notesFile,
                         const std::vector<RoleFile> &ownFiles)
{
    if (path.isEmpty())
        return false;
    if (const auto clash = RoleClash(path, FileRole::Export, ownFiles)) {
        sink.ErrorMessage(RoleClashText(path, *clash));
        return false;
    }
    // A FIFO or device would take the writer hostage.
    if (const QString problem = PathProblemText(path);
        !problem.isEmpty() && KindOfPath(path) != PathKind::Unreadable) {
        sink.ErrorMessage(problem);
        return false;
    }
    const ICalendarExport exported = ExportICalendar(dataList, stamp);
    if (exported.count == 0) {
        sink.WarningMessage(QStringLiteral("書き出すデータがありません"));
        return false;
    }
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()
        || !WriteFileAtomically(path, exported.text, nullptr, {}, NamedCopyOf(notesFile))) {
        sink.ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(path));
        return false;
    }
    sink.InfoMessage(QStringLiteral("%1個の項目を書き出しました").arg(exported.count));
    return true;
}

CalDate DefaultImportHorizon(const CalDate &today)
{
    const int year = today.year + 2;
    const int day = std::min<int>(today.day, MonthDays(year, today.month));
    return {uint16_t(year), today.month, uint16_t(day)};
}

namespace {

using GroupId = ImportRecord::GroupId;

// The stored text an occurrence puts into the note of a day: its line, and
// its description below it (without the title repeated as its first line,
// as exports of earlier versions wrote it). Events of this program's export
// give back the very note they came from.
QString NoteBlock(const EventOccurrence &occurrence, int64_t day, bool ownEvent)
{
    const CalendarEventText &text = *occurrence.text;
    if (ownEvent && !text.exactNote.isEmpty())
        return text.exactNote;
    QString title = text.summary;
    QString description = text.description;
    bool hasDescription = text.hasDescription && (ownEvent || !description.trimmed().isEmpty());
    if (title.trimmed().isEmpty() && hasDescription) {
        // No title: the description's first line stands for it.
        const qsizetype end = description.indexOf(QLatin1Char('\n'));
        title = end < 0 ? description : description.first(end);
        description = end < 0 ? QString() : description.sliced(end + 1);
        hasDescription = end >= 0;
    } else if (hasDescription && !ownEvent) {
        const qsizetype end = description.indexOf(QLatin1Char('\n'));
        if (QStringView(description).first(end < 0 ? description.size() : end).trimmed()
            == QStringView(title).trimmed()) {
            description = end < 0 ? QString() : description.sliced(end + 1);
            hasDescription = !description.trimmed().isEmpty();
        }
    }
    QString line;
    if (ownEvent) {
        line = title;
    } else {
        EventOccurrence titled = occurrence;
        CalendarEventText shown = text;
        shown.summary = title;
        titled.text = &shown;
        line = OccurrenceDayLine(titled, day);
    }
    if (hasDescription)
        line += QLatin1Char('\n') + description;
    return ToStoredText(line);
}

// What the file's events would write: for each event (and each instance
// it overrides) the block of stored text per entry key.
struct FileNotes {
    std::map<GroupId, ImportRecord::Written> groups;
    std::set<QString> uidsWithMaster; // events the file holds whole
    int events = 0;
    bool cutAtHorizon = false;
};

// The UTF-8 length of text, without making it.
int64_t Utf8Size(QStringView text)
{
    int64_t size = 0;
    for (const QChar ch : text)
        size += ch.unicode() < 0x80 ? 1 : ch.unicode() < 0x800 || ch.isSurrogate() ? 2 : 3;
    return size;
}

ICalendarImportPlan Refused(const QString &error)
{
    ICalendarImportPlan plan;
    plan.outcome = ICalendarImportPlan::Outcome::Refused;
    plan.error = error;
    return plan;
}

ICalendarImportPlan CancelledPlan()
{
    ICalendarImportPlan plan;
    plan.outcome = ICalendarImportPlan::Outcome::Cancelled;
    return plan;
}

QString TooManyText(const ICalendarImportOptions &options)
{
    return QStringLiteral("予定（繰り返しを含む）が多すぎるため取り込めません\n"
                          "1回に取り込めるのは%L1件、メモの文字は%L2 MiBまでです")
        .arg(options.maxOccurrences)
        .arg(options.maxNoteBytes / (1024 * 1024));
}

} // namespace

ICalendarImportPlan PlanICalendarImport(QByteArrayView bytes, const QStringList &dataList,
                                        const QByteArray &recordBytes,
                                        const ICalendarImportOptions &options,
                                        WorkProgress *progress)
{
    ICalendarEvents::ParseOutcome parsed
        = ICalendarEvents::Parse(bytes, options.maxOccurrences, progress);
    if (parsed.cancelled)
        return CancelledPlan();
    if (!parsed.events)
        return Refused(parsed.error);
    const ICalendarEvents &events = *parsed.events;
    const std::vector<ICalendarEvents::Series> &allSeries = events.AllSeries();
    if (progress) {
        progress->done = 0;
        progress->total = int64_t(allSeries.size());
    }

    const int64_t firstDay = DayNumber(kFirstCalendarDay);
    const int64_t lastDay = DayNumber(kLastCalendarDay);
    const int64_t horizonDay = std::clamp(DayNumber(options.horizon), firstDay, lastDay);
    ExpansionBudget budget{options.maxOccurrences, options.maxWork};
    int64_t notesLeft = options.maxOccurrences;
    int64_t bytesLeft = options.maxNoteBytes;
    FileNotes file;
    bool tooMany = false;
    const std::atomic<bool> *cancel = progress ? &progress->cancel : nullptr;

    for (size_t i = 0; i < allSeries.size() && !tooMany; ++i) {
        if (progress)
            progress->done = int64_t(i);
        const ICalendarEvents::Series &series = allSeries[i];
        if (series.hasMaster)
            file.uidsWithMaster.insert(series.uid);
        const bool own = series.ownKind >= 0;
        bool gave = false;
        auto write = [&](const GroupId &group, const QString &key, const QString &block) {
            if (--notesLeft < 0 || (bytesLeft -= Utf8Size(block)) < 0) {
                tooMany = true;
                return;
            }
            QString &written = file.groups[group][key];
            written = written.isEmpty() ? block : NoteWithBlockAdded(written, block);
            gave = true;
        };
        const bool anniversary = series.ownKind == kAnniversaryKind
            || (series.ownKind < 0 && series.plainYearly);
        ICalendarEvents::Expansion expansion;
        if (anniversary) {
            // One note for every year: the first occurrence's text.
            const int month = own ? series.ownDate.month : series.month;
            const int day = own ? series.ownDate.day : series.day;
            std::optional<QString> block;
            ExpansionBudget once{1, options.maxWork};
            expansion = events.Expand(i, firstDay, lastDay, once, [&](const EventOccurrence &o) {
                if (!block && o.recurrenceId.isEmpty())
                    block = NoteBlock(o, o.firstDay, own);
            });
            if (block && IsValidDate(2000, month, day))
                write({series.uid, QString()}, EntryKey(kAnniversaryKind, 0, month, day), *block);
            expansion = ICalendarEvents::Expansion::Complete;
        } else {
            const int kind = series.ownKind == kSchedule2Kind ? kSchedule2Kind : kSchedule1Kind;
            const int64_t to = series.bounded ? lastDay : horizonDay;
            expansion = events.Expand(
                i, firstDay, to, budget,
                [&](const EventOccurrence &o) {
                    const GroupId group{series.uid, o.recurrenceId};
                    for (int64_t day = std::max(o.firstDay, firstDay);
                         day <= std::min(o.lastDay, to) && !tooMany; ++day) {
                        const CalDate date = DateOfDayNumber(day);
                        write(group, EntryKey(unsigned(kind), date.year, date.month, date.day),
                              NoteBlock(o, day, own));
                    }
                },
                cancel);
            if (!series.bounded && series.recurs && horizonDay < lastDay)
                file.cutAtHorizon = true;
        }
        if (expansion == ICalendarEvents::Expansion::Cancelled)
            return CancelledPlan();
        if (expansion == ICalendarEvents::Expansion::Exhausted)
            tooMany = true;
        if (gave)
            ++file.events;
    }
    if (cancel && cancel->load())
        return CancelledPlan();
    if (tooMany)
        return Refused(TooManyText(options));

    // The notes after the import: each event's blocks against what the
    // earlier import of it wrote, where the user left that untouched.
    ImportRecord record = ImportRecord::FromBytes(recordBytes);
    std::map<GroupId, ImportRecord::Written> changes = file.groups;
    // Instances an event held whole no longer overrides: what they wrote goes.
    for (const auto &[group, written] : record.groups)
        if (!group.second.isEmpty() && file.uidsWithMaster.count(group.first) && !file.groups.count(group))
            changes[group];

    QHash<QString, qsizetype> firstLine; // entry key -> first line of DataList with it
    firstLine.reserve(dataList.size());
    for (qsizetype i = 0; i < dataList.size(); ++i) {
        const QString &line = dataList.at(i);
        if (line.size() > kEntryKeyLength && line.at(kEntryKeyLength) == QLatin1Char('='))
            if (!firstLine.contains(line.first(kEntryKeyLength)))
                firstLine.insert(line.first(kEntryKeyLength), i);
    }
    std::map<QString, QString> notes; // entry key -> its note as changed so far
    auto noteOf = [&](const QString &key) -> QString & {
        auto found = notes.find(key);
        if (found != notes.end())
            return found->second;
        const auto line = firstLine.constFind(key);
        return notes[key] = line == firstLine.constEnd() ? QString()
                                                         : dataList.at(*line).sliced(kEntryKeyLength + 1);
    };

    ICalendarImportPlan plan;
    plan.horizon = DateOfDayNumber(horizonDay);
    plan.cutAtHorizon = file.cutAtHorizon;
    plan.events = file.events;
    for (auto &[group, wanted] : changes) {
        const ImportRecord::Written earlier = record.groups.count(group) ? record.groups[group]
                                                                         : ImportRecord::Written();
        std::set<QString> keys;
        for (const auto &entry : earlier)
            keys.insert(entry.first);
        for (const auto &entry : wanted)
            keys.insert(entry.first);
        for (const QString &key : keys) {
            const auto was = earlier.find(key);
            const auto now = wanted.find(key);
            QString &note = noteOf(key);
            if (now == wanted.end()) {
                if (NoteHasBlock(note, was->second)) {
                    note = NoteWithBlockRemoved(note, was->second);
                    ++plan.notesRemoved;
                }
            } else if (NoteHasBlock(note, now->second)) {
                // Already there (this import before, or the note it came from).
            } else if (was != earlier.end() && was->second == now->second) {
                // Taken out by the user since: not put back.
            } else if (was != earlier.end() && NoteHasBlock(note, was->second)) {
                note = NoteWithBlockReplaced(note, was->second, now->second);
                ++plan.notesUpdated;
            } else {
                if (was != earlier.end())
                    ++plan.keptBoth; // edited since: both stay
                else
                    ++plan.notesAdded;
                note = NoteWithBlockAdded(note, now->second);
            }
        }
        if (wanted.empty())
            record.groups.erase(group);
        else
            record.groups[group] = std::move(wanted);
    }

    // The notes written back: changed lines in place, new ones at the end.
    plan.dataList.reserve(dataList.size() + qsizetype(notes.size()));
    for (qsizetype i = 0; i < dataList.size(); ++i) {
        const QString &line = dataList.at(i);
        if (line.size() > kEntryKeyLength && line.at(kEntryKeyLength) == QLatin1Char('=')) {
            const QString key = line.first(kEntryKeyLength);
            const auto changed = notes.find(key);
            if (changed != notes.end() && firstLine.value(key) == i) {
                if (!changed->second.isEmpty())
                    plan.dataList.append(key + QLatin1Char('=') + changed->second);
                continue;
            }
        }
        plan.dataList.append(line);
    }
    for (const auto &[key, note] : notes)
        if (!firstLine.contains(key) && !note.isEmpty())
            plan.dataList.append(key + QLatin1Char('=') + note);
    plan.record = record.groups.empty() ? QByteArray() : record.ToBytes();
    plan.outcome = ICalendarImportPlan::Outcome::Done;
    return plan;
}

namespace {

QByteArray RecordOf(const ScheduleData &data)
{
    const auto found = data.Companions.find(kImportRecordCompanion);
    return found == data.Companions.end() ? QByteArray() : found->second;
}

} // namespace

bool ApplyICalendarImport(ScheduleData &data, ICalendarImportPlan &&plan)
{
    FinishLoadDataFile(data);
    if (plan.outcome != ICalendarImportPlan::Outcome::Done)
        return false;
    const bool recordChanged = RecordOf(data) != plan.record;
    if (plan.Changed()) {
        data.DataList = std::move(plan.dataList);
        data.DataModified = true;
    }
    if (recordChanged) {
        if (plan.record.isEmpty())
            data.Companions.erase(kImportRecordCompanion);
        else
            data.Companions[kImportRecordCompanion] = plan.record;
        data.DataModified = true;
    }
    return true;
}

void ReportICalendarImport(const ICalendarImportPlan &plan, const QString &path, MessageSink &sink)
{
    if (plan.outcome == ICalendarImportPlan::Outcome::Refused) {
        sink.ErrorMessage(QStringLiteral(" [%1] を取り込めません\n%2").arg(path, plan.error));
        return;
    }
    if (plan.outcome == ICalendarImportPlan::Outcome::Cancelled)
        return;
    if (plan.events == 0) {
        sink.WarningMessage(QStringLiteral("取り込む予定がありません"));
        return;
    }
    if (!plan.Changed()) {
        sink.InfoMessage(QStringLiteral("%1件の予定はすべて取り込み済みです\n変更はありません").arg(plan.events));
        return;
    }
    QString text = QStringLiteral("%1件の予定を取り込みました").arg(plan.events);
    if (plan.notesAdded)
        text += QStringLiteral("\n新しく書き込んだメモ: %1日分").arg(plan.notesAdded);
    if (plan.notesUpdated)
        text += QStringLiteral("\n前回の取り込みから更新したメモ: %1日分").arg(plan.notesUpdated);
    if (plan.notesRemoved)
        text += QStringLiteral("\n予定の移動・取り消しで取り除いたメモ: %1日分").arg(plan.notesRemoved);
    if (plan.keptBoth)
        text += QStringLiteral("\n編集済みのため前の内容も残したメモ: %1日分").arg(plan.keptBoth);
    if (plan.cutAtHorizon)
        text += QStringLiteral("\n終わりのない繰り返しは%1年%2月%3日まで書き込みました")
                    .arg(plan.horizon.year).arg(plan.horizon.month).arg(plan.horizon.day);
    sink.InfoMessage(text);
}

std::optional<QByteArray> ReadICalendarFile(const QString &path, MessageSink &sink)
{
    if (const QString problem = PathProblemText(path); !problem.isEmpty()) {
        sink.ErrorMessage(problem);
        return std::nullopt;
    }
    ReadProblem problem = ReadProblem::None;
    std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxICalendarFileBytes, &problem);
    if (bytes)
        return bytes;
    if (problem == ReadProblem::TooLarge)
        sink.ErrorMessage(QStringLiteral(" [%1] は大きすぎて読み込めません").arg(path));
    else if (problem == ReadProblem::NotRegular)
        sink.ErrorMessage(PathProblemText(path).isEmpty()
                              ? QStringLiteral(" [%1] を読み込めません").arg(path)
                              : PathProblemText(path));
    else
        sink.ErrorMessage(QStringLiteral(" [%1] を読み込めません").arg(path));
    return std::nullopt;
}

std::optional<ICalendarImportPlan> ImportICalendarFile(ScheduleData &data, const QString &path,
                                                       MessageSink &sink,
                                                       ICalendarImportOptions options)
{
    FinishLoadDataFile(data);
    const std::optional<QByteArray> bytes = ReadICalendarFile(path, sink);
    if (!bytes)
        return std::nullopt;
    if (options.horizon.year == 0)
        options.horizon = DefaultImportHorizon(DecodeDate(CurrentDateTime()));
    ICalendarImportPlan plan = PlanICalendarImport(*bytes, data.DataList, RecordOf(data), options);
    if (plan.outcome != ICalendarImportPlan::Outcome::Done) {
        ReportICalendarImport(plan, path, sink);
        return std::nullopt;
    }
    ICalendarImportPlan applied = plan;
    ApplyICalendarImport(data, std::move(plan));
    ReportICalendarImport(applied, path, sink);
    return applied;
}
