// The import of iCalendar files into notes: a table of small files as other
// programs write them, each with the exact notes it must give; then what a
// second import of the same or an updated file does, and the limits.
#include <gtest/gtest.h>

#include <QDir>

#include "data/ICalendar.h"
#include "data/ImportRecord.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

QString Fixture(const char *name)
{
    return QDir(QStringLiteral(KALVORAN_FIXTURES "/icalendar")).filePath(QString::fromLatin1(name));
}

QStringList Sorted(QStringList lines)
{
    SortDataList(lines, QLocale(QLocale::Japanese, QLocale::Japan));
    return lines;
}

class ICalendarImportTest : public DataFileTest {
protected:
    // Open-ended series stop here, whatever today is.
    ICalendarImportOptions Options() const
    {
        ICalendarImportOptions options;
        options.horizon = {2026, 6, 30};
        return options;
    }
    std::optional<ICalendarImportPlan> Import(const QString &path)
    {
        return ImportICalendarFile(data, path, sink, Options());
    }
};

// Expected notes worked out by hand. Times are Japanese standard time:
// Berlin is UTC+1 in January and UTC+2 in July (its VTIMEZONE), UTC is 9
// hours behind, a time without zone is taken as it stands. An event ending
// at midnight does not reach the next day; DTEND of an all-day event is the
// day after its last.
TEST_F(ICalendarImportTest, FilesOfOtherProgramsGiveExactlyTheseNotes)
{
    struct Row {
        const char *file;
        QStringList notes;  // the whole note list afterwards, sorted
        QString message;    // the first line of the message
    };
    const QString one = u"1件の予定を取り込みました"_s;
    const Row rows[] = {
        {"all-day.ics", {u"0020240401=花見"_s}, one},
        {"timed-vtimezone.ics",
         {u"0020240115=18:00～19:30 Besprechung @Raum 3"_s, u"0020240715=17:00～18:00 Sommer"_s},
         u"2件の予定を取り込みました"_s},
        {"utc.ics", {u"0020240310=10:30～11:00 Call"_s}, one},
        {"multi-day.ics",
         {u"0020240501=10:00～ 学会 @京都"_s, u"0020240502=終日 学会 @京都"_s,
          u"0020240503=～15:00 学会 @京都"_s, u"0020240801=合宿（8/1～8/3）"_s,
          u"0020240802=合宿（8/1～8/3）"_s, u"0020240803=合宿（8/1～8/3）"_s},
         u"2件の予定を取り込みました"_s},
        {"over-midnight.ics",
         {u"0020240601=22:00～24:00 夜会"_s, u"0020241231=23:00～ 年越し"_s,
          u"0020250101=～02:00 年越し"_s},
         u"2件の予定を取り込みました"_s},
        {"rrule-count.ics",
         {u"0020240603=09:00～09:30 朝会"_s, u"0020240610=09:00～09:30 朝会"_s,
          u"0020240617=09:00～09:30 朝会"_s},
         one},
        {"rrule-until.ics",
         {u"0020240101=正月休み"_s, u"0020240102=正月休み"_s, u"0020240103=正月休み"_s}, one},
        {"rrule-open.ics",
         {u"0020260315=家賃"_s, u"0020260415=家賃"_s, u"0020260515=家賃"_s, u"0020260615=家賃"_s},
         one},
        {"exdate.ics",
         {u"0020240301=08:00 ジョギング"_s, u"0020240303=08:00 ジョギング"_s,
          u"0020240304=08:00 ジョギング"_s},
         one},
        // The second Monday moved to Tuesday, the third called off.
        {"recurrence-id.ics",
         {u"0020240603=09:00 朝会"_s, u"0020240611=10:00 朝会（火曜に変更）"_s,
          u"0020240624=09:00 朝会"_s},
         one},
        {"folded-japanese.ics",
         {u"0020240501=あいうえおかきくけこさしすせそたちつてとなにぬねの\\n一行目\\n"
           "二行目はとても長いので折り返されて書かれますが読むときにはつながります"_s},
         one},
        {"two-calendars.ics", {u"0020240505=こどもの日"_s, u"0020240506=振替休日"_s},
         u"2件の予定を取り込みました"_s},
        {"yearly.ics", {u"0200000510=祖父の誕生日"_s}, one},
        {"description.ics", {u"0020240305=10:00～11:30 会議 @会議室B\\n資料を持参\\n印刷は10部"_s}, one},
        {"vtodo-only.ics", {}, u"取り込む予定がありません"_s},
        {"no-dtstart.ics", {}, u" [%1] を取り込めません"_s.arg(Fixture("no-dtstart.ics"))},
    };
    for (const Row &r : rows) {
        data = ScheduleData();
        sink.messages.clear();
        Import(Fixture(r.file));
        EXPECT_EQ(Sorted(data.DataList), Sorted(r.notes)) << r.file;
        ASSERT_FALSE(sink.messages.empty()) << r.file;
        EXPECT_EQ(sink.messages[0].text.section(u'\n', 0, 0), r.message) << r.file;
    }
    // The open-ended series says where it stopped; no other file does.
    data = ScheduleData();
    sink.messages.clear();
    Import(Fixture("rrule-open.ics"));
    EXPECT_TRUE(sink.messages.at(0).text.contains(u"2026年6月30日まで"_s))
        << sink.messages.at(0).text.toStdString();
    EXPECT_TRUE(sink.messages.at(0).text.contains(u"4日分"_s));
    data = ScheduleData();
    sink.messages.clear();
    Import(Fixture("rrule-count.ics"));
    EXPECT_FALSE(sink.messages.at(0).text.contains(u"まで書き込みました"_s));
}

TEST_F(ICalendarImportTest, NotesOfOtherProgramsStayInShiftJis)
{
    // The data file is saved in CP932 unless the user chose UTF-8; an import
    // must not force it over by a character CP932 lacks.
    for (const char *file : {"multi-day.ics", "over-midnight.ics", "description.ics", "rrule-count.ics"}) {
        data = ScheduleData();
        Import(Fixture(file));
        ASSERT_FALSE(data.DataList.isEmpty()) << file;
        EXPECT_FALSE(EncodeTextLines(data.DataList, TextEncoding::Cp932).startsWith("\xEF\xBB\xBF")) << file;
    }
}

// ---- Importing again ------------------------------------------------------

QByteArray Calendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

QByteArray Event(const QByteArray &uid, const QString &lines)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\n"
        + lines.toUtf8().replace("\n", "\r\n") + "END:VEVENT\r\n";
}

TEST_F(ICalendarImportTest, UpdatedFilesReplaceOnlyWhatTheUserLeftAlone)
{
    const QString file = Path(u"team.ics"_s);
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("a@team", u"DTSTART:20270405T010000Z\nSUMMARY:定例\n"_s)
                                          + Event("b@team", u"DTSTART;VALUE=DATE:20270406\nSUMMARY:締切\n"_s)
                                          + Event("c@team", u"DTSTART;VALUE=DATE:20270407\nSUMMARY:出張\n"_s))));
    data.DataList = {u"0020270405=自分のメモ"_s};
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(Sorted(data.DataList), Sorted({u"0020270405=自分のメモ\\n10:00 定例"_s,
                                              u"0020270406=締切"_s, u"0020270407=出張"_s}));
    // The user edits the deadline's note; the team moves the meeting to
    // another time, renames the deadline and moves the trip a day.
    SetDayText(data.DataList, 0, 2027, 4, 6, u"締切（提出済み）"_s);
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("a@team", u"DTSTART:20270405T020000Z\nSUMMARY:定例\n"_s)
                                          + Event("b@team", u"DTSTART;VALUE=DATE:20270406\nSUMMARY:最終締切\n"_s)
                                          + Event("c@team", u"DTSTART;VALUE=DATE:20270408\nSUMMARY:出張\n"_s))));
    sink.messages.clear();
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(Sorted(data.DataList),
              Sorted({u"0020270405=自分のメモ\\n11:00 定例"_s,
                      u"0020270406=締切（提出済み）\\n最終締切"_s, u"0020270408=出張"_s}));
    ASSERT_EQ(sink.messages.size(), 1u);
    const QString report = sink.messages[0].text;
    EXPECT_TRUE(report.contains(u"前回の取り込みから更新したメモ: 1日分"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"編集済みのため前の内容も残したメモ: 1日分"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"取り除いたメモ: 1日分"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"新しく書き込んだメモ: 1日分"_s)) << report.toStdString();

    // Once more with the same file: nothing at all changes.
    const QStringList settled = data.DataList;
    data.DataModified = false;
    sink.messages.clear();
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(data.DataList, settled);
    EXPECT_FALSE(data.DataModified);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{
                                 {u"info"_s, u"3件の予定はすべて取り込み済みです\n変更はありません"_s}}));
}

TEST_F(ICalendarImportTest, AnOverrideGoneFromTheSeriesTakesItsDayAlong)
{
    const QString file = Path(u"series.ics"_s);
    const QString master = u"DTSTART;VALUE=DATE:20270301\nRRULE:FREQ=WEEKLY;COUNT=2\nSUMMARY:練習\n"_s;
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("s@x", master)
                                          + Event("s@x", u"RECURRENCE-ID;VALUE=DATE:20270308\n"
                                                         "DTSTART;VALUE=DATE:20270309\nSUMMARY:練習\n"_s))));
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(Sorted(data.DataList), Sorted({u"0020270301=練習"_s, u"0020270309=練習"_s}));
    // The move is undone: the series alone again.
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("s@x", master))));
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(Sorted(data.DataList), Sorted({u"0020270301=練習"_s, u"0020270308=練習"_s}));
}

TEST_F(ICalendarImportTest, AFileWithOnlyOneInstanceLeavesTheRestOfTheSeries)
{
    // A calendar that sends only the changed instance must not wipe the others.
    const QString file = Path(u"series.ics"_s);
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("s@x", u"DTSTART;VALUE=DATE:20270301\nRRULE:FREQ=DAILY;COUNT=3\nSUMMARY:研修\n"_s))));
    ASSERT_TRUE(Import(file));
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("s@x", u"RECURRENCE-ID;VALUE=DATE:20270302\nDTSTART;VALUE=DATE:20270302\nSUMMARY:研修（午後のみ）\n"_s))));
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(Sorted(data.DataList), Sorted({u"0020270301=研修"_s, u"0020270302=研修\\n研修（午後のみ）"_s,
                                              u"0020270303=研修"_s}));
}

TEST_F(ICalendarImportTest, RepeatabilitySurvivesASaveAndALoad)
{
    const QString file = Path(u"a.ics"_s);
    const QString notes = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("x@y", u"DTSTART;VALUE=DATE:20270405\nSUMMARY:入学式\n"_s))));
    ASSERT_TRUE(Import(file));
    ASSERT_TRUE(SaveDataAtShutdown(data, notes, {}, sink));
    ScheduleData loaded;
    ASSERT_TRUE(LoadDataFile(loaded, notes, sink));
    ASSERT_EQ(loaded.Companions.count(kImportRecordCompanion), 1u);
    // Renamed in the file: the earlier import's text is replaced, not doubled.
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("x@y", u"DTSTART;VALUE=DATE:20270405\nSUMMARY:入学式（体育館）\n"_s))));
    ASSERT_TRUE(ImportICalendarFile(loaded, file, sink, Options()));
    EXPECT_EQ(loaded.DataList, QStringList{u"0020270405=入学式（体育館）"_s});
}

TEST_F(ICalendarImportTest, ACancelledImportChangesNothing)
{
    WorkProgress progress;
    progress.cancel = true;
    QFile fixture(Fixture("rrule-count.ics"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const ICalendarImportPlan plan
        = PlanICalendarImport(fixture.readAll(), {u"0020240603=mine"_s}, QByteArray(), Options(), &progress);
    EXPECT_EQ(plan.outcome, ICalendarImportPlan::Outcome::Cancelled);
    data.DataList = {u"0020240603=mine"_s};
    EXPECT_FALSE(ApplyICalendarImport(data, ICalendarImportPlan(plan)));
    EXPECT_EQ(data.DataList, QStringList{u"0020240603=mine"_s});
    EXPECT_FALSE(data.DataModified);
}

// ---- Limits -----------------------------------------------------------------

TEST_F(ICalendarImportTest, HostileFilesAreRefusedWithNothingChanged)
{
    auto repeat = [](int count, const std::function<QByteArray(int)> &event) {
        QByteArray events;
        for (int i = 0; i < count; ++i)
            events += event(i);
        return Calendar(events);
    };
    struct Row {
        const char *name;
        QByteArray bytes;
    };
    const Row rows[] = {
        // 20,000 events of 1,000 occurrences each.
        {"20,000 x 1,000", repeat(20'000, [](int i) {
             return Event("e" + QByteArray::number(i), u"DTSTART;VALUE=DATE:20240101\nRRULE:FREQ=DAILY;COUNT=1000\nSUMMARY:x\n"_s);
         })},
        {"200,000 events", repeat(200'000, [](int i) {
             return Event("e" + QByteArray::number(i), u"DTSTART;VALUE=DATE:20240101\nSUMMARY:x\n"_s);
         })},
        {"COUNT=2e9 every hour", Calendar(Event("c", u"DTSTART:20240101T000000\nRRULE:FREQ=HOURLY;COUNT=2000000000\nSUMMARY:x\n"_s))},
        // Every second, a year of days taken out: libical alone would walk
        // them second by second.
        {"SECONDLY with EXDATE", Calendar(Event("s", [] {
             QString lines = u"DTSTART:20240101T000000\nRRULE:FREQ=SECONDLY\nSUMMARY:x\n"_s;
             for (int d = 0; d < 376; ++d)
                 lines += u"EXDATE;VALUE=DATE:%1\n"_s.arg(QDate(2024, 1, 1).addDays(d).toString(u"yyyyMMdd"_s));
             return lines;
         }()))},
        // Filters that never match: walked up to the horizon, not for ever.
        {"never matching", repeat(2'000, [](int i) {
             return Event("n" + QByteArray::number(i), u"DTSTART:19000101T000000\nRRULE:FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=30\nSUMMARY:x\n"_s);
         })},
        // A file of 50 MB: 500 events of 100 KiB, each on two days, would
        // make 100 MB of note text.
        {"50 MB, over 64 MiB of text", repeat(500, [](int i) {
             return Event("t" + QByteArray::number(i),
                           u"DTSTART;VALUE=DATE:20240101\nDTEND;VALUE=DATE:20240103\nSUMMARY:x\nDESCRIPTION:"_s
                               + QString(100 * 1024, u'a') + u"\n"_s);
         })},
    };
    for (const Row &r : rows) {
        const QString file = Path(u"hostile.ics"_s);
        ASSERT_TRUE(WriteBytes(file, r.bytes)) << r.name;
        data = ScheduleData();
        data.DataList = {u"0020240101=mine"_s};
        sink.messages.clear();
        EXPECT_EQ(Import(file), std::nullopt) << r.name;
        EXPECT_EQ(data.DataList, QStringList{u"0020240101=mine"_s}) << r.name;
        EXPECT_FALSE(data.DataModified) << r.name;
        EXPECT_TRUE(data.Companions.empty()) << r.name;
        ASSERT_EQ(sink.messages.size(), 1u) << r.name;
        EXPECT_EQ(sink.messages[0].box, u"error"_s) << r.name;
        EXPECT_TRUE(sink.messages[0].text.startsWith(u" [%1] を取り込めません\n"_s.arg(file))) << r.name;
    }
}

TEST_F(ICalendarImportTest, AFileLargerThanTheLimitIsNotRead)
{
    const QString file = Path(u"huge.ics"_s);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(out.resize(kMaxICalendarFileBytes + 1));
    }
    EXPECT_EQ(Import(file), std::nullopt);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{
                                 {u"error"_s, u" [%1] は大きすぎて読み込めません"_s.arg(file)}}));
}

// ---- The record and the blocks of a note -----------------------------------

TEST(ImportRecordTest, KeepsWhateverUidsAndTextsHold)
{
    ImportRecord record;
    record.groups[{u"a\tb\nc\\d"_s, QString()}][u"0020240101"_s] = u"x\\ny\tz"_s;
    record.groups[{u"uid"_s, u"20240101T000000Z"_s}][u"0120240102"_s] = u"日本語 \r 改行"_s;
    record.groups[{u"uid"_s, u"20240101T000000Z"_s}][u"0120240103"_s] = QString();
    const ImportRecord back = ImportRecord::FromBytes(record.ToBytes());
    EXPECT_EQ(back.groups, record.groups);
    EXPECT_TRUE(ImportRecord::FromBytes("something else\n").groups.empty());
    EXPECT_TRUE(ImportRecord::FromBytes(QByteArray()).groups.empty());
}

TEST(ImportRecordTest, BlocksAreWholeLinesOfANote)
{
    struct Row {
        QString note, block;
        bool found;
        QString removed;
    };
    const Row rows[] = {
        {u"a"_s, u"a"_s, true, QString()},
        {u"a\\nb"_s, u"a"_s, true, u"b"_s},
        {u"x\\na"_s, u"a"_s, true, u"x"_s},
        {u"x\\na\\nb\\ny"_s, u"a\\nb"_s, true, u"x\\ny"_s},
        {u"ab\\nc"_s, u"a"_s, false, u"ab\\nc"_s},
        {u"x\\nab"_s, u"b"_s, false, u"x\\nab"_s},
        {u"ba\\na"_s, u"a"_s, true, u"ba"_s}, // the second one, the first is no line
        {u""_s, u"a"_s, false, u""_s},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(NoteHasBlock(r.note, r.block), r.found) << r.note.toStdString();
        EXPECT_EQ(NoteWithBlockRemoved(r.note, r.block), r.removed) << r.note.toStdString();
    }
    EXPECT_EQ(NoteWithBlockReplaced(u"x\\na\\ny"_s, u"a"_s, u"b\\nc"_s), u"x\\nb\\nc\\ny"_s);
    EXPECT_EQ(NoteWithBlockAdded(u""_s, u"a"_s), u"a"_s);
    EXPECT_EQ(NoteWithBlockAdded(u"x"_s, u"a"_s), u"x\\na"_s);
}

} // namespace
