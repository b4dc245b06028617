// Where the settings and default files go for a portable copy and for an
// installed program, and where the old-calendar library is found.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "settings/InstallLayout.h"

namespace {

// Runs the folder probe, the portable-or-installed decision, the file locations that follow from
// it and the library lookup against real folders on disk. Each test gets its own temporary root,
// builds a small tree there with Folder and Touch, and only then asks the code under test about
// it. System paths such as /usr/bin are taken as they are on the machine. ReadOnlyFolder and
// OthersFolder pick their folder by the effective user id, so the same expectations hold for root
// and for an ordinary user.
class InstallLayoutTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no path is ever built on a root
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Makes missing parents too, and an existing folder counts as success. The check is EXPECT
    // because a fatal assertion cannot be used in a function that returns a value.
    QString Folder(const QString &name) const
    {
        const QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Leaves an empty file, and truncates one that already exists. A failed ASSERT returns from
    // Touch only; the calling test goes on.
    static void Touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root;
};

// A folder nobody can create a file in. The file mode stops everyone but
// root; for root, /proc is such a folder.
QString ReadOnlyFolder(const QString &candidate)
{
    if (::geteuid() == 0)
        return QStringLiteral("/proc");
    // Read and execute stay, so the folder can still be listed and entered; creating a file in it
    // needs the write bit that is taken away here.
    QFile::setPermissions(candidate, QFile::ReadOwner | QFile::ExeOwner);
    return candidate;
}

TEST_F(InstallLayoutTest, WritableFolderIsTried)
{
    const QString writable = Folder(QStringLiteral("portable"));
    EXPECT_TRUE(FolderWritable(writable));
    // The probe leaves nothing behind.
    EXPECT_TRUE(QDir(writable).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_FALSE(FolderWritable(ReadOnlyFolder(Folder(QStringLiteral("installed")))));
    EXPECT_FALSE(FolderWritable(root.filePath(QStringLiteral("missing"))));
    // A null path must be refused too, not taken for the current folder.
    EXPECT_FALSE(FolderWritable(QString()));
    const QString file = root.filePath(QStringLiteral("plain.txt"));
    Touch(file);
    // The file itself is writable, but it is no folder.
    EXPECT_FALSE(FolderWritable(file));
}

// A folder that is not the user's own: for root one given to nobody, for
// anyone else /tmp, which everyone may write but root owns.
QString OthersFolder(const QString &candidate)
{
    if (::geteuid() != 0)
        return QStringLiteral("/tmp");
    // Giving a folder away needs root, hence the early return above. If it fails, the test is
    // marked as failed but still gets the candidate back.
    EXPECT_EQ(::chown(QFile::encodeName(candidate).constData(), 65534, 65534), 0);
    return candidate;
}

TEST_F(InstallLayoutTest, OnlyTheUsersOwnWritableFolderOutsideTheSystemIsPortable)
{
    // The link lies in the user's own writable root, so judging the path as written would accept
    // it; only its target is inside /usr.
    const QString linkToSystem = root.filePath(QStringLiteral("bin-link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), linkToSystem));
    // This folder is as writable and as much the user's own as build/bin, which must count as
    // portable. The desktop entry in the neighbouring share/applications is what shows an
    // installation.
    const QString installTree = Folder(QStringLiteral("home/.local/bin"));
    Touch(root.filePath(QStringLiteral("home/.local/share/applications/Kalvoran.desktop")));
    struct Case {
        const char *what;
        QString exeDir;
        bool portable;
    };
    // The rows create their folders while the table is being filled, so everything is in place
    // before the loop asks about it.
    const Case cases[] = {
        {"a build folder", Folder(QStringLiteral("build/bin")), true},
        {"a read-only program folder", ReadOnlyFolder(Folder(QStringLiteral("ro/bin"))), false},
        {"a program folder that no longer exists", root.filePath(QStringLiteral("gone")), false},
        // Root may write there, and must not.
        {"/usr/bin", QStringLiteral("/usr/bin"), false},
        {"/usr/local/bin", QStringLiteral("/usr/local/bin"), false},
        {"/opt", QStringLiteral("/opt"), false},
        {"a link into /usr", linkToSystem, false},
        {"a folder of another user", OthersFolder(Folder(QStringLiteral("others"))), false},
        {"an install tree under the user's own prefix", installTree, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsPortableFolder(c.exeDir), c.portable) << c.what;
}

TEST_F(InstallLayoutTest, PortableCopyKeepsEverythingBesideItself)
{
    const QString portable = Folder(QStringLiteral("portable"));
    const FileLocations at = LocateFiles(portable, root.filePath(QStringLiteral("config")),
                                         root.filePath(QStringLiteral("data")),
                                         QStringLiteral("Kalvoran.INI"));
    EXPECT_EQ(at.settingsDir, portable);
    EXPECT_EQ(at.dataDir, portable);
    // Choosing the portable place must not create the per-user folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("config"))));
}

TEST_F(InstallLayoutTest, InstalledProgramUsesTheUsersSettingsAndDataFolders)
{
    // Neither folder exists yet, so the call has to make the whole chain of parents as well as the
    // last step.
    const QString config = root.filePath(QStringLiteral("home/.config"));
    const QString data = root.filePath(QStringLiteral("home/.local/share"));
    const FileLocations at
        = LocateFiles(QStringLiteral("/usr/bin"), config, data, QStringLiteral("Kalvoran.INI"));
    EXPECT_EQ(at.settingsDir, QDir(config).filePath(QStringLiteral("Kalvoran")));
    EXPECT_EQ(at.dataDir, QDir(data).filePath(QStringLiteral("Kalvoran")));
    // Made when first needed.
    EXPECT_TRUE(QFileInfo(at.settingsDir).isDir());
    EXPECT_TRUE(QFileInfo(at.dataDir).isDir());
}

TEST_F(InstallLayoutTest, SettingsFileOfTheEarlierPlaceIsMovedOnceAndNothingIsLost)
{
    const QString config = root.filePath(QStringLiteral("config"));
    const QString data = root.filePath(QStringLiteral("data"));
    const QString earlier = QDir(data).filePath(QStringLiteral("Kalvoran/Kalvoran.INI"));
    const QString now = QDir(config).filePath(QStringLiteral("Kalvoran/Kalvoran.INI"));
    // The byte order mark and the CRLF line ends are there so that the comparison after the move
    // shows any rewriting of the file, not just loss of its values.
    const QByteArray settings = "\xEF\xBB\xBF[General]\r\nDataFile=/home/u/KV_DATA.TXT\r\n";
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // A file that cannot be opened reads as empty, so a missing file fails the comparison with the
    // expected bytes.
    auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    write(earlier, settings);
    // The notes lie in the same folder as the earlier settings file, so moving the whole folder
    // instead of the one file would show.
    const QString dataFile = QDir(data).filePath(QStringLiteral("Kalvoran/KV_DATA.TXT"));
    write(dataFile, "0020240305=a\r\n");

    FileLocations at = LocateFiles(QStringLiteral("/usr/bin"), config, data,
                                   QStringLiteral("Kalvoran.INI"));
    EXPECT_EQ(at.settingsDir, QFileInfo(now).path());
    EXPECT_EQ(read(now), settings);
    EXPECT_FALSE(QFileInfo::exists(earlier));
    // The notes stay where the settings say they are.
    EXPECT_EQ(read(dataFile), QByteArray("0020240305=a\r\n"));

    // Once: a settings file in both places leaves both as they are.
    write(earlier, "\xEF\xBB\xBF[General]\r\n");
    // The file just written at the earlier place differs from the one already moved, so
    // overwriting the newer settings would be noticed below.
    at = LocateFiles(QStringLiteral("/usr/bin"), config, data, QStringLiteral("Kalvoran.INI"));
    EXPECT_EQ(at.settingsDir, QFileInfo(now).path());
    EXPECT_EQ(read(now), settings);
    EXPECT_TRUE(QFileInfo::exists(earlier));
}

TEST_F(InstallLayoutTest, LibraryBesideTheProgramOrInTheInstalledTree)
{
    const QString prefix = Folder(QStringLiteral("prefix"));
    const QString bin = Folder(QStringLiteral("prefix/bin"));
    // Has to come before any library file is made: with none in either place the answer is an
    // empty path.
    EXPECT_TRUE(KoyomiLibraryPath(bin).isEmpty());

    const QString installed = QDir(prefix).filePath(QStringLiteral("lib/kalvoran/libkoyomi.so"));
    Touch(installed);
    // The paths are compared as text, so for prefix/bin the result must be
    // prefix/lib/kalvoran/libkoyomi.so with no "bin/.." left in it. The file is empty, so finding
    // it cannot depend on loading it.
    EXPECT_EQ(KoyomiLibraryPath(bin), installed);

    // A copy beside the program wins over the installed one.
    const QString beside = QDir(bin).filePath(QStringLiteral("libkoyomi.so"));
    Touch(beside);
    EXPECT_EQ(KoyomiLibraryPath(bin), beside);
}

} // namespace
