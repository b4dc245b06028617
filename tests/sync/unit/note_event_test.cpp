// Notes as calendar objects: the text comes back byte for byte, other
// programs' additions survive our updates, and only real notes are taken.
#include <gtest/gtest.h>

#include <libical/ical.h>

#include <QDateTime>
#include <QTimeZone>

#include "sync/NoteEvent.h"

namespace {

const QDateTime kStamp = QDateTime(QDate(2026, 12, 15), QTime(11, 0), Qt::UTC);

struct RoundTrip {
    const char *name;
    const char16_t *stored; // stored form: line breaks as backslash + "n"
};

const RoundTrip kTexts[] = {
    {"one line", u"会議"},
    {"line breaks", u"会議\\n場所: 3階\\n\\n持ち物"},
    {"leading blanks on every line", u"  字下げ\\n   二行目\\n\t三行目"},
    {"trailing blanks and break", u"末尾  \\n"},
    {"starts with a break", u"\\n本文だけ"},
    {"backslashes", u"C:\\temp\\x \\\\ end\\"},
    {"full-width backslash and yen", u"＼１００　¥200"},
    {"emoji and beyond CP932", u"🎂 誕生日 👨‍👩‍👧 𠮷野家 한국어 Ω"},
    {"iCalendar specials", u"a,b;c:d\\\\n=e \"q\""},
    {"long line that folds mid-character", u"ああああああああああああああああああああああああああああああああああああああああ🎉🎉🎉🎉"},
};

class NoteRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(NoteRoundTrip, TextComesBackByteForByte)
{
    const QString stored = QString::fromUtf16(GetParam().stored);
    for (const QString key : {QStringLiteral("0020240305"), QStringLiteral("0200000229")}) {
        const QByteArray ics = NoteObject(key, stored, kStamp);
        const CalendarObject object = ReadCalendarObject(ics);
        ASSERT_TRUE(object.ok) << object.error.toStdString();
        EXPECT_EQ(object.key, key);
        EXPECT_EQ(object.uid, key + QStringLiteral("@kalvoran"));
        EXPECT_EQ(object.text, stored) << ics.toStdString();
        // libical takes it as a calendar without errors, and every line is
        // within the 75 octets of RFC 5545.
        icalcomponent *parsed = icalparser_parse_string(ics.constData());
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(icalcomponent_count_errors(parsed), 0);
        icalcomponent_free(parsed);
        for (const QByteArray &line : ics.split('\n'))
            EXPECT_LE(line.size(), 76) << line.toStdString();
        // An update of the object built anew gives the same text.
        EXPECT_EQ(ReadCalendarObject(NoteObject(key, stored, kStamp, ics)).text, stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, NoteRoundTrip, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<RoundTrip> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(NoteObject, TitleOnceDescriptionTheRestAnniversariesYearly)
{
    const QByteArray one = NoteObject(QStringLiteral("0120240305"), QStringLiteral("会議"), kStamp);
    EXPECT_TRUE(one.contains("SUMMARY:会議\r\n"));
    EXPECT_FALSE(one.contains("DESCRIPTION"));
    EXPECT_TRUE(one.contains("DTSTART;VALUE=DATE:20240305\r\n"));
    EXPECT_TRUE(one.contains("DTEND;VALUE=DATE:20240306\r\n"));
    EXPECT_FALSE(one.contains("RRULE"));

    const QByteArray two = NoteObject(QStringLiteral("0200000707"), QStringLiteral("七夕\\n短冊"), kStamp);
    EXPECT_TRUE(two.contains("SUMMARY:七夕\r\n"));
    EXPECT_TRUE(two.contains("DESCRIPTION:短冊\r\n"));
    EXPECT_TRUE(two.contains("RRULE:FREQ=YEARLY\r\n"));
    EXPECT_TRUE(two.contains("DTSTART;VALUE=DATE:19000707\r\n"));
    // 29 February needs a leap year to start in.
    EXPECT_TRUE(NoteObject(QStringLiteral("0200000229"), QStringLiteral("閏"), kStamp)
                    .contains("DTSTART;VALUE=DATE:19040229\r\n"));
}

TEST(NoteObject, AnUpdateKeepsWhatOtherProgramsAddedAndCountsTheSequence)
{
    const QByteArray phone =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\n"
        "BEGIN:VEVENT\r\nUID:0020240305@kalvoran\r\nDTSTAMP:20240101T000000Z\r\n"
        "DTSTART;VALUE=DATE:20240305\r\nSUMMARY:old\r\nLOCATION:会議室B\r\nSEQUENCE:4\r\n"
        "CATEGORIES:仕事\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    const QByteArray updated = NoteObject(QStringLiteral("0020240305"), QStringLiteral("new"), kStamp, phone);
    EXPECT_TRUE(updated.contains("LOCATION:会議室B"));
    EXPECT_TRUE(updated.contains("CATEGORIES:仕事"));
    EXPECT_TRUE(updated.contains("BEGIN:VALARM"));
    EXPECT_TRUE(updated.contains("TRIGGER:-PT15M"));
    EXPECT_TRUE(updated.contains("SEQUENCE:5"));
    EXPECT_TRUE(updated.contains("SUMMARY:new"));
    EXPECT_FALSE(updated.contains("SUMMARY:old"));
    // The alarm's own DESCRIPTION is not the note's.
    EXPECT_EQ(ReadCalendarObject(updated).text, QStringLiteral("new"));
}

TEST(ReadCalendarObject, TellsOwnNotesFromOtherEvents)
{
    struct Row {
        const char *name;
        const char *ics;
        bool ok;
        const char *key;
        const char16_t *text;
    };
    const Row rows[] = {
        {"another program's event",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:abc-123\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", true, "", u""},
        {"ours, edited elsewhere with LF line ends and a folded description",
         "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:0120240305@kalvoran\nSUMMARY: 題\nDESCRIPTION:一行目\\n\n  二行目\nEND:VEVENT\nEND:VCALENDAR\n",
         true, "0120240305", u" 題\\n一行目\\n 二行目"},
        {"our UID on an overridden occurrence only",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:0200000707@kalvoran\r\nRECURRENCE-ID;VALUE=DATE:20250707\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         true, "", u""},
        {"UID naming a day that does not exist",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:0020230229@kalvoran\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", true, "", u""},
        {"kind 3 is never a note",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:0320240305@kalvoran\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", true, "", u""},
        {"an unknown escape stays as written",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:0020240305@kalvoran\r\nSUMMARY:a\r\nDESCRIPTION:b\\r\\nc\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         true, "0020240305", u"a\\nb\\r\\nc"},
        {"cut off", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:0020240305@kalvoran\r\nSUMMARY:a", false, "", u""},
        {"END without BEGIN", "BEGIN:VCALENDAR\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", false, "", u""},
        {"no calendar", "<html></html>", false, "", u""},
    };
    for (const Row &row : rows) {
        const CalendarObject object = ReadCalendarObject(QByteArray(row.ics));
        EXPECT_EQ(object.ok, row.ok) << row.name;
        EXPECT_EQ(object.key, QString::fromLatin1(row.key)) << row.name;
        EXPECT_EQ(object.text, QString::fromUtf16(row.text)) << row.name;
    }
}

TEST(ReadCalendarObject, ExactTextWinsOverAServersRewritingButNotOverAnEdit)
{
    const QString stored = QStringLiteral("\\\\server\\share と \\\\ 二つ");
    const QByteArray written = NoteObject(QStringLiteral("0020240305"), stored, kStamp);
    // A server that halves double backslashes as it stores the event.
    QByteArray rewritten = written;
    rewritten.replace("\\\\", "\\");
    ASSERT_NE(rewritten, written);
    EXPECT_EQ(ReadCalendarObject(rewritten).text, stored);
    // Another program's edit brings its own stamp: the edit wins.
    QByteArray edited = written;
    edited.replace("SUMMARY:", "SUMMARY:edited ");
    edited.replace("DTSTAMP:20261215T110000Z", "DTSTAMP:20261216T080000Z");
    edited.replace("LAST-MODIFIED:20261215T110000Z", "LAST-MODIFIED:20261216T080000Z");
    EXPECT_TRUE(ReadCalendarObject(edited).text.startsWith(QStringLiteral("edited ")));
    // An edit that kept the stamps but bumped the sequence wins too.
    QByteArray sequenced = written;
    sequenced.replace("SUMMARY:", "SUMMARY:edited ");
    sequenced.replace("END:VEVENT", "SEQUENCE:1\r\nEND:VEVENT");
    EXPECT_TRUE(ReadCalendarObject(sequenced).text.startsWith(QStringLiteral("edited ")));
}

TEST(OwnNotes, TakesTheFirstLineOfEachRealNote)
{
    const QStringList dataList = {
        QStringLiteral("0020240305=first"),
        QStringLiteral("0020240305=second of the same key"),
        QStringLiteral("0120240229=leap day"),
        QStringLiteral("0120230229=no such day"),
        QStringLiteral("0200000229=anniversary on 29 Feb"),
        QStringLiteral("0220240101=anniversary with a year"),
        QStringLiteral("0320240305=kind 3"),
        QStringLiteral("0000000101=year 0"),
        QStringLiteral("0020240306="),
        QStringLiteral("002024030x=bad key"),
        QStringLiteral("0020240307"),
    };
    const QHash<QString, QString> notes = OwnNotes(dataList);
    EXPECT_EQ(notes.size(), 3);
    EXPECT_EQ(notes.value(QStringLiteral("0020240305")), QStringLiteral("first"));
    EXPECT_TRUE(notes.contains(QStringLiteral("0120240229")));
    EXPECT_TRUE(notes.contains(QStringLiteral("0200000229")));
}

TEST(ContentLines, UnfoldsBytesBeforeDecoding)
{
    // "あ" (E3 81 82) split by a folder that counts bytes.
    const QByteArray ics = "SUMMARY:\xE3\x81\r\n \x82X\r\nDESCRIPTION;LANGUAGE=ja;X=\"a:b\":v\r\n";
    const QList<ContentLine> lines = ContentLines(ics);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(UnescapeText(lines[0].value), QStringLiteral("あX"));
    EXPECT_EQ(lines[1].name, QByteArray("DESCRIPTION"));
    EXPECT_EQ(lines[1].value, QByteArray("v"));
}

} // namespace
