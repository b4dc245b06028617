#pragma once
// One sync of the notes with a CalDAV calendar, and the read-only copies of
// other calendars. Runs on the sync thread with its DavClient; takes a
// snapshot of the notes and the state and returns what to apply on the
// window's thread. Nothing here touches the notes themselves.
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "sync/DavClient.h"
#include "sync/SyncRules.h"
#include "sync/SyncState.h"

// A calendar object of another program, as the server holds it.
struct RemoteObject {
    QString href; // as the server wrote it
    QString etag;
    QByteArray ics;
    friend bool operator==(const RemoteObject &, const RemoteObject &) = default;
};

// The read-only copy of a calendar (or of an .ics subscription): the events
// that are not the program's own notes, by normalised path.
struct RemoteCalendar {
    QString url;
    QString name;  // as the calendar calls itself (displayname, X-WR-CALNAME)
    QString color; // "#RRGGBB" or empty
    QString token; // as SyncState::token, for this copy
    QString ctag;  // a subscription: its Last-Modified
    QString etag;  // a subscription's ETag
    QHash<QString, RemoteObject> objects;
    friend bool operator==(const RemoteCalendar &, const RemoteCalendar &) = default;
};

enum class SyncStatus {
    Done,
    Offline,        // no answer, a timeout, a server error: tried again later
    NeedsAttention, // the user must act (password, certificate, address, a refused answer)
    AskDelete,      // the mass-delete guard stopped the sync before any change
    Canceled,
};

struct SyncRequest {
    DavAccount account; // account.url: the calendar collection
    SyncState state;
    QHash<QString, QString> notes; // OwnNotes of DataList when the sync was started
    // The copy of the calendar's other events as last stored; its token
    // must be the state's, or the calendar is listed in full.
    RemoteCalendar others;
    DeletePolicy policy = DeletePolicy::Apply;
    bool deletionsConfirmed = false; // the user allowed a mass deletion
    QDateTime now;
};

struct SyncOutcome {
    SyncStatus status = SyncStatus::Done;
    QString message;  // for the user when not Done
    bool complete = false; // every step went through
    QList<NoteChange> changes; // to apply here, in key order
    SyncState state;           // to be taken once the changes are applied
    std::optional<RemoteCalendar> others; // when it changed
    QStringList mergedKeys;    // both sides changed: both versions kept
    QStringList restoredKeys;  // a deletion undone because the other side changed it
    int uploaded = 0;          // notes written to the server
    int downloaded = 0;        // notes changed here
    int deletedHere = 0;
    int deletedThere = 0;
    DeletionCount deletions;   // AskDelete: what the sync would have deleted
    QString certificateSha256; // an untrusted certificate (NeedsAttention)
    QString certificateHost;
};

SyncOutcome RunSync(DavClient &client, const SyncRequest &request);

// A read-only copy of another calendar of the account brought up to date.
struct RemoteOutcome {
    SyncStatus status = SyncStatus::Done;
    QString message;
    std::optional<RemoteCalendar> calendar; // when it changed
    QString certificateSha256;
    QString certificateHost;
};
RemoteOutcome RefreshRemoteCalendar(DavClient &client, const RemoteCalendar &previous);
// An .ics address (webcal:// is taken as https://): fetched again when its
// ETag (or, without one, its date) changed; the whole file is one object.
RemoteOutcome RefreshSubscription(DavClient &client, const RemoteCalendar &previous);

struct CalendarChoice {
    QUrl url;
    QString name;
    QString color; // "#RRGGBB" or empty
};
struct DiscoveryOutcome {
    SyncStatus status = SyncStatus::Done;
    QString message;
    QList<CalendarChoice> calendars; // those that take events
    QString certificateSha256;
    QString certificateHost;
};
// From the address of a server or of a calendar: /.well-known/caldav
// (RFC 6764), the current user's principal, its calendar home and the
// calendars in it (RFC 4791).
DiscoveryOutcome DiscoverCalendars(DavClient &client, const QUrl &address);

// What the user is told of a failed request (never the password).
QString FailureText(const HttpResponse &response);
// The status of a sync that failed with this answer.
SyncStatus FailureStatus(const HttpResponse &response);
// The address of a calendar collection as a copy and a state name it: with
// its trailing "/".
QString CollectionUrl(const QUrl &url);
// "webcal://" to "https://"; other addresses as they are.
QUrl SubscriptionUrl(const QString &address);
// The path a server's href names, percent-decoded, for comparing hrefs.
QString HrefKey(const QUrl &base, const QString &href);
