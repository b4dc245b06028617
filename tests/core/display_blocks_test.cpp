// Where the week editor cuts a long paragraph into display blocks: within
// the limit, at a place where a line may wrap, never inside a character.
#include <gtest/gtest.h>

#include <random>

#include <QString>

#include "model/DisplayBlocks.h"

namespace {

// Pins down DisplayBlockEnd from two sides: a table of short texts with the exact end expected,
// and random texts walked from start to finish. In the walk each returned end becomes the next
// start, so the blocks must tile the text. A line feed belongs to no block; the caller steps over
// it.
TEST(DisplayBlockEnd, EndsWhereTheRulesSay)
{
    // limit 10 unless given; expected: where the block ends.
    const struct {
        const char16_t *text;
        qsizetype from;
        qsizetype limit;
        // An index into the whole text, not a length: from 8 with limit 6, the block "three " ends
        // at 14.
        qsizetype end;
        const char *why;
    } cases[] = {
        {u"", 0, 10, 0, "nothing"},
        {u"short", 0, 10, 5, "the text ends first"},
        {u"ab\ncd", 0, 10, 2, "at the line feed, which stays outside"},
        {u"ab\ncd", 3, 10, 5, "the next paragraph"},
        {u"ab\ncd", 2, 10, 2, "a line feed at the start: an empty block"},
        {u"0123456789\nx", 0, 10, 10, "a line feed just past the limit ends it whole"},
        {u"0123456789", 0, 10, 10, "exactly the limit"},
        {u"one two three four", 0, 10, 8, "after the last blank within the limit"},
        {u"one two three four", 8, 6, 14, "from the middle"},
        {u"日本語の長い段落です続き", 0, 10, 10, "Japanese wraps between any two"},
        {u"日本語の長い段落です。続き", 0, 10, 9, "but not before a full stop"},
        {u"abcdefghijklmnop", 0, 10, 10, "no wrap: at the limit"},
        {u"abcdefghi\U0001F600xyz", 0, 10, 9, "a surrogate pair across the limit stays whole"},
        {u"abcdefghie\u0301xyz", 0, 10, 9, "an accent stays with its letter"},
        {u"\U0001F600\U0001F600\U0001F600", 0, 3, 2, "only pairs: cut between them"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(DisplayBlockEnd(text, c.from, c.limit), c.end) << c.why;
    }
}

TEST(DisplayBlockEnd, BlocksOfAnyTextJoinBackToIt)
{
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(27);
    const char16_t alphabet[] = {u'a', u'b', u' ', u'。', u'長', u'\n', 0x0301, 0xD83D, 0xDE00};
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) {
            const char16_t unit = alphabet[random() % std::size(alphabet)];
            // Drawing either half adds the whole pair, so no lone surrogate arises. Line feeds
            // survive one draw in 20, which leaves paragraphs long enough to need cutting.
            if (unit == 0xD83D || unit == 0xDE00) {
                text += QChar(0xD83D);
                text += QChar(0xDE00);
            } else if (unit != u'\n' || random() % 20 == 0) {
                text += QChar(unit);
            }
        }
        // 2 to 41: below 2, a surrogate pair could not fit whole.
        const qsizetype limit = 2 + static_cast<qsizetype>(random() % 40);
        QString joined;
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype end = DisplayBlockEnd(text, from, limit);
            ASSERT_LE(end - from, limit) << text.toStdString();
            ASSERT_LE(end, text.size());
            // An empty block is allowed only at a line feed; anywhere else it would keep this loop
            // from advancing.
            if (end < text.size() && text.at(end) != u'\n') {
                ASSERT_GT(end, from) << "a block in a paragraph holds something";
                ASSERT_FALSE(text.at(end).isLowSurrogate()) << "never inside a pair";
            }
            joined += QStringView(text).sliced(from, end - from);
            from = end;
            // Without this step the next call would start on the line feed and return the same
            // place forever.
            if (from < text.size() && text.at(from) == u'\n') {
                joined += u'\n';
                ++from;
            }
        }
        ASSERT_EQ(joined, text);
    }
}

} // namespace
