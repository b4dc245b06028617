// Other calendars shown beside the notes: a source's lines of a day,
// expanded on the fly; the layer's lines, marks and search hits; adding,
// updating and removing a file; the list in the settings file.
#include <gtest/gtest.h>

#include <QDir>

#include "data/OtherCalendars.h"
#include "data/TextFile.h"
#include "data_fake_sink.h"
#include "model/Search.h"
#include "settings/OtherCalendarSettings.h"

using namespace Qt::StringLiterals;

namespace {

// KALVORAN_FIXTURES is joined to the folder name by literal concatenation, so the build must
// define it as a string literal. A macro holding anything else would not compile here.
QString Fixture(const char *name)
{
    return QDir(QStringLiteral(KALVORAN_FIXTURES "/icalendar")).filePath(QString::fromLatin1(name));
}

// The text is put together with bare \n and turned into the CRLF that iCalendar asks for in one go
// at the end. So what is passed in must not contain \r\n already, or it would become \r\r\n. It
// must also end with a newline, or END:VCALENDAR would stick to the last property. Besides events
// it may hold calendar properties such as X-WR-CALNAME.
QByteArray Calendar(const QString &events)
{
    return (u"BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n"_s + events + u"END:VCALENDAR\n"_s)
        .toUtf8()
        .replace("\n", "\r\n");
}

// The lines given must end with a newline, since END:VEVENT follows them directly. The fixed
// DTSTAMP is there because iCalendar requires one in an event.
QString Event(const QString &uid, const QString &lines)
{
    return u"BEGIN:VEVENT\nUID:"_s + uid + u"\nDTSTAMP:20240101T000000Z\n"_s + lines + u"END:VEVENT\n"_s;
}

// A parse that fails is recorded here and null is returned. ASSERT cannot be used, because it
// needs a function returning void. A caller that may get null has to check the pointer before
// using it.
std::shared_ptr<CalendarSource> Source(const QByteArray &text)
{
    QString error;
    auto source = CalendarSource::FromICalendar(text, &error);
    EXPECT_TRUE(source) << error.toStdString();
    return source;
}

// A fixture that cannot be opened gives an empty array without failing here, so a wrong name has
// to show in the caller's own checks.
QByteArray FixtureBytes(const char *name)
{
    QFile file(Fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines worked out by hand as for the import (the same fixtures); a series
// without end goes on for ever, here into 2099.
TEST(CalendarSourceTest, LinesOfADayAreExpandedOnTheFly)
{
    struct Row {
        const char *file;
        CalDate day;
        QStringList lines;
    };
    // Several rows check a day on either side of an edge. The stay in multi-day.ics shows on 8/3
    // and is gone on 8/4. In recurrence-id.ics the meeting of 10 June shows on the 11th, so the
    // 10th must be empty as well: a moved occurrence that also stayed at its old place would fail
    // that row.
    const Row rows[] = {
        {"multi-day.ics", {2024, 5, 2}, {u"終日 学会 @京都"_s}},
        {"multi-day.ics", {2024, 8, 3}, {u"合宿（8/1～8/3）"_s}},
        {"multi-day.ics", {2024, 8, 4}, {}},
        {"over-midnight.ics", {2025, 1, 1}, {u"～02:00 年越し"_s}},
        {"recurrence-id.ics", {2024, 6, 10}, {}},
        {"recurrence-id.ics", {2024, 6, 11}, {u"10:00 朝会（火曜に変更）"_s}},
        {"recurrence-id.ics", {2024, 6, 17}, {}},
        {"exdate.ics", {2024, 3, 2}, {}},
        {"exdate.ics", {2024, 3, 3}, {u"08:00 ジョギング"_s}},
        {"rrule-open.ics", {2099, 12, 15}, {u"家賃"_s}},
        {"rrule-open.ics", {2099, 12, 16}, {}},
        {"yearly.ics", {2100, 5, 10}, {u"祖父の誕生日"_s}},
        {"timed-vtimezone.ics", {2024, 7, 15}, {u"17:00～18:00 Sommer"_s}},
    };
    for (const Row &r : rows) {
        const auto source = Source(FixtureBytes(r.file));
        ASSERT_TRUE(source) << r.file;
        EXPECT_EQ(source->LinesOn(r.day), r.lines) << r.file << " " << r.day.month << "/" << r.day.day;
    }
}

TEST(CalendarSourceTest, ADaysLinesGoAllDayFirstThenByTheirStart)
{
    // The events are given in the order b, a, c, d, which is not the expected one, so file order
    // cannot pass by luck. The night shift counts as starting at 00:00 of this day. If it were
    // sorted by the 09:00 it displays, it would land after the event at 08:00.
    const auto source = Source(Calendar(
        Event(u"b"_s, u"DTSTART:20240305T100000\nSUMMARY:後\n"_s)
        + Event(u"a"_s, u"DTSTART:20240305T080000\nSUMMARY:先\n"_s)
        + Event(u"c"_s, u"DTSTART;VALUE=DATE:20240305\nSUMMARY:終日\n"_s)
        // Began the day before: it runs from midnight.
        + Event(u"d"_s, u"DTSTART:20240304T230000\nDTEND:20240305T090000\nSUMMARY:夜勤\n"_s)));
    EXPECT_EQ(source->LinesOn({2024, 3, 5}),
              (QStringList{u"終日"_s, u"～09:00 夜勤"_s, u"08:00 先"_s, u"10:00 後"_s}));
    EXPECT_EQ(source->EventCount(), 4);
}

TEST(CalendarSourceTest, HostileRulesCostAMonthOnlyItsBudget)
{
    // Rules that never match, and one every second: each month still shows
    // the ordinary event, and asking does not take long.
    QString events;
    // February never has a 30th, so each of these 50 rules runs from 1900 without yielding one
    // date. An expander that goes on until it finds the next occurrence would never come back.
    for (int i = 0; i < 50; ++i)
        events += Event(u"n%1"_s.arg(i), u"DTSTART:19000101T000000\nRRULE:FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=30\nSUMMARY:x\n"_s);
    // A rule for every second gives 86,400 occurrences a day, about 2.6 million for September 2024
    // alone. The ordinary event comes after it in the text, so a budget used up by the rules
    // before it would lose that event.
    events += Event(u"s"_s, u"DTSTART:20240101T000000\nRRULE:FREQ=SECONDLY\nSUMMARY:秒\n"_s);
    events += Event(u"ok"_s, u"DTSTART;VALUE=DATE:20240301\nRRULE:FREQ=MONTHLY\nSUMMARY:月初\n"_s);
    const auto source = Source(Calendar(events));
    // The test asks whether the line is among the day's lines and not for equality, since how many
    // lines of the every-second rule appear depends on the budget.
    EXPECT_TRUE(source->LinesOn({2024, 9, 1}).contains(u"月初"_s));
}

TEST(CalendarSourceTest, ObjectsOfAServerMakeOneCalendar)
{
    QString error;
    const auto source = CalendarSource::FromICalendarObjects(
        {Calendar(Event(u"1"_s, u"DTSTART;VALUE=DATE:20240301\nSUMMARY:一\n"_s)),
         Calendar(Event(u"2"_s, u"DTSTART;VALUE=DATE:20240301\nSUMMARY:二\n"_s))},
        &error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_EQ(source->LinesOn({2024, 3, 1}), (QStringList{u"一"_s, u"二"_s}));
    // No objects at all make an empty calendar, which counts as success. A list whose only object
    // cannot be parsed gives null and an error text instead.
    EXPECT_TRUE(CalendarSource::FromICalendarObjects({}, &error));
    EXPECT_FALSE(CalendarSource::FromICalendarObjects({"garbage"}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CalendarSourceTest, SearchFindsTheNextOccurrenceOrElseTheLast)
{
    // The word stands in a summary of w and p and in the location of l, and in neither field of o.
    // Each matching event gives one hit, even the endless weekly one, and the hits are ordered by
    // day, not by their place in the text.
    const auto source = Source(Calendar(
        Event(u"w"_s, u"DTSTART;VALUE=DATE:20240101\nRRULE:FREQ=WEEKLY\nSUMMARY:ゴミ出し\n"_s)
        + Event(u"p"_s, u"DTSTART;VALUE=DATE:20200101\nSUMMARY:昔のゴミ拾い\n"_s)
        + Event(u"l"_s, u"DTSTART;VALUE=DATE:20240101\nSUMMARY:会議\nLOCATION:ゴミ処理場\n"_s)
        + Event(u"o"_s, u"DTSTART;VALUE=DATE:20240101\nSUMMARY:関係ない\n"_s)));
    // Wednesday 2024-03-06: the Mondays' next is the 11th.
    const std::vector<CalendarSource::Hit> hits = source->Find(u"ゴミ"_s, {2024, 3, 6});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].day, (CalDate{2020, 1, 1}));
    EXPECT_EQ(hits[0].line, u"昔のゴミ拾い"_s);
    EXPECT_EQ(hits[1].day, (CalDate{2024, 1, 1}));
    EXPECT_EQ(hits[1].line, u"会議 @ゴミ処理場"_s);
    EXPECT_EQ(hits[2].day, (CalDate{2024, 3, 11}));
    // Every text contains the empty string, so without a case of its own an empty search would
    // list all events.
    EXPECT_TRUE(source->Find(QString(), {2024, 3, 6}).empty());
}

class OtherCalendarsTest : public DataFileTest {
protected:
    // Inside this class the name hides the free function Calendar, which builds the iCalendar
    // text. That is why the tests below write ::Calendar for the text and plain Calendar for the
    // finished entry of the layer.
    OtherCalendar Calendar(const QString &id, const QString &name, const QByteArray &text)
    {
        OtherCalendar calendar;
        calendar.id = id;
        calendar.name = name;
        calendar.source = Source(text);
        return calendar;
    }
    // This only names the folder. The class does not make it, so AddCalendarFile gets a folder
    // that need not exist yet.
    QString Folder() const { return Path(u"Calendars"_s); }
};

TEST_F(OtherCalendarsTest, TheLayerShowsTheShownCalendarsInTheirOrder)
{
    OtherCalendars layer;
    // The event is given in UTC, from 01:00 to 02:30, and expected below as 10:00～11:30. The test
    // therefore needs a local time zone nine hours ahead of UTC.
    layer.Put(Calendar(u"work"_s, u"仕事"_s, ::Calendar(Event(u"a"_s, u"DTSTART:20240305T010000Z\nDTEND:20240305T023000Z\nSUMMARY:会議\n"_s))));
    layer.Put(Calendar(u"home"_s, u"家族"_s, ::Calendar(Event(u"b"_s, u"DTSTART;VALUE=DATE:20240305\nSUMMARY:誕生会\n"_s)
                                                         + Event(u"c"_s, u"DTSTART;VALUE=DATE:20240306\nSUMMARY:旅行\n"_s))));
    // The timed meeting comes before the all-day party because its calendar is first in the list.
    // All-day events go first within one calendar, not across calendars.
    EXPECT_EQ(layer.InfoLines({2024, 3, 5}), (QStringList{u"【仕事】10:00～11:30 会議"_s, u"【家族】誕生会"_s}));
    EXPECT_EQ(layer.FirstWithEventsOn({2024, 3, 5}), 0);
    EXPECT_EQ(layer.FirstWithEventsOn({2024, 3, 6}), 1);
    EXPECT_EQ(layer.FirstWithEventsOn({2024, 3, 7}), -1);
    layer.list[0].visible = false;
    EXPECT_EQ(layer.InfoLines({2024, 3, 5}), QStringList{u"【家族】誕生会"_s});
    // The result is an index into the whole list, hidden calendars counted. With calendar 0 hidden
    // the answer is 1, not 0.
    EXPECT_EQ(layer.FirstWithEventsOn({2024, 3, 5}), 1);
    // The hits have the form of a line of the data file: 03 in front, where notes have 00, then
    // the date and, after the equals sign, the text. This lets the search page treat both alike.
    EXPECT_EQ(layer.FindLines(u"旅行"_s, {2024, 1, 1}), QStringList{u"0320240306=【家族】旅行"_s});
    // A hidden calendar is not searched either.
    EXPECT_TRUE(layer.FindLines(u"会議"_s, {2024, 1, 1}).isEmpty());
    // Put with a known id replaces that calendar in its place.
    layer.Put(Calendar(u"work"_s, u"仕事2"_s, ::Calendar(QString())));
    ASSERT_EQ(layer.list.size(), 2u);
    EXPECT_EQ(layer.list[0].name, u"仕事2"_s);
}

TEST_F(OtherCalendarsTest, AddingAFileCopiesItAndAddingItAgainUpdatesIt)
{
    const QString file = Path(u"team.ics"_s);
    ASSERT_TRUE(WriteBytes(file, ::Calendar(Event(u"a"_s, u"DTSTART;VALUE=DATE:20240305\nSUMMARY:定例\n"_s))));
    OtherCalendars layer;
    // The result is the index of the calendar in the list, so 0 means success here. A failure is
    // std::nullopt.
    ASSERT_EQ(AddCalendarFile(layer, file, Folder(), sink), 0);
    ASSERT_EQ(layer.list.size(), 1u);
    // The reference is used only up to the next AddCalendarFile, since a list that changes may
    // move or replace its elements. After that the test goes through layer.list again.
    OtherCalendar &added = layer.list[0];
    EXPECT_EQ(added.name, u"team"_s);
    EXPECT_EQ(added.id, u"team.ics"_s);
    EXPECT_EQ(ReadBytes(added.copyPath), ReadBytes(file));
    EXPECT_EQ(QFileInfo(added.copyPath).absolutePath(), QFileInfo(Folder()).absoluteFilePath());

    // The user renamed it and chose a colour; the file changed since.
    added.name = u"チーム"_s;
    added.color = 0x0000FF;
    // The new text moves the event from the 5th to the 6th, so old and new content can be told
    // apart. It also brings a calendar name, which must not replace the name the user gave.
    ASSERT_TRUE(WriteBytes(file, ::Calendar(Event(u"a"_s, u"DTSTART;VALUE=DATE:20240306\nSUMMARY:定例\n"_s)
                                            + u"X-WR-CALNAME:Team\n"_s)));
    ASSERT_EQ(AddCalendarFile(layer, file, Folder(), sink), 0);
    ASSERT_EQ(layer.list.size(), 1u);
    EXPECT_EQ(layer.list[0].name, u"チーム"_s);
    EXPECT_EQ(layer.list[0].color, 0x0000FFu);
    EXPECT_EQ(layer.InfoLines({2024, 3, 6}), QStringList{u"【チーム】定例"_s});
    EXPECT_TRUE(layer.InfoLines({2024, 3, 5}).isEmpty());

    // Another file of the same name gets a copy of its own.
    const QString other = Path(u"sub/team.ics"_s);
    ASSERT_TRUE(QDir().mkpath(Path(u"sub"_s)));
    ASSERT_TRUE(WriteBytes(other, ::Calendar(u"X-WR-CALNAME:別のチーム\n"_s)));
    // A file is known by where it came from, not by its bare name. As team.ics is taken in the
    // folder, the copy becomes team-2.ics. The calendar is new, so its own X-WR-CALNAME is used,
    // and having no events is no reason to refuse it.
    ASSERT_EQ(AddCalendarFile(layer, other, Folder(), sink), 1);
    EXPECT_EQ(layer.list[1].id, u"team-2.ics"_s);
    EXPECT_EQ(layer.list[1].name, u"別のチーム"_s);
    EXPECT_TRUE(sink.messages.empty());

    // Removing takes its copy along; the other stays.
    const QString copy = layer.list[0].copyPath;
    RemoveCalendar(layer, 0);
    EXPECT_FALSE(QFile::exists(copy));
    ASSERT_EQ(layer.list.size(), 1u);
    EXPECT_TRUE(QFile::exists(layer.list[0].copyPath));
}

TEST_F(OtherCalendarsTest, FilesThatCannotBeReadChangeNothing)
{
    const QString bad = Path(u"bad.ics"_s);
    ASSERT_TRUE(WriteBytes(bad, "not a calendar"));
    OtherCalendars layer;
    EXPECT_EQ(AddCalendarFile(layer, bad, Folder(), sink), std::nullopt);
    EXPECT_EQ(AddCalendarFile(layer, dir.path(), Folder(), sink), std::nullopt);
    EXPECT_EQ(AddCalendarFile(layer, Path(u"missing.ics"_s), Folder(), sink), std::nullopt);
    EXPECT_TRUE(layer.list.empty());
    // The folder may be missing or empty, but a refused file must not leave a copy in it.
    EXPECT_FALSE(QFileInfo::exists(Folder()) && !QDir(Folder()).isEmpty());
    ASSERT_EQ(sink.messages.size(), 3u);
    for (const SinkMessage &message : sink.messages)
        EXPECT_EQ(message.box, u"error"_s) << message.text.toStdString();
}

TEST_F(OtherCalendarsTest, TheListLivesInTheSettingsFile)
{
    const QString file = Path(u"team.ics"_s);
    ASSERT_TRUE(WriteBytes(file, ::Calendar(Event(u"a"_s, u"DTSTART;VALUE=DATE:20240305\nSUMMARY:定例\n"_s))));
    OtherCalendars layer;
    // The optional is tested for holding a value. The index in it is 0, and that still counts as
    // true.
    ASSERT_TRUE(AddCalendarFile(layer, file, Folder(), sink));
    layer.list[0].visible = false;
    layer.list[0].color = 0x123456;
    // A calendar a sync fills is not the settings file's.
    layer.Put(Calendar(u"caldav:x"_s, u"サーバー"_s, ::Calendar(QString())));
    UsrIniFile ini(Path(u"Kalvoran.INI"_s));
    WriteOtherCalendars(ini, layer);
    ASSERT_TRUE(ini.Save(true));

    OtherCalendars read = ReadOtherCalendars(UsrIniFile(Path(u"Kalvoran.INI"_s)), Folder());
    ASSERT_EQ(read.list.size(), 1u);
    EXPECT_EQ(read.list[0].name, u"team"_s);
    EXPECT_EQ(read.list[0].copyPath, layer.list[0].copyPath);
    EXPECT_EQ(read.list[0].origin, layer.list[0].origin);
    EXPECT_EQ(read.list[0].color, 0x123456u);
    EXPECT_FALSE(read.list[0].visible);
    // Reading the settings fills in only what describes each calendar. The source stays null until
    // LoadCalendarCopies parses the copies, so the lines of a day can be asked for only after
    // that.
    EXPECT_EQ(read.list[0].source, nullptr);
    LoadCalendarCopies(read);
    ASSERT_NE(read.list[0].source, nullptr);
    EXPECT_EQ(read.list[0].source->LinesOn({2024, 3, 5}), QStringList{u"定例"_s});

    // Entries that lead out of the folder, or name nothing, are left out.
    ASSERT_TRUE(WriteBytes(Path(u"hand.INI"_s),
                           "[OtherCalendars]\r\nCount=4\r\nName1=a\r\nFile1=../../etc/passwd\r\n"
                           "Name2=b\r\nFile2=\r\nName3=\r\nFile3=x.ics\r\nName4=d\r\nFile4=d.ics\r\nColor4=red\r\n"));
    // Entry 1 climbs out of the folder, entry 2 has no file and entry 3 no name, which leaves
    // entry 4. Its colour is not a number, which costs it the colour but not its place. That no
    // d.ics was made does not matter, as the copies are not opened here.
    read = ReadOtherCalendars(UsrIniFile(Path(u"hand.INI"_s)), Folder());
    ASSERT_EQ(read.list.size(), 1u);
    EXPECT_EQ(read.list[0].id, u"d.ics"_s);
    EXPECT_EQ(read.list[0].color, std::nullopt);
}

} // namespace

namespace {

TEST(OtherCalendarSearchTest, TheSearchPageListsEventsOfOtherCalendarsAfterTheNotes)
{
    OtherCalendars layer;
    OtherCalendar work;
    work.id = u"work"_s;
    work.name = u"仕事"_s;
    work.source = Source(Calendar(Event(u"a"_s, u"DTSTART;VALUE=DATE:20240310\nSUMMARY:会議の準備\n"_s)));
    layer.Put(work);
    RecordingSink sink;
    QStringList history;
    // The layer is captured by reference, so it must live as long as the function is used. The day
    // is fixed to keep the search independent of today.
    const auto findMore = [&layer](const QString &text) {
        return layer.FindLines(text, {2024, 3, 5});
    };
    FindOutcome outcome
        = StartFind({u"0020240301=会議"_s}, u" 会議 "_s, history, sink, findMore);
    EXPECT_EQ(outcome.ResultLines(),
              (QStringList{u"00 2024/03/01 会議"_s, u"03 2024/03/10 【仕事】会議の準備"_s}));
    // The line shown on the page is parsed back into what it leads to. The leading 03 becomes kind
    // 3, by which an event of another calendar is told from a note.
    const auto target = FindResultTarget(outcome.ResultLines().at(1), 2024);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, 3);
    EXPECT_EQ(target->date, (CalDate{2024, 3, 10}));
    // Found only in an other calendar still counts as found.
    outcome = StartFind({}, u"準備"_s, history, sink, findMore);
    EXPECT_EQ(outcome.hitLines.size(), 1);
    EXPECT_TRUE(sink.messages.empty());
    // The blanks around the first search word are gone, and the latest search stands first.
    EXPECT_EQ(history, (QStringList{u"準備"_s, u"会議"_s}));
}

} // namespace
