#include "app/SingleInstance.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QFile>
#include <QWidget>

InstanceGuard::InstanceGuard(const QString &folder, QObject *parent)
    : QObject(parent), Folder(folder)
{
}

InstanceGuard::~InstanceGuard() = default;

namespace {

// A folder only this user owns, made when missing; false for anything else
// in its place (another user's folder or a link someone planted).
bool IsOwnPrivateFolder(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    ::mkdir(name.constData(), 0700);
    struct stat status {};
    return ::lstat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::getuid() && (status.st_mode & 022) == 0;
}

} // namespace

QString InstanceGuard::DefaultFolder()
{
    // Every copy of one user must find the same lock, so the place is made
    // from the user id alone: never from the environment (XDG_RUNTIME_DIR,
    // TMPDIR, HOME), which differs between a desktop session, a terminal
    // started with su and a service.
    const uid_t user = ::getuid();
    const QString folder = QStringLiteral("/tmp/Kalvoran-%1").arg(user);
    if (IsOwnPrivateFolder(folder))
        return folder;
    // Someone else took that name: the home folder of the user database.
    if (const passwd *entry = ::getpwuid(user); entry && entry->pw_dir) {
        const QString home = QFile::decodeName(entry->pw_dir) + QStringLiteral("/.Kalvoran-lock");
        if (IsOwnPrivateFolder(home))
            return home;
    }
    return folder;
}

QString InstanceGuard::LockPath() const
{
    return QDir(Folder).filePath(QStringLiteral("Kalvoran_is_running.lock"));
}

QString InstanceGuard::SocketPath() const
{
    return QDir(Folder).filePath(QStringLiteral("Kalvoran_is_running"));
}

bool InstanceGuard::TryAcquire()
{
    QDir().mkpath(Folder);
    auto lock = std::make_unique<QLockFile>(LockPath());
    // A running copy may hold the lock for days: only a dead owner makes it
    // stale, never its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    Lock = std::move(lock);
    return true;
}

bool InstanceGuard::Listen(std::function<void()> activate)
{
    Activate = std::move(activate);
    // Holding the lock, any socket left behind belongs to a copy that died.
    QLocalServer::removeServer(SocketPath());
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = Server->nextPendingConnection()) {
            if (Activate)
                Activate();
            socket->disconnectFromServer();
            socket->deleteLater();
        }
    });
    return Server->listen(SocketPath());
}

bool InstanceGuard::AskRunningCopy(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The running copy hangs up once its window is in front.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

namespace {

void Restore(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

} // namespace

void BringToFront(QWidget *window)
{
    // A modal window left minimised blocks the window it covers, which would
    // then show but take no click: it comes back first.
    QWidget *front = QApplication::activeModalWidget();
    if (front && front != window)
        Restore(front);
    Restore(window);
    if (!front)
        front = window;
    front->raise();
    front->activateWindow();
}
