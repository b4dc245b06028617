#include "app/SingleInstance.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "data/TextFile.h"

namespace {

// The address of the socket at path; false for a path too long for one.
bool SocketAddress(const QString &path, sockaddr_un &address, socklen_t &length)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + 1);
    return true;
}

// Waits for events on the socket; false when the time ran out first.
bool WaitForSocket(int socket, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd watched{socket, events, 0};
        const int result = ::poll(&watched, 1, static_cast<int>(deadline.remainingTime()));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

InstanceGuard::InstanceGuard(const QString &folder, QObject *parent)
    : QObject(parent), Folder(folder)
{
}

InstanceGuard::~InstanceGuard()
{
    if (ServerSocket < 0)
        return;
    delete ServerNotifier;
    ::close(ServerSocket);
    // Later starts then find no socket of a copy that has ended.
    ::unlink(QFile::encodeName(SocketPath()).constData());
}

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
    sockaddr_un address{};
    socklen_t length = 0;
    if (ServerSocket >= 0 || !SocketAddress(SocketPath(), address, length))
        return false;
    // Holding the lock, any socket left behind belongs to a copy that died.
    ::unlink(address.sun_path);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0)
        return false;
    // Only this user may ask (the folder is the user's own as well).
    if (::bind(server, reinterpret_cast<const sockaddr *>(&address), length) != 0
        || ::chmod(address.sun_path, S_IRWXU) != 0 || ::listen(server, 8) != 0) {
        ::close(server);
        return false;
    }
    ServerSocket = server;
    ServerNotifier = new QSocketNotifier(server, QSocketNotifier::Read, this);
    connect(ServerNotifier, &QSocketNotifier::activated, this, [this] {
        for (;;) {
            const int asking = ::accept4(ServerSocket, nullptr, nullptr,
                                         SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (asking < 0)
                break;
            Serve(asking);
        }
    });
    return true;
}

void InstanceGuard::Serve(int socket)
{
    struct Peer {
        QByteArray line;
        bool answered = false;
    };
    const auto peer = std::make_shared<Peer>();
    // The timer goes with the notifier, and the connection with both, also
    // when this guard ends before the peer has said anything.
    auto *notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    auto *timer = new QTimer(notifier);
    timer->setSingleShot(true);
    connect(notifier, &QObject::destroyed, [socket, peer] {
        if (!peer->answered)
            ::close(socket);
    });
    // Handled once: on the line, on hanging up without one, or on time.
    auto finish = [this, socket, notifier, timer, peer](bool hungUp) {
        if (peer->answered)
            return;
        peer->answered = true;
        notifier->setEnabled(false);
        timer->stop();
        const Request request = peer->line.isEmpty() && hungUp ? Request{true, QString()}
                                                               : ParseRequest(peer->line);
        if (request.valid && Activate)
            Activate();
        if (request.valid && !request.openPath.isEmpty() && Open)
            QTimer::singleShot(0, this, [this, path = request.openPath] { Open(path); });
        // Hung up: the asking copy may end now.
        ::close(socket);
        notifier->deleteLater();
    };
    connect(timer, &QTimer::timeout, notifier, [finish] { finish(false); });
    connect(notifier, &QSocketNotifier::activated, notifier, [socket, peer, finish] {
        char chunk[4096];
        while (!peer->answered) {
            const ssize_t got = ::read(socket, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                finish(true);
                return;
            }
            peer->line.append(chunk, got);
            if (peer->line.size() > kRequestLimit) {
                peer->line = "TOO LONG"; // dropped
                finish(false);
            } else if (const qsizetype end = peer->line.indexOf('\n'); end >= 0) {
                peer->line.truncate(end + 1);
                finish(false);
            }
        }
    });
    timer->start(kRequestWaitMs);
}

bool InstanceGuard::AskRunningCopy(int timeoutMs, const QString &openPath)
{
    sockaddr_un address{};
    socklen_t length = 0;
    if (!SocketAddress(SocketPath(), address, length))
        return false;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    bool connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    if (!connected && (errno == EAGAIN || errno == EINPROGRESS)
        && WaitForSocket(socket, POLLOUT, deadline)) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (connected) {
        const QByteArray request = RequestFor(openPath);
        qsizetype sent = 0;
        while (sent < request.size()) {
            const ssize_t put = ::send(socket, request.constData() + sent,
                                       size_t(request.size() - sent), MSG_NOSIGNAL);
            if (put > 0)
                sent += put;
            else if (put < 0 && errno == EINTR)
                continue;
            else if (put < 0 && errno == EAGAIN && WaitForSocket(socket, POLLOUT, deadline))
                continue;
            else
                break;
        }
        // The running copy hangs up once its window is in front.
        char byte = 0;
        while (WaitForSocket(socket, POLLIN, deadline)) {
            const ssize_t got = ::read(socket, &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                break;
        }
    }
    ::close(socket);
    return connected;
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
