#pragma once
// The rules that keep every note when notes are synced with a server: what
// becomes of one note from its text here, the text both sides last agreed
// on, and the server's present version. Pure functions, no network.
//
// Texts are notes in stored form (line breaks as backslash + "n"); nullopt
// means there is no note.
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

// The line that opens the server's version when both sides changed a note.
inline const QString kOtherVersionMark = QStringLiteral("――同期で届いた別の版――");

// What both sides held after the last sync of a note, and where it lives.
struct SyncBase {
    QString href; // the resource's path on the server
    QString etag; // empty: not known (the next sync looks at the text)
    QString text;
    friend bool operator==(const SyncBase &, const SyncBase &) = default;
};

// The server's present version of a note. An empty text is a resource that
// exists but holds no note any more (a title cleared elsewhere): no note,
// but writes to it must name its ETag.
struct ServerNote {
    QString href;
    QString etag;
    QString text;
};

enum class ServerWrite {
    None,
    Put,    // uploadText; If-Match ifMatch, or If-None-Match "*" when ifMatch is empty
    Delete, // If-Match ifMatch
};

// A mass deletion the user declined: every deletion is undone instead (the
// note comes back on the side that lost it).
enum class DeletePolicy { Apply, Undo };

struct NoteDecision {
    std::optional<QString> local; // the note here after the sync
    ServerWrite write = ServerWrite::None;
    QString uploadText;
    QString ifMatch;
    // The agreed state once the write (if any) succeeded; nullopt: the note
    // is gone on both sides. href and etag of a Put are filled in by the caller.
    std::optional<SyncBase> base;
    // The server's text that reached the note, for a change the user made
    // while the sync ran (ApplyNoteChange).
    std::optional<QString> incoming;
    bool merged = false;        // both sides changed it: both versions kept
    bool restored = false;      // a deletion undone because the other side changed it
    bool deletesLocal = false;  // the note here goes
    bool deletesServer = false; // the event on the server goes
};

// The rules:
// - changed on one side only: the change goes to the other side;
// - changed on both sides to the same text: nothing more to do;
// - changed on both sides differently: the note holds its text, then the
//   marked server version (MergedText), and that goes to the server too;
//   a text that already holds the other side's version (an earlier merge
//   repeated after a crash) is taken as it is;
// - deleted here: the event is deleted, unless the server changed it, then
//   the note comes back with the server's text;
// - deleted on the server: the note goes only when it is unchanged here,
//   otherwise it is uploaded again.
// Without a base (a first sync) a note on one side only is new there.
NoteDecision DecideNote(const std::optional<QString> &local, const std::optional<SyncBase> &base,
                        const std::optional<ServerNote> &server,
                        DeletePolicy policy = DeletePolicy::Apply);

// mine, a line break, kOtherVersionMark, a line break, theirs.
QString MergedText(const QString &mine, const QString &theirs);
// Whether text already holds other as one of the two versions of a merge.
bool HoldsVersion(const QString &text, const QString &other);

// A sync stops and asks before it deletes more than 50 notes, or more than
// a tenth of them (two at least), on either side.
inline constexpr int kMassDeleteCount = 50;
struct DeletionCount {
    int local = 0;       // notes the sync would delete here
    int localTotal = 0;  // notes here before the sync
    int server = 0;      // events it would delete on the server
    int serverTotal = 0; // own events on the server before the sync
};
bool NeedsDeleteConfirmation(const DeletionCount &count);

// What a sync did to one note here, to be applied on the window's thread.
struct NoteChange {
    QString key;
    std::optional<QString> before;   // the note when the sync took it
    std::optional<QString> after;    // what the sync made of it
    std::optional<QString> incoming; // NoteDecision::incoming
};
struct AppliedNote {
    std::optional<QString> local;
    bool merged = false; // the user changed it meanwhile and the server's version came too
};
// current is the note now. Unchanged since the sync took it: the sync's
// result. Changed meanwhile: the user's text stays, with the server's
// version that came in added as after a both-sided change; a note the user
// deleted meanwhile comes back with the server's text.
AppliedNote ApplyNoteChange(const std::optional<QString> &current, const NoteChange &change);

// ApplyNoteChange for every change, on DataList (the first line of each
// key is its note; a new note is appended, a note that goes loses its
// line). One pass over the list, whatever the number of changes.
struct AppliedChanges {
    QStringList changedKeys; // notes whose text here changed
    QStringList mergedKeys;  // AppliedNote::merged
};
AppliedChanges ApplyNoteChanges(QStringList &dataList, const QList<NoteChange> &changes);
