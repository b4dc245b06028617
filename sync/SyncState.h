#pragma once
// What the program remembers of the last sync of its notes: the calendar,
// its sync token or ctag, and for each note the resource, its ETag and the
// text both sides agreed on. It is kept in one file beside the data file and
// written together with the data file's save, never ahead of it, so that a
// crash leaves notes and state from which the next sync repeats work but
// never loses or doubles a note.
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include "sync/SyncRules.h"

struct SyncState {
    QString url;   // the calendar collection this state belongs to
    QString token; // sync-token of the last complete listing (RFC 6578); empty: none
    QString ctag;  // getctag of that listing, where the server has no tokens
    QHash<QString, SyncBase> notes; // by entry key
    // Notes whose resource this program created after the token was taken,
    // not listed since.
    QSet<QString> unlisted;

    bool operator==(const SyncState &) const = default;
    bool isEmpty() const { return url.isEmpty() && notes.isEmpty(); }
};

// The file's content: UTF-8 JSON.
QByteArray SerializeSyncState(const SyncState &state);
// nullopt for bytes that are no such file (the caller then starts from an
// empty state: the next sync compares texts and merges, never deletes).
std::optional<SyncState> ParseSyncState(const QByteArray &bytes);

// The state file of a data file: "KV_DATA.TXT" gives "KV_DATA.TXT.sync".
QString SyncStatePath(const QString &dataFilePath);

// The state kept beside a data file; empty when there is none or it cannot
// be read.
SyncState LoadSyncState(const QString &dataFilePath);
// The same file's bytes, as they are.
QByteArray ReadSyncStateFile(const QString &dataFilePath);
// Writes bytes of SerializeSyncState atomically beside the data file. Only
// after the data file itself was saved, with the state taken when the notes
// of that save were taken: a state ahead of the notes on disk could make a
// later sync take an old note for a new edit.
bool SaveSyncState(const QString &dataFilePath, const QByteArray &stateBytes, QString *error = nullptr);
