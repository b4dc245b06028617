#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include <QTemporaryDir>

#include "data_fake_sink.h"
#include "model/Search.h"
#include "settings/UsrIniFile.h"
#include "settings/WindowSettings.h"

using namespace Qt::StringLiterals;

namespace {

const QString kNotFound = u"見つかりませんでした"_s;

// --- TrimSpaces ------------------------------------------------------------

TEST(SearchTest, TrimSpacesRemovesBlanksTabsAndFullWidthSpacesAtBothEnds)
{
    // Trimmed are U+0020, U+0009 and U+3000 only, and only at the ends.
    struct Row { QString input; QString expected; };
    const Row rows[] = {
        {u"　会議 "_s, u"会議"_s},
        {u"\t a b \t"_s, u"a b"_s},
        {u"会　議"_s, u"会　議"_s},
        {u"　 \t"_s, u""_s},
        {u""_s, u""_s},
        {u"\n会議\r"_s, u"\n会議\r"_s},         // line breaks are not blanks
        {u"\u00A0会議\u00A0"_s, u"\u00A0会議\u00A0"_s}, // nor is the no-break space
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.input.toStdString());
        EXPECT_EQ(TrimSpaces(r.input), r.expected);
    }
}

// --- History ---------------------------------------------------------------

TEST(SearchTest, AddHistoryPutsTheTextFirstWithoutDuplicates)
{
    // Each step starts from the list the previous one left.
    struct Row { QString text; bool accepted; QStringList after; };
    const Row rows[] = {
        {u"B"_s, true, {u"B"_s, u"A"_s, u"C"_s}},          // second item moves to the top
        {u"D"_s, true, {u"D"_s, u"B"_s, u"A"_s, u"C"_s}},  // a new text is inserted at the top
        {u"d"_s, true, {u"D"_s, u"B"_s, u"A"_s, u"C"_s}},  // already first, ignoring case: list kept
        {u"c"_s, true, {u"c"_s, u"D"_s, u"B"_s, u"A"_s}},  // found further down: moved, new spelling
        {u""_s, false, {u"c"_s, u"D"_s, u"B"_s, u"A"_s}},  // empty: nothing happens
    };
    QStringList history{u"A"_s, u"B"_s, u"C"_s};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        EXPECT_EQ(AddHistory(history, r.text), r.accepted);
        EXPECT_EQ(history, r.after);
    }
}

TEST(SearchTest, HistoryIsUnlimitedWhileRunningButOnlyTwentySurviveARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString iniPath = dir.filePath(u"Kalvoran.INI"_s);

    QStringList history;
    for (int i = 1; i <= 25; ++i)
        AddHistory(history, u"word%1"_s.arg(i));
    ASSERT_EQ(history.size(), 25);
    EXPECT_EQ(history.first(), u"word25"_s);

    {
        UsrIniFile ini(iniPath);
        WriteFindHistory(ini, history);
        ASSERT_TRUE(ini.Save());
    }
    UsrIniFile reopened(iniPath);
    const QStringList restored = ReadFindHistory(reopened);
    EXPECT_EQ(restored, history.mid(0, 20));
    EXPECT_EQ(restored.last(), u"word6"_s);
}

TEST(SearchTest, ShortHistoryIsWrittenAsTwentyKeysWithEmptyValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UsrIniFile ini(dir.filePath(u"Kalvoran.INI"_s));
    WriteFindHistory(ini, {u"会議"_s, u"abc"_s});
    EXPECT_EQ(ini.ReadString(u"FindHistory"_s, u"Item2"_s, u"-"_s), u"abc"_s);
    // An empty value reads as the default; the key itself must exist.
    const auto &sections = ini.Sections();
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections.first().lines.size(), 20);
    EXPECT_EQ(sections.first().lines.last(), u"Item20="_s);
}

// --- Result lines ----------------------------------------------------------

TEST(SearchTest, ContainsUnitsFindsWhatTheStandardFindFinds)
{
    // Few different units, so that partial matches, matches at both ends
    // and overlapping candidates come often; lengths around the eight
    // places compared at once.
    std::mt19937 random(1227);
    const char16_t units[] = {u'a', u'b', u'会', u'議', 0xD83D, 0xDE00, u'='};
    const auto make = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(units[random() % std::size(units)]);
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString haystack = make(static_cast<int>(random() % 40));
        QString needle = make(static_cast<int>(random() % 5));
        if (round % 3 == 0 && !haystack.isEmpty()) {
            // A piece of the haystack itself.
            const QString rest = haystack.sliced(random() % haystack.size());
            needle = rest.first(std::min<qsizetype>(1 + random() % 4, rest.size()));
        }
        const std::u16string_view hay(QStringView(haystack).utf16(), size_t(haystack.size()));
        const std::u16string_view word(QStringView(needle).utf16(), size_t(needle.size()));
        ASSERT_EQ(ContainsUnits(haystack, needle), hay.find(word) != hay.npos)
            << haystack.toStdString() << " / " << needle.toStdString();
    }
}

TEST(SearchTest, ResultLineIsCutFromTheKeyWithLineBreaksAsSolidus)
{
    // Layout "kk yyyy/mm/dd text"; the first row is the worked example.
    struct Row { QString dataLine; QString expected; };
    const Row rows[] = {
        {u"0020240305=a\\nb"_s, u"00 2024/03/05 a／b"_s},
        {u"0200000707=七夕"_s, u"02 0000/07/07 七夕"_s},
        {u"0120240305=a=b"_s, u"01 2024/03/05 a=b"_s},             // "=" in the note stays
        {u"0020240305=\\n\\nx\\n"_s, u"00 2024/03/05 ／／x／"_s},
        {u"0020240305=a\\b\\"_s, u"00 2024/03/05 a\\b\\"_s},        // a lone backslash stays
        {u"0020240305="_s, u"00 2024/03/05 "_s},
        {u"012024=x"_s, u"01 2024// x"_s},                          // short key: short pieces
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.dataLine.toStdString());
        EXPECT_EQ(FindResultLine(r.dataLine), r.expected);
    }
}

// --- Searching -------------------------------------------------------------

class FindNotesTest : public ::testing::Test {
protected:
    const QStringList dataList{
        u"0020240305=会議 ABC"_s,
        u"0120240318=abc\\n資料"_s,
        u"0200000307=記念日 202403"_s,
        u"0020240401=2024/03の反省"_s,
        u"0020230305=abcabc"_s,
        u"xyz abc"_s, // no "=": never listed
    };
};

TEST_F(FindNotesTest, FindsSubstringsCaseSensitivelyInListOrder)
{
    // Expected lines follow the result-line layout of the rows above.
    struct Row { QString search; QStringList expected; };
    const Row rows[] = {
        {u"abc"_s, {u"01 2024/03/18 abc／資料"_s, u"00 2023/03/05 abcabc"_s}},
        {u"ABC"_s, {u"00 2024/03/05 会議 ABC"_s}},
        // The key is searched too: 202403 finds March 2024 of kinds 0 and 1,
        // and here also a note that holds the digits.
        {u"202403"_s,
         {u"00 2024/03/05 会議 ABC"_s, u"01 2024/03/18 abc／資料"_s,
          u"02 0000/03/07 記念日 202403"_s}},
        {u"=2024"_s, {u"00 2024/04/01 2024/03の反省"_s}},
        {u"c\\n資"_s, {u"01 2024/03/18 abc／資料"_s}},  // the stored form is what is searched
        {u"c／資"_s, {}},
        {u"会議　"_s, {}},
        {u""_s, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.search.toStdString());
        EXPECT_EQ(FindNotes(dataList, r.search), r.expected);
    }
}

TEST_F(FindNotesTest, StartFindTrimsTheTextAndRemembersIt)
{
    RecordingSink sink;
    QStringList history{u"abc"_s, u"会議"_s};
    const FindOutcome outcome = StartFind(dataList, u"　会議 "_s, history, sink);
    EXPECT_EQ(outcome.searchText, u"会議"_s);
    EXPECT_EQ(outcome.ResultLines(), QStringList{u"00 2024/03/05 会議 ABC"_s});
    EXPECT_EQ(history, (QStringList{u"会議"_s, u"abc"_s}));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(FindNotesTest, StartFindWithoutHitTellsTheUserAndKeepsTheHistory)
{
    // Empty, blank-only and unmatched texts all end in the same message.
    for (const QString &comboText : {u"nothing"_s, u""_s, u"　 "_s}) {
        SCOPED_TRACE(comboText.toStdString());
        RecordingSink sink;
        QStringList history{u"abc"_s};
        const FindOutcome outcome = StartFind(dataList, comboText, history, sink);
        EXPECT_TRUE(outcome.ResultLines().isEmpty());
        EXPECT_EQ(history, QStringList{u"abc"_s});
        EXPECT_EQ(sink.messages, (std::vector<SinkMessage>{{u"info"_s, kNotFound}}));
    }
}

// --- Opening a hit ---------------------------------------------------------

TEST(SearchTest, ResultLineOpensItsKindAndDate)
{
    // Positions 1-2, 4-7, 9-10, 12-13 (from 1); year 0 takes the selected
    // year; 29 February of an anniversary falls back to the 28th in a common year.
    struct Row { QString line; uint16_t selectedYear; std::optional<FindTarget> expected; };
    const Row rows[] = {
        {u"00 2024/03/05 a／b"_s, 2030, FindTarget{0, {2024, 3, 5}}},
        {u"01 1999/12/31 x"_s, 2030, FindTarget{1, {1999, 12, 31}}},
        {u"02 0000/07/07 七夕"_s, 2025, FindTarget{2, {2025, 7, 7}}},
        {u"02 0000/02/29 閏日"_s, 2024, FindTarget{2, {2024, 2, 29}}},
        {u"02 0000/02/29 閏日"_s, 2023, FindTarget{2, {2023, 2, 28}}},
        {u"02 0000/02/29 閏日"_s, 2100, FindTarget{2, {2100, 2, 28}}},
        // An other calendar's event opens the day's calendar information.
        {u"03 2024/03/05 【仕事】会議"_s, 2024, FindTarget{3, {2024, 3, 5}}},
        {u"04 2024/03/05 x"_s, 2024, std::nullopt},
        {u"00 2024/00/05 x"_s, 2024, std::nullopt},  // month 0
        {u"00 2024/03/00 x"_s, 2024, std::nullopt},  // day 0
        {u"00 2023/02/29 x"_s, 2024, std::nullopt},  // no such day in a dated note
        {u"02 0000/04/31 x"_s, 2024, std::nullopt},  // nor in an anniversary
        {u"00 2024/13/01 x"_s, 2024, std::nullopt},
        {u"01 2024// x"_s, 2024, std::nullopt},      // from a short key
        {u"00 2024/3 /05 x"_s, 2024, std::nullopt},  // a blank is no digit
        {u"00 2024/03/0"_s, 2024, std::nullopt},
        {u""_s, 2024, std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line.toStdString());
        const auto target = FindResultTarget(r.line, r.selectedYear);
        ASSERT_EQ(target.has_value(), r.expected.has_value());
        if (target) {
            EXPECT_EQ(target->kind, r.expected->kind);
            EXPECT_EQ(target->date, r.expected->date);
        }
    }
}

TEST(SearchTest, EveryWellFormedNoteOpensWhereItIsStored)
{
    const QStringList dataList{u"0020240305=a"_s, u"0119991231=b"_s, u"0200001225=c"_s};
    const QStringList results = FindNotes(dataList, u"="_s);
    ASSERT_EQ(results.size(), 3);
    const std::optional<FindTarget> targets[] = {FindResultTarget(results[0], 2010),
                                                 FindResultTarget(results[1], 2010),
                                                 FindResultTarget(results[2], 2010)};
    ASSERT_TRUE(targets[0] && targets[1] && targets[2]);
    EXPECT_EQ(targets[0]->date, (CalDate{2024, 3, 5}));
    EXPECT_EQ(targets[1]->kind, 1);
    EXPECT_EQ(targets[1]->date, (CalDate{1999, 12, 31}));
    EXPECT_EQ(targets[2]->kind, 2);
    EXPECT_EQ(targets[2]->date, (CalDate{2010, 12, 25}));
}

// --- Copying and enabled states --------------------------------------------

TEST(SearchTest, CopyAllEndsEveryLineWithCrLf)
{
    const QStringList lines{u"00 2024/03/05 a"_s, u"01 2024/03/06 b／c"_s, u"02 0000/07/07 d"_s};
    EXPECT_EQ(FindCopyAllText(lines),
              u"00 2024/03/05 a\r\n01 2024/03/06 b／c\r\n02 0000/07/07 d\r\n"_s);
    EXPECT_EQ(FindCopyAllText({}), u""_s);
}

TEST(SearchTest, CopySelectedTakesTheOneLineWithoutBreak)
{
    const QStringList lines{u"00 2024/03/05 a"_s, u"01 2024/03/06 b"_s};
    EXPECT_EQ(FindCopySelText(lines, 1), u"01 2024/03/06 b"_s);
    EXPECT_EQ(FindCopySelText(lines, -1), u""_s);
    EXPECT_EQ(FindCopySelText(lines, 2), u""_s);
}

TEST(SearchTest, ActionsAreEnabledAsTheirTableSays)
{
    EXPECT_TRUE(StartFindEnabled(u" "_s)); // the untrimmed text counts
    EXPECT_FALSE(StartFindEnabled(u""_s));
    EXPECT_TRUE(FindCopySelEnabled(0, 1));
    EXPECT_FALSE(FindCopySelEnabled(-1, 1));
    EXPECT_FALSE(FindCopySelEnabled(1, 1));
    EXPECT_TRUE(FindCopyAllEnabled(1));
    EXPECT_FALSE(FindCopyAllEnabled(0));
}

} // namespace
