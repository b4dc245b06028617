/*
 * Works out what a sync does to each note and applies the outcome to the note list, from values
 * alone. DecideNote compares both present texts with the agreed one and joins them with MergedText
 * when they moved apart; HoldsVersion recognises such a join later, so that the same version is
 * not added twice. ApplyNoteChanges finds the line of each changed note and leaves the choice of
 * its text to ApplyNoteChange, which looks again at what the user did meanwhile.
 */
#include "sync/SyncRules.h"

#include <algorithm>

#include <QHash>

#include "data/EntryKey.h"

namespace {

const QString kStoredBreak = QStringLiteral("\\n");

} // namespace

QString MergedText(const QString &mine, const QString &theirs)
{
    return mine + kStoredBreak + kOtherVersionMark + kStoredBreak + theirs;
}

// The other version must stand whole at one end with the mark beside it. In A, mark, B both A and
// B are found; after a further merge to A, mark, B, mark, C the middle B alone is not.
bool HoldsVersion(const QString &text, const QString &other)
{
    return text.size() > other.size()
        && (text.startsWith(other + kStoredBreak + kOtherVersionMark + kStoredBreak)
            || text.endsWith(kStoredBreak + kOtherVersionMark + kStoredBreak + other));
}

NoteDecision DecideNote(const std::optional<QString> &local, const std::optional<SyncBase> &base,
                        const std::optional<ServerNote> &server, DeletePolicy policy)
{
    NoteDecision d;
    // A resource without text holds no note.
    const std::optional<QString> theirs
        = server && !server->text.isEmpty() ? std::optional<QString>(server->text) : std::nullopt;
    const std::optional<QString> agreed = base ? std::optional<QString>(base->text) : std::nullopt;
    const QString href = server ? server->href : base ? base->href : QString();

    // Without a server text the base stays nullopt, which records the note as gone on both sides.
    auto agreeOnServer = [&] {
        if (theirs)
            d.base = SyncBase{server->href, server->etag, *theirs};
    };
    // ifMatch comes from the resource even when that holds no text, so an emptied resource is
    // overwritten and not created anew. The new ETag is known only after the write, hence the
    // empty one in base.
    auto put = [&](const QString &text) {
        d.write = ServerWrite::Put;
        d.uploadText = text;
        d.ifMatch = server ? server->etag : QString();
        d.base = SyncBase{href, QString(), text};
    };
    auto take = [&] {
        d.local = theirs;
        d.incoming = theirs;
        agreeOnServer();
    };

    d.local = local;
    // A missing base compares as nullopt: on a first sync a note present on both sides counts as
    // changed on both, and equal texts then simply become the base.
    const bool localChanged = local != agreed;
    const bool serverChanged = theirs != agreed;

    if (!localChanged && !serverChanged) {
        // The text is the same but the ETag may not be, so the base is renewed.
        agreeOnServer();
        return d;
    }
    if (localChanged && !serverChanged) {
        if (local) {
            put(*local);
        } else if (policy == DeletePolicy::Undo) {
            // The server's text equals the agreed one here, and that one exists because the
            // missing note differs from it, so there is a text to bring back.
            take();
            d.restored = true;
        } else {
            d.write = ServerWrite::Delete;
            d.ifMatch = server ? server->etag : QString();
            d.deletesServer = true;
        }
        return d;
    }
    if (!localChanged) {
        if (theirs) {
            take();
        } else if (policy == DeletePolicy::Undo) {
            put(*local);
            d.restored = true;
        } else {
            d.local.reset();
            d.deletesLocal = true;
        }
        return d;
    }
    // Both sides changed.
    if (local == theirs) {
        agreeOnServer();
        return d;
    }
    if (local && theirs) {
        if (HoldsVersion(*local, *theirs)) {
            put(*local);
        } else if (HoldsVersion(*theirs, *local)) {
            take();
        } else {
            const QString both = MergedText(*local, *theirs);
            d.local = both;
            // The server's text alone, not the merge: an edit made meanwhile is joined with this,
            // and the older local text must not come along.
            d.incoming = theirs;
            put(both);
            d.merged = true;
        }
        return d;
    }
    // Deleted on one side, changed on the other: the change wins.
    if (local)
        put(*local);
    else
        take();
    d.restored = true;
    return d;
}

bool NeedsDeleteConfirmation(const DeletionCount &count)
{
    // One note deleted is ordinary work, never a mass deletion, however
    // few notes there are.
    auto tooMany = [](int deleted, int total) {
        // With 19 notes two deletions ask (20 > 19), with 20 they do not; 51 ask whatever the
        // total. The product is taken in 64 bits so that it cannot overflow.
        return deleted > kMassDeleteCount || (deleted > 1 && qint64(deleted) * 10 > total);
    };
    return (count.local > 0 && tooMany(count.local, count.localTotal))
        || (count.server > 0 && tooMany(count.server, count.serverTotal));
}

// A note the sync deletes here has no incoming text, so an edit the user made meanwhile outlives
// the deletion.
AppliedNote ApplyNoteChange(const std::optional<QString> &current, const NoteChange &change)
{
    if (current == change.before || change.after == change.before)
        return {current == change.before ? change.after : current, false};
    // The user changed the note while the sync ran.
    if (!change.incoming || current == change.incoming)
        return {current, false};
    if (!current)
        return {change.incoming, false};
    if (HoldsVersion(*current, *change.incoming))
        return {current, false};
    // Built on the present text, not on change.after, which still holds the text from before the
    // user's edit.
    return {MergedText(*current, *change.incoming), true};
}

AppliedChanges ApplyNoteChanges(QStringList &dataList, const QList<NoteChange> &changes)
{
    AppliedChanges applied;
    if (changes.isEmpty())
        return applied;
    QHash<QString, qsizetype> firstLine;
    for (const NoteChange &change : changes)
        firstLine.insert(change.key, -1);
    // Keys still without a line. The scan stops early once each is found; one new note makes it
    // run to the end.
    qsizetype open = firstLine.size();
    for (qsizetype i = 0; i < dataList.size() && open > 0; ++i) {
        const QString &line = dataList.at(i);
        if (line.size() <= kEntryKeyLength || line.at(kEntryKeyLength) != QLatin1Char('='))
            continue;
        const auto found = firstLine.find(line.first(kEntryKeyLength));
        // Later lines with the same key are left as they are.
        if (found != firstLine.end() && *found < 0) {
            *found = i;
            --open;
        }
    }
    std::vector<qsizetype> removed;
    for (const NoteChange &change : changes) {
        const qsizetype index = firstLine.value(change.key);
        const std::optional<QString> current = index >= 0
            ? std::optional<QString>(dataList.at(index).sliced(kEntryKeyLength + 1)) : std::nullopt;
        const AppliedNote note = ApplyNoteChange(current, change);
        if (note.merged)
            applied.mergedKeys.append(change.key);
        if (note.local == current)
            continue;
        applied.changedKeys.append(change.key);
        // Only noted for now, as erasing would shift the indexes the next changes use. The index
        // is a real one: a missing note with a missing result was skipped above.
        if (!note.local)
            removed.push_back(index);
        else if (index >= 0)
            dataList[index] = change.key + QLatin1Char('=') + *note.local;
        else
            dataList.append(change.key + QLatin1Char('=') + *note.local);
    }
    if (!removed.empty()) {
        // The walk below compares one removed index at a time and needs them ascending, while the
        // changes need not follow the order of the lines.
        std::sort(removed.begin(), removed.end());
        QStringList kept;
        kept.reserve(dataList.size() - qsizetype(removed.size()));
        size_t next = 0;
        for (qsizetype i = 0; i < dataList.size(); ++i) {
            if (next < removed.size() && removed[next] == i) {
                ++next;
                continue;
            }
            kept.append(dataList.at(i));
        }
        dataList = std::move(kept);
    }
    return applied;
}
