/*
 * Runs one job at a time on a thread of its own and reports back on the runner's thread. Start
 * posts the job to a worker object living on the sync thread, where RunJob does the network and
 * cache work; the result returns as a queued call that frees the runner and then calls done. The
 * cancel flag is what the running job and the runner's thread share meanwhile.
 */
#include "sync/SyncRunner.h"

#include <tuple>

#include <QHash>

#include "sync/NoteEvent.h"
#include "sync/RemoteCache.h"

SyncRunner::SyncRunner(QObject *parent) : QObject(parent)
{
    thread.setObjectName(QStringLiteral("KalvoranSync"));
    // Has no parent, because Qt does not move an object with a parent to another thread; the
    // finished signal takes care of its deletion instead.
    worker = new QObject;
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
}

// The flag goes first so that a running job can end early, since quit() takes effect only when
// control is back in the event loop. Waiting keeps the members alive while the job still reads
// cancel through its pointer.
SyncRunner::~SyncRunner()
{
    cancel = true;
    thread.quit();
    thread.wait();
}

// While a job is under way a new one is refused with false, not queued, and its done is never
// called.
bool SyncRunner::Start(SyncJob job, std::function<void(const SyncJobResult &)> done)
{
    if (busy)
        return false;
    busy = true;
    // Cleared before posting, so that a Cancel meant for the previous job does not stop this one.
    cancel = false;
    QMetaObject::invokeMethod(worker, [this, job = std::move(job), done = std::move(done)] {
        SyncJobResult result = RunJob(job, &cancel);
        // Back to the runner's thread. The runner waits for this thread
        // before it goes, and its posted calls go with it.
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result), done] {
                // Cleared before done runs, so that done may start the next job itself.
                busy = false;
                done(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Only raises the flag: the runner stays busy until the job has returned and its done is called.
void SyncRunner::Cancel()
{
    cancel = true;
}

SyncJobResult SyncRunner::RunJob(const SyncJob &job, const std::atomic<bool> *cancelFlag)
{
    SyncJobResult result;
    result.kind = job.kind;
    result.generation = job.generation;
    if (job.kind == SyncJob::Kind::Discover) {
        DavClient client(job.account, cancelFlag);
        result.discovery = DiscoverCalendars(client, job.account.url);
        result.requests = client.RequestCount();
        return result;
    }
    // A subscription's name comes with its file; a calendar of the account
    // is asked for its own.
    // The names kept, for a copy whose asking failed: it keeps showing them.
    QHash<QString, std::pair<QString, QString>> namesKept;
    // Gives the copy a refresh starts from: the given one without a cache folder, otherwise the
    // stored one, with its name and colour set aside in namesKept and emptied when names are to be
    // asked.
    auto copyOf = [&job, &namesKept](const RemoteCalendar &given, bool ofTheAccount = true) {
        if (job.cacheFolder.isEmpty())
            return given;
        RemoteCalendar stored = LoadRemoteCalendar(job.cacheFolder, given.url);
        if (job.askNames && ofTheAccount) {
            namesKept.insert(stored.url, {stored.name, stored.color});
            stored.name.clear();
            stored.color.clear();
        }
        if (stored.name.isEmpty())
            stored.name = given.name;
        return stored;
    };
    // Stores a changed copy and adds what the window shows, changed or not. The kept name returns
    // only if there is no new copy and the job gave no name either.
    auto keep = [&job, &result, &namesKept](const RemoteCalendar &before,
                                            const std::optional<RemoteCalendar> &after) {
        if (after && !job.cacheFolder.isEmpty())
            SaveRemoteCalendar(job.cacheFolder, *after);
        SyncedCalendar shown{after ? *after : before, nullptr};
        if (!after && shown.copy.name.isEmpty())
            std::tie(shown.copy.name, shown.copy.color) = namesKept.value(shown.copy.url);
        // An unchanged copy whose source is already held gets none, and source stays null. This
        // has to come before the objects are cleared.
        if (after || !job.sourcesHeld.contains(shown.copy.url))
            shown.source = SyncedCalendarSource(shown.copy);
        // The window needs no second copy of the objects.
        shown.copy.objects.clear();
        result.shown.append(std::move(shown));
    };
    if (job.account.url.isValid() && !job.account.url.isEmpty()) {
        DavClient client(job.account, cancelFlag);
        SyncRequest request;
        request.account = job.account;
        // Stored bytes take precedence over job.state. If they cannot be parsed the sync starts
        // from an empty state, as a first sync does.
        request.state = job.stateBytes ? ParseSyncState(*job.stateBytes).value_or(SyncState()) : job.state;
        request.notes = OwnNotes(job.dataList);
        RemoteCalendar others = job.others;
        if (others.url.isEmpty())
            others.url = CollectionUrl(job.account.url);
        request.others = copyOf(others);
        request.policy = job.policy;
        request.deletionsConfirmed = job.deletionsConfirmed;
        request.now = job.now.isValid() ? job.now : QDateTime::currentDateTimeUtc();
        result.notes = RunSync(client, request);
        // Done whatever the status of the sync, so bytes are present after a failed one too.
        result.stateBytes = SerializeSyncState(result.notes->state);
        keep(request.others, result.notes->others);
        // The other calendars live on the same server, with the same account.
        for (const RemoteCalendar &calendar : job.calendars) {
            const RemoteCalendar copy = copyOf(calendar);
            result.calendars.append(RefreshRemoteCalendar(client, copy));
            keep(copy, result.calendars.constLast().calendar);
        }
        result.requests += client.RequestCount();
    }
    if (!job.subscriptions.isEmpty()) {
        // Published calendars of anyone: no credentials go there.
        DavAccount anonymous;
        // Copied one by one, so that the rest of the account stays behind.
        anonymous.pins = job.account.pins;
        anonymous.transferTimeoutMs = job.account.transferTimeoutMs;
        anonymous.requestDeadlineMs = job.account.requestDeadlineMs;
        DavClient client(anonymous, cancelFlag);
        for (const RemoteCalendar &subscription : job.subscriptions) {
            // With false the name is not emptied, even when the job asks for names.
            const RemoteCalendar copy = copyOf(subscription, false);
            result.subscriptions.append(RefreshSubscription(client, copy));
            keep(copy, result.subscriptions.constLast().calendar);
        }
        // Added to the count of the account's client, as each client counts its own requests.
        result.requests += client.RequestCount();
    }
    return result;
}
