#include <gtest/gtest.h>

#include "data/EntryKey.h"

using namespace Qt::StringLiterals;

namespace {

TEST(EntryKey, FormatsKindYearMonthDay)
{
    // Expected texts are printf("%02u%04u%02u%02u") and printf("%04u/%02u/%02u").
    struct Row { unsigned kind, year, month, day; const char *key, *infoKey; };
    const Row rows[] = {
        {1, 2024, 3, 5, "0120240305", "2024/03/05"},
        {0, 2024, 12, 31, "0020241231", "2024/12/31"},
        {2, 0, 7, 7, "0200000707", "0000/07/07"},
        {0, 1, 1, 1, "0000010101", "0001/01/01"},
        {0, 10000, 1, 1, "00100000101", "10000/01/01"}, // too wide: written in full
        {123, 9999, 100, 5, "123999910005", "9999/100/05"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(EntryKey(r.kind, r.year, r.month, r.day), QString::fromLatin1(r.key));
        EXPECT_EQ(InfoDateKey(r.year, r.month, r.day), QString::fromLatin1(r.infoKey));
    }
}

TEST(EntryKey, LineKeyIsThePartBeforeTheFirstEquals)
{
    struct Row { const char *line, *key; bool has; };
    const Row rows[] = {
        {"0020240305=abc", "0020240305", true},
        {"0020240305=a=b", "0020240305", true},
        {"0020240305=", "0020240305", true},       // an empty text still has the key
        {"0020240305", "0020240305", false},       // no "=": no key at all
        {"00202403051=x", "0020240305", false},
        {"002024030=5=x", "0020240305", false},
        {"=0020240305=x", "0020240305", false},
        {"2024/03/05=x", "2024/03/05", true},
        {"abc=x", "ABC", true},                    // letter case is ignored
    };
    for (const Row &r : rows)
        EXPECT_EQ(LineHasKey(QString::fromUtf8(r.line), QString::fromUtf8(r.key)), r.has) << r.line;
    EXPECT_EQ(LineText(u"0020240305=a=b"), u"a=b");
    EXPECT_EQ(LineText(u"xyz"), u"");
}

TEST(EntryKey, FirstLineTestOfADataFile)
{
    // Cases of the data file's first-line test: 11 characters at least, "0" first, "=" at 10.
    struct Row { const char *line; bool accepted; };
    const Row rows[] = {
        {"0120240305=abc", true}, {"0020240305=", true},    {"0abcdefghi=", true},
        {"1120240305=abc", false}, {"0120240305abc", false}, {"012024=", false},
        {"", false},               {"0020240305", false},   {" 020240305=x", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(LooksLikeDataLine(QString::fromUtf8(r.line)), r.accepted) << r.line;
}

TEST(EntryKey, StoredFormEscapesEveryLineBreak)
{
    struct Row { QString editor, stored; };
    const Row rows[] = {
        {u"a\r\nb"_s, u"a\\nb"_s},
        {u"a\nb"_s, u"a\\nb"_s},
        {u"a\rb"_s, u"a\\nb"_s},
        {u"a\r\n\r\nb\n"_s, u"a\\n\\nb\\n"_s},
        {u"a\n\rb"_s, u"a\\n\\nb"_s},      // LF then CR are two breaks
        {u"a\u2029b\u2028c"_s, u"a\\nb\\nc"_s},
        {u"a=b"_s, u"a=b"_s},              // "=" is not escaped
        {u"C:\\new"_s, u"C:\\new"_s},      // a typed backslash-n stays and reads back as a break
        {u""_s, u""_s},
        {u"\r"_s, u"\\n"_s},
        {u"ab\r"_s, u"ab\\n"_s},              // a CR at the very end
        {u"\n\n"_s, u"\\n\\n"_s},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(ToStoredText(r.editor), r.stored) << r.editor.toStdString();
        EXPECT_EQ(ToStoredText(QStringView(r.editor)), r.stored) << r.editor.toStdString();
    }
    // A note of megabytes without a break is not copied.
    const QString plain = u"会議 a=b"_s.repeated(1000);
    EXPECT_EQ(ToStoredText(plain).constData(), plain.constData());
    EXPECT_EQ(FromStoredText(u"a\\nb\\n"), u"a\r\nb\r\n");
    EXPECT_EQ(FromStoredText(u"a\\nb", u"\n"), u"a\nb");
    EXPECT_EQ(FromStoredText(u"C:\\new"), u"C:\r\new");
}

} // namespace
