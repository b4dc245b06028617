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
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "data/TextFile.h"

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

namespace {

// A request is one short line; a peer that sends more, or nothing for this
// long, is dropped (an older copy sends nothing and hangs up: activate).
constexpr qint64 kRequestLimit = 16 * 1024;
constexpr int kRequestWaitMs = 3000;

} // namespace

QByteArray InstanceGuard::RequestFor(const QString &openPath)
{
    if (openPath.isEmpty())
        return "ACTIVATE\n";
    return "OPEN " + QUrl::toPercentEncoding(openPath, "/") + '\n';
}

InstanceGuard::Request InstanceGuard::ParseRequest(QByteArrayView line)
{
    Request request;
    if (line.endsWith('\n'))
        line.chop(1);
    if (line == "ACTIVATE") {
        request.valid = true;
        return request;
    }
    if (!line.startsWith("OPEN "))
        return request;
    const QByteArray decoded = QByteArray::fromPercentEncoding(line.sliced(5).toByteArray());
    const QString path = QString::fromUtf8(decoded);
    if (path.isEmpty() || decoded.contains('\0') || path.toUtf8() != decoded
        || !QFileInfo(path).isAbsolute() || KindOfPath(path) != PathKind::File)
        return request;
    request.valid = true;
    request.openPath = QDir::cleanPath(path);
    return request;
}

bool InstanceGuard::Listen(std::function<void()> activate,
                           std::function<void(const QString &path)> open)
{
    Activate = std::move(activate);
    Open = std::move(open);
    // Holding the lock, any socket left behind belongs to a copy that died.
    QLocalServer::removeServer(SocketPath());
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = Server->nextPendingConnection())
            Serve(socket);
    });
    return Server->listen(SocketPath());
}

void InstanceGuard::Serve(QLocalSocket *socket)
{
    auto *buffer = new QByteArray;
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    // Handled once: on the line, on hanging up without one, or on time.
    auto finish = [this, socket, buffer, timer](bool hungUp) {
        if (socket->property("served").toBool())
            return;
        socket->setProperty("served", true);
        timer->stop();
        const bool empty = buffer->isEmpty();
        const Request request = empty && hungUp ? Request{true, QString()} : ParseRequest(*buffer);
        delete buffer;
        if (request.valid && Activate)
            Activate();
        if (request.valid && !request.openPath.isEmpty() && Open)
            QTimer::singleShot(0, this, [this, path = request.openPath] { Open(path); });
        socket->disconnectFromServer();
        socket->deleteLater();
    };
    connect(timer, &QTimer::timeout, socket, [finish] { finish(false); });
    connect(socket, &QLocalSocket::disconnected, socket, [finish] { finish(true); });
    const auto read = [socket, buffer, finish] {
        if (socket->property("served").toBool())
            return;
        buffer->append(socket->read(kRequestLimit + 1 - buffer->size()));
        if (buffer->size() > kRequestLimit) {
            buffer->clear();
            buffer->append("TOO LONG"); // dropped
            finish(false);
        } else if (buffer->contains('\n')) {
            buffer->truncate(buffer->indexOf('\n') + 1);
            finish(false);
        }
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    timer->start(kRequestWaitMs);
    if (socket->bytesAvailable() > 0)
        read();
}

bool InstanceGuard::AskRunningCopy(int timeoutMs, const QString &openPath)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(RequestFor(openPath));
    socket.waitForBytesWritten(timeoutMs);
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
