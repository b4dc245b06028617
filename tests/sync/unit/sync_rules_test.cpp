// The rules that keep every note when notes are synced: one row per case of
// (note here, last agreed text, server's version).
#include <gtest/gtest.h>

#include "sync/SyncRules.h"

namespace {

using Text = std::optional<QString>;
const Text None = std::nullopt;

Text T(const char16_t *text)
{
    return QString::fromUtf16(text);
}

struct RuleCase {
    const char *name;
    Text local;
    Text base;   // agreed text; the base's href/etag are fixed below
    Text server; // nullopt: no resource; "" a resource without a note
    // Expected:
    Text localAfter;
    ServerWrite write;
    Text upload;       // for Put
    const char *ifMatch; // "" for If-None-Match "*"
    Text baseAfter;    // nullopt: no base
    bool merged;
    bool restored;
    bool deletesLocal;
    bool deletesServer;
};

std::optional<SyncBase> BaseOf(const Text &text)
{
    if (!text)
        return std::nullopt;
    return SyncBase{QStringLiteral("/cal/a.ics"), QStringLiteral("\"old\""), *text};
}

std::optional<ServerNote> ServerOf(const Text &text)
{
    if (!text)
        return std::nullopt;
    return ServerNote{QStringLiteral("/cal/a.ics"), QStringLiteral("\"new\""), *text};
}

const QString Mark = QStringLiteral("\\n") + kOtherVersionMark + QStringLiteral("\\n");

// Server "new" etag when the server has a resource; base keeps "old".
const RuleCase kRules[] = {
    {"nothing changed", T(u"a"), T(u"a"), T(u"a"), T(u"a"), ServerWrite::None, None, "", T(u"a"), false, false, false, false},
    {"edited here", T(u"b"), T(u"a"), T(u"a"), T(u"b"), ServerWrite::Put, T(u"b"), "\"new\"", T(u"b"), false, false, false, false},
    {"edited there", T(u"a"), T(u"a"), T(u"c"), T(u"c"), ServerWrite::None, None, "", T(u"c"), false, false, false, false},
    {"both edited alike", T(u"b"), T(u"a"), T(u"b"), T(u"b"), ServerWrite::None, None, "", T(u"b"), false, false, false, false},
    {"both edited differently", T(u"b"), T(u"a"), T(u"c"), QStringLiteral("b") + Mark + QStringLiteral("c"), ServerWrite::Put,
     QStringLiteral("b") + Mark + QStringLiteral("c"), "\"new\"", QStringLiteral("b") + Mark + QStringLiteral("c"), true, false, false, false},
    {"merge repeated after a crash: here holds both", QStringLiteral("b") + Mark + QStringLiteral("c"), T(u"a"), T(u"c"),
     QStringLiteral("b") + Mark + QStringLiteral("c"), ServerWrite::Put, QStringLiteral("b") + Mark + QStringLiteral("c"), "\"new\"",
     QStringLiteral("b") + Mark + QStringLiteral("c"), false, false, false, false},
    {"merge repeated after a crash: server holds both", T(u"b"), T(u"a"), QStringLiteral("b") + Mark + QStringLiteral("c"),
     QStringLiteral("b") + Mark + QStringLiteral("c"), ServerWrite::None, None, "", QStringLiteral("b") + Mark + QStringLiteral("c"),
     false, false, false, false},
    {"deleted here", None, T(u"a"), T(u"a"), None, ServerWrite::Delete, None, "\"new\"", None, false, false, false, true},
    {"deleted here, edited there: comes back", None, T(u"a"), T(u"c"), T(u"c"), ServerWrite::None, None, "", T(u"c"), false, true, false, false},
    {"deleted there, unchanged here: goes", T(u"a"), T(u"a"), None, None, ServerWrite::None, None, "", None, false, false, true, false},
    {"deleted there, edited here: uploaded again", T(u"b"), T(u"a"), None, T(u"b"), ServerWrite::Put, T(u"b"), "", T(u"b"), false, true, false, false},
    {"deleted on both sides", None, T(u"a"), None, None, ServerWrite::None, None, "", None, false, false, false, false},
    {"title cleared there counts as deleted", T(u"a"), T(u"a"), T(u""), None, ServerWrite::None, None, "", None, false, false, true, false},
    {"title cleared there, edited here: written over it", T(u"b"), T(u"a"), T(u""), T(u"b"), ServerWrite::Put, T(u"b"), "\"new\"", T(u"b"), false, true, false, false},
    {"first sync: new here", T(u"a"), None, None, T(u"a"), ServerWrite::Put, T(u"a"), "", T(u"a"), false, false, false, false},
    {"first sync: new there", None, None, T(u"c"), T(u"c"), ServerWrite::None, None, "", T(u"c"), false, false, false, false},
    {"first sync: same on both", T(u"a"), None, T(u"a"), T(u"a"), ServerWrite::None, None, "", T(u"a"), false, false, false, false},
    {"first sync: different on both", T(u"a"), None, T(u"c"), QStringLiteral("a") + Mark + QStringLiteral("c"), ServerWrite::Put,
     QStringLiteral("a") + Mark + QStringLiteral("c"), "\"new\"", QStringLiteral("a") + Mark + QStringLiteral("c"), true, false, false, false},
};

class DecideNoteTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(DecideNoteTest, KeepsEveryVersion)
{
    const RuleCase &c = GetParam();
    const NoteDecision d = DecideNote(c.local, BaseOf(c.base), ServerOf(c.server));
    EXPECT_EQ(d.local, c.localAfter);
    EXPECT_EQ(d.write, c.write);
    if (c.write == ServerWrite::Put)
        EXPECT_EQ(d.uploadText, *c.upload);
    if (c.write != ServerWrite::None)
        EXPECT_EQ(d.ifMatch, QString::fromLatin1(c.ifMatch));
    ASSERT_EQ(d.base.has_value(), c.baseAfter.has_value());
    if (d.base)
        EXPECT_EQ(d.base->text, *c.baseAfter);
    EXPECT_EQ(d.merged, c.merged);
    EXPECT_EQ(d.restored, c.restored);
    EXPECT_EQ(d.deletesLocal, c.deletesLocal);
    EXPECT_EQ(d.deletesServer, c.deletesServer);
    // Nothing is ever dropped silently: a text present on either side that
    // changed since the agreement is in the note, on the server, or both.
    const bool serverText = c.server && !c.server->isEmpty();
    if (c.local && c.local != c.base)
        EXPECT_TRUE(d.local && d.local->contains(*c.local)) << "local edit lost";
    if (serverText && c.server != c.base)
        EXPECT_TRUE(d.local && d.local->contains(*c.server)) << "server edit lost";
}

INSTANTIATE_TEST_SUITE_P(Rules, DecideNoteTest, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(DecideNote, AgreedStateAfterDownloadCarriesTheServersEtagAndHref)
{
    const NoteDecision d = DecideNote(T(u"a"), BaseOf(T(u"a")), ServerOf(T(u"c")));
    ASSERT_TRUE(d.base);
    EXPECT_EQ(*d.base, (SyncBase{QStringLiteral("/cal/a.ics"), QStringLiteral("\"new\""), QStringLiteral("c")}));
    EXPECT_EQ(d.incoming, T(u"c"));
}

TEST(DecideNote, ADeclinedMassDeletionUndoesEachDeletion)
{
    // Deleted here: the server's version comes back instead of a DELETE.
    NoteDecision d = DecideNote(None, BaseOf(T(u"a")), ServerOf(T(u"a")), DeletePolicy::Undo);
    EXPECT_EQ(d.write, ServerWrite::None);
    EXPECT_EQ(d.local, T(u"a"));
    EXPECT_TRUE(d.restored);
    EXPECT_FALSE(d.deletesServer);
    // Deleted there: the note is uploaded again instead of going here.
    d = DecideNote(T(u"a"), BaseOf(T(u"a")), std::nullopt, DeletePolicy::Undo);
    EXPECT_EQ(d.write, ServerWrite::Put);
    EXPECT_EQ(d.ifMatch, QString());
    EXPECT_EQ(d.local, T(u"a"));
    EXPECT_FALSE(d.deletesLocal);
}

TEST(MergedText, HoldsBothAndIsRecognisedAsHoldingThem)
{
    const QString both = MergedText(QStringLiteral("mine\\nline 2"), QStringLiteral("theirs"));
    EXPECT_EQ(both, QStringLiteral("mine\\nline 2\\n") + kOtherVersionMark + QStringLiteral("\\ntheirs"));
    EXPECT_TRUE(HoldsVersion(both, QStringLiteral("mine\\nline 2")));
    EXPECT_TRUE(HoldsVersion(both, QStringLiteral("theirs")));
    EXPECT_FALSE(HoldsVersion(both, QStringLiteral("mine")));
    EXPECT_FALSE(HoldsVersion(both, QStringLiteral("heirs")));
    EXPECT_FALSE(HoldsVersion(QStringLiteral("theirs"), QStringLiteral("theirs")));
}

TEST(MassDeleteGuard, StopsAboveFiftyOrAboveATenthOnEitherSide)
{
    struct Row {
        DeletionCount count;
        bool asks;
    };
    const Row rows[] = {
        {{0, 1000, 0, 1000}, false},
        {{50, 1000, 0, 1000}, false},  // 50 is not more than 50, 5 %
        {{51, 1000, 0, 1000}, true},   // more than 50
        {{0, 1000, 51, 1000}, true},   // the server's side counts alike
        {{10, 100, 0, 100}, false},    // exactly a tenth
        {{11, 100, 0, 100}, true},     // more than a tenth
        {{0, 100, 11, 100}, true},
        {{2, 15, 0, 15}, true},        // two of a small calendar
        {{1, 5, 0, 5}, false},         // one note is never a mass deletion
        {{0, 1, 1, 1}, false},
        {{0, 0, 0, 0}, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(NeedsDeleteConfirmation(row.count), row.asks)
            << row.count.local << "/" << row.count.localTotal << " here, " << row.count.server << "/"
            << row.count.serverTotal << " there";
}

TEST(ApplyNoteChange, AChangeMadeWhileTheSyncRanIsNeverOverwritten)
{
    struct Row {
        const char *name;
        Text current;
        NoteChange change;
        Text expected;
        bool merged;
    };
    const Row rows[] = {
        {"untouched meanwhile: the sync's result", T(u"a"), {QString(), T(u"a"), T(u"c"), T(u"c")}, T(u"c"), false},
        {"typed meanwhile, server's text came: both kept", T(u"b"), {QString(), T(u"a"), T(u"c"), T(u"c")},
         QStringLiteral("b") + Mark + QStringLiteral("c"), true},
        {"typed meanwhile, server deleted it: stays", T(u"b"), {QString(), T(u"a"), None, None}, T(u"b"), false},
        {"deleted meanwhile, server's text came: comes back", None, {QString(), T(u"a"), T(u"c"), T(u"c")}, T(u"c"), false},
        {"typed the server's text meanwhile", T(u"c"), {QString(), T(u"a"), T(u"c"), T(u"c")}, T(u"c"), false},
        {"new note arrives, none here", None, {QString(), None, T(u"c"), T(u"c")}, T(u"c"), false},
        {"typed a new note meanwhile where one arrives", T(u"b"), {QString(), None, T(u"c"), T(u"c")},
         QStringLiteral("b") + Mark + QStringLiteral("c"), true},
    };
    for (const Row &row : rows) {
        const AppliedNote applied = ApplyNoteChange(row.current, row.change);
        EXPECT_EQ(applied.local, row.expected) << row.name;
        EXPECT_EQ(applied.merged, row.merged) << row.name;
    }
}

TEST(ApplyNoteChanges, ChangesDataListInOnePassKeepingOtherLines)
{
    QStringList dataList = {
        QStringLiteral("0020240305=a"),
        QStringLiteral("0120240305=x"),
        QStringLiteral("0020240305=second line of a key stays"),
        QStringLiteral("0200000707=b"),
        QStringLiteral("junk"),
    };
    const QList<NoteChange> changes = {
        {QStringLiteral("0020240305"), T(u"a"), T(u"a2"), T(u"a2")},      // replaced in place
        {QStringLiteral("0200000707"), T(u"b"), None, None},              // removed
        {QStringLiteral("0020250101"), None, T(u"new"), T(u"new")},       // appended
        {QStringLiteral("0120240305"), T(u"x-old"), T(u"y"), T(u"y")},    // typed meanwhile
    };
    const AppliedChanges applied = ApplyNoteChanges(dataList, changes);
    EXPECT_EQ(dataList, (QStringList{
                            QStringLiteral("0020240305=a2"),
                            QStringLiteral("0120240305=x") + Mark + QStringLiteral("y"),
                            QStringLiteral("0020240305=second line of a key stays"),
                            QStringLiteral("junk"),
                            QStringLiteral("0020250101=new"),
                        }));
    EXPECT_EQ(applied.mergedKeys, QStringList{QStringLiteral("0120240305")});
    EXPECT_EQ(applied.changedKeys.size(), 4);
}

} // namespace
