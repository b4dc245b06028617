#pragma once
// The sync thread. The window hands over a snapshot (a job) and gets the
// result back on its own thread, to be applied between keystrokes; nothing
// it does waits for the network.
#include <atomic>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>

#include "sync/SyncEngine.h"
#include "sync/SyncedCalendars.h"

struct SyncJob {
    enum class Kind { Sync, Discover };
    Kind kind = Kind::Sync;
    // Which data file the job belongs to; a result for another is dropped.
    quint64 generation = 0;
    // Sync: account.url is the calendar of the notes (empty: the notes are
    // not synced, only the copies below refreshed). Discover: the address
    // the user typed.
    DavAccount account;
    SyncState state;
    // The state as the file holds it; when given, read on the sync thread
    // in place of state.
    std::optional<QByteArray> stateBytes;
    QStringList dataList; // the notes when the job was made (shares its strings)
    RemoteCalendar others;
    DeletePolicy policy = DeletePolicy::Apply;
    bool deletionsConfirmed = false;
    QList<RemoteCalendar> calendars;     // other calendars of the account, read only
    QList<RemoteCalendar> subscriptions; // .ics addresses, fetched without credentials
    // When set, the copies (others, calendars, subscriptions: their url is
    // enough) are read from this folder and written back when they changed
    // (RemoteCache), on the sync thread.
    QString cacheFolder;
    // The copies whose events the window shows already: parsed again only
    // when they changed.
    QStringList sourcesHeld;
    QDateTime now;
};

struct SyncJobResult {
    SyncJob::Kind kind = SyncJob::Kind::Sync;
    quint64 generation = 0;
    std::optional<SyncOutcome> notes;
    QByteArray stateBytes;              // notes->state as the file holds it
    QList<RemoteOutcome> calendars;     // in the job's order
    QList<RemoteOutcome> subscriptions; // in the job's order
    DiscoveryOutcome discovery;
    // Every copy as it stands after the job, to be shown: the calendar's
    // other events, then the other calendars, then the subscriptions; their
    // events parsed here, off the window's thread.
    QList<SyncedCalendar> shown;
    int requests = 0; // HTTP requests sent
};

class SyncRunner : public QObject {
public:
    explicit SyncRunner(QObject *parent = nullptr);
    // Cancels a running job and waits for the thread.
    ~SyncRunner() override;

    bool Busy() const { return busy; }
    // Runs the job on the sync thread; done gets the result on the thread
    // this runner lives in. False (and nothing started) while busy.
    bool Start(SyncJob job, std::function<void(const SyncJobResult &)> done);
    // The running job stops at its next request; its result says Canceled.
    void Cancel();

    // A job on the calling thread, which must not be the window's.
    static SyncJobResult RunJob(const SyncJob &job, const std::atomic<bool> *cancel = nullptr);

private:
    QThread thread;
    QObject *worker = nullptr;
    std::atomic<bool> cancel{false};
    bool busy = false;
};
