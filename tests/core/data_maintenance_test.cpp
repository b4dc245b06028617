#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/DataMaintenance.h"
#include "data/EntryKey.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

class MaintenanceTest : public DataFileTest {};

TEST(SaveYears, FromLastYearDownToTheEarliestDatedNote)
{
    struct Row { const char *name; QStringList lines; QStringList years; };
    const Row rows[] = {
        {"no notes", {}, {}},
        {"only this and future years", {u"0020250101=a"_s, u"0120300101=b"_s}, {}},
        {"anniversaries never count", {u"0200001224=c"_s}, {}},
        {"past notes", {u"0020231224=a"_s, u"0120250101=b"_s, u"0120220505=d"_s},
         {u"2024"_s, u"2023"_s, u"2022"_s}},
        {"last year only", {u"0020240101=a"_s}, {u"2024"_s}},
        // Kind or year that is not all digits reads as 99 / 9999.
        {"unreadable parts", {u"0020x0=a"_s, u"00-001=a"_s, u"00 202=a"_s, u"002"_s,
                               u"0020231224=a"_s},
         {u"2024"_s, u"2023"_s}},
        {"unreadable kind, readable year", {u"ab2022=x"_s}, {u"2024"_s, u"2023"_s, u"2022"_s}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(SaveYearList(r.lines, 2025), r.years) << r.name;
}

TEST(Archive, SplitKeepsAnniversariesAndTheYearsAfterTheChosenOne)
{
    // The archive example for 2025 (the button reads 2024年以前), plus lines
    // whose parts do not read as numbers.
    const QStringList lines = {u"0020231224=a"_s, u"0120250101=b"_s, u"0200001224=c"_s,
                               u"0119991231=d"_s, u"0020260101=e"_s, u"xyz"_s,
                               u"ab2020=f"_s};
    const ArchiveSplit split = SplitForArchive(lines, 2024);
    EXPECT_EQ(split.archived, (QStringList{u"0020231224=a"_s, u"0119991231=d"_s, u"ab2020=f"_s}));
    EXPECT_EQ(split.staying, (QStringList{u"0120250101=b"_s, u"0200001224=c"_s,
                                          u"0020260101=e"_s, u"xyz"_s}));
}

TEST_F(MaintenanceTest, ArchiveWritesPastNotesAndKeepsTheRest)
{
    data.DataList = {u"0020231224=a"_s, u"0120250101=b"_s, u"0200001224=c"_s};
    const QString archive = Path(u"old.txt"_s);
    EXPECT_TRUE(ArchivePastYears(data, archive, Path(u"KV_DATA.TXT"_s), 2024, false, sink));
    EXPECT_EQ(ReadBytes(archive), "0020231224=a\r\n");
    EXPECT_EQ(data.DataList, (QStringList{u"0120250101=b"_s, u"0200001224=c"_s}));
    EXPECT_TRUE(data.DataModified);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{"info", u"整理保存が完了しました"_s}}));

    // Nothing left to move: the archive is written all the same, empty.
    sink.messages.clear();
    EXPECT_TRUE(ArchivePastYears(data, archive, Path(u"KV_DATA.TXT"_s), 2024, true, sink));
    EXPECT_EQ(ReadBytes(archive), "\xEF\xBB\xBF");
    EXPECT_EQ(data.DataList.size(), 2);
}

TEST(Archive, MovesOnlyTheYearTheButtonNames)
{
    // In 2026 the list offers 2025 and 2024; "2024年以前" leaves 2025 alone.
    const QStringList lines = {u"0020240305=a"_s, u"0020251224=b"_s, u"0120230101=c"_s,
                               u"0020260101=d"_s, u"0200000707=e"_s};
    ASSERT_EQ(SaveYearList(lines, 2026), (QStringList{u"2025"_s, u"2024"_s, u"2023"_s}));
    struct Row { int throughYear; QStringList archived; };
    const Row rows[] = {
        {2025, {u"0020240305=a"_s, u"0020251224=b"_s, u"0120230101=c"_s}},
        {2024, {u"0020240305=a"_s, u"0120230101=c"_s}},
        {2023, {u"0120230101=c"_s}},
    };
    for (const Row &r : rows) {
        const ArchiveSplit split = SplitForArchive(lines, r.throughYear);
        EXPECT_EQ(split.archived, r.archived) << r.throughYear;
        EXPECT_EQ(split.staying.size() + split.archived.size(), lines.size()) << r.throughYear;
        // What stays gives the next year list.
        EXPECT_EQ(SaveYearList(split.staying, 2026).value(0).toInt(),
                  r.throughYear == 2025 ? 0 : 2025) << r.throughYear;
    }
}

TEST_F(MaintenanceTest, ArchiveRefusesTheDataFileAndReportsFailedWrites)
{
    const QString dataFile = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(dataFile, "0020231224=a\r\n"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_s));
    ASSERT_TRUE(QFile::link(dataFile, Path(u"link.txt"_s)));
    const QStringList before = {u"0020231224=a"_s, u"0120250101=b"_s};

    struct Row { QString target; SinkMessage message; };
    const Row rows[] = {
        {dataFile, {"warning", u"現データと同名のファイルには保存できません"_s}},
        {Path(u"sub/../KV_DATA.TXT"_s), {"warning", u"現データと同名のファイルには保存できません"_s}},
        {Path(u"link.txt"_s), {"warning", u"現データと同名のファイルには保存できません"_s}},
        {Path(u"sub"_s), {"error", u"データの保存に失敗しました"_s}},        // a folder
        {Path(u"none/old.txt"_s), {"error", u"データの保存に失敗しました"_s}}, // no folder
        {QString(), {"error", u"データの保存に失敗しました"_s}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.target.toStdString());
        data.DataList = before;
        data.DataModified = false;
        sink.messages.clear();
        EXPECT_FALSE(ArchivePastYears(data, r.target, dataFile, 2024, false, sink));
        EXPECT_EQ(sink.messages, std::vector<SinkMessage>{r.message});
        EXPECT_EQ(data.DataList, before);
        EXPECT_FALSE(data.DataModified);
    }
    EXPECT_EQ(ReadBytes(dataFile), "0020231224=a\r\n");
}

TEST(Join, JoinsDuplicatesAndSameKeyLines)
{
    // Walk of the merge's join pass: exact duplicates go, same keys join with "\n".
    struct Row { QStringList in, out; };
    const Row rows[] = {
        {{}, {}},
        {{u"0020240305=x"_s}, {u"0020240305=x"_s}},
        {{u"0020240305=x"_s, u"0020240305=x"_s, u"0020240305=x"_s}, {u"0020240305=x"_s}},
        {{u"0020240305=x"_s, u"0020240305=y"_s, u"0020240305=z"_s},
         {u"0020240305=x\\ny\\nz"_s}},
        {{u"0020240305=x"_s, u"0020240305=x"_s, u"0020240305=y"_s, u"0020240306=y"_s},
         {u"0020240305=x\\ny"_s, u"0020240306=y"_s}},
        {{u"0020240305=x"_s, u"0020240305="_s}, {u"0020240305=x\\n"_s}},
        {{u"ab"_s, u"ab"_s, u"abc"_s}, {u"ab"_s, u"abc"_s}}, // short lines: whole line as key
    };
    for (const Row &r : rows) {
        QStringList lines = r.in;
        JoinSameKeyLines(lines);
        EXPECT_EQ(lines, r.out) << r.in.join(u' ').toStdString();
    }
}

TEST_F(MaintenanceTest, MergeJoinsNotesOfTheSameDay)
{
    const QString merge = Path(u"merge.txt"_s);
    ASSERT_TRUE(WriteBytes(merge, "0020240305=x\r\n"));
    data.DataList = {u"0020240305=y"_s, u"0120240101=b"_s};
    EXPECT_EQ(MergeDataFile(data, merge), 1);
    EXPECT_EQ(data.DataList, (QStringList{u"0020240305=x\\ny"_s, u"0120240101=b"_s}));
    EXPECT_TRUE(data.DataModified);
}

TEST_F(MaintenanceTest, MergingTwiceDropsDuplicatesButJoinsAgain)
{
    const QString merge = Path(u"merge.txt"_s);
    ASSERT_TRUE(WriteBytes(merge, "0020240305=x\r\n0020240306=new\r\n"));
    data.DataList = {u"0020240305=y"_s};
    EXPECT_EQ(MergeDataFile(data, merge), 2);
    EXPECT_EQ(data.DataList, (QStringList{u"0020240305=x\\ny"_s, u"0020240306=new"_s}));
    // Every accepted line counts both times; "x" sorts before "x\ny" and joins it.
    EXPECT_EQ(MergeDataFile(data, merge), 2);
    EXPECT_EQ(data.DataList, (QStringList{u"0020240305=x\\nx\\ny"_s, u"0020240306=new"_s}));
    EXPECT_EQ(SaveYearList(data.DataList, 2025), (QStringList{u"2024"_s}));
}

TEST_F(MaintenanceTest, MergeTakesOnlyDataLinesOfKindsZeroToTwo)
{
    struct Row { const char *name; QByteArray bytes; int taken; };
    const Row rows[] = {
        {"kinds 03 and text", "0320240305=x\r\nhello world\r\n0420240305=y\r\n", 0},
        {"short and misplaced =", "0020240305\r\n002024030=5=x\r\n00=\r\n", 0},
        {"signed kind", "-120240305=x\r\n+120240305=x\r\n 120240305=x\r\n", 0},
        {"mixed", "0220000101=x\r\nxx\r\n0120240305=y\r\n0020240305=z\r\n", 3},
        {"empty file", "", 0},
        {"bom only", "\xEF\xBB\xBF", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = Path(QString::fromLatin1(r.name));
        ASSERT_TRUE(WriteBytes(path, r.bytes));
        data.DataList = {u"0020200101=old"_s};
        data.DataModified = false;
        EXPECT_EQ(MergeDataFile(data, path), r.taken);
        EXPECT_EQ(data.DataModified, r.taken > 0);
        if (r.taken == 0)
            EXPECT_EQ(data.DataList, QStringList{u"0020200101=old"_s});
        else
            EXPECT_EQ(data.DataList.size(), 1 + r.taken);
    }
    EXPECT_EQ(MergeDataFile(data, Path(u"missing.txt"_s)), 0);
    EXPECT_EQ(MergeDataFile(data, dir.path()), 0); // a folder cannot be read
}

TEST(MergeReport, TextsOfTheResult)
{
    const struct { int count; SinkMessage message; } rows[] = {
        {0, {"warning", u"マージするデータがありません"_s}},
        {1, {"info", u"1個の項目をマージしました"_s}},
        {125, {"info", u"125個の項目をマージしました"_s}},
    };
    for (const auto &r : rows) {
        RecordingSink sink;
        ReportMergeResult(r.count, sink);
        EXPECT_EQ(sink.messages, std::vector<SinkMessage>{r.message});
    }
}

} // namespace
