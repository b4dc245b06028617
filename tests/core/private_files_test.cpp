// Files made from the notes are as private as the notes, and the writer
// never writes through a link it did not find at the name the user chose.
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/DataMaintenance.h"
#include "data/FileGuard.h"
#include "data/ICalendar.h"
#include "data/ScheduleData.h"
#include "data/TextFile.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

// lstat looks at the name itself, so a link there is not mistaken for the file it leads to. The
// mask drops the file type and keeps the permission bits. A missing file gives 0, which no test
// expects, so it fails the comparison.
mode_t ModeOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// This is also true for a link that leads nowhere or round in a circle, where a check that follows
// links would say that nothing exists.
bool IsLink(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

void SetMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Every file is made under the umask most desktops have, which would leave
// a new file readable by everyone.
class PrivateFilesTest : public DataFileTest {
protected:
    void SetUp() override
    {
        // The umask belongs to the whole process, so TearDown has to put the old one back or later
        // tests would run under this one. With 022 a file created with 0666 ends up as 0644.
        DataFileTest::SetUp();
        previousMask = ::umask(022);
        dataPath = Path(u"KV_DATA.TXT"_s);
        backupDir = Path(u"backup"_s);
        ASSERT_TRUE(QDir().mkpath(backupDir));
    }
    void TearDown() override { ::umask(previousMask); }

    TextSaveOptions WithBackup() const
    {
        TextSaveOptions options;
        options.BackupDirPath = backupDir;
        return options;
    }

    // Loads the data file, lets another program replace it (keeping its
    // mode) and saves at shutdown: the notes go to a conflict copy.
    QString SaveAfterAnotherProgram(bool typed)
    {
        ScheduleData data;
        EXPECT_TRUE(LoadDataFile(data, dataPath, sink));
        // Without typed text the notes are the same as those loaded, but DataModified is set
        // either way, because the save must run to meet the other program's change.
        if (typed)
            SetDayText(data.DataList, 0, 2024, 3, 6, u"typed"_s);
        data.DataModified = true;
        // Opening with Truncate rewrites the existing file, so its permissions stay. Removing it
        // and making a new one would give it the umask's mode and spoil what the tests compare.
        // The new content also differs in length, so the change does not depend on the time stamp.
        QFile file(dataPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("0020240305=theirs, longer\r\n");
        file.close();
        EXPECT_TRUE(SaveDataAtShutdown(data, dataPath, WithBackup(), sink));
        EXPECT_FALSE(data.Disk.redirectPath.isEmpty());
        return data.Disk.redirectPath;
    }

    mode_t previousMask = 0;
    QString dataPath;
    QString backupDir;
};

// Each way the program makes a file from the data file; returns the path of
// the file made.
struct Maker {
    // Each maker does its own loading and saving on the data file the loop has just written. It
    // returns the path to check, and the text names the case in a failure message.
    const char *what;
    std::function<QString()> make;
};

TEST_F(PrivateFilesTest, FilesMadeFromTheNotesTakeTheDataFilesPermissions)
{
    const auto saveWithBackup = [this] {
        ScheduleData data;
        EXPECT_TRUE(LoadDataFile(data, dataPath, sink));
        SetDayText(data.DataList, 0, 2024, 3, 6, u"typed"_s);
        data.DataModified = true;
        EXPECT_TRUE(SaveDataAtShutdown(data, dataPath, WithBackup(), sink));
        return QDir(backupDir).filePath(u"KV_DATA.TXT"_s);
    };
    const Maker makers[] = {
        {"backup copy", saveWithBackup},
        {"backup copy that an earlier version made readable by all",
         [this, &saveWithBackup] {
             const QString old = QDir(backupDir).filePath(u"KV_DATA.TXT"_s);
             EXPECT_TRUE(WriteBytes(old, "0020240305=old\r\n"));
             SetMode(old, 0644);
             return saveWithBackup();
         }},
        {"conflict copy", [this] { return SaveAfterAnotherProgram(true); }},
        {"backup of the conflict copy",
         [this] {
             const QString conflict = SaveAfterAnotherProgram(false);
             return QDir(backupDir).filePath(QFileInfo(conflict).fileName());
         }},
        {"original of a file with bytes that could not be read",
         [this] {
             QFile file(dataPath);
             EXPECT_TRUE(file.open(QIODevice::Append));
             // 0x82 opens a two-byte character in CP932, and here the file ends right after it.
             // Such a file cannot be written back as it was, so the save first keeps the original
             // as .orig, and that file is what this case checks.
             file.write("0020240307=x\x82");
             file.close();
             ScheduleData data;
             EXPECT_TRUE(LoadDataFile(data, dataPath, sink));
             data.DataModified = true;
             EXPECT_TRUE(SaveDataAtShutdown(data, dataPath, {}, sink));
             return dataPath + u".orig"_s;
         }},
        {"archive of past years",
         [this] {
             ScheduleData data;
             EXPECT_TRUE(LoadDataFile(data, dataPath, sink));
             const QString archive = Path(u"archive.txt"_s);
             EXPECT_TRUE(ArchivePastYears(data, archive, dataPath, 2024, false, sink));
             return archive;
         }},
        {"iCalendar export",
         [this] {
             ScheduleData data;
             EXPECT_TRUE(LoadDataFile(data, dataPath, sink));
             const QString exported = Path(u"Kalvoran.ics"_s);
             // The last argument names the file whose permissions the export takes. The notes
             // themselves come from the list.
             EXPECT_TRUE(ExportICalendarFile(data.DataList, exported,
                                             QDateTime(QDate(2026, 12, 15), QTime(5, 30), Qt::UTC),
                                             sink, dataPath));
             return exported;
         }},
    };
    // Neither mode is the 0644 that the umask would leave, so a file that is merely created fails.
    // Using two modes also rules out a fixed 0600 passing for a copied mode.
    for (const mode_t dataMode : {mode_t(0600), mode_t(0640)}) {
        for (const Maker &maker : makers) {
            SCOPED_TRACE(maker.what);
            SCOPED_TRACE(dataMode);
            // Files left by the maker before would change the outcome: an existing backup has a
            // mode of its own, and an existing .orig is not written over. Only files are listed,
            // so the backup folder itself stays.
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
                QFile::remove(Path(name));
            for (const QString &name : QDir(backupDir).entryList(QDir::Files))
                QFile::remove(QDir(backupDir).filePath(name));
            ASSERT_TRUE(WriteBytes(dataPath, "0020240305=private\r\n"));
            SetMode(dataPath, dataMode);
            const QString made = maker.make();
            ASSERT_TRUE(QFileInfo(made).isFile()) << made.toStdString();
            EXPECT_EQ(ModeOf(made), dataMode);
            // The data file itself keeps its own.
            EXPECT_EQ(ModeOf(dataPath), dataMode);
        }
    }
}

TEST_F(PrivateFilesTest, WithoutADataFileCopiesAreTheUsersAloneAndANewDataFileFollowsTheUmask)
{
    ScheduleData data;
    ASSERT_TRUE(LoadDataFile(data, dataPath, sink)); // no file yet
    SetDayText(data.DataList, 0, 2020, 3, 6, u"first note"_s);
    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, dataPath, WithBackup(), sink));
    // There was no data file to take a mode from. The new one is the user's ordinary file and gets
    // 0666 less the umask 022, which is 0644. Its backup is a made copy and falls back to 0600.
    EXPECT_EQ(ModeOf(dataPath), 0644u);
    EXPECT_EQ(ModeOf(QDir(backupDir).filePath(u"KV_DATA.TXT"_s)), 0600u);

    // This path is never created. The archive and the export are pointed at a data file that does
    // not exist and must choose 0600 over the umask's 0644.
    const QString missing = Path(u"missing.txt"_s);
    const QString archive = Path(u"archive.txt"_s);
    ASSERT_TRUE(ArchivePastYears(data, archive, missing, 2024, false, sink));
    EXPECT_EQ(ModeOf(archive), 0600u);
    const QString exported = Path(u"notes.ics"_s);
    ASSERT_TRUE(ExportICalendarFile({u"0020240305=a"_s}, exported, QDateTime::currentDateTimeUtc(),
                                    sink, missing));
    EXPECT_EQ(ModeOf(exported), 0600u);
}

TEST_F(PrivateFilesTest, ALinkAtAMadeNameIsReplacedAndTheFileItLeadsToIsLeftAlone)
{
    const QString victim = Path(u"victim.txt"_s);
    ASSERT_TRUE(WriteBytes(victim, "not yours\r\n"));
    ASSERT_TRUE(WriteBytes(dataPath, "0020240305=private\r\n"));
    SetMode(dataPath, 0600);

    // A link planted at the backup name.
    const QString backup = QDir(backupDir).filePath(u"KV_DATA.TXT"_s);
    // The link stands at the very name the backup is written to. Opening that name for writing
    // would follow it and overwrite the victim; putting a finished file in its place replaces only
    // the link.
    ASSERT_TRUE(QFile::link(victim, backup));
    ScheduleData data;
    ASSERT_TRUE(LoadDataFile(data, dataPath, sink));
    SetDayText(data.DataList, 0, 2024, 3, 6, u"typed"_s);
    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, dataPath, WithBackup(), sink));
    EXPECT_EQ(ReadBytes(victim), QByteArray("not yours\r\n"));
    EXPECT_FALSE(IsLink(backup));
    EXPECT_EQ(ReadBytes(backup), ReadBytes(dataPath));
    EXPECT_EQ(ModeOf(backup), 0600u);

    // A link put in place of our conflict copy between two saves: the copy
    // changed behind our back, so the notes go to a new one; the link and
    // the file it leads to are left alone.
    ASSERT_TRUE(WriteBytes(dataPath, "0020240305=theirs, longer\r\n"));
    SetDayText(data.DataList, 0, 2024, 3, 7, u"more"_s);
    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, dataPath, {}, sink));
    const QString conflict = data.Disk.redirectPath;
    ASSERT_FALSE(conflict.isEmpty());
    // The copy has to go first, because a link cannot be made at a name that exists.
    ASSERT_TRUE(QFile::remove(conflict));
    ASSERT_TRUE(QFile::link(victim, conflict));
    SetDayText(data.DataList, 0, 2024, 3, 8, u"later"_s);
    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, dataPath, {}, sink));
    EXPECT_EQ(ReadBytes(victim), QByteArray("not yours\r\n"));
    EXPECT_TRUE(IsLink(conflict));
    ASSERT_NE(data.Disk.redirectPath, conflict);
    EXPECT_FALSE(IsLink(data.Disk.redirectPath));
    // The new copy holds all the notes in memory, those of 5, 6, 7 and 8 March, and not just what
    // was typed since the last save.
    EXPECT_EQ(DecodeTextLines(ReadBytes(data.Disk.redirectPath)).size(), 4);
    EXPECT_EQ(ModeOf(data.Disk.redirectPath), 0600u);

    // The writer itself, asked to make a copy at a link's name.
    const QString copy = Path(u"copy.txt"_s);
    ASSERT_TRUE(QFile::link(victim, copy));
    // MadeCopyOf tells the writer that the name is one the program made up, so a link found there
    // is replaced. It also names the file whose permissions the copy takes. For a file the user
    // chose, links are followed, as the next test shows.
    ASSERT_TRUE(WriteFileAtomically(copy, "copy\r\n", nullptr, {}, MadeCopyOf(dataPath)));
    EXPECT_EQ(ReadBytes(victim), QByteArray("not yours\r\n"));
    EXPECT_FALSE(IsLink(copy));
}

TEST_F(PrivateFilesTest, AChosenFileThatIsALinkIsWrittenAtTheEndOfItsChain)
{
    const QString real = Path(u"real.txt"_s);
    ASSERT_TRUE(WriteBytes(real, "old\r\n"));
    SetMode(real, 0600);
    const QString middle = Path(u"middle.txt"_s);
    ASSERT_TRUE(QFile::link(real, middle));
    const QString chosen = Path(u"KV_DATA.TXT"_s);
    // Two links in a row matter here. A writer that resolved only one step would put its file in
    // place of middle.txt and leave real.txt with the old text.
    ASSERT_TRUE(QFile::link(middle, chosen));

    ASSERT_TRUE(WriteTextFile(chosen, {u"through two links"_s}, TextEncoding::Cp932));
    EXPECT_EQ(ReadBytes(real), QByteArray("through two links\r\n"));
    EXPECT_TRUE(IsLink(chosen));
    EXPECT_TRUE(IsLink(middle));
    EXPECT_EQ(ModeOf(real), 0600u);
}

TEST_F(PrivateFilesTest, ALinkLeadingNowhereIsNeverWrittenThrough)
{
    // An empty second name means that the row has only one link. In the loop, KV_DATA.TXT points
    // to loop2 and loop2 points back, so following them never reaches a file.
    struct Row {
        const char *what;
        QString linkTarget; // where KV_DATA.TXT points
        QString second;     // and, when set, what that name points to
        QString secondTarget;
    };
    const Row rows[] = {
        {"a loop of two links", Path(u"loop2"_s), Path(u"loop2"_s), Path(u"KV_DATA.TXT"_s)},
        {"a link to a missing file", Path(u"gone.txt"_s), QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Broken links are listed only with QDir::System. Without it the links of the row before
        // would stay, and making the new ones would fail.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::System))
            QFile::remove(Path(name));
        ASSERT_TRUE(QFile::link(row.linkTarget, dataPath));
        if (!row.second.isEmpty())
            ASSERT_TRUE(QFile::link(row.secondTarget, row.second));
        // Taken once the links are in place, this list shows a temporary file left behind as well
        // as a target that was created by writing through the link.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System);

        QString error;
        EXPECT_FALSE(WriteFileAtomically(dataPath, "0020240305=x\r\n", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(WriteTextFile(dataPath, {u"0020240305=x"_s}, TextEncoding::Cp932));
        // Nothing replaced and nothing made.
        EXPECT_TRUE(IsLink(dataPath));
        if (!row.second.isEmpty())
            EXPECT_TRUE(IsLink(row.second));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), before);
        EXPECT_FALSE(QFileInfo::exists(Path(u"gone.txt"_s)));
    }
}

} // namespace
