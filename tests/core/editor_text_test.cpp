// A stored note as the week editors show it, and the pieces a long note
// goes into an editor in.
#include <gtest/gtest.h>

#include <random>

#include "model/DayModel.h"

namespace {

// The conversion as two whole-text replacements, one after the other.
QString TwoReplacements(QString text)
{
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

TEST(EditorTextOf, AsTheTwoReplacementsOneAfterTheOther)
{
    const struct {
        const char16_t *stored;
        const char16_t *shown;
    } cases[] = {
        {u"", u""},
        {u"plain", u"plain"},
        {u"a\\nb", u"a\nb"},
        {u"\\n", u"\n"},
        {u"\\n\\n", u"\n\n"},
        {u"a\\", u"a\\"},           // a backslash at the end stays
        {u"\\\\n", u"\\\n"},        // the first backslash stays, the second makes the break
        {u"\\x\\n", u"\\x\n"},
        {u"a\r\nb", u"a\nb"},
        {u"a\r\\nb", u"a\nb"},      // CR before a stored break: one break
        {u"a\r\r\nb", u"a\r\nb"},   // only the CR next to the LF goes
        {u"a\r\r\\nb", u"a\r\nb"},
        {u"a\rb", u"a\rb"},
        {u"a\n\r", u"a\n\r"},
        {u"\r", u"\r"},
        {u"メモ\\n行", u"メモ\n行"},
    };
    for (const auto &c : cases) {
        const QString stored = QString::fromUtf16(c.stored);
        EXPECT_EQ(EditorTextOf(stored), QString::fromUtf16(c.shown)) << stored.toStdString();
        EXPECT_EQ(EditorTextOf(stored), TwoReplacements(stored)) << stored.toStdString();
    }
}

TEST(EditorTextOf, AnyMixOfBreaksAsTheTwoReplacements)
{
    std::mt19937 random(17);
    const char16_t alphabet[] = {u'\\', u'n', u'\r', u'\n', u'a', u'月'};
    for (int round = 0; round < 2000; ++round) {
        QString stored;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            stored += QChar(alphabet[random() % std::size(alphabet)]);
        ASSERT_EQ(EditorTextOf(stored), TwoReplacements(stored)) << stored.toStdString();
    }
}

TEST(EditorChunkEnd, EndsJustAfterTheNextLineFeed)
{
    const QString text = QStringLiteral("ab\ncdef\n\ngh");
    const struct {
        qsizetype from, minLength, end;
    } cases[] = {
        {0, 1, 3},   // "ab\n"
        {0, 3, 3},   // the line feed is the last character asked for
        {0, 4, 8},   // "ab\ncdef\n"
        {3, 1, 8},
        {3, 6, 9},   // "cdef\n\n"
        {8, 1, 9},   // an empty line on its own
        {9, 1, 11},  // the rest has no line feed: to the end
        {0, 100, 11},
        {11, 1, 11}, // nothing left
        {0, 0, 3},   // at least one character
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditorChunkEnd(text, c.from, c.minLength), c.end)
            << c.from << " " << c.minLength;
}

TEST(EditorChunkEnd, PiecesMakeTheWholeText)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QString(i % 37, QLatin1Char('x')) + (i % 5 ? QStringLiteral("\n") : QString());
    for (const qsizetype piece : {1, 7, 64, 1000, 100000}) {
        QString joined;
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype end = EditorChunkEnd(text, from, piece);
            ASSERT_GT(end, from);
            if (end < text.size()) {
                EXPECT_EQ(text.at(end - 1), QLatin1Char('\n'));
                EXPECT_GE(end - from, piece);
            }
            joined += text.sliced(from, end - from);
            from = end;
        }
        EXPECT_EQ(joined, text) << piece;
    }
}

} // namespace
