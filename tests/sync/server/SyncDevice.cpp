/*
 * Runs one sync of a test device in memory and looks at the calendar from outside to check it.
 * Sync packs the device's fields into a job, runs it on the calling thread and writes the result
 * back, so each call starts from what the last one left. The free functions read the server in two
 * ways: ServerNotes through a full sync by an empty device, the UID and href lookups through plain
 * requests that bypass the sync code.
 */
#include "SyncDevice.h"

#include "DavTestServer.h"
#include "data/EntryKey.h"
#include "data/ScheduleData.h"
#include "sync/DavXml.h"
#include "sync/NoteEvent.h"

namespace {

// All objects of the calendar: href -> object.
QHash<QString, QByteArray> ServerObjects(const DavAccount &account)
{
    QHash<QString, QByteArray> objects;
    const HttpResponse listing = SendTo(account, "PROPFIND", account.url,
                                        PropfindBody({kDavNs + QStringLiteral("|getetag")}),
                                        {{"Depth", "1"}, {"Content-Type", "application/xml"}});
    const MultiStatus status = ParseMultiStatus(listing.body);
    for (const DavResponse &item : status.responses) {
        // Depth 1 lists the collection along with its members; its href ends in a slash and is no
        // event.
        if (item.href.endsWith(QLatin1Char('/')))
            continue;
        const HttpResponse object = SendTo(account, "GET", account.url.resolved(QUrl(item.href)));
        objects.insert(item.href, object.body);
    }
    return objects;
}

} // namespace

SyncOutcome SyncDevice::Sync(const DavAccount &account, DeletePolicy policy, bool confirmed)
{
    SyncJob job;
    job.account = account;
    job.state = state;
    job.dataList = dataList;
    job.others = others;
    job.policy = policy;
    job.deletionsConfirmed = confirmed;
    const SyncJobResult result = SyncRunner::RunJob(job);
    lastRequests = result.requests;
    const SyncOutcome outcome = *result.notes;
    // Returning before anything is applied lets the caller sync again with confirmed set, from the
    // same notes and state.
    if (outcome.status == SyncStatus::AskDelete || outcome.status == SyncStatus::Canceled)
        return outcome;
    ApplyNoteChanges(dataList, outcome.changes);
    state = outcome.state;
    // An unset value leaves the old copy in place.
    if (outcome.others)
        others = *outcome.others;
    return outcome;
}

QString SyncDevice::Note(const QString &key) const
{
    return OwnNotes(dataList).value(key);
}

void SyncDevice::Set(const QString &key, const QString &text)
{
    for (qsizetype i = 0; i < dataList.size(); ++i)
        if (LineHasKey(dataList.at(i), key)) {
            SetDayTextAt(dataList, i, key, text);
            return;
        }
    // Index -1 stands for no existing line with this key.
    SetDayTextAt(dataList, -1, key, text);
}

QHash<QString, QString> SyncDevice::Notes() const
{
    return OwnNotes(dataList);
}

QHash<QString, QString> ServerNotes(const DavAccount &account)
{
    SyncDevice reader;
    reader.Sync(account);
    return reader.Notes();
}

QStringList ServerUids(const DavAccount &account)
{
    QStringList uids;
    const QHash<QString, QByteArray> objects = ServerObjects(account);
    for (const QByteArray &object : objects)
        uids.append(ReadCalendarObject(object).uid);
    // QHash has no fixed order; sorting makes the lists comparable.
    uids.sort();
    return uids;
}

HttpResponse PutNoteAsPhone(const DavAccount &account, const QString &key, const QString &storedText,
                            const QString &name)
{
    const QString href = name.isEmpty() ? ServerHrefOf(account, key) : name;
    QByteArray ics = NoteObject(key, storedText, QDateTime::currentDateTimeUtc());
    ics.replace("PRODID:-//Kalvoran//Kalvoran//JA", "PRODID:-//Phone//Calendar//EN");
    // Without an If-Match header the write replaces whatever version is there.
    return SendTo(account, "PUT", account.url.resolved(QUrl(href.isEmpty() ? OwnResourceName(key) : href)), ics,
                  {{"Content-Type", "text/calendar; charset=utf-8"}});
}

QString ServerHrefOf(const DavAccount &account, const QString &key)
{
    const QHash<QString, QByteArray> objects = ServerObjects(account);
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it)
        if (ReadCalendarObject(*it).key == key)
            return it.key();
    return {};
}
