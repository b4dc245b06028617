// The state file beside the data file: read back exactly, and anything that
// is not such a file read as no state at all.
#include <gtest/gtest.h>

#include "sync/SyncState.h"

namespace {

TEST(SyncState, SerializesAndReadsBackExactly)
{
    SyncState state;
    state.url = QStringLiteral("https://example.org/dav/cal/");
    state.token = QStringLiteral("http://radicale.org/ns/sync/abc");
    state.ctag = QStringLiteral("\"ctag\"");
    state.notes.insert(QStringLiteral("0020240305"),
                       SyncBase{QStringLiteral("/dav/cal/kalvoran-0020240305.ics"), QStringLiteral("\"e1\""),
                                QStringLiteral("会議\\n  字下げ \\\\ 🎂 \"quoted\"")});
    state.notes.insert(QStringLiteral("0200000707"), SyncBase{QStringLiteral("/dav/cal/x.ics"), QString(), QStringLiteral("七夕")});
    state.unlisted.insert(QStringLiteral("0200000707"));
    const QByteArray bytes = SerializeSyncState(state);
    const std::optional<SyncState> read = ParseSyncState(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, state);
    // The same state gives the same bytes, whatever the hash order.
    SyncState again;
    again.url = state.url;
    again.token = state.token;
    again.ctag = state.ctag;
    again.notes.insert(QStringLiteral("0200000707"), state.notes.value(QStringLiteral("0200000707")));
    again.notes.insert(QStringLiteral("0020240305"), state.notes.value(QStringLiteral("0020240305")));
    again.unlisted = state.unlisted;
    EXPECT_EQ(SerializeSyncState(again), bytes);
}

TEST(SyncState, RefusesWhatIsNoStateFile)
{
    const char *rows[] = {
        "",
        "{",
        "[]",
        "{\"format\":2,\"notes\":[]}",
        "{\"format\":1,\"notes\":[[\"0020240305\",\"/a\",\"e\"]]}",
        "{\"format\":1,\"notes\":[[\"0320240305\",\"/a\",\"e\",\"kind 3\"]]}",
        "{\"format\":1,\"notes\":[[\"0020230229\",\"/a\",\"e\",\"no such day\"]]}",
        "0020240305=a note, not a state",
        "{\"format\":1,\"notes\":[],\"unlisted\":[\"0020240305\"]}",
    };
    for (const char *row : rows)
        EXPECT_FALSE(ParseSyncState(QByteArray(row))) << row;
}

TEST(SyncState, LivesBesideTheDataFile)
{
    EXPECT_EQ(SyncStatePath(QStringLiteral("/home/u/KV_DATA.TXT")), QStringLiteral("/home/u/KV_DATA.TXT.sync"));
}

} // namespace
