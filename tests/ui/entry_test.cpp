// The process entry: one copy per user, the exception guard, and the small
// helpers every window shares.
#include <atomic>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QUrl>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "UiTestUtil.h"
#include "app/AppEntry.h"
#include "app/SingleInstance.h"

namespace {

TEST(MessageBoxes, EmptyCaptionsBecomeTheFixedOnes)
{
    MessageRecorder recorder;
    ErrorMessage(QStringLiteral("e"));
    WarningMessage(QStringLiteral("w"));
    InfoMessage(QStringLiteral("i"));
    recorder.confirmAnswers = {true, false};
    EXPECT_TRUE(ConfirmMessage(QStringLiteral("c1")));
    EXPECT_FALSE(ConfirmMessage(QStringLiteral("c2")));
    // Closing the box is No as well.
    EXPECT_FALSE(ConfirmMessage(QStringLiteral("c3")));
    ErrorMessage(QStringLiteral("e2"), QStringLiteral("own"));

    ASSERT_EQ(recorder.messages.size(), 7);
    const QStringList captions{"エラー", "警告", "確認", "確認", "確認", "確認", "own"};
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(recorder.messages[i].caption, captions[i]) << i;
    EXPECT_EQ(recorder.messages[1].kind, MessageKind::Warning);
    EXPECT_EQ(recorder.messages[3].kind, MessageKind::Confirm);
}

TEST(RunGuarded, AnEscapedExceptionIsShownAndEndsWithZero)
{
    MessageRecorder recorder;
    EXPECT_EQ(RunGuarded([]() -> int { throw std::runtime_error("broken"); }), 0);
    EXPECT_EQ(RunGuarded([]() -> int { throw 42; }), 0);
    EXPECT_EQ(RunGuarded([] { return 7; }), 7);
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Exception);
    EXPECT_EQ(recorder.messages[0].caption, QStringLiteral("Kalvoran"));
    EXPECT_EQ(recorder.messages[0].text, QStringLiteral("broken"));
    EXPECT_TRUE(recorder.messages[1].text.isEmpty());
}

TEST(IniPath, ExtensionReplacedOrAppended)
{
    EXPECT_EQ(TKalvoranForm::IniPathOf(QStringLiteral("/opt/k/Kalvoran")),
              QStringLiteral("/opt/k/Kalvoran.INI"));
    EXPECT_EQ(TKalvoranForm::IniPathOf(QStringLiteral("/opt/k/Kalvoran.exe")),
              QStringLiteral("/opt/k/Kalvoran.INI"));
    EXPECT_EQ(TKalvoranForm::IniPathOf(QStringLiteral("/opt/k.d/Kalvoran")),
              QStringLiteral("/opt/k.d/Kalvoran.INI"));
    EXPECT_EQ(TKalvoranForm::IniPathOf(QStringLiteral("/opt/k/Kal.v.bin")),
              QStringLiteral("/opt/k/Kal.v.INI"));
}

TEST(InstanceGuard, OnlyOneCopyHoldsTheLock)
{
    QTemporaryDir folder;
    InstanceGuard first(folder.path());
    InstanceGuard second(folder.path());
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
}

// A pid that no process holds any more.
qint64 DeadPid()
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    EXPECT_TRUE(process.waitForStarted());
    const qint64 pid = process.processId();
    EXPECT_TRUE(process.waitForFinished());
    return pid;
}

TEST(InstanceGuard, LockOfACrashedCopyIsTakenOver)
{
    QTemporaryDir folder;
    InstanceGuard guard(folder.path());
    // What a copy that died without unlocking leaves: its own lock file,
    // naming a process that is gone.
    QByteArray contents;
    {
        QLockFile lock(guard.LockPath());
        ASSERT_TRUE(lock.tryLock(0));
        QFile file(guard.LockPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    const qsizetype end = contents.indexOf('\n');
    ASSERT_GT(end, 0);
    contents.replace(0, end, QByteArray::number(DeadPid()));
    QFile stale(guard.LockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(contents);
    stale.close();

    EXPECT_TRUE(guard.TryAcquire());
}

TEST(InstanceGuard, LaterStartAsksTheRunningCopyToActivate)
{
    QTemporaryDir folder;
    InstanceGuard running(folder.path());
    ASSERT_TRUE(running.TryAcquire());
    int activations = 0;
    ASSERT_TRUE(running.Listen([&activations] { ++activations; }));

    std::atomic<bool> answered = false;
    std::atomic<bool> done = false;
    std::thread later([&folder, &answered, &done] {
        InstanceGuard guard(folder.path());
        if (!guard.TryAcquire())
            answered = guard.AskRunningCopy(5000);
        done = true;
    });
    // The running copy answers from its message loop.
    EXPECT_TRUE(WaitFor([&done] { return done.load(); }, 10000));
    later.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(activations, 1);
}

TEST(InstanceGuard, OnlyAnOpenOfARegularReadableFileIsTaken)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("予定 表\n2.ics"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const QString fifo = QDir(folder.path()).filePath(QStringLiteral("pipe.ics"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Row {
        QByteArray line;
        bool valid;
        QString openPath;
    };
    const Row rows[] = {
        {"ACTIVATE\n", true, QString()},
        {InstanceGuard::RequestFor(QString()), true, QString()},
        {InstanceGuard::RequestFor(file), true, file},
        {"OPEN relative.ics\n", false, QString()},
        {InstanceGuard::RequestFor(fifo), false, QString()},
        {InstanceGuard::RequestFor(folder.path()), false, QString()},
        {InstanceGuard::RequestFor(QStringLiteral("/dev/null")), false, QString()},
        {InstanceGuard::RequestFor(file + QStringLiteral(".missing")), false, QString()},
        {"OPEN " + QUrl::toPercentEncoding(file).replace("%0A", "%00") + "\n", false, QString()},
        {"RUN rm -rf /\n", false, QString()},
        {"", false, QString()},
    };
    for (const Row &r : rows) {
        const InstanceGuard::Request request = InstanceGuard::ParseRequest(r.line);
        EXPECT_EQ(request.valid, r.valid) << r.line.constData();
        EXPECT_EQ(request.openPath, r.openPath) << r.line.constData();
    }
}

TEST(InstanceGuard, ALaterStartWithAFileHandsItsPathOver)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("team.ics"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    InstanceGuard running(folder.path());
    ASSERT_TRUE(running.TryAcquire());
    int activations = 0;
    QStringList opened;
    ASSERT_TRUE(running.Listen([&activations] { ++activations; },
                               [&opened](const QString &path) { opened.append(path); }));
    // Each later start in a thread of its own, answered from the loop here.
    auto ask = [&folder](const std::function<void(QLocalSocket &)> &talk) {
        std::atomic<bool> done = false;
        std::thread later([&folder, &talk, &done] {
            QLocalSocket socket;
            socket.connectToServer(InstanceGuard(folder.path()).SocketPath());
            if (socket.waitForConnected(5000))
                talk(socket);
            done = true;
        });
        EXPECT_TRUE(WaitFor([&done] { return done.load(); }, 10000));
        later.join();
    };
    const auto send = [](const QByteArray &line) {
        return [line](QLocalSocket &socket) {
            socket.write(line);
            socket.waitForBytesWritten(5000);
            socket.waitForDisconnected(5000);
        };
    };
    ask(send(InstanceGuard::RequestFor(file)));
    EXPECT_TRUE(WaitFor([&opened] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(activations, 1);
    // Anything else is dropped: no window brought forward, nothing opened.
    ask(send("GARBAGE\n"));
    ask(send(QByteArray(64 * 1024, 'x')));
    ask(send(InstanceGuard::RequestFor(folder.path())));
    QTest::qWait(50);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(opened.size(), 1);
    // An older copy says nothing and hangs up: it only asks for the window.
    ask([](QLocalSocket &socket) { socket.disconnectFromServer(); });
    EXPECT_TRUE(WaitFor([&activations] { return activations == 2; }));
    EXPECT_EQ(opened.size(), 1);
}

TEST(InstanceGuard, NoRunningCopyToAskIsNoAnswer)
{
    QTemporaryDir folder;
    InstanceGuard guard(folder.path());
    EXPECT_FALSE(guard.AskRunningCopy(100));
}

TEST(BringToFront, RestoresAMinimisedWindow)
{
    QWidget window;
    window.resize(200, 100);
    window.showMinimized();
    ASSERT_TRUE(WaitFor([&window] { return window.isMinimized(); }));
    BringToFront(&window);
    EXPECT_TRUE(WaitFor([&window] { return !window.isMinimized() && window.isVisible(); }));
}

// A second start while the start-up notice, modal over the main window,
// was minimised: both come back, the notice in front.
TEST(BringToFront, RestoresAMinimisedModalWindowFirst)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QDialog notice(&window);
    notice.setModal(true);
    notice.resize(200, 100);
    notice.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &notice);
    notice.setWindowState(notice.windowState() | Qt::WindowMinimized);
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(WaitFor([&] { return notice.isMinimized() && window.isMinimized(); }));
    BringToFront(&window);
    EXPECT_TRUE(WaitFor([&] { return !notice.isMinimized() && !window.isMinimized(); }));
    EXPECT_TRUE(notice.isVisible());
    notice.reject();
}

// The real boxes, as the program shows them (built, not run).
TEST(MessageBoxes, ShowPlainTextUnderTheirCaptionWithTheSafeAnswerFirst)
{
    const QString markup = QStringLiteral("<h1>HUGE</h1><font color=red>x");
    struct Row {
        MessageKind kind;
        const char *caption;
        QMessageBox::StandardButton defaultButton;
    };
    const Row rows[] = {
        {MessageKind::Error, "エラー", QMessageBox::NoButton},
        {MessageKind::Warning, "警告", QMessageBox::NoButton},
        {MessageKind::Info, "確認", QMessageBox::NoButton},
        // The one question: quit and lose what was not saved? Enter says No.
        {MessageKind::Confirm, "確認", QMessageBox::No},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.caption);
        const auto box = MakeMessageBox(row.kind, QString::fromUtf8(row.caption),
                                        QStringLiteral("ディレクトリ [/home/u/%1] が存在しません").arg(markup));
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(row.caption));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        if (row.defaultButton != QMessageBox::NoButton) {
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->standardButton(box->defaultButton()), row.defaultButton);
        }
        // The label shows the path as typed, markup and all.
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
            return label->textFormat() == Qt::PlainText && label->text().contains(markup);
        }));
        // Even with the shortest text, wide enough for the caption beside a
        // title bar's icon and buttons.
        const auto shortBox = MakeMessageBox(row.kind, QString::fromUtf8(row.caption), QStringLiteral("x"));
        shortBox->show();
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        EXPECT_GE(shortBox->width(), title.horizontalAdvance(shortBox->windowTitle()) + 100);
        shortBox->hide();
    }
}

// Runs the real program twice: the second start finds the first, exits with
// -1 and shows nothing; a copy killed without unlocking blocks no later start.
class TwoProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(runtimeDir.isValid());
        const QDir bin(QCoreApplication::applicationDirPath());
        program = QDir(programDir.path()).filePath(QStringLiteral("Kalvoran"));
        ASSERT_TRUE(QFile::copy(bin.filePath(QStringLiteral("Kalvoran")), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        if (bin.exists(QStringLiteral("libkoyomi.so")))
            QFile::copy(bin.filePath(QStringLiteral("libkoyomi.so")),
                        QDir(programDir.path()).filePath(QStringLiteral("libkoyomi.so")));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KALVORAN_LOCK_DIR"), runtimeDir.path());
    }

    void TearDown() override
    {
        for (QProcess *process : started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
            delete process;
        }
    }

    QProcess *Launch()
    {
        auto *process = new QProcess;
        started.append(process);
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(programDir.path());
        process->start(program, {});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // The running copy answers once its window exists.
    bool WaitUntilAnswering() const
    {
        InstanceGuard probe(runtimeDir.path());
        return WaitFor([&probe] { return probe.AskRunningCopy(200); }, 20000);
    }

    QTemporaryDir programDir;
    QTemporaryDir runtimeDir;
    QString program;
    QProcessEnvironment environment;
    QList<QProcess *> started;
};

TEST_F(TwoProcessTest, SecondStartExitsWithMinusOne)
{
    QProcess *first = Launch();
    ASSERT_TRUE(WaitUntilAnswering());

    QProcess *second = Launch();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 255);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The second start wrote nothing: the settings file appears only when
    // the first copy closes.
    EXPECT_FALSE(QFileInfo::exists(QDir(programDir.path()).filePath(QStringLiteral("Kalvoran.INI"))));

    // A copy that crashes leaves its lock and socket behind; the next start
    // runs all the same.
    first->kill();
    ASSERT_TRUE(first->waitForFinished());
    ASSERT_TRUE(QFileInfo::exists(InstanceGuard(runtimeDir.path()).LockPath()));
    QProcess *third = Launch();
    ASSERT_TRUE(WaitUntilAnswering());
    EXPECT_FALSE(third->waitForFinished(300));
    EXPECT_EQ(third->state(), QProcess::Running);
}

TEST_F(TwoProcessTest, TerminationSignalClosesWithTheNormalSave)
{
    QProcess *process = Launch();
    ASSERT_TRUE(WaitUntilAnswering());
    process->terminate(); // SIGTERM, as at logout
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    // The close path ran: a first run writes its settings file there.
    EXPECT_TRUE(QFileInfo::exists(QDir(programDir.path()).filePath(QStringLiteral("Kalvoran.INI"))));
}

} // namespace
