#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "data/EntryKey.h"
#include "data/ScheduleData.h"
#include "data_fake_sink.h"
#include "model/DayRecord.h"

using namespace Qt::StringLiterals;

namespace {

const QString kInvalidData = u"不正なデータ内容です\nファイルを選択し直してください"_s;

QByteArray Cp932(const QString &text)
{
    QStringEncoder encoder("CP932");
    return encoder.encode(text);
}

class DataStoreTest : public DataFileTest {};

// --- Loading ---------------------------------------------------------------

TEST_F(DataStoreTest, LoadTestsOnlyTheFirstLine)
{
    // First lines from the data file's edge cases; later lines are taken as they are.
    struct Row { QString firstLine; bool accepted; };
    const Row rows[] = {
        {u"0120240305=abc"_s, true},
        {u"0020240305="_s, true},
        {u"1120240305=abc"_s, false},
        {u"0120240305abc"_s, false},
        {u"012024="_s, false},
        {u""_s, false}, // an empty first line in a non-empty file
        {u"xyz"_s, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.firstLine.toStdString());
        const QString path = Path(u"KV_DATA.TXT"_s);
        ASSERT_TRUE(WriteBytes(path, Cp932(r.firstLine + u"\r\n0020240306=b\r\nxyz\r\n"_s)));
        data.DataList = {u"0020200101=old"_s};
        data.DataModified = true;
        sink.messages.clear();

        EXPECT_EQ(LoadDataFile(data, path, sink), r.accepted);
        if (r.accepted) {
            EXPECT_EQ(data.DataList, (QStringList{r.firstLine, u"0020240306=b"_s, u"xyz"_s}));
            EXPECT_FALSE(data.DataModified);
            EXPECT_TRUE(sink.messages.empty());
            EXPECT_TRUE(data.RefusedFilePaths.isEmpty());
        } else {
            EXPECT_EQ(data.DataList, QStringList{u"0020200101=old"_s});
            EXPECT_TRUE(data.DataModified);
            EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{"warning", kInvalidData}}));
            EXPECT_EQ(data.RefusedFilePaths, QStringList{path});
        }
    }
}

TEST_F(DataStoreTest, MissingOrEmptyFileGivesAnEmptyList)
{
    const struct { const char *name; QByteArray bytes; bool create; } rows[] = {
        {"missing.txt", {}, false},
        {"empty.txt", {}, true},
        {"bom.txt", QByteArray("\xEF\xBB\xBF"), true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = Path(QString::fromLatin1(r.name));
        if (r.create)
            ASSERT_TRUE(WriteBytes(path, r.bytes));
        data.DataList = {u"0020200101=old"_s};
        data.DataModified = true;
        EXPECT_TRUE(LoadDataFile(data, path, sink));
        EXPECT_TRUE(data.DataList.isEmpty());
        EXPECT_FALSE(data.DataModified);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(QFileInfo::exists(path), r.create);
    }
}

TEST_F(DataStoreTest, LoadRecognisesEncodingsAndLineEnds)
{
    const QString text = u"0020240305=予定\\n表示\r0120240305=b\n0200000707=七夕\r\n"_s;
    const QStringList expected = {u"0020240305=予定\\n表示"_s, u"0120240305=b"_s,
                                  u"0200000707=七夕"_s};
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (QChar ch : text) {
        utf16le += char(ch.unicode() & 0xFF);
        utf16le += char(ch.unicode() >> 8);
        utf16be += char(ch.unicode() >> 8);
        utf16be += char(ch.unicode() & 0xFF);
    }
    const struct { const char *name; QByteArray bytes; } rows[] = {
        {"cp932", Cp932(text)},
        {"utf8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le", utf16le},
        {"utf16be", utf16be},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = Path(QString::fromLatin1(r.name));
        ASSERT_TRUE(WriteBytes(path, r.bytes));
        ASSERT_TRUE(LoadDataFile(data, path, sink));
        EXPECT_EQ(data.DataList, expected);
    }
}

TEST_F(DataStoreTest, AnExistingFileThatCannotBeReadIsRefused)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"KV_DATA.TXT"_s)); // exists, but no file to read
    data.DataList = {u"0020200101=old"_s};
    EXPECT_FALSE(LoadDataFile(data, path, sink));
    EXPECT_EQ(data.DataList, QStringList{u"0020200101=old"_s});
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].box, "error");
    EXPECT_TRUE(sink.messages[0].text.contains(path));
    EXPECT_EQ(data.RefusedFilePaths, QStringList{path});
}

// --- Saving a text file ----------------------------------------------------

TEST_F(DataStoreTest, SaveWritesCrLfAfterEveryLineInTheChosenEncoding)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    const QStringList lines = {u"0020240305=予定"_s, u"0120240305=a=b"_s};

    ASSERT_TRUE(SaveTextFile(lines, path, {false, {}}, sink));
    EXPECT_EQ(ReadBytes(path), Cp932(u"0020240305=予定\r\n0120240305=a=b\r\n"_s));

    ASSERT_TRUE(SaveTextFile(lines, path, {true, {}}, sink));
    EXPECT_EQ(ReadBytes(path),
              QByteArray("\xEF\xBB\xBF") + u"0020240305=予定\r\n0120240305=a=b\r\n"_s.toUtf8());

    // Text that CP932 cannot hold is saved as UTF-8 with BOM rather than lost.
    ASSERT_TRUE(SaveTextFile({u"0020240305=😀 €"_s}, path, {false, {}}, sink));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF") + u"0020240305=😀 €\r\n"_s.toUtf8());

    ASSERT_TRUE(SaveTextFile({}, path, {false, {}}, sink));
    EXPECT_EQ(ReadBytes(path), QByteArray());
    ASSERT_TRUE(SaveTextFile({}, path, {true, {}}, sink));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DataStoreTest, SaveReportsEachFailureWithItsText)
{
    // Texts and states from the failure table of the data store.
    const QString backup = Path(u"backup"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"backup"_s));
    const QString target = Path(u"KV_DATA.TXT"_s);
    const QString missingFolder = Path(u"nowhere"_s);
    const QString targetAsFolder = Path(u"folder.txt"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.txt"_s));
    const QStringList lines = {u"0020240305=a"_s};
    const QByteArray bytes = Cp932(u"0020240305=a\r\n"_s);

    struct Row {
        const char *name;
        QString target, backupDir;
        bool result;
        std::vector<SinkMessage> messages;
        bool targetWritten, backupWritten;
    };
    const Row rows[] = {
        {"empty target", u""_s, backup, false, {}, false, false},
        {"no backup folder set", target, u""_s, true, {}, true, false},
        {"backup folder", target, backup, true, {}, true, true},
        {"missing target folder", missingFolder + u"/KV_DATA.TXT"_s, backup, false,
         {{"error", u"ディレクトリ [%1] が存在しません\n設定を確認してください"_s.arg(missingFolder)}},
         false, false},
        {"missing backup folder", target, Path(u"gone"_s), false,
         {{"error", u"バックアップ先が存在しません\n設定を確認してください"_s}}, true, false},
        {"target cannot be written", targetAsFolder, backup, false,
         {{"error", u" [%1] の保存に失敗しました"_s.arg(targetAsFolder)}}, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QFile::remove(target);
        QFile::remove(backup + u"/KV_DATA.TXT"_s);
        sink.messages.clear();
        EXPECT_EQ(SaveTextFile(lines, r.target, {false, r.backupDir}, sink), r.result);
        EXPECT_EQ(sink.messages, r.messages);
        EXPECT_EQ(QFileInfo::exists(target), r.targetWritten);
        if (r.targetWritten)
            EXPECT_EQ(ReadBytes(target), bytes);
        EXPECT_EQ(QFileInfo::exists(backup + u"/KV_DATA.TXT"_s), r.backupWritten);
        if (r.backupWritten)
            EXPECT_EQ(ReadBytes(backup + u"/KV_DATA.TXT"_s), bytes);
    }
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}

TEST_F(DataStoreTest, FailedBackupCopyNamesTheFileAndKeepsTheSavedTarget)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"backup/KV_DATA.TXT"_s)); // a folder where the copy goes
    const QString target = Path(u"KV_DATA.TXT"_s);
    EXPECT_FALSE(SaveTextFile({u"0020240305=a"_s}, target, {true, Path(u"backup"_s)}, sink));
    EXPECT_EQ(sink.messages,
              (std::vector<SinkMessage>{{"error", u" [KV_DATA.TXT] のバックアップに失敗しました"_s}}));
    EXPECT_EQ(ReadBytes(target), QByteArray("\xEF\xBB\xBF") + "0020240305=a\r\n");
}

TEST_F(DataStoreTest, FailedWriteLeavesTheOldFileIntact)
{
    const QString target = Path(u"KV_DATA.TXT"_s);
    const QByteArray old = Cp932(u"0020240305=old\r\n"_s);
    ASSERT_TRUE(WriteBytes(target, old));

    // A file-size limit makes the write fail midway, as a full disk would
    // (and works for root, unlike permissions).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines.append(EntryKey(0, 2024, 1 + i % 12, 1 + i % 28) + u"=new note"_s);
    const bool saved_ok = SaveTextFile(lines, target, {false, {}}, sink);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(sink.messages,
              (std::vector<SinkMessage>{{"error", u" [%1] の保存に失敗しました"_s.arg(target)}}));
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"KV_DATA.TXT"_s});
}

// --- Notes of a day ----------------------------------------------------------

TEST(DayNotes, SetDayTextReplacesAppendsAndRemoves)
{
    QStringList list = {u"0020240304=x"_s, u"0020240305=first"_s, u"0020240305=second"_s,
                        u"0200000707=tanabata"_s};

    SetDayText(list, 0, 2024, 3, 5, u"changed"_s); // the first of two same-key lines, in place
    EXPECT_EQ(list, (QStringList{u"0020240304=x"_s, u"0020240305=changed"_s,
                                 u"0020240305=second"_s, u"0200000707=tanabata"_s}));
    EXPECT_EQ(FindNoteText(list, 0, 2024, 3, 5), u"changed"_s);

    SetDayText(list, 1, 2024, 3, 5, u"a=b"_s); // new lines go to the end
    EXPECT_EQ(list.last(), u"0120240305=a=b"_s);
    EXPECT_EQ(FindNoteText(list, 1, 2024, 3, 5), u"a=b"_s);

    SetDayText(list, 0, 2024, 3, 5, QString()); // removes the first; the second now shows
    EXPECT_EQ(FindNoteText(list, 0, 2024, 3, 5), u"second"_s);
    EXPECT_EQ(list.size(), 4);

    SetDayText(list, 0, 2024, 3, 6, QString()); // nothing to remove
    SetDayText(list, 0, 2024, 3, 0, u"day 0"_s);
    SetDayText(list, 3, 2024, 3, 5, u"kind 3"_s);
    SetDayText(list, 4, 2024, 3, 5, u"kind 4"_s);
    SetDayText(list, -1, 2024, 3, 5, u"kind -1"_s);
    EXPECT_EQ(list.size(), 4);

    // Anniversaries are one entry for every year.
    SetDayText(list, 2, 2023, 7, 7, u"七夕"_s);
    EXPECT_EQ(list.at(2), u"0200000707=七夕"_s);
    EXPECT_EQ(FindNoteText(list, 2, 0, 7, 7), u"七夕"_s);
    EXPECT_EQ(FindNoteText(list, 2, 2030, 7, 7), u"七夕"_s);

    // A raw line break never reaches a data line.
    SetDayText(list, 0, 2024, 3, 9, u"a\nb\r\nc"_s);
    EXPECT_EQ(list.last(), u"0020240309=a\\nb\\nc"_s);

    EXPECT_EQ(FindNoteText({}, 0, 2024, 3, 5), QString());
    EXPECT_EQ(FindNoteText(list, 3, 2024, 3, 5), QString());
}

TEST(DayNotes, StoreWeekEditsWritesEditedCellsOfTheKind)
{
    calinf_rec week[kWeekCellCount];
    for (int i = 0; i < kWeekCellCount; ++i) { // 2024-03-03 (Sunday) .. 2024-03-09
        week[i].year = 2024;
        week[i].month = 3;
        week[i].day = uint16_t(3 + i);
    }
    QStringList list = {u"0020240306=keep"_s, u"0020240307=erase me"_s, u"0200000308=anniv"_s};

    // Typing a, Enter, b into Tuesday's editor for kind 0.
    week[2].text[0] = ToStoredText(u"a\r\nb");
    week[2].edited = true;
    week[3].text[0] = u"not edited"_s; // changed without the flag: not stored
    week[4].text[0].clear();
    week[4].edited = true;
    StoreWeekEdits(list, week, 0);
    EXPECT_EQ(list, (QStringList{u"0020240306=keep"_s, u"0200000308=anniv"_s,
                                 u"0020240305=a\\nb"_s}));
    for (const calinf_rec &cell : week)
        EXPECT_FALSE(cell.edited);

    week[5].text[2] = u"new anniversary"_s;
    week[5].edited = true;
    StoreWeekEdits(list, week, 2);
    EXPECT_EQ(list.at(1), u"0200000308=new anniversary"_s);

    week[6].text[3] = u"calendar info"_s;
    week[6].edited = true;
    StoreWeekEdits(list, week, 3);
    EXPECT_EQ(list.size(), 3);
    EXPECT_FALSE(week[6].edited);
}

// --- Sorting ---------------------------------------------------------------

TEST(DataSort, OrdersByKeyThenTextIgnoringCase)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QStringList lines = {
        u"0120240101=b"_s, u"0020240305=b"_s, u"0200001224=c"_s, u"0020231224=a"_s,
        u"0020240305=A"_s, u"0200000101=x"_s, u"0020240305=c"_s, u"0000000000=zero"_s,
    };
    SortDataList(lines, japanese);
    // Kind, year, month, day; the same key by text, letter case ignored.
    EXPECT_EQ(lines, (QStringList{u"0000000000=zero"_s, u"0020231224=a"_s, u"0020240305=A"_s,
                                  u"0020240305=b"_s, u"0020240305=c"_s, u"0120240101=b"_s,
                                  u"0200000101=x"_s, u"0200001224=c"_s}));
}

TEST(DataSort, AgreesWithPlainCollationForMixedLines)
{
    // The key-first shortcut must give the order that collating whole lines
    // gives: with few keys (long runs of one key) and with many (short runs),
    // and with malformed lines between them.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QCollator collator(japanese);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString pieces[] = {u"a"_s, u"B"_s, u"あ"_s, u"ア"_s, u"="_s, u"０"_s, u"1"_s,
                              u"x"_s, u" "_s,  u"\\n"_s, u"漢"_s, u"Z"_s};
    for (const int days : {2, 28}) {
        SCOPED_TRACE(days);
        std::mt19937 random(20240305 + days);
        QStringList lines;
        for (int i = 0; i < 3000; ++i) {
            QString line;
            const int shape = random() % 10;
            if (shape < 7) // well-formed
                line = EntryKey(random() % 3, 2020 + random() % 3, 1 + random() % 2,
                                1 + random() % days) + u"="_s;
            else if (shape == 7) // nearly a key
                line = EntryKey(0, 2020 + random() % 3, 1, 1).left(9) + u"x="_s;
            else if (shape == 8) // full-width digits collate like the key
                line = u"００２０２１０１０１="_s;
            const int length = random() % 4;
            for (int k = 0; k < length; ++k)
                line += pieces[random() % std::size(pieces)];
            lines.append(line);
        }
        QStringList expected = lines;
        std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
            return collator.compare(a, b) < 0;
        });

        SortDataList(lines, japanese);
        ASSERT_EQ(lines.size(), expected.size());
        QStringList sortedInput = lines, sortedExpected = expected;
        sortedInput.sort();
        sortedExpected.sort();
        ASSERT_EQ(sortedInput, sortedExpected); // the same lines
        for (qsizetype i = 0; i < lines.size(); ++i)
            ASSERT_EQ(collator.compare(lines.at(i), expected.at(i)), 0)
                << i << ": " << lines.at(i).toStdString() << " / " << expected.at(i).toStdString();
    }
}

TEST(DataSort, SortedListWithNewLinesAtTheEnd)
{
    // A saved list followed by notes typed since: new keys, keys already in
    // the list (with texts before and after theirs, and equal but for letter
    // case), a key before every other; and a line changed in place out of its
    // group's order. Each must give what a stable sort by whole-line
    // collation gives, equal lines in their first order.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QCollator collator(japanese);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::mt19937 random(20261215);
    QStringList saved;
    for (int i = 0; i < 400; ++i)
        saved.append(EntryKey(random() % 3, 2020 + random() % 3, 1 + random() % 12,
                              1 + random() % 28)
                     + u"="_s + QChar(char16_t(u'a' + random() % 26)) + QString::number(i % 7));
    SortDataList(saved, japanese);
    const struct {
        const char *name;
        QStringList tail;
        qsizetype changedIndex; // -1: none
    } rows[] = {
        {"nothing new", {}, -1},
        {"new keys", {u"0020250101=new"_s, u"0120200101=first of kind 1"_s, u"0020200101=a"_s}, -1},
        {"existing key, every place in its group",
         {saved.at(10).left(11) + u"0"_s, saved.at(10).left(11) + u"zzz"_s,
          saved.at(10).toUpper(), saved.at(10)},
         -1},
        {"before everything", {u"0000000000=zero"_s}, -1},
        {"changed in place", {}, 200},
        {"changed in place and new", {u"0200000101=new year"_s}, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList lines = saved;
        if (row.changedIndex >= 0) {
            // The same key, a text that now sorts after the rest of its key.
            lines[row.changedIndex] = lines[row.changedIndex].left(11) + u"ん"_s;
            // and one that sorts first
            lines[row.changedIndex + 1] = lines[row.changedIndex + 1].left(11) + u"0"_s;
        }
        lines.append(row.tail);
        QStringList expected = lines;
        std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
            return collator.compare(a, b) < 0;
        });
        SortDataList(lines, japanese);
        EXPECT_EQ(lines, expected);
    }
}

// --- Saving the data ---------------------------------------------------------

TEST_F(DataStoreTest, ShutdownSaveWritesOnlyWhenModified)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(LoadDataFile(data, path, sink)); // missing: an empty list
    EXPECT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    EXPECT_FALSE(QFileInfo::exists(path));

    data.DataList = {u"0120240305=b"_s, u"xyz"_s, u""_s, u"0020240305=a"_s, u"1020240305=c"_s};
    data.DataModified = true;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"backup"_s));
    EXPECT_TRUE(SaveDataAtShutdown(data, path, {false, Path(u"backup"_s)}, sink));
    EXPECT_EQ(data.DataList, (QStringList{u"0020240305=a"_s, u"0120240305=b"_s}));
    const QByteArray expected = "0020240305=a\r\n0120240305=b\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadBytes(Path(u"backup/KV_DATA.TXT"_s)), expected);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DataStoreTest, FailedShutdownSaveAsksWhetherToQuit)
{
    // The close query: a failed save shows its own error, then the question.
    const QString path = Path(u"gone/KV_DATA.TXT"_s);
    for (const bool answer : {false, true}) {
        sink.messages.clear();
        sink.confirmAnswer = answer;
        data.DataList = {u"0020240305=a"_s};
        data.DataModified = true;
        const bool saved = SaveDataAtShutdown(data, path, {}, sink);
        ASSERT_FALSE(saved);
        EXPECT_EQ(ConfirmQuitWithoutSaving(sink), answer);
        EXPECT_EQ(sink.messages,
                  (std::vector<SinkMessage>{
                      {"error", u"ディレクトリ [%1] が存在しません\n設定を確認してください"_s.arg(
                                    Path(u"gone"_s))},
                      {"confirm", u"このまま終了してもよいですか?"_s}}));
        // Nothing in memory is lost for a later attempt.
        EXPECT_EQ(data.DataList, QStringList{u"0020240305=a"_s});
        EXPECT_TRUE(data.DataModified);
    }
}

TEST_F(DataStoreTest, SwitchSaveKeepsForeignLines)
{
    // A line that is no data line survives the save made before switching files.
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(path, "0120240305=b\r\n0020240305=a\r\nxyz\r\n"));
    ASSERT_TRUE(LoadDataFile(data, path, sink));
    EXPECT_TRUE(SaveDataBeforeSwitch(data, path, {}, sink));
    EXPECT_EQ(ReadBytes(path), "0020240305=a\r\n0120240305=b\r\nxyz\r\n");
    EXPECT_FALSE(SaveDataBeforeSwitch(data, QString(), {}, sink));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DataStoreTest, ASavedDataFileAlwaysLoadsAgain)
{
    // "" and "0" sort before every data line; written first, they would make
    // the next load refuse the file.
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(path, "0120240305=b\r\n\r\n0\r\n 1\r\n0020240305=a\r\n"));
    ASSERT_TRUE(LoadDataFile(data, path, sink));
    ASSERT_TRUE(SaveDataBeforeSwitch(data, path, {}, sink));
    EXPECT_EQ(ReadBytes(path), "0020240305=a\r\n0120240305=b\r\n\r\n 1\r\n0\r\n");
    ASSERT_TRUE(LoadDataFile(data, path, sink));

    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    EXPECT_EQ(ReadBytes(path), "0020240305=a\r\n0120240305=b\r\n0\r\n");
    EXPECT_TRUE(LoadDataFile(data, path, sink));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DataStoreTest, ARefusedFileIsNeverOverwritten)
{
    const QString path = Path(u"notes.txt"_s);
    const QByteArray foreign = "A letter to a friend\r\nthat is no data file\r\n";
    ASSERT_TRUE(WriteBytes(path, foreign));
    EXPECT_FALSE(LoadDataFile(data, path, sink)); // refused at start-up
    sink.messages.clear();

    SetDayText(data.DataList, 0, 2024, 3, 5, u"typed"_s);
    data.DataModified = true;
    EXPECT_FALSE(SaveDataAtShutdown(data, path, {}, sink));
    EXPECT_FALSE(SaveDataBeforeSwitch(data, path, {}, sink));
    EXPECT_EQ(ReadBytes(path), foreign);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{"warning", kInvalidData},
                                                       {"warning", kInvalidData}}));
    EXPECT_EQ(data.DataList, QStringList{u"0020240305=typed"_s});

    // Another, valid file loads and may be saved again.
    const QString other = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(LoadDataFile(data, other, sink));
    SetDayText(data.DataList, 0, 2024, 3, 6, u"x"_s);
    data.DataModified = true;
    EXPECT_TRUE(SaveDataAtShutdown(data, other, {}, sink));
    EXPECT_EQ(ReadBytes(other), "0020240306=x\r\n");
}

TEST_F(DataStoreTest, RefusingASecondFileKeepsTheFirstProtected)
{
    const QString first = Path(u"KV_DATA.TXT"_s);
    const QString second = Path(u"other.txt"_s);
    const QByteArray firstBytes = "header of a hand-edited file\r\n0020240305=years of notes\r\n";
    ASSERT_TRUE(WriteBytes(first, firstBytes));
    ASSERT_TRUE(WriteBytes(second, "not data either\r\n"));
    EXPECT_FALSE(LoadDataFile(data, first, sink)); // at start-up
    SetDayText(data.DataList, 0, 2024, 3, 6, u"typed"_s);
    data.DataModified = true;
    EXPECT_FALSE(LoadDataFile(data, second, sink)); // a switch that fails too
    EXPECT_FALSE(SaveDataAtShutdown(data, first, {}, sink));
    EXPECT_EQ(ReadBytes(first), firstBytes);
    EXPECT_EQ(data.RefusedFilePaths, (QStringList{first, second}));
}

TEST(DataFiles, IsSameFileFollowsTheFileSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteBytes(dir.filePath("KV_DATA.TXT"), "x"));
    ASSERT_TRUE(QFile::link(dir.filePath("KV_DATA.TXT"), dir.filePath("link.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_TRUE(IsSameFile(dir.filePath("KV_DATA.TXT"), dir.filePath("sub/../KV_DATA.TXT")));
    EXPECT_TRUE(IsSameFile(dir.filePath("KV_DATA.TXT"), dir.filePath("link.txt")));
    EXPECT_TRUE(IsSameFile(dir.filePath("new.txt"), dir.filePath("sub/../new.txt")));
    EXPECT_FALSE(IsSameFile(dir.filePath("KV_DATA.TXT"), dir.filePath("new.txt")));
    EXPECT_FALSE(IsSameFile(dir.filePath("KV_DATA.TXT"), QString()));
}

} // namespace
