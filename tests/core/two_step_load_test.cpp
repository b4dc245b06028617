// A large data file loaded in two steps: first only the lines the first
// month needs, found without reading the whole file, then the rest. The
// second step must end exactly as a load in one step, and nothing may be
// saved, merged or archived from the lines of the first.
#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "data/DataFileChoice.h"
#include "data/DataMaintenance.h"
#include "data/EntryKey.h"
#include "data/ScheduleData.h"
#include "data/SortedPeek.h"
#include "data/TextFile.h"
#include "data_fake_sink.h"
#include "model/DayModel.h"

using namespace Qt::StringLiterals;

namespace {

// Notes around the turn of 2025 into 2026, in saving order: both diary
// kinds on many days, anniversaries, and notes longer than any block the
// peek reads.
QStringList Notes()
{
    QStringList lines;
    for (int kind = 0; kind < 3; ++kind)
        for (const auto &[year, month] :
             {std::pair{2025, 10}, {2025, 11}, {2025, 12}, {2026, 1}, {2026, 2}, {2026, 3}})
            for (int day = 1; day <= 28; day += kind + 1) {
                const int storedYear = kind == kAnniversaryKind ? 0 : year;
                if (kind == kAnniversaryKind && year == 2026)
                    continue; // one set of anniversaries
                lines.append(EntryKey(kind, storedYear, month, day) + u"=note "_s
                             + QString::number(day) + u" 予定"_s);
            }
    // Within the month shown and just before it: the peek must step over them.
    lines.append(EntryKey(0, 2025, 12, 29) + u"=long "_s + QString(300'000, u'長'));
    lines.append(EntryKey(0, 2025, 10, 30) + u"=long "_s + QString(200'000, u'x'));
    SortDataList(lines);
    return lines;
}

QStringList WithPrefixes(const QStringList &lines, const std::vector<QByteArray> &prefixes)
{
    QStringList chosen;
    for (const QString &line : lines)
        for (const QByteArray &prefix : prefixes)
            if (line.startsWith(QLatin1String(prefix))) {
                chosen.append(line);
                break;
            }
    return chosen;
}

// The peeked lines are the asked ones, but for a note of cutKeys: that one
// must be a start of its line, cut at a character, and hold the most of the
// line the peek reads at a time.
void ExpectPeeked(const QStringList &peeked, const QStringList &asked,
                  const QStringList &cutKeys)
{
    ASSERT_EQ(peeked.size(), asked.size());
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const QString key = asked[i].section(u'=', 0, 0);
        SCOPED_TRACE(key.toStdString());
        if (!cutKeys.contains(key)) {
            EXPECT_TRUE(peeked[i] == asked[i]);
            continue;
        }
        EXPECT_TRUE(asked[i].startsWith(peeked[i]));
        EXPECT_LT(peeked[i].size(), asked[i].size());
        // Two or three bytes a character in these notes.
        EXPECT_GT(peeked[i].size(), kPeekLineBytes / 3 - 2);
    }
}

class TwoStepLoadTest : public testing::Test {
protected:
    QString Path(const QString &name = u"KV_DATA.TXT"_s) const { return dir.filePath(name); }

    void WriteBytes(const QByteArray &bytes, const QString &path) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The notes saved as the program saves them (with its order mark).
    void SaveAsTheProgramDoes(const QStringList &lines, bool utf8)
    {
        ScheduleData data;
        data.DataList = lines;
        data.DataModified = true;
        TextSaveOptions options;
        options.SaveUtf8 = utf8;
        ASSERT_TRUE(SaveDataAtShutdown(data, Path(), options, sink));
    }

    QTemporaryDir dir;
    RecordingSink sink;
    const std::vector<QByteArray> december = NoteLinePrefixes(CalDate{2025, 12, 1});
};

TEST(NoteLinePrefixes, AreTheShownMonthAndItsNeighboursAcrossTheYear)
{
    EXPECT_EQ(NoteLinePrefixes(CalDate{2025, 12, 31}),
              (std::vector<QByteArray>{"00202511", "01202511", "02000011", "00202512", "01202512",
                                       "02000012", "00202601", "01202601", "02000001"}));
    EXPECT_EQ(NoteLinePrefixes(CalDate{1, 1, 1}).front(), QByteArray("00000012"));
}

// The first step gives the lines asked for; the second the very result of a
// load in one step, whatever the file's encoding and line ends.
TEST_F(TwoStepLoadTest, EndsAsALoadInOneStep)
{
    const QStringList notes = Notes();
    const struct {
        const char *name;
        std::function<void()> write;
    } cases[] = {
        {"CP932 saved by the program", [&] { SaveAsTheProgramDoes(notes, false); }},
        {"UTF-8 with its mark saved by the program", [&] { SaveAsTheProgramDoes(notes, true); }},
        {"UTF-8 without mark, LF only",
         [&] { WriteBytes((notes.join(u'\n') + u'\n').toUtf8(), Path()); }},
        {"no line break after the last line",
         [&] { WriteBytes(notes.join(u"\r\n"_s).toUtf8(), Path()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        ScheduleData whole;
        RecordingSink wholeSink;
        ASSERT_TRUE(LoadDataFile(whole, Path(), wholeSink));
        ASSERT_TRUE(whole.DataList == notes);

        ScheduleData data;
        sink.messages.clear();
        ASSERT_TRUE(StartLoadDataFile(data, Path(), sink, december));
        ASSERT_TRUE(data.Unread);
        // The long note of the month comes in part.
        const QString longKey = EntryKey(0, 2025, 12, 29);
        EXPECT_TRUE(NoteCutShort(data, 0, 2025, 12, 29));
        EXPECT_FALSE(NoteCutShort(data, 0, 2025, 12, 28));
        ExpectPeeked(data.DataList, WithPrefixes(notes, december), {longKey});
        EXPECT_FALSE(data.DataList.isEmpty());

        EXPECT_TRUE(FinishLoadDataFile(data));
        EXPECT_FALSE(data.Unread);
        EXPECT_FALSE(NoteCutShort(data, 0, 2025, 12, 29));
        EXPECT_FALSE(FinishLoadDataFile(data));
        EXPECT_TRUE(data.DataList == whole.DataList);
        EXPECT_EQ(data.InOrderAs, whole.InOrderAs);
        EXPECT_TRUE(data.InOrder == whole.InOrder);
        EXPECT_EQ(data.Disk.known, whole.Disk.known);
        EXPECT_EQ(data.Disk.fingerprint, whole.Disk.fingerprint);
        EXPECT_FALSE(data.DataModified);
        EXPECT_EQ(sink.messages, wholeSink.messages);
    }
}

// What only the decoded file can tell is left to a load in one step, and
// what LoadDataFile refuses is refused at once, with its message.
TEST_F(TwoStepLoadTest, FilesTheFirstBytesCannotVouchForLoadAsBefore)
{
    const QByteArray tail = Notes().join(u"\r\n"_s).toUtf8();
    const struct {
        const char *name;
        QByteArray bytes;
        bool twoSteps;
        bool told; // a message, at the start or the end
    } cases[] = {
        {"first line not ASCII", "0あ20251201=x\r\n" + tail, false, false},
        {"first line no data line", "memo\r\n" + tail, false, true},
        {"first line too short", "0020251201\r\n" + tail, false, true},
        {"an empty first line", "\r\n" + tail, false, true},
        {"UTF-16", QByteArray("\xFF\xFE", 2) + QByteArray("0\0", 2), false, true},
        {"undecodable bytes further on", tail + "\r\n0020260301=\x82\r\n", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.bytes, Path());
        ScheduleData whole;
        whole.DataList = QStringList{u"before"_s};
        RecordingSink wholeSink;
        const bool wholeLoaded = LoadDataFile(whole, Path(), wholeSink);

        ScheduleData data;
        data.DataList = QStringList{u"before"_s};
        sink.messages.clear();
        EXPECT_EQ(StartLoadDataFile(data, Path(), sink, december), wholeLoaded);
        EXPECT_EQ(bool(data.Unread), c.twoSteps);
        FinishLoadDataFile(data);
        EXPECT_TRUE(data.DataList == whole.DataList);
        EXPECT_EQ(data.RefusedFilePaths, whole.RefusedFilePaths);
        EXPECT_EQ(data.Disk.keepOriginal, whole.Disk.keepOriginal);
        EXPECT_EQ(sink.messages, wholeSink.messages);
        EXPECT_EQ(sink.messages.empty(), !c.told);
    }
}

// Whatever writes or changes the notes first ends the load, so that the
// lines of the first step are never all that is written.
TEST_F(TwoStepLoadTest, NothingIsWrittenFromTheFirstLines)
{
    const QStringList notes = Notes();
    const struct {
        const char *name;
        // Does it, then the notes are expected in the file written.
        std::function<void(ScheduleData &)> run;
        QString written;
        bool notesKept = true; // false: the file written holds no note
    } cases[] = {
        {"save at close after a change",
         [&](ScheduleData &data) {
             data.DataModified = true;
             ASSERT_TRUE(SaveDataAtShutdown(data, Path(), {}, sink));
         },
         Path()},
        {"autosave",
         [&](ScheduleData &data) {
             data.DataModified = true;
             ASSERT_TRUE(AutoSaveData(data, Path(), {}, sink));
         },
         Path()},
        {"save to a chosen file",
         [&](ScheduleData &data) {
             ASSERT_TRUE(SaveNotesToChosenFile(data, Path(u"chosen.txt"_s), {}, sink));
         },
         Path(u"chosen.txt"_s)},
        {"save before a switch",
         [&](ScheduleData &data) { SaveDataBeforeSwitch(data, Path(), {}, sink); }, Path()},
        {"merge, then save",
         [&](ScheduleData &data) {
             WriteBytes("0020251230=merged\r\n", Path(u"other.txt"_s));
             ASSERT_EQ(MergeDataFile(data, Path(u"other.txt"_s)), 1);
             ASSERT_TRUE(data.DataList.removeOne(u"0020251230=merged"_s));
             ASSERT_TRUE(SaveDataAtShutdown(data, Path(), {}, sink));
         },
         Path()},
        {"archive of nothing, then save",
         [&](ScheduleData &data) {
             ASSERT_TRUE(ArchivePastYears(data, Path(u"archive.txt"_s), Path(), 1990, false,
                                          sink));
             ASSERT_TRUE(SaveDataAtShutdown(data, Path(), {}, sink));
         },
         Path()},
        {"another file loaded over it",
         [&](ScheduleData &data) {
             WriteBytes("\xFF\xFE", Path(u"utf16.txt"_s));
             ASSERT_TRUE(LoadDataFile(data, Path(u"utf16.txt"_s), sink));
             ASSERT_TRUE(SaveNotesToChosenFile(data, Path(u"chosen.txt"_s), {}, sink));
         },
         Path(u"chosen.txt"_s), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path(u"chosen.txt"_s));
        SaveAsTheProgramDoes(notes, false);
        ScheduleData data;
        ASSERT_TRUE(StartLoadDataFile(data, Path(), sink, december));
        ASSERT_TRUE(data.Unread);
        c.run(data);
        EXPECT_FALSE(data.Unread);
        // Compared whole, told briefly: some notes are long.
        const QStringList written = ReadTextFile(c.written).lines;
        const QStringList expected = c.notesKept ? notes : QStringList();
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
}

// The peek finds by a binary search what a walk over every line would, next
// to lines far longer than what it reads at a time and to a line shorter
// than a key, at both ends of the file and behind a UTF-8 mark.
TEST_F(TwoStepLoadTest, PeekFindsWhatAWalkFinds)
{
    QStringList notes = Notes();
    // A line shorter than a key, right after the month shown: no note of it.
    notes.insert(notes.indexOf(u"0020260101=note 1 予定"_s), u"002026"_s);
    const std::vector<std::vector<QByteArray>> asked = {
        december,
        NoteLinePrefixes(CalDate{2025, 10, 1}),
        NoteLinePrefixes(CalDate{2026, 3, 1}),
        {"00202510"},                   // the first line's month
        {"02000012", "00202510"},       // out of order
        {"00190001", "09999999", "1"}, // before every line, after every line
    };
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        WriteBytes(mark + (notes.join(u"\r\n"_s) + u"\r\n"_s).toUtf8(), Path());
        for (const auto &prefixes : asked) {
            SCOPED_TRACE(prefixes.front().toStdString() + (mark.isEmpty() ? "" : " marked"));
            const QStringList peeked = PeekSortedLines(Path(), prefixes);
            EXPECT_EQ(peeked.size(), WithPrefixes(notes, prefixes).size());
            EXPECT_TRUE(peeked == WithPrefixes(notes, prefixes));
        }
    }
    EXPECT_EQ(PeekSortedLines(Path(u"missing"_s), december), QStringList());
    EXPECT_EQ(FirstLineLooksLikeData(Path(u"missing"_s)), std::nullopt);
}

// A note longer than the peek reads at a time comes in part, cut between
// two characters: a CP932 pair whose second byte is a backslash, a UTF-8
// sequence of three bytes. The lines after it are found whole.
TEST_F(TwoStepLoadTest, ALongNoteIsPeekedInPartCutAtACharacter)
{
    QStringList notes = Notes();
    const QString longKey = EntryKey(0, 2025, 12, 15);
    // "ソ" is 83 5C in CP932: a cut after its first byte would leave a lone
    // lead byte before a stored line break's backslash.
    const QString longNote = longKey + u"="_s + QString(40'000, u'ソ') + u"\\nabc"_s
        + QString(40'000, u'表');
    notes[notes.indexOf(longKey + u"=note 15 予定"_s)] = longNote;
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "CP932");
        SaveAsTheProgramDoes(notes, utf8);
        QStringList cutKeys;
        const QStringList peeked = PeekSortedLines(Path(), december, &cutKeys);
        EXPECT_EQ(cutKeys, QStringList({longKey, EntryKey(0, 2025, 12, 29)}));
        ExpectPeeked(peeked, WithPrefixes(notes, december), cutKeys);
        // Without cutKeys nothing is cut.
        EXPECT_TRUE(PeekSortedLines(Path(), december) == WithPrefixes(notes, december));
    }
}

// The first month shown from the peeked lines is the month shown from all.
TEST_F(TwoStepLoadTest, TheFirstMonthIsTheSameFromThePeekedLines)
{
    const QStringList notes = Notes();
    SaveAsTheProgramDoes(notes, false);
    for (const CalDate shown : {CalDate{2025, 12, 31}, CalDate{2026, 1, 1}, CalDate{2025, 11, 3}}) {
        SCOPED_TRACE(shown.month);
        QStringList peeked = PeekSortedLines(Path(), NoteLinePrefixes(shown));
        QStringList all = notes;
        DayModel fromPeek, fromAll;
        for (auto [model, list] : {std::pair{&fromPeek, &peeked}, std::pair{&fromAll, &all}}) {
            model->Init(shown);
            model->DataList = list;
            model->ForceRebuild = true;
            model->DayChanged();
        }
        for (int i = 0; i < kMonthCellCount; ++i)
            for (int kind = 0; kind < 3; ++kind)
                EXPECT_EQ(fromPeek.MonthCells[i].text[kind], fromAll.MonthCells[i].text[kind]);
        for (int kind = 0; kind < 3; ++kind) {
            fromPeek.CurrentKind = fromAll.CurrentKind = kind;
            for (int i = 0; i < kWeekCellCount; ++i)
                EXPECT_EQ(fromPeek.EditorText(i), fromAll.EditorText(i));
        }
        EXPECT_FALSE(fromAll.WeekCells[0].text[0].isEmpty() && fromAll.WeekCells[1].text[0].isEmpty()
                     && fromAll.WeekCells[2].text[0].isEmpty());
    }
}

} // namespace
