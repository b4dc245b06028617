// The exported file as another program reads it: python3-icalendar, a
// reader of its own that shares nothing with libical or with our writer.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QTimeZone>

#include "data/ICalendar.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

// One line per event, in file order: start date, the rule if any, the
// title and the description with its line breaks written as "|".
const char *const kReaderScript = R"PY(
import sys
import icalendar
with open(sys.argv[1], 'rb') as f:
    cal = icalendar.Calendar.from_ical(f.read())
for event in cal.walk('VEVENT'):
    start = event.decoded('DTSTART')
    rule = event.get('RRULE')
    rule = rule.to_ical().decode() if rule is not None else ''
    description = str(event.get('DESCRIPTION', '')).replace('\n', '|')
    print(start.isoformat(), rule, str(event.get('SUMMARY')), description, sep='\t')
)PY";

class ICalendarReaderTest : public DataFileTest {};

TEST_F(ICalendarReaderTest, AnotherProgramReadsTheExportedNotes)
{
    const QStringList notes = {
        u"0020240305=会議\\n資料を持参\\n十時から"_s,
        u"0120240306=a=b, c; d \\ e: \"f\""_s,
        u"0200000229=閏日の記念日"_s,
        u"0020241231=一行が七十五オクテットを超える長いメモは折り返されて書かれ、読むときに元どおりにつながる"_s,
    };
    const QString file = Path(u"notes.ics"_s);
    const QDateTime stamp(QDate(2026, 12, 15), QTime(5, 0), QTimeZone::utc());
    ASSERT_TRUE(ExportICalendarFile(notes, file, stamp, sink));

    QProcess reader;
    reader.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(kReaderScript), file});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    QStringList events = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n');
    events.removeAll(QString());
    events.sort();
    EXPECT_EQ(events, (QStringList{
                          u"1904-02-29\tFREQ=YEARLY\t閏日の記念日\t"_s,
                          u"2024-03-05\t\t会議\t資料を持参|十時から"_s,
                          u"2024-03-06\t\ta=b, c; d \\ e: \"f\"\t"_s,
                          u"2024-12-31\t\t一行が七十五オクテットを超える長いメモは折り返されて書かれ、読むときに元どおりにつながる\t"_s,
                      }));
}

} // namespace
