#pragma once
// One running copy per user. A lock file in a per-user folder stands
// for the named mutex "Kalvoran_is_running"; a local (Unix domain) socket
// beside it is how a later start asks the running copy to bring its window
// forward, and to open an iCalendar file it was started with. Nothing else
// passes: one short line, "ACTIVATE" or "OPEN " and the percent-encoded
// absolute path of a regular file the user may read; anything else is
// dropped. The socket is the system's own, so that no network library is
// loaded at every start.
#include <functional>
#include <memory>

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

class QLockFile;
class QSocketNotifier;
class QWidget;

class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // folder: where the lock and the socket live (DefaultFolder in the
    // program; a temporary folder in tests).
    explicit InstanceGuard(const QString &folder, QObject *parent = nullptr);
    ~InstanceGuard() override;

    // The per-user folder of the lock: /tmp/Kalvoran-<user id>, made private
    // to the user; the same for every copy of the user whatever its
    // environment.
    static QString DefaultFolder();

    // true when no other copy holds the lock; the lock is then held until
    // this object is destroyed. A lock left by a copy that crashed is stale
    // and is taken over.
    bool TryAcquire();
    // First copy: answers every later start by calling activate, and, for
    // a file it was started with, open after it (from the message loop).
    bool Listen(std::function<void()> activate,
                std::function<void(const QString &path)> open = {});
    // Later copy: asks the running copy to activate (and to open the file at
    // openPath, when given) and waits until it has answered. false when no
    // copy answered (it may not have its window yet).
    bool AskRunningCopy(int timeoutMs = 2000, const QString &openPath = QString());

    // The one line a later start sends.
    static QByteArray RequestFor(const QString &openPath);
    struct Request {
        bool valid = false; // false: dropped, nothing done
        QString openPath;   // empty: activate only
    };
    // What a line asks for; an OPEN of a path that is not absolute or no
    // regular readable file is no valid request.
    static Request ParseRequest(QByteArrayView line);

    QString LockPath() const;
    QString SocketPath() const;

private:
    // Reads the one line of an accepted connection, then answers and hangs up.
    void Serve(int socket);
    QString Folder;
    std::unique_ptr<QLockFile> Lock;
    // The listening local socket (a file descriptor) and its watcher; -1
    // while not listening.
    int ServerSocket = -1;
    QSocketNotifier *ServerNotifier = nullptr;
    std::function<void()> Activate;
    std::function<void(const QString &)> Open;
};

// Restores a minimised window and brings it, or the modal window it has open,
// to the front.
void BringToFront(QWidget *window);
