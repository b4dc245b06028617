#pragma once
// A device that syncs its notes: a DataList, its sync state and the copy of
// the calendar's other events, synced on the test's thread and applied as
// the window applies a result.
#include <QHash>
#include <QString>
#include <QStringList>

#include "sync/SyncRunner.h"

struct SyncDevice {
    QStringList dataList;
    SyncState state;
    RemoteCalendar others;
    int lastRequests = 0;

    // One sync; its changes and state are taken unless it asked first or
    // was canceled.
    SyncOutcome Sync(const DavAccount &account, DeletePolicy policy = DeletePolicy::Apply,
                     bool confirmed = false);
    // The note of a key, or empty.
    QString Note(const QString &key) const;
    // Sets (empty: removes) the note of a key as the week view does.
    void Set(const QString &key, const QString &text);
    QHash<QString, QString> Notes() const;
};

// What a server holds of the notes: a device with nothing syncs once.
QHash<QString, QString> ServerNotes(const DavAccount &account);
// Every object's UID on the server, once per object (doubles show twice).
QStringList ServerUids(const DavAccount &account);
// Another program writes a note's event (as a phone would), at href name
// (relative to the calendar) or at the program's own name for it.
HttpResponse PutNoteAsPhone(const DavAccount &account, const QString &key, const QString &storedText,
                            const QString &name = QString());
// The href name of a note's event on the server (found by its UID).
QString ServerHrefOf(const DavAccount &account, const QString &key);
