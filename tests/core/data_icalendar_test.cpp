#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QTimeZone>

#include "data/EntryKey.h"
#include "data/ICalendar.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

class ICalendarTest : public DataFileTest {
protected:
    const QDateTime stamp = QDateTime(QDate(2026, 12, 15), QTime(5, 0), QTimeZone::utc());
};

QByteArray U8(const char8_t *text)
{
    return QByteArray(reinterpret_cast<const char *>(text));
}

QStringList Sorted(QStringList lines)
{
    SortDataList(lines, QLocale(QLocale::Japanese, QLocale::Japan));
    return lines;
}

TEST_F(ICalendarTest, RoundTripGivesTheSameNotes)
{
    const QStringList notes = {
        u"0020240305=会議\\n資料を持参"_s,
        u"0120240305=a=b, c; d \\ e: \"f\""_s, // characters the format escapes
        u"0200000229=閏日の記念日"_s,
        u"0200001224=クリスマス"_s,
        u"0020241231=一行が七十五オクテットを超える長いメモは折り返されて書かれ、読むときに元どおりにつながる"_s,
        u"0019000101=最初の日"_s,
        u"0121001231=最後の日\\n"_s, // ends in a line break
        // Blanks at either end of a line, which libical trims from values,
        // and an empty first line.
        u"0020240306= 先頭に空白\\n 二行目も "_s,
        u"0120240306=\\n一行目が空"_s,
    };
    const QString file = Path(u"notes.ics"_s);
    ASSERT_TRUE(ExportICalendarFile(notes, file, stamp, sink)) << sink.messages.at(0).text.toStdString();
    ASSERT_EQ(sink.messages, (std::vector<SinkMessage>{{u"info"_s, u"9個の項目を書き出しました"_s}}));

    // The file as the format wants it: CR LF, no line over 75 octets.
    const QByteArray bytes = ReadBytes(file);
    EXPECT_TRUE(bytes.startsWith("BEGIN:VCALENDAR\r\n"));
    for (const QByteArray &line : bytes.split('\n')) {
        EXPECT_LE(line.size(), 76) << line.constData(); // 75 and the CR
        if (!line.isEmpty())
            EXPECT_TRUE(line.endsWith('\r')) << line.constData();
    }
    EXPECT_TRUE(bytes.contains("UID:0200000229@kalvoran"));
    EXPECT_TRUE(bytes.contains("RRULE:FREQ=YEARLY"));
    EXPECT_TRUE(bytes.contains("DTSTART;VALUE=DATE:20240305"));

    sink.messages.clear();
    const auto imported = ImportICalendarFile(data, file, sink);
    ASSERT_TRUE(imported.has_value()) << sink.messages.at(0).text.toStdString();
    EXPECT_EQ(imported->events, 9);
    EXPECT_EQ(Sorted(data.DataList), Sorted(notes));
    EXPECT_TRUE(data.DataModified);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{
                                 {u"info"_s, u"9件の予定を取り込みました\n新しく書き込んだメモ: 9日分"_s}}));
}

TEST_F(ICalendarTest, ReExportKeepsTheUidsOfTheKeys)
{
    // Another export after an edit names the same events, so the receiving
    // calendar updates them.
    const ICalendarExport first = ExportICalendar({u"0020240305=a"_s, u"0200001224=b"_s}, stamp);
    const ICalendarExport second
        = ExportICalendar({u"0020240305=changed"_s, u"0200001224=b"_s}, stamp.addDays(3));
    for (const char *uid : {"UID:0020240305@kalvoran\r\n", "UID:0200001224@kalvoran\r\n"}) {
        EXPECT_TRUE(first.text.contains(uid)) << uid;
        EXPECT_TRUE(second.text.contains(uid)) << uid;
    }
    EXPECT_EQ(first.count, 2);
    EXPECT_TRUE(second.text.contains("SUMMARY:changed"));
}

TEST_F(ICalendarTest, ExportLeavesOutWhatIsNoNote)
{
    struct Row {
        const char *name;
        QStringList lines;
        int count;
    };
    const Row rows[] = {
        {"kinds 0, 1, 2", {u"0020240305=a"_s, u"0120240305=b"_s, u"0200000101=c"_s}, 3},
        {"no date", {u"0020240230=a"_s, u"0020241301=a"_s, u"0000000101=a"_s, u"0200011224=a"_s}, 0},
        {"other kinds and junk", {u"0320240305=a"_s, u"xyz"_s, u"0020240305a"_s, u"0020240305="_s}, 0},
        // Same key: one event, the texts joined as a merge joins them.
        {"same key", {u"0020240305=a"_s, u"0020240305=b"_s, u"0020240305=a"_s}, 1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ExportICalendar(r.lines, stamp).count, r.count) << r.name;
    const ICalendarExport joined = ExportICalendar(rows[3].lines, stamp);
    EXPECT_TRUE(joined.text.contains("SUMMARY:a\r\nDESCRIPTION:b\r\n")) << joined.text.constData();
}

TEST_F(ICalendarTest, ExportWithNothingOrNowhereToWrite)
{
    EXPECT_FALSE(ExportICalendarFile({u"xyz"_s}, Path(u"none.ics"_s), stamp, sink));
    EXPECT_FALSE(QFile::exists(Path(u"none.ics"_s)));
    const QString missing = Path(u"no/such/folder/x.ics"_s);
    EXPECT_FALSE(ExportICalendarFile({u"0020240305=a"_s}, missing, stamp, sink));
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{
                                 {u"warning"_s, u"書き出すデータがありません"_s},
                                 {u"error"_s, u" [%1] の保存に失敗しました"_s.arg(missing)}}));
}

// A calendar as other programs write it. Expected notes worked out by hand
// from RFC 5545: New York is UTC-5 on 5 March 2024 (its daylight time
// starts on the second Sunday of March, the 10th), so 12:00 there is 17:00
// UTC and 02:00 JST on the 6th; 01:30 UTC is 10:30 JST; a floating time is
// taken as it stands; the SUMMARY line is folded inside a UTF-8 character.
QByteArray OtherProgramsCalendar()
{
    QByteArray folded = U8(u8"SUMMARY:あいうえおかきくけこさしすせそたちつてと");
    const QByteArray na = U8(u8"な");
    folded += na.left(1) + "\r\n " + na.mid(1) + U8(u8"にぬねの") + "\r\n";
    return "BEGIN:VCALENDAR\r\n"
           "VERSION:2.0\r\n"
           "PRODID:-//Example Corp.//Other Calendar//EN\r\n"
           "BEGIN:VTIMEZONE\r\n"
           "TZID:America/New_York\r\n"
           "BEGIN:STANDARD\r\n"
           "DTSTART:19701101T020000\r\n"
           "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
           "TZOFFSETFROM:-0400\r\n"
           "TZOFFSETTO:-0500\r\n"
           "END:STANDARD\r\n"
           "BEGIN:DAYLIGHT\r\n"
           "DTSTART:19700308T020000\r\n"
           "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
           "TZOFFSETFROM:-0500\r\n"
           "TZOFFSETTO:-0400\r\n"
           "END:DAYLIGHT\r\n"
           "END:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\n"
           "UID:1@example.com\r\n"
           "DTSTAMP:20240101T000000Z\r\n"
           "DTSTART;TZID=America/New_York:20240305T120000\r\n"
           "DTEND;TZID=America/New_York:20240305T130000\r\n"
           + U8(u8"SUMMARY:打合せ\r\n")
           + "END:VEVENT\r\n"
             "BEGIN:VEVENT\r\n"
             "UID:2@example.com\r\n"
             "DTSTAMP:20240101T000000Z\r\n"
             "DTSTART:20240310T013000Z\r\n"
             "SUMMARY:Call\r\n"
             "END:VEVENT\r\n"
             "BEGIN:VEVENT\r\n"
             "UID:3@example.com\r\n"
             "DTSTAMP:20240101T000000Z\r\n"
             "DTSTART;VALUE=DATE:20240401\r\n"
             "DTEND;VALUE=DATE:20240402\r\n"
           + U8(u8"SUMMARY:花見\r\n")
           + U8(u8"DESCRIPTION:上野公園\\n弁当持参\r\n")
           + "END:VEVENT\r\n"
             "BEGIN:VEVENT\r\n"
             "UID:4@example.com\r\n"
             "DTSTAMP:20240101T000000Z\r\n"
             "DTSTART;VALUE=DATE:19380510\r\n"
             "RRULE:FREQ=YEARLY\r\n"
           + U8(u8"SUMMARY:祖父の誕生日\r\n")
           + "END:VEVENT\r\n"
             "BEGIN:VEVENT\r\n"
             "UID:5@example.com\r\n"
             "DTSTAMP:20240101T000000Z\r\n"
             "DTSTART;VALUE=DATE:20240501\r\n"
           + folded
           + "END:VEVENT\r\n"
             "BEGIN:VEVENT\r\n"
             "UID:6@example.com\r\n"
             "DTSTAMP:20240101T000000Z\r\n"
             "DTSTART:20240603T090000\r\n"
             "RRULE:FREQ=WEEKLY;COUNT=3\r\n"
             "EXDATE:20240610T090000\r\n"
           + U8(u8"SUMMARY:朝会\r\n")
           + "END:VEVENT\r\n"
             "END:VCALENDAR\r\n";
}

TEST_F(ICalendarTest, OtherProgramsFileLandsOnTheRightDays)
{
    const QString file = Path(u"other.ics"_s);
    ASSERT_TRUE(WriteBytes(file, OtherProgramsCalendar()));
    data.DataList = {u"0020240401=既存"_s};
    ASSERT_TRUE(ImportICalendarFile(data, file, sink).has_value());
    const QStringList expected = Sorted({
        u"0020240306=02:00～03:00 打合せ"_s,
        u"0020240310=10:30 Call"_s,
        // After the note already there.
        u"0020240401=既存\\n花見\\n上野公園\\n弁当持参"_s,
        u"0200000510=祖父の誕生日"_s,
        u"0020240501=あいうえおかきくけこさしすせそたちつてとなにぬねの"_s,
        u"0020240603=09:00 朝会"_s,
        u"0020240617=09:00 朝会"_s,
    });
    EXPECT_EQ(Sorted(data.DataList), expected);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{
                                 {u"info"_s, u"6件の予定を取り込みました\n新しく書き込んだメモ: 7日分"_s}}));
}

TEST_F(ICalendarTest, BadFilesChangeNothing)
{
    const QByteArray good = OtherProgramsCalendar();
    QByteArray random(512, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 131 + 17) % 256);
    const QByteArray noDate = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
                              "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20240101T000000Z\r\n"
                              "DTSTART;VALUE=DATE:20240301\r\nSUMMARY:ok\r\nEND:VEVENT\r\n"
                              "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20240101T000000Z\r\n"
                              "SUMMARY:no date\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const QByteArray badDate = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
                               "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:2024XX01\r\n"
                               "SUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const QString notCalendar = u"iCalendarの形式ではないか、途中で切れています"_s;
    struct Row {
        const char *name;
        QByteArray bytes;
        QString reason;
    };
    const Row rows[] = {
        {"random bytes", random, notCalendar},
        {"text", "Dear diary,\r\ntoday I wrote a calendar.\r\n", notCalendar},
        {"empty", "", notCalendar},
        {"cut in the middle", good.left(good.size() / 2), notCalendar},
        {"cut after an event", good.left(good.lastIndexOf("END:VCALENDAR")), notCalendar},
        {"event without a date", noDate, u"日付のない予定があります"_s},
        // libical's own complaint follows in brackets.
        {"unreadable date", badDate, u"iCalendarの内容に誤りがあります（"_s},
    };
    for (const Row &r : rows) {
        const QString file = Path(u"bad.ics"_s);
        ASSERT_TRUE(WriteBytes(file, r.bytes)) << r.name;
        data.DataList = {u"0020240301=mine"_s};
        data.DataModified = false;
        sink.messages.clear();
        EXPECT_EQ(ImportICalendarFile(data, file, sink), std::nullopt) << r.name;
        EXPECT_EQ(data.DataList, QStringList{u"0020240301=mine"_s}) << r.name;
        EXPECT_FALSE(data.DataModified) << r.name;
        ASSERT_EQ(sink.messages.size(), 1u) << r.name;
        EXPECT_EQ(sink.messages[0].box, u"error"_s) << r.name;
        EXPECT_TRUE(sink.messages[0].text.startsWith(u" [%1] を取り込めません\n%2"_s.arg(file, r.reason)))
            << r.name << ": " << sink.messages[0].text.toStdString();
    }
    // A missing file, and a calendar without events.
    sink.messages.clear();
    EXPECT_EQ(ImportICalendarFile(data, Path(u"missing.ics"_s), sink), std::nullopt);
    const QString empty = Path(u"empty.ics"_s);
    ASSERT_TRUE(WriteBytes(empty, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nEND:VCALENDAR\r\n"));
    EXPECT_TRUE(ImportICalendarFile(data, empty, sink).has_value());
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{
                                 {u"error"_s, u" [%1] を読み込めません"_s.arg(Path(u"missing.ics"_s))},
                                 {u"warning"_s, u"取り込む予定がありません"_s}}));
    EXPECT_FALSE(data.DataModified);
}

} // namespace

// ---- What an import or export must never do to the notes -----------------

namespace {

QByteArray Calendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + events
        + "END:VCALENDAR\r\n";
}

QByteArray Event(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\n" + lines
        + "END:VEVENT\r\n";
}

// The notes of one kind and day in a note list, or empty.
QString NoteOf(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines)
        if (line.startsWith(key + u'='))
            return line.sliced(key.size() + 1);
    return QString();
}

} // namespace

TEST_F(ICalendarTest, ImportingTheSameFileTwiceAddsNothing)
{
    const QString file = Path(u"school.ics"_s);
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("a@school", U8(u8"DTSTART;VALUE=DATE:20270405\r\nSUMMARY:入学式\r\n"))
                                          + Event("b@school", U8(u8"DTSTART;VALUE=DATE:20270405\r\nSUMMARY:写真撮影\r\n")))));
    ASSERT_TRUE(ImportICalendarFile(data, file, sink).has_value());
    const QStringList once = data.DataList;
    ASSERT_EQ(once.size(), 1);
    ASSERT_TRUE(ImportICalendarFile(data, file, sink).has_value());
    EXPECT_EQ(data.DataList, once);
}

TEST_F(ICalendarTest, AnUpdatedFileReplacesWhatTheEarlierImportWrote)
{
    const QString file = Path(u"other.ics"_s);
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("m@example.com", U8(u8"DTSTART;VALUE=DATE:20270405\r\nSUMMARY:会議\r\n")))));
    ASSERT_TRUE(ImportICalendarFile(data, file, sink).has_value());
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("m@example.com", U8(u8"DTSTART;VALUE=DATE:20270405\r\nSUMMARY:会議（中止）\r\n")))));
    ASSERT_TRUE(ImportICalendarFile(data, file, sink).has_value());
    EXPECT_EQ(data.DataList, QStringList{u"0020270405=会議（中止）"_s});
}

TEST_F(ICalendarTest, AWeeklySeriesWithoutEndStopsAtTheHorizon)
{
    // Two years after today by default; never a thousand notes.
    const QString file = Path(u"weekly.ics"_s);
    ASSERT_TRUE(WriteBytes(file, Calendar(Event("w@example.com", U8(u8"DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:ゴミ出し\r\n")))));
    ASSERT_TRUE(ImportICalendarFile(data, file, sink).has_value());
    const QDate horizon = QDate::currentDate().addYears(2);
    const qint64 weeks = QDate(2024, 1, 1).daysTo(horizon) / 7 + 1;
    EXPECT_EQ(data.DataList.size(), weeks);
    EXPECT_LE(data.DataList.constLast().first(10), EntryKey(0, horizon.year(), horizon.month(), horizon.day()));
}

TEST_F(ICalendarTest, EventsLandOnEveryDayTheyCoverWithTimeAndPlace)
{
    const QString file = Path(u"days.ics"_s);
    ASSERT_TRUE(WriteBytes(
        file, Calendar(Event("camp@example.com", U8(u8"DTSTART;VALUE=DATE:20240801\r\nDTEND;VALUE=DATE:20240804\r\nSUMMARY:合宿\r\n"))
                       // 10:00-11:30 JST, written in UTC.
                       + Event("meet@example.com", U8(u8"DTSTART:20240305T010000Z\r\nDTEND:20240305T023000Z\r\nSUMMARY:会議\r\nLOCATION:会議室B\r\n"))
                       // Weekly on Mondays; the second one moved to Tuesday.
                       + Event("weekly@example.com", U8(u8"DTSTART:20240603T090000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:朝会\r\n"))
                       + Event("weekly@example.com", U8(u8"RECURRENCE-ID:20240610T090000\r\nDTSTART:20240611T090000\r\nSUMMARY:朝会\r\n")))));
    ASSERT_TRUE(ImportICalendarFile(data, file, sink).has_value());
    for (const char *key : {"0020240801", "0020240802", "0020240803"})
        EXPECT_TRUE(NoteOf(data.DataList, QString::fromLatin1(key)).contains(u"合宿"_s)) << key;
    EXPECT_EQ(NoteOf(data.DataList, u"0020240804"_s), QString());
    const QString meeting = NoteOf(data.DataList, u"0020240305"_s);
    EXPECT_TRUE(meeting.contains(u"11:30"_s)) << meeting.toStdString();
    EXPECT_TRUE(meeting.contains(u"会議室B"_s)) << meeting.toStdString();
    EXPECT_EQ(NoteOf(data.DataList, u"0020240610"_s), QString());
    EXPECT_TRUE(NoteOf(data.DataList, u"0020240611"_s).contains(u"朝会"_s));
}

TEST_F(ICalendarTest, TooManyOccurrencesAreRefusedWithNothingChanged)
{
    // 200 events of 1,000 occurrences each: 200,000 notes.
    QByteArray events;
    for (int i = 0; i < 200; ++i)
        events += Event("e" + QByteArray::number(i) + "@example.com",
                        "DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT=1000\r\nSUMMARY:x"
                            + QByteArray::number(i) + "\r\n");
    const QString file = Path(u"many.ics"_s);
    ASSERT_TRUE(WriteBytes(file, Calendar(events)));
    data.DataList = {u"0020240101=mine"_s};
    EXPECT_EQ(ImportICalendarFile(data, file, sink), std::nullopt);
    EXPECT_EQ(data.DataList, QStringList{u"0020240101=mine"_s});
    EXPECT_FALSE(data.DataModified);
}

TEST_F(ICalendarTest, ExportDoesNotRepeatTheTitleInTheDescription)
{
    const ICalendarExport exported
        = ExportICalendar({u"0020240305=会議\\n資料を持参"_s, u"0020240306=一行だけ"_s}, stamp);
    const QByteArray text = exported.text;
    EXPECT_TRUE(text.contains(U8(u8"SUMMARY:会議\r\n")));
    EXPECT_TRUE(text.contains(U8(u8"DESCRIPTION:資料を持参\r\n"))) << text.constData();
    EXPECT_FALSE(text.contains(U8(u8"DESCRIPTION:会議"))) << text.constData();
    EXPECT_FALSE(text.contains(U8(u8"DESCRIPTION:一行だけ"))) << text.constData();
}

// A FIFO where a file is expected: the other end is opened only to let a
// reader or writer that blocked on it go on, never to time anything.
class FifoPartner {
public:
    FifoPartner(const QString &path, int mode) : path(QFile::encodeName(path)), mode(mode)
    {
        thread = std::thread([this] { Run(); });
    }
    ~FifoPartner()
    {
        done = true;
        thread.join();
    }

private:
    void Run()
    {
        while (!done) {
            const int fd = ::open(path.constData(), mode | O_NONBLOCK);
            if (fd < 0) {
                std::this_thread::yield();
                continue;
            }
            char buffer[4096];
            while (!done && mode == O_RDONLY && ::read(fd, buffer, sizeof buffer) != 0)
                std::this_thread::yield();
            ::close(fd);
            return;
        }
    }
    QByteArray path;
    int mode;
    std::atomic<bool> done = false;
    std::thread thread;
};

TEST_F(ICalendarTest, AFifoIsRefusedAtOnce)
{
    const QString fifo = Path(u"pipe.ics"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    data.DataList = {u"0020240101=mine"_s};
    {
        FifoPartner writer(fifo, O_WRONLY);
        EXPECT_EQ(ImportICalendarFile(data, fifo, sink), std::nullopt);
    }
    {
        FifoPartner reader(fifo, O_RDONLY);
        EXPECT_FALSE(ExportICalendarFile(data.DataList, fifo, stamp, sink));
    }
    EXPECT_EQ(data.DataList, QStringList{u"0020240101=mine"_s});
    const QString refusal = PathProblemText(fifo);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_TRUE(sink.messages[0].text.contains(refusal)) << sink.messages[0].text.toStdString();
    EXPECT_TRUE(sink.messages[1].text.contains(refusal)) << sink.messages[1].text.toStdString();
}
