#include "app/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

InstanceGuard::InstanceGuard(const QString &folder, QObject *parent)
    : QObject(parent), Folder(folder)
{
}

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::DefaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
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

void BringToFront(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = window;
    front->raise();
    front->activateWindow();
}
