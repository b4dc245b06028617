/*
 * Turns a note into an iCalendar event and an event back into a note. NoteObject writes through
 * libical, starting from the server's present object where one is given, while ReadCalendarObject
 * goes through ContentLines and UnescapeText and leaves libical out. Both ends share DisplayOf:
 * the writer takes title and description from it, and the reader calls it again to see whether the
 * exact text still fits what the event shows. A key's ten digits carry kind and date, and
 * IsOwnNoteKey is the test that OwnNotes and KeyOfUid apply before a key goes further.
 */
#include "sync/NoteEvent.h"

#include <libical/ical.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "calendar/DateUtil.h"
#include "data/EntryKey.h"

namespace {

const QLatin1StringView kUidDomain("@kalvoran");
// The note's exact text, with the stamp and sequence it was written with:
// "20261215T110000Z.3." then the text in UTF-8 and Base64. Title and
// description cannot hold every text (a note that begins with an empty line
// or ends with a line break), and some servers change them when they store
// them (Xandikos halves a double backslash). Nothing in it needs escaping.
const char *const kExactTextProperty = "X-KALVORAN-NOTE";
// Anniversaries have no year; their events start in one. 1904 is the first
// leap year of the calendar's range, so that 29 February exists.
constexpr int kAnniversaryYear = 1900;
constexpr int kLeapDayAnniversaryYear = 1904;

struct ComponentDeleter {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Reads left to right, so "2024" goes 2, 20, 202, 2024. Characters are not checked here: a caller
// must pass ASCII digits, and few enough for an int; the longest slice of a key is four.
int Digits(QStringView text)
{
    int value = 0;
    for (QChar c : text)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

icaltimetype DateValue(int year, int month, int day)
{
    icaltimetype value = icaltime_null_date();
    value.year = year;
    value.month = month;
    value.day = day;
    value.is_date = 1;
    return value;
}

void RemoveAll(icalcomponent *component, icalproperty_kind kind)
{
    // Asks for the first match each time, since removing a property disturbs the position libical
    // keeps for the next one. Removal only detaches the property, so it has to be freed as well.
    while (icalproperty *p = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
}

// The event of previous that is the note's (no RECURRENCE-ID), taken out of
// its calendar, which keeps the rest (overridden occurrences, time zones).
icalcomponent *MainEvent(icalcomponent *calendar)
{
    // An overridden occurrence can stand before its series, so the first event is not enough. The
    // event returned still belongs to calendar and lives as long as it does.
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        if (!icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            return event;
    return nullptr;
}

// Splits at unquoted ";" or ":" the way a content line's name and
// parameters end.
qsizetype ValueStart(QByteArrayView line)
{
    // In X;P="a:b":c the colon at 6 lies inside quotes and is passed over, the one at 9 is
    // returned. Without an unquoted colon the result is -1, and ContentLines drops the line.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return i;
    }
    return -1;
}

} // namespace

// "A\nB\nC" gives the title "A" and the description "B\nC". "A\n" gives the title "A" and no
// description, and "\nB" gives "B" as title and as description; both are marked inexact, because
// the two fields do not give the text back.
NoteDisplay DisplayOf(const QString &text)
{
    NoteDisplay display;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString first = lineEnd < 0 ? text : text.left(lineEnd);
    const QString rest = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    display.summary = first;
    if (!rest.isEmpty())
        display.description = rest;
    display.exact = !first.trimmed().isEmpty() && (lineEnd < 0 || !rest.isEmpty());
    if (!display.exact && first.trimmed().isEmpty()) {
        // An empty title shows as nothing, and some readers take an empty
        // value for an error: the first line that says something.
        display.summary = QStringLiteral("…");
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) {
                display.summary = line;
                break;
            }
    }
    return display;
}

// The digits are kind (2), year (4), month (2) and day (2): "0020240305" is kind 0 on 5 March
// 2024. The length is checked before the slices are cut, which would otherwise run past the end.
bool IsOwnNoteKey(QStringView key)
{
    if (key.size() != kEntryKeyLength)
        return false;
    for (QChar c : key)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    const int kind = Digits(key.first(2));
    const int year = Digits(key.sliced(2, 4));
    const int month = Digits(key.sliced(6, 2));
    const int day = Digits(key.sliced(8, 2));
    // 2000 is a leap year, so 29 February passes for an anniversary, whose own year must be 0000.
    if (kind == kAnniversaryKind)
        return year == 0 && IsValidDate(2000, month, day);
    return (kind == kSchedule1Kind || kind == kSchedule2Kind) && year >= 1
        && IsValidDate(year, month, day);
}

QHash<QString, QString> OwnNotes(const QStringList &dataList)
{
    QHash<QString, QString> notes;
    notes.reserve(dataList.size());
    for (const QString &line : dataList) {
        // The size test guards at() and also drops a key with nothing after "=": an empty note
        // counts as no note. "0020240305=Lunch" gives the key "0020240305" and the text "Lunch".
        if (line.size() <= kEntryKeyLength + 1 || line.at(kEntryKeyLength) != QLatin1Char('='))
            continue;
        const QStringView key = QStringView(line).first(kEntryKeyLength);
        if (!IsOwnNoteKey(key))
            continue;
        // The first line of a key is the note, as the week view shows it.
        const QString keyText = key.toString();
        if (!notes.contains(keyText))
            notes.insert(keyText, line.sliced(kEntryKeyLength + 1));
    }
    return notes;
}

QString OwnUid(const QString &key)
{
    return key + kUidDomain;
}

QString KeyOfUid(QStringView uid)
{
    if (uid.size() != kEntryKeyLength + kUidDomain.size() || !uid.endsWith(kUidDomain))
        return {};
    const QStringView key = uid.first(kEntryKeyLength);
    return IsOwnNoteKey(key) ? key.toString() : QString();
}

QString OwnResourceName(const QString &key)
{
    return QStringLiteral("kalvoran-") + key + QStringLiteral(".ics");
}

// Needs a key that IsOwnNoteKey accepts, since the slices are not checked here. With previous, the
// event found there is stripped of what the note decides and filled again; without it, or when no
// main event can be read from it, a new calendar is built.
QByteArray NoteObject(const QString &key, const QString &storedText, const QDateTime &stamp,
                      QByteArrayView previous)
{
    const int kind = Digits(QStringView(key).first(2));
    int year = Digits(QStringView(key).sliced(2, 4));
    const int month = Digits(QStringView(key).sliced(6, 2));
    const int day = Digits(QStringView(key).sliced(8, 2));
    const bool anniversary = kind == kAnniversaryKind;
    if (anniversary)
        year = month == 2 && day == 29 ? kLeapDayAnniversaryYear : kAnniversaryYear;

    ComponentPtr calendar;
    icalcomponent *event = nullptr;
    int sequence = 0;
    if (!previous.isEmpty()) {
        const QByteArray text = previous.toByteArray();
        calendar.reset(icalparser_parse_string(text.constData()));
        if (calendar && icalcomponent_isa(calendar.get()) == ICAL_VCALENDAR_COMPONENT)
            event = MainEvent(calendar.get());
        if (event) {
            if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY))
                sequence = icalproperty_get_sequence(p) + 1;
            for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;) {
                // Fetched before p may be freed, as libical's position moves with this call.
                // Properties of all X- names share one kind, so only the name tells ours from
                // those of other programs, which stay.
                icalproperty *next = icalcomponent_get_next_property(event, ICAL_X_PROPERTY);
                if (qstrcmp(icalproperty_get_x_name(p), kExactTextProperty) == 0) {
                    icalcomponent_remove_property(event, p);
                    icalproperty_free(p);
                }
                p = next;
            }
            // What is written anew below has to go first or it would stand twice. DURATION goes
            // because an event may not have both it and DTEND.
            for (icalproperty_kind replaced :
                 {ICAL_UID_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                  ICAL_DURATION_PROPERTY, ICAL_RRULE_PROPERTY, ICAL_SUMMARY_PROPERTY,
                  ICAL_DESCRIPTION_PROPERTY, ICAL_SEQUENCE_PROPERTY, ICAL_LASTMODIFIED_PROPERTY})
                RemoveAll(event, replaced);
        }
    }
    if (!event) {
        calendar.reset(icalcomponent_new_vcalendar());
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Kalvoran//Kalvoran//JA"));
        event = icalcomponent_new_vevent();
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(calendar.get(), event);
    }

    // One stamp in whole seconds serves DTSTAMP, LAST-MODIFIED and the exact text.
    // ReadCalendarObject takes an event as untouched only while the three agree, so they must not
    // come from separate clock readings.
    const icaltimetype utcStamp = icaltime_from_timet_with_zone(
        time_t(stamp.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
    icalcomponent_add_property(event, icalproperty_new_uid(OwnUid(key).toUtf8().constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(utcStamp));
    icalcomponent_add_property(event, icalproperty_new_lastmodified(utcStamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(DateValue(year, month, day)));
    // DTEND is the first day after the event. icaltime_adjust carries over month and year: 31
    // December 2024 ends on 1 January 2025.
    icaltimetype end = DateValue(year, month, day);
    icaltime_adjust(&end, 1, 0, 0, 0);
    icalcomponent_add_property(event, icalproperty_new_dtend(end));
    // 0 is left out; the reader assumes "0" for a missing SEQUENCE, so it still agrees with the
    // number in the exact text.
    if (sequence > 0)
        icalcomponent_add_property(event, icalproperty_new_sequence(sequence));
    if (anniversary) {
        icalrecurrencetype rule;
        icalrecurrencetype_clear(&rule);
        rule.freq = ICAL_YEARLY_RECURRENCE;
        icalcomponent_add_property(event, icalproperty_new_rrule(rule));
    }
    const NoteDisplay display = DisplayOf(FromStoredText(storedText, u"\n"));
    icalcomponent_add_property(event, icalproperty_new_summary(display.summary.toUtf8().constData()));
    if (display.description)
        icalcomponent_add_property(
            event, icalproperty_new_description(display.description->toUtf8().constData()));
    // Neither the stamp, the number nor Base64 contains a dot, so the reader can split at dots and
    // expects three parts. libical's string lives in a shared buffer, hence the copy at once.
    const QByteArray exactValue = QByteArray(icaltime_as_ical_string(utcStamp)) + '.'
        + QByteArray::number(sequence) + '.' + FromStoredText(storedText, u"\n").toUtf8().toBase64();
    icalproperty *exact = icalproperty_new_x(exactValue.constData());
    icalproperty_set_x_name(exact, kExactTextProperty);
    icalcomponent_add_property(event, exact);

    char *written = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray bytes(written);
    std::free(written);
    return bytes;
}

QList<ContentLine> ContentLines(QByteArrayView ics)
{
    // Unfolding works on bytes, so that a character split over two lines
    // by a careless folder joins again before it is decoded.
    QList<ContentLine> lines;
    QByteArray current;
    auto finish = [&lines, &current] {
        if (current.isEmpty())
            return;
        const qsizetype colon = ValueStart(current);
        if (colon > 0) {
            ContentLine line;
            const qsizetype semicolon = current.indexOf(';');
            // DTSTART;VALUE=DATE:20240305 gives the name DTSTART, the parameters ";VALUE=DATE"
            // with their semicolon, and the value 20240305. In SUMMARY:a;b the semicolon comes
            // after the colon and belongs to the value.
            const qsizetype nameEnd = semicolon > 0 && semicolon < colon ? semicolon : colon;
            line.name = current.left(nameEnd).trimmed().toUpper();
            line.parameters = current.mid(nameEnd, colon - nameEnd);
            line.value = current.mid(colon + 1);
            lines.append(std::move(line));
        }
        current.clear();
    };
    qsizetype i = 0;
    const qsizetype n = ics.size();
    while (i < n) {
        qsizetype end = i;
        while (end < n && ics[end] != '\n' && ics[end] != '\r')
            ++end;
        const QByteArrayView line = ics.sliced(i, end - i);
        // Exactly one blank or tab is the fold mark; further blanks belong to the value. A line
        // that does not begin so ends the one gathered until now.
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t'))
            current += line.sliced(1);
        else {
            finish();
            current = line.toByteArray();
        }
        if (end < n && ics[end] == '\r')
            ++end;
        if (end < n && ics[end] == '\n')
            ++end;
        i = end;
    }
    finish();
    return lines;
}

QString UnescapeText(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    // One pass from left to right: an escaped backslash followed by n stays a backslash and an n.
    // Replacing "\n" over the whole text first would make a line break of it.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == 'n' || next == 'N') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '\\' || next == ';' || next == ',') {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

CalendarObject ReadCalendarObject(QByteArrayView ics)
{
    CalendarObject object;
    const QList<ContentLine> lines = ContentLines(ics);
    if (lines.isEmpty() || lines.constFirst().name != "BEGIN"
        || lines.constFirst().value.trimmed().toUpper() != "VCALENDAR") {
        object.error = QStringLiteral("iCalendarの形式ではありません");
        return object;
    }
    // The properties of each top-level component, nested ones (alarms)
    // left out.
    struct Component {
        QByteArray kind;
        bool recurrence = false;
        bool hasSummary = false, hasDescription = false;
        QString uid, summary, description;
        std::optional<QString> exact;
        QByteArray exactStamp, exactSequence;
        QByteArray lastModified, stamp, sequence = "0";
    };
    QList<Component> components;
    // The kinds of the components open at this point, outermost first. Depth 2 is a direct child
    // of the VCALENDAR: an alarm inside an event is at 3, so its DESCRIPTION cannot replace the
    // event's.
    QList<QByteArray> open;
    for (const ContentLine &line : lines) {
        if (line.name == "BEGIN") {
            open.append(line.value.trimmed().toUpper());
            if (open.size() == 2)
                {
                Component component;
                component.kind = open.constLast();
                components.append(component);
            }
            continue;
        }
        if (line.name == "END") {
            if (open.isEmpty() || open.constLast() != line.value.trimmed().toUpper()) {
                object.error = QStringLiteral("BEGIN と END が対応していません");
                return object;
            }
            open.removeLast();
            continue;
        }
        if (open.size() != 2)
            continue;
        Component &component = components.last();
        if (line.name == "UID")
            component.uid = UnescapeText(line.value).trimmed();
        else if (line.name == kExactTextProperty && !component.exact) {
            const QList<QByteArray> parts = line.value.trimmed().split('.');
            if (parts.size() == 3) {
                component.exactStamp = parts.at(0);
                component.exactSequence = parts.at(1);
                component.exact = QString::fromUtf8(QByteArray::fromBase64(parts.at(2)));
            }
        } else if (line.name == "LAST-MODIFIED")
            component.lastModified = line.value.trimmed();
        else if (line.name == "DTSTAMP")
            component.stamp = line.value.trimmed();
        else if (line.name == "SEQUENCE")
            component.sequence = line.value.trimmed();
        else if (line.name == "RECURRENCE-ID")
            component.recurrence = true;
        else if (line.name == "SUMMARY" && !component.hasSummary) {
            component.summary = UnescapeText(line.value);
            component.hasSummary = true;
        } else if (line.name == "DESCRIPTION" && !component.hasDescription) {
            component.description = UnescapeText(line.value);
            component.hasDescription = true;
        }
    }
    // A file cut at a line end has no mismatched END, only components still open. ok stays false,
    // so callers do not take the half for the whole.
    if (!open.isEmpty()) {
        object.error = QStringLiteral("途中で切れています");
        return object;
    }
    // The series' own event is preferred to an overridden occurrence. Failing that, the first
    // component that is no time zone gives the UID, for instance a task or a lone occurrence, and
    // the key then stays empty.
    const Component *main = nullptr;
    for (const Component &component : components) {
        if (component.kind != "VEVENT")
            continue;
        object.hasEvent = true;
        if (!component.recurrence) {
            main = &component;
            break;
        }
    }
    if (!main) {
        for (const Component &component : components)
            if (component.kind != "VTIMEZONE") {
                main = &component;
                break;
            }
    }
    object.ok = true;
    if (!main)
        return object;
    object.uid = main->uid;
    if (main->kind == "VEVENT" && !main->recurrence)
        object.key = KeyOfUid(main->uid);
    if (!object.key.isEmpty()) {
        QString text = main->summary;
        if (main->hasDescription)
            text += QLatin1Char('\n') + main->description;
        // The exact text holds while title and description still show it,
        // or while the event is as it was written (the server only stored
        // it its own way); edited elsewhere, title and description win.
        if (main->exact) {
            // The text "Lunch\n" shows as the title "Lunch" without description. While the event
            // still shows just that, the exact text is taken and the line break at the end comes
            // back; a title changed to "Dinner" fails the comparison.
            const NoteDisplay display = DisplayOf(*main->exact);
            const bool shown = display.summary == main->summary
                && display.description.value_or(QString()) == main->description
                && display.description.has_value() == main->hasDescription;
            // A server that rewrites backslashes changes the title but leaves stamps and sequence,
            // so the exact text still holds.
            const bool untouched = main->exactStamp == main->lastModified
                && main->exactStamp == main->stamp && main->exactSequence == main->sequence;
            if (shown || untouched)
                text = *main->exact;
        }
        object.text = ToStoredText(text);
    }
    return object;
}
