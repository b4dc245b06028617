// A stored note as the week editors show it.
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

} // namespace
