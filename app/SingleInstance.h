#pragma once
// One running copy per user. A lock file in a per-user folder stands
// for the named mutex "Kalvoran_is_running"; a local (Unix domain) socket
// beside it is how a later start asks the running copy to bring its window
// forward. Nothing else passes between the two. The socket is the system's
// own, so that no network library is loaded at every start.
#include <functional>
#include <memory>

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
    // First copy: answers every later start by calling activate.
    bool Listen(std::function<void()> activate);
    // Later copy: asks the running copy to activate and waits until it has
    // answered. false when no copy answered (it may not have its window yet).
    bool AskRunningCopy(int timeoutMs = 2000);

    QString LockPath() const;
    QString SocketPath() const;

private:
    QString Folder;
    std::unique_ptr<QLockFile> Lock;
    // The listening local socket (a file descriptor) and its watcher; -1
    // while not listening.
    int ServerSocket = -1;
    QSocketNotifier *ServerNotifier = nullptr;
    std::function<void()> Activate;
};

// Restores a minimised window and brings it, or the modal window it has open,
// to the front.
void BringToFront(QWidget *window);
