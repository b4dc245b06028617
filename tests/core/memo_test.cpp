/*
 * Exercises the memo pages against real files in a temporary folder: reading and writing their
 * settings, loading, editing, saving at shutdown and switching to another file. A page's title
 * decides whether it is shown and thus loaded at start-up; its loaded and modified flags then
 * decide whether its text may be written. The tests load before they edit, because a page that was
 * not loaded must not overwrite its file. Failures show up both as return values and as messages
 * in the recording sink. Separate tests cover the splitting of editor text into lines and the
 * padding of tab captions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "data/MemoPages.h"
#include "data_fake_sink.h"
#include "settings/MemoSettings.h"
#include "settings/UsrIniFile.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray Utf8Bom(const QByteArray &bytes)
{
    return QByteArray("\xEF\xBB\xBF") + bytes;
}

// Bytes in the older Japanese encoding, for files whose encoding must be recognised on loading or
// whose bytes must survive untouched.
QByteArray Cp932(const QString &text)
{
    QStringEncoder encoder("CP932");
    return encoder.encode(text);
}

// Gives each test its own folder, sink and pages, so no file or message carries over; the folder
// is deleted when the fixture is destroyed.
class MemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // No such file is ever created, so the reading falls back to the defaults, with the memo
        // files placed in the temporary folder.
        UsrIniFile empty(Path(u"none.INI"_s));
        ReadMemoSettings(memo, empty, dir.path());
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // Follows the current setting: once a page has switched files this names the new one, so tests
    // reach the old file through Path. Pages count from 0.
    QString MemoPath(int page) const { return memo.MemoFilePaths[page]; }

    QTemporaryDir dir;
    RecordingSink sink;
    MemoPages memo;
    // The first member selects UTF-8 with a byte order mark, the second names the backup folder.
    TextSaveOptions utf8{true, QString()};
};

const SinkMessage SaveFailed(const QString &path)
{
    return {u"error"_s, u" [%1] の保存に失敗しました"_s.arg(path)};
}

// --- Settings and defaults -------------------------------------------------

TEST_F(MemoTest, FreshInstallationHasOneMemoPageAndTheDefaultCaptions)
{
    EXPECT_EQ(MemoPath(0), Path(u"KV_MEMO.TXT"_s));
    EXPECT_EQ(MemoPath(1), Path(u"KV_MEMO2.TXT"_s));
    EXPECT_EQ(MemoPath(2), Path(u"KV_MEMO3.TXT"_s));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(memo.MemoTitles, (std::array<QString, 3>{u"メモ"_s, u""_s, u""_s}));
    EXPECT_TRUE(MemoPageShown(memo, 0));
    EXPECT_FALSE(MemoPageShown(memo, 1));
    EXPECT_FALSE(MemoPageShown(memo, 2));
    EXPECT_EQ(memo.KindTabTitles,
              (std::array<QString, 4>{u"予定1"_s, u"予定2"_s, u"記念日"_s, u"暦情報"_s}));
}

TEST_F(MemoTest, SettingsAreWrittenUnderTheirKeysAndReadBack)
{
    memo.MemoFilePaths[1] = u"/data/two.txt"_s;
    memo.MemoTitles[2] = u"買い物"_s;
    memo.KindTabTitles[3] = u"暦"_s;
    const QString iniPath = Path(u"Kalvoran.INI"_s);
    {
        // The inner scope ends the writing object, so the checks below read what reached the disk.
        UsrIniFile ini(iniPath);
        WriteMemoSettings(memo, ini);
        ASSERT_TRUE(ini.Save());
    }
    UsrIniFile ini(iniPath);
    // Keys count from 1 and array indexes from 0: index 1 is MemoFile2, index 2 is MemoTitle3,
    // index 3 is TabStr4.
    EXPECT_EQ(ini.ReadString(u"General"_s, u"MemoFile2"_s, {}), u"/data/two.txt"_s);
    EXPECT_EQ(ini.ReadString(u"General"_s, u"MemoTitle3"_s, {}), u"買い物"_s);
    EXPECT_EQ(ini.ReadString(u"General"_s, u"TabStr4"_s, {}), u"暦"_s);
    // The first page's key carries no number, and a title left at its default is written too; the
    // empty fallback would expose a missing key.
    EXPECT_EQ(ini.ReadString(u"General"_s, u"MemoTitle"_s, {}), u"メモ"_s);

    MemoPages reread;
    // The folder differs from the fixture's on purpose: equal paths can then only come from the
    // file, not from rebuilt defaults.
    ReadMemoSettings(reread, ini, u"/elsewhere"_s);
    EXPECT_EQ(reread.MemoFilePaths, memo.MemoFilePaths);
    EXPECT_EQ(reread.MemoTitles, memo.MemoTitles);
    EXPECT_EQ(reread.KindTabTitles, memo.KindTabTitles);
}

// --- Text and lines --------------------------------------------------------

TEST(MemoTextTest, EditorTextSplitsIntoFileLines)
{
    // Every line break the editor may hold ends a line; no escaping.
    struct Row { QString text; QStringList lines; };
    // Breaks separate lines, so n breaks give n + 1 lines and "a\n" gives "a" and an empty line;
    // CR LF counts as one break. Empty text is the exception and gives no lines at all.
    const Row rows[] = {
        {u""_s, {}},
        {u"a"_s, {u"a"_s}},
        {u"a\nb"_s, {u"a"_s, u"b"_s}},
        {u"a\n"_s, {u"a"_s, u""_s}},
        {u"a\r\nb\rc"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"\n"_s, {u""_s, u""_s}},
        {u"x\\ny"_s, {u"x\\ny"_s}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        EXPECT_EQ(MemoTextLines(r.text), r.lines);
    }
    EXPECT_EQ(MemoLinesText({u"a"_s, u""_s, u"b"_s}), u"a\n\nb"_s);
}

// --- Start-up and titles ---------------------------------------------------

TEST_F(MemoTest, StartUpLoadsShownPagesOnly)
{
    ASSERT_TRUE(WriteBytes(MemoPath(0), Utf8Bom("first\r\nsecond\r\n")));
    ASSERT_TRUE(WriteBytes(MemoPath(1), Cp932(u"二枚目"_s + u"\r\n"_s)));
    LoadShownMemoPages(memo, sink);

    // The CR LF after "second" ends that line and opens no further one, so the editor text has no
    // trailing break.
    EXPECT_EQ(memo.Pages[0].text, u"first\nsecond"_s);
    EXPECT_TRUE(memo.Pages[0].loaded);
    EXPECT_FALSE(memo.Pages[0].modified); // loading is no modification
    EXPECT_FALSE(memo.Pages[1].loaded);   // hidden: its file is not read
    EXPECT_EQ(memo.Pages[1].text, u""_s);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(MemoTest, MissingFileGivesAnEmptyLoadedPageWithoutMessage)
{
    LoadShownMemoPages(memo, sink);
    // A missing file still counts as loaded, which is what permits a later save to create it; an
    // unreadable file does not.
    EXPECT_TRUE(memo.Pages[0].loaded);
    EXPECT_EQ(memo.Pages[0].text, u""_s);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(QFileInfo::exists(MemoPath(0)));
}

TEST_F(MemoTest, PageTitledAfterStartLoadsItsFileBeforeTheUserTypes)
{
    // Without this the page would open empty and the first save would wipe the file.
    ASSERT_TRUE(WriteBytes(MemoPath(1), Utf8Bom("keep me\r\n")));
    LoadShownMemoPages(memo, sink);

    // True means that this call loaded the page. Hiding a page, or showing one that is already
    // loaded, returns false.
    EXPECT_TRUE(SetMemoTitle(memo, 1, u"仕事"_s, sink));
    EXPECT_TRUE(MemoPageShown(memo, 1));
    EXPECT_EQ(memo.Pages[1].text, u"keep me"_s);

    EditMemoText(memo, 1, u"keep me\nmore"_s);
    EXPECT_TRUE(SaveMemoPagesAtShutdown(memo, utf8, sink));
    // Saving ends every line with CR LF, the last one included, although the editor text has no
    // break at its end.
    EXPECT_EQ(ReadBytes(MemoPath(1)), Utf8Bom("keep me\r\nmore\r\n"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(MemoTest, HidingAPageNeitherSavesNorClearsIt)
{
    LoadShownMemoPages(memo, sink);
    ASSERT_TRUE(SetMemoTitle(memo, 1, u"二"_s, sink)); // first shown: loaded (no file yet)
    EditMemoText(memo, 1, u"typed"_s);

    EXPECT_FALSE(SetMemoTitle(memo, 1, u""_s, sink));
    EXPECT_FALSE(MemoPageShown(memo, 1));
    EXPECT_FALSE(QFileInfo::exists(MemoPath(1)));
    // Shown again: the typing is still there, not replaced by a reload.
    EXPECT_FALSE(SetMemoTitle(memo, 1, u"二"_s, sink));
    EXPECT_EQ(memo.Pages[1].text, u"typed"_s);
    // Still modified, so the typing remains due for saving after the page was hidden and shown
    // again.
    EXPECT_TRUE(memo.Pages[1].modified);
}

TEST_F(MemoTest, UnreadableFileIsReportedAndNeverWrittenOver)
{
    // A folder where the file should be: it exists but cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"KV_MEMO.TXT"_s));
    LoadShownMemoPages(memo, sink);
    EXPECT_FALSE(memo.Pages[0].loaded);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{
                                 {u"error"_s, u" [%1] の読み込みに失敗しました"_s.arg(MemoPath(0))}}));

    // Drops the loading error, so that the comparison below sees only what the save reports.
    sink.messages.clear();
    EditMemoText(memo, 0, u"typed over it"_s);
    // The edit changes the text, but the page never became loaded, so the save refuses it and
    // reports the failure.
    EXPECT_FALSE(SaveMemoPagesAtShutdown(memo, utf8, sink));
    EXPECT_EQ(sink.messages, std::vector<SinkMessage>{SaveFailed(MemoPath(0))});
    EXPECT_TRUE(QFileInfo(MemoPath(0)).isDir());
}

// --- Saving at shutdown ----------------------------------------------------

TEST_F(MemoTest, ShutdownWritesOnlyModifiedPages)
{
    // CP932 without a mark: a rewrite under the UTF-8 option would change these bytes and be
    // noticed.
    const QByteArray original = Cp932(u"元のまま\r\n"_s);
    ASSERT_TRUE(WriteBytes(MemoPath(0), original));
    memo.MemoTitles[1] = u"二"_s;
    LoadShownMemoPages(memo, sink);
    EditMemoText(memo, 1, u"a\\nb\nc"_s); // a typed backslash-n stays as it is

    // The UTF-8 option is on now, but page 0 was not changed: not rewritten.
    EXPECT_TRUE(SaveMemoPagesAtShutdown(memo, utf8, sink));
    EXPECT_EQ(ReadBytes(MemoPath(0)), original);
    EXPECT_EQ(ReadBytes(MemoPath(1)), Utf8Bom("a\\nb\r\nc\r\n"));
    EXPECT_FALSE(memo.Pages[1].modified);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(MemoTest, ShutdownAttemptsEveryPageEachOnItsOwn)
{
    memo.MemoTitles = {u"一"_s, u"二"_s, u"三"_s};
    // The folder does not exist. Loading treats this as a missing file and stays silent; only the
    // save fails.
    memo.MemoFilePaths[1] = Path(u"missing/KV_MEMO2.TXT"_s);
    LoadShownMemoPages(memo, sink);
    for (int page = 0; page < kMemoPageCount; ++page)
        EditMemoText(memo, page, u"page %1"_s.arg(page));

    EXPECT_FALSE(SaveMemoPagesAtShutdown(memo, utf8, sink));
    EXPECT_EQ(ReadBytes(MemoPath(0)), Utf8Bom("page 0\r\n"));
    // The failure of page 2 costs page 3 nothing.
    EXPECT_EQ(ReadBytes(MemoPath(2)), Utf8Bom("page 2\r\n"));
    EXPECT_FALSE(memo.Pages[0].modified);
    // The flag is cleared only by a successful save, so the failed page still counts as unsaved.
    EXPECT_TRUE(memo.Pages[1].modified);
    EXPECT_FALSE(memo.Pages[2].modified);
    // Comparing the whole list also proves that the missing folder is reported once, by its own
    // message, without the general save error beside it.
    EXPECT_EQ(sink.messages,
              (std::vector<SinkMessage>{
                  {u"error"_s, u"ディレクトリ [%1] が存在しません\n設定を確認してください"_s.arg(
                                   Path(u"missing"_s))}}));
}

// --- Choosing another file -------------------------------------------------

TEST_F(MemoTest, ChoosingAnotherFileSavesTheOldTextThenShowsTheNewFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"backup"_s));
    const TextSaveOptions withBackup{true, Path(u"backup"_s)};
    const QString other = Path(u"other.txt"_s);
    ASSERT_TRUE(WriteBytes(other, Utf8Bom("other text\r\n")));
    LoadShownMemoPages(memo, sink);
    EditMemoText(memo, 0, u"old text"_s);

    // The old text must be written before the path changes, or it would land in the newly chosen
    // file.
    const MemoFileChoice choice = ChooseMemoFile(memo, 0, other, withBackup, sink);
    EXPECT_TRUE(choice.switched);
    EXPECT_TRUE(choice.loadedExisting);
    EXPECT_EQ(ReadBytes(Path(u"KV_MEMO.TXT"_s)), Utf8Bom("old text\r\n"));
    // The backup is a copy of the text just saved, not of an earlier state of the file.
    EXPECT_EQ(ReadBytes(Path(u"backup/KV_MEMO.TXT"_s)), Utf8Bom("old text\r\n"));
    EXPECT_EQ(MemoPath(0), other);
    EXPECT_EQ(memo.Pages[0].text, u"other text"_s);
    EXPECT_FALSE(memo.Pages[0].modified);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(MemoTest, ChoosingAFileThatDoesNotExistYetLeavesTheEditorEmpty)
{
    ASSERT_TRUE(WriteBytes(MemoPath(0), Utf8Bom("text\r\n")));
    LoadShownMemoPages(memo, sink);
    const QString fresh = Path(u"fresh.txt"_s);

    const MemoFileChoice choice = ChooseMemoFile(memo, 0, fresh, utf8, sink);
    EXPECT_TRUE(choice.switched);
    // Tells a file still to be created from an existing empty one, as both leave the editor empty.
    EXPECT_FALSE(choice.loadedExisting);
    EXPECT_EQ(memo.Pages[0].text, u""_s);
    EXPECT_FALSE(QFileInfo::exists(fresh)); // created at the first save
    // Unmodified text is saved all the same, as it was loaded.
    EXPECT_EQ(ReadBytes(Path(u"KV_MEMO.TXT"_s)), Utf8Bom("text\r\n"));

    EditMemoText(memo, 0, u"new"_s);
    EXPECT_TRUE(SaveMemoPagesAtShutdown(memo, utf8, sink));
    EXPECT_EQ(ReadBytes(fresh), Utf8Bom("new\r\n"));
}

TEST_F(MemoTest, ChoosingAFileForAPageNeverShownLeavesItsFileAlone)
{
    const QByteArray original = Utf8Bom("hidden page text\r\n");
    ASSERT_TRUE(WriteBytes(MemoPath(2), original));
    LoadShownMemoPages(memo, sink);
    const QString other = Path(u"other.txt"_s);
    ASSERT_TRUE(WriteBytes(other, Utf8Bom("other\r\n")));

    const MemoFileChoice choice = ChooseMemoFile(memo, 2, other, utf8, sink);
    EXPECT_TRUE(choice.switched);
    // The page was never loaded and its text is empty, so saving it before the switch would have
    // wiped this file.
    EXPECT_EQ(ReadBytes(Path(u"KV_MEMO3.TXT"_s)), original);
    EXPECT_EQ(memo.Pages[2].text, u"other"_s);
    EXPECT_TRUE(memo.Pages[2].loaded);
}

TEST_F(MemoTest, FailedSaveOfTypedTextKeepsThePageAsItWas)
{
    memo.MemoFilePaths[0] = Path(u"gone/KV_MEMO.TXT"_s);
    LoadShownMemoPages(memo, sink);
    const QString other = Path(u"other.txt"_s);
    ASSERT_TRUE(WriteBytes(other, Utf8Bom("other\r\n")));

    // Unsaved typing: switching would lose it.
    EditMemoText(memo, 0, u"typed"_s);
    // The save fails because the folder "gone" is missing; path, text and flag must then all stay,
    // so that the user can try again.
    MemoFileChoice choice = ChooseMemoFile(memo, 0, other, utf8, sink);
    EXPECT_FALSE(choice.switched);
    EXPECT_EQ(MemoPath(0), Path(u"gone/KV_MEMO.TXT"_s));
    EXPECT_EQ(memo.Pages[0].text, u"typed"_s);
    EXPECT_TRUE(memo.Pages[0].modified);
    ASSERT_EQ(sink.messages.size(), 1u);

    // Nothing typed: the failed save loses nothing, so the switch goes ahead.
    memo.Pages[0].modified = false;
    choice = ChooseMemoFile(memo, 0, other, utf8, sink);
    EXPECT_TRUE(choice.switched);
    EXPECT_EQ(memo.Pages[0].text, u"other"_s);
}

// --- Captions --------------------------------------------------------------

TEST(PadCaptionTest, WidensToTheWidthOfTheWeekCaption)
{
    // A stand-in font: ideographs and kana 12 px, a blank 3 px, other
    // characters 6 px; "週間予定" is thus 48 px wide. Expected results
    // follow the widening rule by hand.
    const TextWidthFunction width = [](const QString &text) {
        // Measures by simple addition, so the expected blanks do not depend on the fonts
        // installed.
        int sum = 0;
        for (QChar ch : text)
            sum += ch.unicode() >= 0x3000 ? 12 : ch == QLatin1Char(' ') ? 3 : 6;
        return sum;
    };
    struct Row { QString caption; QString expected; };
    // The blanks added are those that fit into the missing width, at most 8, shared between both
    // sides with the end served first. "予定1" is 12 + 12 + 6 = 30 px, leaving 18 px or 6 blanks, 3
    // on each side. "A" leaves 42 px, room for 14, but gets only 8.
    const Row rows[] = {
        {u"A"_s, u"    A    "_s},          // 8 blanks, 4 after and 4 before
        {u""_s, u"        "_s},
        {u"予定1"_s, u"   予定1   "_s},    // 30 px: 6 blanks fit
        {u"週間 予A"_s, u"週間 予A "_s},   // 45 px: one blank, at the end first
        {u"週間予定"_s, u"週間予定"_s},    // as wide: no blank
        {u"記念日です"_s, u"記念日です"_s}, // wider: no blank
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.caption.toStdString());
        EXPECT_EQ(PadCaption(r.caption, width), r.expected);
    }
}

} // namespace
