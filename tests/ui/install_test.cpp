// The installed program: what `cmake --install` puts where, the menu entry
// and metadata pass their validators, and the installed program starts from
// the install tree and keeps its settings in the per-user folder when it may
// not write beside itself.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "UiTestUtil.h"
#include "app/AppEntry.h"
#include "app/SingleInstance.h"
#include "data/TextFile.h"

namespace {

// Installs this build tree once, under DESTDIR, with the prefix /usr.
class InstallTreeTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        destDir = new QTemporaryDir;
        ASSERT_TRUE(destDir->isValid());
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), destDir->path());
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(KALVORAN_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(KALVORAN_BUILD_DIR),
                       QStringLiteral("--prefix"), QStringLiteral("/usr")});
        ASSERT_TRUE(install.waitForFinished(120000));
        installLog = install.readAll();
        installExit = install.exitCode();
    }

    static void TearDownTestSuite()
    {
        delete destDir;
        destDir = nullptr;
    }

    void SetUp() override { ASSERT_EQ(installExit, 0) << installLog.toStdString(); }

    static QString Installed(const QString &path) { return destDir->path() + path; }

    static QString MetainfoPath()
    {
        return Installed(QStringLiteral("/usr/share/metainfo/%1.metainfo.xml")
                             .arg(QStringLiteral(KALVORAN_APP_ID)));
    }

    static QTemporaryDir *destDir;
    static QByteArray installLog;
    static int installExit;
};

QTemporaryDir *InstallTreeTest::destDir = nullptr;
QByteArray InstallTreeTest::installLog;
int InstallTreeTest::installExit = -1;

TEST_F(InstallTreeTest, HoldsProgramLibraryMenuEntryIconsAndMetadata)
{
    const QString files[] = {
        QStringLiteral("/usr/bin/Kalvoran"),
        QStringLiteral("/usr/lib/kalvoran/libkoyomi.so"),
        QStringLiteral("/usr/share/applications/Kalvoran.desktop"),
        QStringLiteral("/usr/share/icons/hicolor/scalable/apps/kalvoran.svg"),
        QStringLiteral("/usr/share/icons/hicolor/16x16/apps/kalvoran.png"),
        QStringLiteral("/usr/share/icons/hicolor/48x48/apps/kalvoran.png"),
        QStringLiteral("/usr/share/icons/hicolor/256x256/apps/kalvoran.png"),
    };
    for (const QString &file : files) {
        const QFileInfo info(Installed(file));
        EXPECT_TRUE(info.isFile()) << file.toStdString();
        EXPECT_GT(info.size(), 0) << file.toStdString();
    }
    EXPECT_TRUE(QFileInfo(MetainfoPath()).isFile());
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("/usr/bin/Kalvoran"))).isExecutable());

    // Each PNG is the size its folder names.
    for (int size : {16, 48, 256}) {
        const QImage icon(Installed(
            QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/kalvoran.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
}

TEST_F(InstallTreeTest, MenuEntryNamesTheWindowClassAndBothLanguages)
{
    const QStringList lines
        = ReadTextFile(Installed(QStringLiteral("/usr/share/applications/Kalvoran.desktop"))).lines;
    const QStringList expected = {
        QStringLiteral("StartupWMClass=%1").arg(QLatin1String(kApplicationName)),
        // The path of an opened calendar file reaches the program.
        QStringLiteral("Exec=Kalvoran %f"),
        QStringLiteral("MimeType=text/calendar;"),
        QStringLiteral("Icon=kalvoran"),
        QStringLiteral("Categories=Office;Calendar;"),
        QStringLiteral("Name=Kalvoran"),
    };
    for (const QString &line : expected)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith(QStringLiteral("GenericName[ja]="));
    }));
}

// Runs a validator on an installed file; skipped when it is not installed.
void Validate(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray output = process.readAll();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    // desktop-file-validate reports problems on its output and still exits 0
    // for hints; none is expected.
    if (tool == QStringLiteral("desktop-file-validate"))
        EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
}

TEST_F(InstallTreeTest, MenuEntryPassesDesktopFileValidate)
{
    Validate(QStringLiteral("desktop-file-validate"),
             {Installed(QStringLiteral("/usr/share/applications/Kalvoran.desktop"))});
}

TEST_F(InstallTreeTest, MetadataPassesAppstreamValidate)
{
    Validate(QStringLiteral("appstreamcli"),
             {QStringLiteral("validate"), QStringLiteral("--no-net"), MetainfoPath()});
}

// The installed program, started from the install tree with the home
// folder home and the environment of a desktop session; runs as nobody
// (when the test runs as root and asNobody is set) or as the user running
// the test. Closes it with the normal save; false when it did not come up.
bool RunInstalled(const QString &program, const QString &home, bool asNobody,
                  QByteArray &errors)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString runtime = QDir(home).filePath(QStringLiteral(".runtime"));
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The instance lock of this copy, apart from any other running copy.
    environment.insert(QStringLiteral("KALVORAN_LOCK_DIR"), runtime);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    if (asNobody) {
        const uid_t nobody = 65534;
        for (const QString &path : {home, runtime})
            ::chown(QFile::encodeName(path).constData(), nobody, nobody);
        process.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--"), program});
    } else {
        process.start(program, {});
    }
    if (!process.waitForStarted())
        return false;
    // It answers once its window exists: the old-calendar library was found
    // in the install tree (a missing one would hold start-up in an error box).
    InstanceGuard probe(runtime);
    const bool answered = WaitFor([&probe] { return probe.AskRunningCopy(200); }, 30000);
    process.terminate();
    process.waitForFinished(30000);
    errors = process.readAllStandardError();
    return answered && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Never a file beside the installed program, whether or not the user may
// write there (root may, anywhere): the settings go to the user's settings
// folder, the notes to the user's data folder.
TEST_F(InstallTreeTest, InstalledProgramNeverWritesBesideItself)
{
    const bool root = ::geteuid() == 0;
    const QString bin = Installed(QStringLiteral("/usr/bin"));
    // Everyone may read the install tree.
    for (QString path = bin; path.startsWith(destDir->path()); path = QFileInfo(path).path())
        ::chmod(QFile::encodeName(path).constData(), 0755);
    ::chmod(QFile::encodeName(destDir->path()).constData(), 0755);
    struct Case {
        const char *what;
        bool binWritable;
        bool asNobody;
    };
    const Case cases[] = {
        {"a bin folder the user may write to", true, false},
        {"a read-only bin folder", false, root},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asNobody && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "running as root without setpriv";
        ::chmod(QFile::encodeName(bin).constData(), c.binWritable ? 0755 : 0555);
        QTemporaryDir userDir;
        ASSERT_TRUE(userDir.isValid());
        ::chmod(QFile::encodeName(userDir.path()).constData(), 0755);
        const QString home = userDir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        QByteArray errors;
        const bool ran = RunInstalled(Installed(QStringLiteral("/usr/bin/Kalvoran")), home,
                                      c.asNobody, errors);
        ::chmod(QFile::encodeName(bin).constData(), 0755);
        ASSERT_TRUE(ran) << errors.toStdString();

        const QStringList beside = QDir(bin).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(beside, QStringList{QStringLiteral("Kalvoran")});
        const QString settingsFile
            = QDir(home).filePath(QStringLiteral(".config/Kalvoran/Kalvoran.INI"));
        EXPECT_TRUE(QFileInfo(settingsFile).isFile());
        // The default data and memo files are named in the user's data folder.
        const QString dataFolder = QDir(home).filePath(QStringLiteral(".local/share/Kalvoran"));
        const QStringList settings = ReadTextFile(settingsFile).lines;
        EXPECT_TRUE(settings.contains(QStringLiteral("DataFile=")
                                      + QDir(dataFolder).filePath(QStringLiteral("KV_DATA.TXT"))))
            << settings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(settings.contains(QStringLiteral("MemoFile=")
                                      + QDir(dataFolder).filePath(QStringLiteral("KV_MEMO.TXT"))));
    }
}

} // namespace
