// The guards around saving: the atomic writer and what a killed save leaves,
// bytes that could not be read, files changed by another program, the data
// file's lock, one role per file, and the paths that are no files.
#include <gtest/gtest.h>

#include <atomic>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include "data/DataFileLock.h"
#include "data/FileGuard.h"
#include "data/FileRoles.h"
#include "data/MemoPages.h"
#include "data/OnceMessageSink.h"
#include "data/ScheduleData.h"
#include "data/TextFile.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

// The code units are copied as they lie in memory, two bytes each, behind the byte-order mark FF
// FE. The result is UTF-16 LE only on a little-endian machine.
QByteArray Utf16Le(const QString &text)
{
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()),
                                               text.size() * 2);
}

// Hidden files are included so that a leftover temporary file is seen whatever its name. Sorting
// by name lets the tests compare with a fixed list.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The file is opened without truncating because only its time is to change, and Qt sets the time
// only on an open file.
void SetModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// --- Bytes that cannot be read ---------------------------------------------

TEST(UndecodableBytes, AreToldApartFromCleanText)
{
    struct Row {
        const char *what;
        QByteArray bytes;
        bool lossy;
    };
    // What counts is whether a byte could not be decoded, not whether the result contains U+FFFD,
    // which a file may hold rightly. Some literals are split because a hex escape would swallow
    // following digits and letters up to f. The UTF-16 BE row gives its length, 5, because the
    // zero byte would otherwise end the text.
    const Row rows[] = {
        {"invalid UTF-8 after a byte-order mark", QByteArray("\xEF\xBB\xBF" "0020240305=a\xC3\x28"), true},
        {"UTF-8 cut in the middle of a character", QByteArray("\xEF\xBB\xBF" "a\xE3\x81"), true},
        {"odd last byte of UTF-16 LE", Utf16Le(u"0020240305=a"_s) + 'x', true},
        {"odd last byte of UTF-16 BE", QByteArray("\xFE\xFF\x00" "a" "b", 5), true},
        {"CP932 lead byte cut at the end", QByteArray("0020240305=\x82\xA0\x82"), true},
        {"CP932 lead byte without a trail byte", QByteArray("0020240305=\x82\x0D\x0A"), true},
        {"clean CP932", QByteArray("0020240305=\x82\xA0\r\n"), false},
        {"clean UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + u"予定"_s.toUtf8(), false},
        {"U+FFFD written in the file itself", QByteArray("\xEF\xBB\xBF" "a\xEF\xBF\xBD"), false},
        {"clean UTF-16 LE", Utf16Le(u"予定\r\n"_s), false},
        {"empty", QByteArray(), false},
    };
    for (const Row &row : rows) {
        // Starting with the opposite of what is expected makes a decoder that never sets the flag
        // fail in every row.
        bool lossy = !row.lossy;
        DecodeTextLines(row.bytes, &lossy);
        EXPECT_EQ(lossy, row.lossy) << row.what;
    }
}

TEST_F(DataFileTest, UndecodableBytesAreToldOnceAndKeptBesideTheFileBeforeTheFirstSave)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    // A cut CP932 lead byte at the end of the last note.
    const QByteArray original("0020240305=abc\r\n0020240306=x\x82");
    ASSERT_TRUE(WriteBytes(path, original));
    ASSERT_TRUE(LoadDataFile(data, path, sink));
    // The warning comes with the load, before anything is written, and already names the file that
    // the first save will make.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].box, u"warning"_s);
    EXPECT_EQ(sink.messages[0].text,
              u"[%1] には読み取れないバイトがありました\n保存する前に元のファイルを [%2] として残します"_s
                  .arg(path, path + u".orig"_s));

    SetDayText(data.DataList, 0, 2024, 3, 7, u"new"_s);
    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    // The kept file must equal the original byte for byte, the cut 0x82 included. A copy made from
    // the decoded lines would have lost it.
    EXPECT_EQ(ReadBytes(path + u".orig"_s), original);
    EXPECT_NE(ReadBytes(path), original);

    // Only once: the next save leaves the kept original alone.
    SetDayText(data.DataList, 0, 2024, 3, 8, u"more"_s);
    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    EXPECT_EQ(ReadBytes(path + u".orig"_s), original);
    EXPECT_EQ(sink.messages.size(), 1u);

    // An .orig of an earlier run is not written over either.
    ASSERT_TRUE(WriteBytes(path, original));
    // A fresh ScheduleData knows nothing of the original kept before. The name .orig is taken, so
    // this one goes to .orig2 although the content is the same.
    ScheduleData again;
    ASSERT_TRUE(LoadDataFile(again, path, sink));
    again.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(again, path, {}, sink));
    EXPECT_EQ(ReadBytes(path + u".orig"_s), original);
    EXPECT_EQ(ReadBytes(path + u".orig2"_s), original);
}

// Found by the data file fuzz target: half-width katakana saved in CP932
// read back as UTF-8.
TEST(SavedText, ReadsBackAsItWasWhateverItsBytesLookLike)
{
    // Half-width katakana are single bytes in CP932, and two of them can look like one UTF-8
    // character: ﾃｽ is C3 BD, which is also ý. A reader that tries UTF-8 first would take the
    // wrong one.
    const QStringList rows[] = {
        {u"0020120152=aﾌｹK0y"_s},       // CC B9: U+0339 in UTF-8
        {u"0020240305=ﾃｽ"_s},           // C3 BD: "ý"
        {u"ｱｲｳ"_s, u"0020240305=ﾃｽﾄ"_s}, // no UTF-8 at all: stays CP932
        {u"0020240305=予定"_s},
        // Found by the text reader target: the encoder writes U+F86F as the
        // bytes of "№", which read back as U+2116.
        {u"0020240305=\uF86F"_s},
    };
    for (const QStringList &lines : rows) {
        // The encoding passed is a wish. Where the CP932 bytes would not read back as the same
        // lines, the encoder has to choose another form, and the comparison with the given lines
        // holds it to that.
        const QByteArray bytes = EncodeTextLines(lines, TextEncoding::Cp932);
        EXPECT_EQ(DecodeTextLines(bytes), lines) << lines.join(u'|').toStdString();
    }
    // Found by the text reader target: a second byte-order mark is a
    // character of the text, kept through a load and a save.
    const QString zeroWidth = QString(QChar(0xFEFF)) + u"a"_s;
    // The first mark gives the byte order and is dropped; the second is text. The length of 6 is
    // given because the data contains a zero byte.
    EXPECT_EQ(DecodeTextLines(QByteArray("\xFE\xFF\xFE\xFF\x00" "a", 6)), QStringList{zeroWidth});
    EXPECT_EQ(DecodeTextLines(QByteArray("\xFF\xFE\xFF\xFE" "a\x00", 6)), QStringList{zeroWidth});
    EXPECT_EQ(DecodeTextLines(EncodeTextLines({zeroWidth}, TextEncoding::Utf8Bom)), QStringList{zeroWidth});
    // Text that reads back right as CP932 is still written so.
    EXPECT_FALSE(EncodeTextLines({u"0020240305=ﾃｽﾄ予定"_s}, TextEncoding::Cp932).startsWith("\xEF\xBB\xBF"));
}

// --- The atomic writer ------------------------------------------------------

TEST_F(DataFileTest, WriterKeepsPermissionsFollowsLinksAndLeavesNoTemporaryFile)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(path, "old\r\n"));
    // 0640 is neither the usual 0644 nor a private 0600, so finding it again after the save shows
    // that the mode was taken over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(WriteTextFile(path, {u"new"_s}, TextEncoding::Cp932));
    EXPECT_EQ(ReadBytes(path), QByteArray("new\r\n"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    // A link stays a link; the file it points at takes the content.
    const QString link = Path(u"link.txt"_s);
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(WriteTextFile(link, {u"through the link"_s}, TextEncoding::Cp932));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(path), QByteArray("through the link\r\n"));

    // The listing includes hidden files, so the two names prove that both writes cleaned up their
    // temporary files.
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{u"KV_DATA.TXT"_s, u"link.txt"_s}));
}

TEST_F(DataFileTest, WriterRefusesAWriteProtectedFileAndLeavesItAsItWas)
{
    const QString path = Path(u"KV_MEMO.TXT"_s);
    ASSERT_TRUE(WriteBytes(path, "keep\r\n"));
    // Replacing a file by renaming needs write permission on the folder only, so the system would
    // let a protected file be replaced. The writer has to look at the file's own permissions to
    // refuse.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    QString error;
    EXPECT_FALSE(WriteTextFile(path, {u"typed"_s}, TextEncoding::Cp932, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(path), QByteArray("keep\r\n"));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{u"KV_MEMO.TXT"_s});
}

// The backup copy is written while the data file is, but replaces the old
// copy only once the data file has been saved.
TEST_F(DataFileTest, BackupCopyStaysAsItWasWhenTheDataFileCannotBeSaved)
{
    const QString backup = Path(u"backup"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"backup"_s));
    const QString target = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(SaveTextFile({u"0020240305=old"_s}, target, {false, backup}, sink));
    // With the data file write-protected its save fails, while the backup folder can still be
    // written. The old backup must survive, because the only other copy of the notes is the data
    // file that was not updated.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    EXPECT_FALSE(SaveTextFile({u"0020240305=new"_s}, target, {false, backup}, sink));
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{
                                 {u"error"_s, u" [%1] の保存に失敗しました"_s.arg(target)}}));
    EXPECT_EQ(ReadBytes(backup + u"/KV_DATA.TXT"_s), QByteArray("0020240305=old\r\n"));
    EXPECT_EQ(FilesIn(backup), QStringList{u"KV_DATA.TXT"_s});
    EXPECT_EQ(FilesIn(dir.path()), QStringList{u"KV_DATA.TXT"_s});

    // Saved, both are new; the backup folder being the data file's own
    // folder does no harm either.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    sink.messages.clear();
    EXPECT_TRUE(SaveTextFile({u"0020240305=new"_s}, target, {false, backup}, sink));
    EXPECT_EQ(ReadBytes(backup + u"/KV_DATA.TXT"_s), QByteArray("0020240305=new\r\n"));
    // Here the backup has the same path as the data file. There must be one file in the end, with
    // the new content and no temporary file beside it.
    EXPECT_TRUE(SaveTextFile({u"0020240305=same"_s}, target, {false, dir.path()}, sink));
    EXPECT_EQ(ReadBytes(target), QByteArray("0020240305=same\r\n"));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{u"KV_DATA.TXT"_s});
    EXPECT_TRUE(sink.messages.empty());
}

// A backup folder on a full file system: a small file system of its own
// (needs the right to mount, as root in the CI container).
TEST_F(DataFileTest, BackupOnAFullFileSystemIsReportedAndTheOldBackupStays)
{
    const QString backup = Path(u"backup"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"backup"_s));
    if (::mount("tmpfs", QFile::encodeName(backup).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no right to mount a small file system";
    // The destructor also runs when an ASSERT leaves the test early. As a local object it goes
    // before the fixture's temporary folder, which could not be removed while something is mounted
    // in it.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount(path.constData()); }
    } unmount{QFile::encodeName(backup)};

    const QString target = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(SaveTextFile({u"0020240305=old"_s}, target, {true, backup}, sink));
    const QByteArray oldBackup = ReadBytes(backup + u"/KV_DATA.TXT"_s);
    // More than the file system holds.
    const QStringList big(5000, u"0020240305=0123456789abcdef"_s);
    // The result is false although the data file was written, as the checks below show. It covers
    // the backup too, so false does not mean that the notes were not saved.
    EXPECT_FALSE(SaveTextFile(big, target, {true, backup}, sink));
    EXPECT_EQ(sink.messages,
              (std::vector<SinkMessage>{{u"error"_s, u" [KV_DATA.TXT] のバックアップに失敗しました"_s}}));
    EXPECT_EQ(DecodeTextLines(ReadBytes(target)), big);
    EXPECT_EQ(ReadBytes(backup + u"/KV_DATA.TXT"_s), oldBackup);
    EXPECT_EQ(FilesIn(backup), QStringList{u"KV_DATA.TXT"_s});
}

TEST_F(DataFileTest, StrayTemporaryFilesOfEarlierRunsAndOnlyThoseAreRemoved)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(path, "0020240305=a\r\n"));
    // Files last changed before this moment count as left by an earlier run. Later ones may belong
    // to a save that is still going on.
    const QDateTime runStart = QDateTime::currentDateTime();
    struct Row {
        QString name;
        bool old;
        bool removed;
    };
    const QString prefix = QFileInfo(TempFilePrefix(path)).fileName();
    // Only the prefix of this very data file followed by exactly six letters or digits is the
    // writer's pattern. Most rows miss it by one detail, and the last one fits it but is too new.
    const Row rows[] = {
        {prefix + u"AbC123"_s, true, true},
        {prefix + u"zzzzzz"_s, true, true},
        {prefix + u"AbC123"_s.left(5), true, false},   // too short
        {prefix + u"AbC1234"_s, true, false},          // too long
        {prefix + u"AbC-23"_s, true, false},           // not the writer's letters
        {u"KV_DATA.TXT.backup"_s, true, false},        // the user's file
        {u"KV_DATA.TXT.AbCdEf"_s, true, false},        // another writer's pattern
        {u"KV_MEMO.TXT.kvtmp-AbC123"_s, true, false},  // another file's stray
        {prefix + u"NewOne"_s, false, false},          // a save running now
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(WriteBytes(Path(row.name), "complete copy\r\n"));
        // All these files are written after runStart, so their age has to be set by hand: a minute
        // before it for the old ones, five seconds after it for the running save.
        SetModified(Path(row.name), row.old ? runStart.addSecs(-60) : runStart.addSecs(5));
    }
    // A folder of the pattern is no file of ours.
    ASSERT_TRUE(QDir(dir.path()).mkdir(prefix + u"Folder"_s));

    // The two counted are the first two rows. The folder's name ends in six letters as well and is
    // also new, but the check after the loop makes sure that it stays a folder.
    EXPECT_EQ(RemoveStrayTempFiles(path, runStart), 2);
    for (const Row &row : rows)
        EXPECT_EQ(QFileInfo::exists(Path(row.name)), !row.removed) << row.name.toStdString();
    EXPECT_TRUE(QFileInfo(Path(prefix + u"Folder"_s)).isDir());
    EXPECT_EQ(ReadBytes(path), QByteArray("0020240305=a\r\n"));
}

// --- Paths that are no files -----------------------------------------------

TEST_F(DataFileTest, PathsThatAreNoFilesAreRefusedWithWhatTheyAre)
{
    const QString folder = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"KV_DATA.TXT"_s));
    const QString fifo = Path(u"fifo.txt"_s);
    // Opening a FIFO for reading waits until someone writes to it, so the kind of a path has to be
    // found out before the path is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Row {
        QString path;
        PathKind kind;
        QString message; // empty: loads
    };
    // A missing file is no problem to report: its text is empty and the load succeeds, because a
    // first start has no data file yet. The other kinds each bring their own message.
    const Row rows[] = {
        {folder, PathKind::Directory,
         u"[%1] はフォルダです\nファイルを選択し直してください"_s.arg(folder)},
        {fifo, PathKind::Special,
         u"[%1] は通常のファイルではありません(FIFO またはデバイス)\nファイルを選択し直してください"_s.arg(fifo)},
        {u"/dev/null"_s, PathKind::Special,
         u"[/dev/null] は通常のファイルではありません(FIFO またはデバイス)\nファイルを選択し直してください"_s},
        {Path(u"missing.txt"_s), PathKind::Missing, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(KindOfPath(row.path), row.kind);
        EXPECT_EQ(PathProblemText(row.path), row.message);
        sink.messages.clear();
        ScheduleData probe;
        // The list is filled beforehand so that a refused load can be seen to leave the notes in
        // memory alone.
        probe.DataList = {u"0020240305=kept"_s};
        // A FIFO must not block the load.
        EXPECT_EQ(LoadDataFile(probe, row.path, sink), row.message.isEmpty());
        if (row.message.isEmpty())
            continue;
        EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{u"error"_s, row.message}}));
        EXPECT_EQ(probe.DataList, QStringList{u"0020240305=kept"_s});
        // The close says the same, not "invalid content".
        sink.messages.clear();
        probe.DataModified = true;
        EXPECT_FALSE(SaveDataAtShutdown(probe, row.path, {}, sink));
        EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{u"error"_s, row.message}}));
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(DataFileTest, UnreadableDataFileIsRefusedWithItsReason)
{
    // Permission bits do not stop root from reading, so the mode set below would have no effect.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(path, "0020240305=a\r\n"));
    // With 0200 the owner may write but not read, so the refusal can only come from the missing
    // right to read.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
    EXPECT_EQ(KindOfPath(path), PathKind::Unreadable);
    EXPECT_FALSE(LoadDataFile(data, path, sink));
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{u"error"_s,
        u"[%1] を読み込む権限がありません\n設定を確認してください"_s.arg(path)}}));
}

// --- A file changed by another program -------------------------------------

class ChangedOnDiskTest : public DataFileTest {
protected:
    // Every test starts with a file that was loaded, so its state on disk is remembered, and with
    // one typed note not yet saved. What differs is what then happens to the file.
    void SetUp() override
    {
        DataFileTest::SetUp();
        path = Path(u"KV_DATA.TXT"_s);
        ASSERT_TRUE(WriteBytes(path, "0020240305=ours\r\n"));
        ASSERT_TRUE(LoadDataFile(data, path, sink));
        SetDayText(data.DataList, 0, 2024, 3, 6, u"typed"_s);
        data.DataModified = true;
    }
    QStringList ConflictFiles() const
    {
        return QDir(dir.path()).entryList({u"KV_DATA.conflict-*.TXT"_s}, QDir::Files);
    }
    QString path;
};

TEST_F(ChangedOnDiskTest, ChangedFileIsNeverOverwrittenAndOurNotesGoBesideIt)
{
    struct Row {
        const char *what;
        QByteArray theirs;
        bool sameTime; // the other program kept the modification time
    };
    const Row rows[] = {
        {"other content", "0020240305=theirs, much longer\r\n", false},
        // Same size and time: only the content tells.
        {"same size and time", "0020240305=OURS\r\n", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Conflict copies of the row before are removed because the test expects exactly one
        // below.
        for (const QString &name : ConflictFiles())
            QFile::remove(Path(name));
        ScheduleData probe;
        ASSERT_TRUE(WriteBytes(path, "0020240305=ours\r\n"));
        // Setting the time back gives the other program's write a clearly different time in the
        // first row. Written within the same moment, the two could look alike on a coarse file
        // system.
        SetModified(path, QDateTime::currentDateTime().addSecs(-100));
        ASSERT_TRUE(LoadDataFile(probe, path, sink));
        // The time is read back from the file and not computed, so that the second row restores
        // precisely what the load saw, with any rounding by the file system.
        const QDateTime loadedTime = QFileInfo(path).lastModified();
        SetDayText(probe.DataList, 0, 2024, 3, 6, u"typed"_s);
        probe.DataModified = true;
        sink.messages.clear();

        // In the second row ours and OURS give 17 bytes each with the line end, and the time is
        // put back afterwards. A check of size and time alone would overwrite the other program's
        // notes.
        ASSERT_TRUE(WriteBytes(path, row.theirs));
        if (row.sameTime)
            SetModified(path, loadedTime);
        ASSERT_TRUE(SaveDataAtShutdown(probe, path, {}, sink));
        EXPECT_EQ(ReadBytes(path), row.theirs);
        ASSERT_EQ(ConflictFiles().size(), 1);
        const QString conflict = Path(ConflictFiles().constFirst());
        EXPECT_EQ(DecodeTextLines(ReadBytes(conflict)),
                  (QStringList{u"0020240305=ours"_s, u"0020240306=typed"_s}));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].box, u"warning"_s);
        EXPECT_EQ(sink.messages[0].text,
                  u"[%1] は他のプログラムによって変更されています\n上書きせずに [%2] に保存します"_s
                      .arg(path, conflict));

        // Later saves go on into our copy, quietly.
        SetDayText(probe.DataList, 0, 2024, 3, 7, u"later"_s);
        probe.DataModified = true;
        // Once redirected, the notes keep going to the same conflict copy. Treating each save as a
        // new conflict would fill the folder with copies and warn every time.
        ASSERT_TRUE(SaveDataAtShutdown(probe, path, {}, sink));
        EXPECT_EQ(ReadBytes(path), row.theirs);
        EXPECT_EQ(DecodeTextLines(ReadBytes(conflict)).size(), 3);
        EXPECT_EQ(sink.messages.size(), 1u);
    }
}

TEST_F(ChangedOnDiskTest, DeletedFileIsWrittenAgain)
{
    ASSERT_TRUE(QFile::remove(path));
    // A file that is gone holds nothing of another program that could be lost, so the notes go
    // back to their own path and no conflict copy is made.
    ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    EXPECT_EQ(DecodeTextLines(ReadBytes(path)),
              (QStringList{u"0020240305=ours"_s, u"0020240306=typed"_s}));
    EXPECT_TRUE(ConflictFiles().isEmpty());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ChangedOnDiskTest, UnchangedFileIsSavedInPlaceAgainAndAgain)
{
    // Each save has to remember the file as it has just written it. Otherwise the second round
    // would take the program's own save for a change by another one and go to a conflict copy.
    for (int round = 0; round < 3; ++round) {
        SetDayText(data.DataList, 0, 2024, 4, round + 1, u"round"_s);
        data.DataModified = true;
        ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    }
    // The five lines are the loaded note, the typed one from SetUp and one from each of the three
    // rounds.
    EXPECT_EQ(DecodeTextLines(ReadBytes(path)).size(), 5);
    EXPECT_TRUE(ConflictFiles().isEmpty());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DataFileTest, FileCreatedByAnotherProgramAfterAMissingOneWasLoadedIsKept)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    // Loading a missing file succeeds and remembers that there was none. A file found at that path
    // when saving is therefore a change like any other.
    ASSERT_TRUE(LoadDataFile(data, path, sink));
    ASSERT_TRUE(WriteBytes(path, "0020240305=theirs\r\n"));
    SetDayText(data.DataList, 0, 2024, 3, 6, u"typed"_s);
    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    EXPECT_EQ(ReadBytes(path), QByteArray("0020240305=theirs\r\n"));
    EXPECT_EQ(sink.messages.size(), 1u);
}

// --- The data file's lock ---------------------------------------------------

TEST_F(DataFileTest, DataFileLockIsHeldOnceAndStaleLocksAreTakenOver)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    DataFileLock first;
    DataFileLock second;
    EXPECT_EQ(first.Acquire(path), DataFileLock::Result::Locked);
    EXPECT_TRUE(QFileInfo::exists(DataFileLock::LockPathOf(path)));
    // The lock also holds between two objects in one process, which is what lets a single test
    // stand in for two running programs.
    EXPECT_EQ(second.Acquire(path), DataFileLock::Result::InUse);
    EXPECT_FALSE(second.Held());
    // Another data file is free.
    EXPECT_EQ(second.Acquire(Path(u"other.txt"_s)), DataFileLock::Result::Locked);
    first.Release();
    EXPECT_FALSE(QFileInfo::exists(DataFileLock::LockPathOf(path)));
    EXPECT_EQ(second.Acquire(path), DataFileLock::Result::Locked);
    second.Release();

    // A lock left by a process that died on this machine.
    QLockFile probe(DataFileLock::LockPathOf(path));
    // The probe takes the lock only to learn the host and program names that Qt writes into it. Qt
    // can check a process number only on its own machine, so the made-up lock must carry the right
    // host.
    ASSERT_TRUE(probe.tryLock(0));
    qint64 pid = 0;
    QString host, app;
    ASSERT_TRUE(probe.getLockInfo(&pid, &host, &app));
    probe.unlock();
    // The file holds the process number, the program and the host, one to a line. 999999999 lies
    // above the highest process number Linux gives out, so that process cannot be running and the
    // lock counts as stale.
    ASSERT_TRUE(WriteBytes(DataFileLock::LockPathOf(path),
                           QByteArray("999999999\n") + app.toUtf8() + '\n' + host.toUtf8() + '\n'));
    EXPECT_EQ(first.Acquire(path), DataFileLock::Result::Locked);

    EXPECT_TRUE(DataFileInUseText(path).startsWith(u"[%1] は他のプログラムで使用中です\n読み取り専用で開きます"_s.arg(path)));
}

TEST_F(DataFileTest, ReadOnlyNotesAreNeverSaved)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(path, "0020240305=theirs\r\n"));
    data.ReadOnly = true;
    ASSERT_TRUE(LoadDataFile(data, path, sink));
    data.DataList.append(u"0020240306=merged"_s);
    data.DataModified = true;
    // The autosave returns true and says nothing, since it would otherwise complain again and
    // again while the program runs. The save at shutdown returns false and gives the one warning,
    // as the notes really are not written.
    EXPECT_TRUE(AutoSaveData(data, path, {}, sink));
    EXPECT_FALSE(SaveDataAtShutdown(data, path, {}, sink));
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{u"warning"_s, DataFileInUseText(path)}}));
    EXPECT_EQ(ReadBytes(path), QByteArray("0020240305=theirs\r\n"));
}

// --- One role per file -----------------------------------------------------

TEST_F(DataFileTest, ARoleClashesWithTheSameFileUnderAnyName)
{
    const QString data = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(data, "0020240305=a\r\n"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_s));
    ASSERT_TRUE(QFile::link(data, Path(u"link.txt"_s)));
    // The last entry has no path at all. Empty paths are not files, so a page without one must not
    // stand in the way of other roles.
    const std::vector<RoleFile> others = {{FileRole::Data, data},
                                          {FileRole::Info, Path(u"info.txt"_s)},
                                          {FileRole::Memo2, QString()}};
    struct Row {
        QString path;
        FileRole role;
        std::optional<FileRole> clash;
    };
    // The same file is found through a detour over sub and through a link. For info.txt, which
    // does not exist, only the path can be compared. A file keeps its own role: choosing the data
    // file as data file again is no clash.
    const Row rows[] = {
        {data, FileRole::Memo1, FileRole::Data},
        {Path(u"sub/../KV_DATA.TXT"_s), FileRole::Memo1, FileRole::Data},
        {Path(u"link.txt"_s), FileRole::Archive, FileRole::Data},
        {Path(u"info.txt"_s), FileRole::Memo3, FileRole::Info}, // not there yet
        {Path(u"KV_MEMO.TXT"_s), FileRole::Memo1, std::nullopt},
        {data, FileRole::Data, std::nullopt},   // its own role
        {QString(), FileRole::Memo2, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RoleClash(row.path, row.role, others), row.clash) << row.path.toStdString();
    EXPECT_EQ(RoleClashText(data, FileRole::Data),
              u"[%1] はデータファイルとして使われています\n別のファイルを選択してください"_s.arg(data));
}

TEST_F(DataFileTest, MemoPageNeverTakesTheDataFileOrAnotherPagesFile)
{
    const QString dataPath = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(dataPath, "0020261216=old note\r\n"));
    MemoPages memo;
    memo.MemoTitles = {u"一"_s, u"二"_s, QString()};
    // The first page points at the data file, and pages 2 and 3 share a file. Page 3 has no title,
    // so it is not loaded at first and its clash raises no message until it is given one.
    memo.MemoFilePaths = {dataPath, Path(u"KV_MEMO2.TXT"_s), Path(u"KV_MEMO2.TXT"_s)};
    memo.OtherRoles = {{FileRole::Data, dataPath}};
    LoadShownMemoPages(memo, sink);
    EXPECT_FALSE(memo.Pages[0].loaded);
    EXPECT_TRUE(memo.Pages[1].loaded);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{u"error"_s, RoleClashText(dataPath, FileRole::Data)}}));

    // Page 3 titled later finds its file taken by page 2.
    sink.messages.clear();
    // Pages are counted from 0, so 2 is the third. Naming it makes it load, and the call fails
    // because the file already belongs to page 2.
    EXPECT_FALSE(SetMemoTitle(memo, 2, u"三"_s, sink));
    EXPECT_FALSE(memo.Pages[2].loaded);
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{u"error"_s,
        RoleClashText(Path(u"KV_MEMO2.TXT"_s), FileRole::Memo2)}}));

    // Typing over a refused page never reaches the data file.
    EditMemoText(memo, 0, u"typed-memo"_s);
    // The page has typed text but was never loaded, so the save reports failure. Writing it would
    // replace the notes in the data file with a memo.
    EXPECT_FALSE(SaveMemoPagesAtShutdown(memo, {}, sink));
    EXPECT_EQ(ReadBytes(dataPath), QByteArray("0020261216=old note\r\n"));

    // Nor through the file dialog.
    sink.messages.clear();
    // A refused choice must leave the page on the file it had. If the new path were kept, the next
    // save of the page would go to the data file.
    const MemoFileChoice choice = ChooseMemoFile(memo, 1, dataPath, {}, sink);
    EXPECT_FALSE(choice.switched);
    EXPECT_EQ(memo.MemoFilePaths[1], Path(u"KV_MEMO2.TXT"_s));
    EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{u"error"_s, RoleClashText(dataPath, FileRole::Data)}}));
    EXPECT_EQ(ReadBytes(dataPath), QByteArray("0020261216=old note\r\n"));
}

// --- Autosave of the notes --------------------------------------------------

TEST_F(DataFileTest, AutosaveWritesTheSortedSaveAndLeavesTheListInItsOrder)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    // The list is out of order and has a line without a date key. The file gets the sorted lines
    // without the stray one, while the list in memory stays as it is, because the user may still
    // be working in it.
    data.DataList = {u"0020240306=b"_s, u"stray"_s, u"0020240305=a"_s};
    data.DataModified = true;
    const QStringList before = data.DataList;
    ASSERT_TRUE(AutoSaveData(data, path, {}, sink));
    EXPECT_EQ(data.DataList, before);
    EXPECT_FALSE(data.DataModified);
    EXPECT_EQ(ReadBytes(path), QByteArray("0020240305=a\r\n0020240306=b\r\n"));
    EXPECT_TRUE(sink.messages.empty());

    // Nothing changed: nothing written.
    ASSERT_TRUE(WriteBytes(path, "untouched"));
    // (the fingerprint no longer matches, but nothing is saved at all)
    EXPECT_TRUE(AutoSaveData(data, path, {}, sink));
    EXPECT_EQ(ReadBytes(path), QByteArray("untouched"));
}

TEST_F(DataFileTest, AutosaveOnItsOwnThreadLetsTypingGoOnAndWhatUsesTheFileWaitsForIt)
{
    const QString path = Path(u"KV_DATA.TXT"_s);
    ASSERT_TRUE(WriteBytes(path, "0020240305=a\r\n"));
    ASSERT_TRUE(LoadDataFile(data, path, sink));
    SetDayText(data.DataList, 0, 2024, 3, 6, u"typed before"_s);
    data.DataModified = true;
    // The counter is atomic because the callback may run on the autosave's thread while the test's
    // own thread reads it.
    std::atomic<int> done = 0;
    RecordingSink autosaveSink;
    ASSERT_TRUE(StartAutoSave(data, path, {}, autosaveSink, [&done] { ++done; }));
    // The flag is cleared when the save starts, not when it ends. Typing during the save sets it
    // again; clearing it at the end would wipe that out, and the later text would not be saved.
    EXPECT_FALSE(data.DataModified);
    // Typing goes on while the save writes.
    SetDayText(data.DataList, 0, 2024, 3, 7, u"typed meanwhile"_s);
    data.DataModified = true;
    // The close waits for it, then saves over it: no "changed by another
    // program", nothing lost.
    ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(DecodeTextLines(ReadBytes(path)),
              (QStringList{u"0020240305=a"_s, u"0020240306=typed before"_s,
                           u"0020240307=typed meanwhile"_s}));
    EXPECT_TRUE(QDir(dir.path()).entryList({u"*conflict*"_s}).isEmpty());
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(autosaveSink.messages.empty());

    // A failed autosave tells its own sink, whoever waits for it, and the
    // notes count as unsaved again.
    SetDayText(data.DataList, 0, 2024, 3, 8, u"typed later"_s);
    data.DataModified = true;
    const QString gone = Path(u"gone/KV_DATA.TXT"_s);
    // The save starts and returns true although the folder is missing. Whether it worked is known
    // only from FinishAutoSave, which also sets the notes back to unsaved so that the next save
    // tries again.
    ASSERT_TRUE(StartAutoSave(data, gone, {}, autosaveSink));
    EXPECT_FALSE(FinishAutoSave(data));
    EXPECT_TRUE(data.DataModified);
    EXPECT_EQ(autosaveSink.messages,
              (std::vector<SinkMessage>{{u"error"_s, u"ディレクトリ [%1] が存在しません\n設定を確認してください"_s
                                                         .arg(Path(u"gone"_s))}}));
    EXPECT_TRUE(sink.messages.empty());
    // The failure is handed out once. With no save running there is nothing to wait for, and the
    // answer is true.
    EXPECT_TRUE(FinishAutoSave(data)); // nothing running any more
}

TEST(OnceMessageSinkTest, EachFailureIsToldOnceUntilASaveSucceeds)
{
    RecordingSink target;
    OnceMessageSink once(target);
    // The two messages take turns, so remembering only the last one would let all ten through.
    // Each text has to be remembered until Reset.
    for (int attempt = 0; attempt < 5; ++attempt) {
        once.ErrorMessage(u"backup"_s);
        once.WarningMessage(u"changed"_s);
    }
    EXPECT_FALSE(once.ConfirmMessage(u"quit?"_s));
    EXPECT_EQ(target.messages, (std::vector<SinkMessage>{{u"error"_s, u"backup"_s},
                                                         {u"warning"_s, u"changed"_s}}));
    // After Reset the same error is told again, which brings the count from two to three. A
    // failure that returns after a good save is news to the user.
    once.Reset();
    once.ErrorMessage(u"backup"_s);
    EXPECT_EQ(target.messages.size(), 3u);
}

} // namespace
