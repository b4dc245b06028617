/*
 * Turns the memory of the last sync into JSON bytes and back, and keeps those bytes in a file
 * beside the data file. Loading reads the bytes and parses them, and any failure on the way ends
 * in an empty state. Saving takes bytes that are serialized already, so a caller can take the
 * state at one moment and write it later.
 */
#include "sync/SyncState.h"

#include <algorithm>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "data/TextFile.h"
#include "sync/NoteEvent.h"

namespace {

constexpr int kFormat = 1;

} // namespace

QByteArray SerializeSyncState(const SyncState &state)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("url"), state.url);
    root.insert(QStringLiteral("token"), state.token);
    root.insert(QStringLiteral("ctag"), state.ctag);
    // In key order, so that the same state always gives the same bytes.
    QStringList keys = state.notes.keys();
    std::sort(keys.begin(), keys.end());
    QJsonArray notes;
    for (const QString &key : keys) {
        const SyncBase &base = state.notes.value(key);
        // The order of the four fields is the format: ParseSyncState reads them back by position.
        notes.append(QJsonArray{key, base.href, base.etag, base.text});
    }
    root.insert(QStringLiteral("notes"), notes);
    QStringList unlisted(state.unlisted.begin(), state.unlisted.end());
    std::sort(unlisted.begin(), unlisted.end());
    root.insert(QStringLiteral("unlisted"), QJsonArray::fromStringList(unlisted));
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<SyncState> ParseSyncState(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // A missing or non-numeric format gives 0 here and is refused like any other format.
    if (root.value(QStringLiteral("format")).toInt() != kFormat)
        return std::nullopt;
    SyncState state;
    state.url = root.value(QStringLiteral("url")).toString();
    state.token = root.value(QStringLiteral("token")).toString();
    state.ctag = root.value(QStringLiteral("ctag")).toString();
    const QJsonArray notes = root.value(QStringLiteral("notes")).toArray();
    state.notes.reserve(notes.size());
    for (const QJsonValue &value : notes) {
        const QJsonArray entry = value.toArray();
        // A value that is no array becomes an empty one and fails this test too. One bad entry
        // refuses the whole file, so a note cannot silently lose its base while the others keep
        // theirs.
        if (entry.size() != 4)
            return std::nullopt;
        const QString key = entry.at(0).toString();
        if (!IsOwnNoteKey(key))
            return std::nullopt;
        state.notes.insert(key, SyncBase{entry.at(1).toString(), entry.at(2).toString(),
                                         entry.at(3).toString()});
    }
    for (const QJsonValue &value : root.value(QStringLiteral("unlisted")).toArray()) {
        // Each unlisted key must name a note read above, so the notes have to be filled first.
        if (!state.notes.contains(value.toString()))
            return std::nullopt;
        state.unlisted.insert(value.toString());
    }
    return state;
}

QString SyncStatePath(const QString &dataFilePath)
{
    return dataFilePath + QStringLiteral(".sync");
}

QByteArray ReadSyncStateFile(const QString &dataFilePath)
{
    QFile file(SyncStatePath(dataFilePath));
    // Empty bytes stand for a file that is absent or cannot be opened; they are no valid JSON, so
    // ParseSyncState answers nullopt for them.
    if (KindOfPath(file.fileName()) != PathKind::File || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

SyncState LoadSyncState(const QString &dataFilePath)
{
    return ParseSyncState(ReadSyncStateFile(dataFilePath)).value_or(SyncState());
}

bool SaveSyncState(const QString &dataFilePath, const QByteArray &stateBytes, QString *error)
{
    return WriteFileAtomically(SyncStatePath(dataFilePath), stateBytes, error);
}
