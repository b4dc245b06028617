// The settings file: reading, lookup, writing and saving.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <limits>
#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>

#include "settings/UsrIniFile.h"
#include "settings_test_util.h"

namespace {

using IniFileTest = SettingsFileTest;

struct SectionRow {
    QString name;
    QStringList lines;
};

QList<SectionRow> SectionsOf(const UsrIniFile &ini)
{
    QList<SectionRow> rows;
    for (const UsrIniFile::Section &section : ini.Sections())
        rows.append({section.name, section.lines});
    return rows;
}

std::string Describe(const QList<SectionRow> &rows)
{
    std::string text;
    for (const SectionRow &row : rows)
        text += "[" + row.name.toStdString() + "] {" + row.lines.join(u'|').toStdString() + "} ";
    return text;
}

TEST_F(IniFileTest, LoadKeepsSectionsAndLinesAsRead)
{
    // Expected values follow the file syntax: comments, blank lines and lines
    // before the first header go; every other line is kept untrimmed.
    struct Row {
        const char *what;
        QByteArray file;
        QList<SectionRow> expected;
    };
    const Row rows[] = {
        {"lines before the first header are dropped", "A=1\r\n[S]\r\nB=2\r\n",
         {{"S", {"B=2"}}}},
        {"comments and blank lines are dropped", "[S]\r\n;A=1\r\n\r\nB=2\r\n\r\n;x\r\n",
         {{"S", {"B=2"}}}},
        {"a comment needs ';' as first character", "[S]\r\n ;A=1\r\n", {{"S", {" ;A=1"}}}},
        {"nothing is trimmed", "[S]\r\n Key = value \r\n\tT=1\r\n",
         {{"S", {" Key = value ", "\tT=1"}}}},
        {"lines without '=' are kept", "[S]\r\nplain text\r\n", {{"S", {"plain text"}}}},
        {"a lone '[' is no header", "[S]\r\n[\r\n", {{"S", {"["}}}},
        {"'[]' is a header with an empty name", "[]\r\nA=1\r\n", {{"", {"A=1"}}}},
        {"a header needs brackets at both ends", "[S]\r\n [T]\r\n[U] \r\n",
         {{"S", {" [T]", "[U] "}}}},
        {"brackets inside the name stay", "[a]b]\r\nA=1\r\n", {{"a]b", {"A=1"}}}},
        {"equal names give two entries", "[S]\r\nA=1\r\n[s]\r\nA=2\r\n",
         {{"S", {"A=1"}}, {"s", {"A=2"}}}},
        {"an empty section is kept", "[S]\r\n[T]\r\nA=1\r\n", {{"S", {}}, {"T", {"A=1"}}}},
        {"LF, CR and CR LF end lines", "[S]\nA=1\rB=2\r\nC=3", {{"S", {"A=1", "B=2", "C=3"}}}},
        {"an empty file", "", {}},
    };
    for (const Row &row : rows) {
        const UsrIniFile ini(MakeFile("load.ini", row.file));
        EXPECT_EQ(Describe(SectionsOf(ini)), Describe(row.expected)) << row.what;
        EXPECT_FALSE(ini.Modified()) << row.what;
    }
}

TEST_F(IniFileTest, ReadStringLookupAndQuotes)
{
    const QString path = MakeFile("read.ini",
                                  "[General]\r\n"
                                  "WinWidth=720\r\n"
                                  "WinWidth=999\r\n"
                                  "Key = spaced\r\n"
                                  "Empty=\r\n"
                                  "TwoQuotes=\"\"\r\n"
                                  "Quoted=\"a b\"\r\n"
                                  "OneQuote=\"\r\n"
                                  "OpenQuote=\"abc\r\n"
                                  "FourQuotes=\"\"\"\"\r\n"
                                  "Inner=a\"b\"\r\n"
                                  "Equals=a=b=c\r\n"
                                  "NoEquals\r\n"
                                  "=empty key\r\n"
                                  "[general]\r\n"
                                  "Second=found only in the first\r\n"
                                  "[Other]\r\n"
                                  "WinWidth=1\r\n");
    const UsrIniFile ini(path);
    // Expected values follow the lookup and quote rules of the settings file.
    struct Row {
        QString section, key, expected;
    };
    const Row rows[] = {
        {"General", "WinWidth", "720"},        // first matching line wins
        {"general", "winwidth", "720"},        // letter case ignored
        {"GENERAL", "WINWIDTH", "720"},
        {"Other", "WinWidth", "1"},
        {"General", "Key", "default"},         // the key of "Key = spaced" is "Key "
        {"General", "Key ", " spaced"},
        {"General", "Empty", "default"},       // empty value
        {"General", "TwoQuotes", "default"},   // "" strips to empty
        {"General", "Quoted", "a b"},
        {"General", "OneQuote", "\""},         // a single quote is too short to strip
        {"General", "OpenQuote", "\"abc"},
        {"General", "FourQuotes", "\"\""},     // only one pair goes
        {"General", "Inner", "a\"b\""},
        {"General", "Equals", "a=b=c"},        // the key ends at the first "="
        {"General", "Equals=a", "default"},    // no key holds "="
        {"General", "NoEquals", "default"},    // a line without "=" has no key
        {"General", "", "empty key"},
        {"General", "Second", "default"},      // the second [general] is never searched
        {"General", "Missing", "default"},
        {"Missing", "WinWidth", "default"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ini.ReadString(row.section, row.key, "default"), row.expected)
            << row.section.toStdString() << "/" << row.key.toStdString();
}

TEST(ParseIniInteger, TextForms)
{
    // Decimal with sign, hexadecimal after "$" or "0x"; the platform's
    // conversion rejects trailing characters and values outside 32 bits.
    struct Row {
        const char *text;
        std::optional<std::int32_t> expected;
    };
    const Row rows[] = {
        {"720", 720},
        {"-1", -1},
        {"+5", 5},
        {"0", 0},
        {"007", 7},
        {" 12", 12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$FF", 255},
        {"$ff", 255},
        {"0x10", 16},
        {"0XfF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$FF00000F", -16777201},
        {"-16777201", -16777201},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12 ", std::nullopt},
        {"12a", std::nullopt},
        {"1e3", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"--1", std::nullopt},
        {"$-1", std::nullopt},
        {"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt}, // full-width digits
    };
    for (const Row &row : rows)
        EXPECT_EQ(ParseIniInteger(QString::fromUtf8(row.text)), row.expected) << row.text;
}

TEST_F(IniFileTest, TypedReadsFallBackToTheirDefaults)
{
    const UsrIniFile ini(MakeFile("typed.ini",
                                  "[Option]\r\n"
                                  "Num=42\r\n"
                                  "QuotedNum=\"42\"\r\n"
                                  "Hex=$1F\r\n"
                                  "Text=abc\r\n"
                                  "Empty=\r\n"
                                  "One=1\r\n"
                                  "Zero=0\r\n"
                                  "Two=2\r\n"
                                  "Minus=-1\r\n"
                                  "True=true\r\n"
                                  "Color=-16777201\r\n"
                                  "BadColor=red\r\n"));
    EXPECT_EQ(ini.ReadInteger("Option", "Num", 7), 42);
    EXPECT_EQ(ini.ReadInteger("Option", "QuotedNum", 7), 42);
    EXPECT_EQ(ini.ReadInteger("Option", "Hex", 7), 31);
    EXPECT_EQ(ini.ReadInteger("Option", "Text", 7), 7);
    EXPECT_EQ(ini.ReadInteger("Option", "Empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("Option", "Missing", -3), -3);

    struct BoolRow {
        const char *key;
        bool whenDefaultFalse, whenDefaultTrue;
    };
    const BoolRow bools[] = {
        {"One", true, true},   {"Zero", false, false}, {"Two", true, true},
        {"Minus", true, true}, {"True", false, true},   {"Empty", false, true},
        {"Missing", false, true},
    };
    for (const BoolRow &row : bools) {
        EXPECT_EQ(ini.ReadBool("Option", row.key, false), row.whenDefaultFalse) << row.key;
        EXPECT_EQ(ini.ReadBool("Option", row.key, true), row.whenDefaultTrue) << row.key;
    }

    EXPECT_EQ(ini.ReadColor("Option", "Color", 0), 0xFF00000Fu);
    EXPECT_EQ(ini.ReadColor("Option", "BadColor", 0xFF000005u), 0xFF000005u);
    EXPECT_EQ(ini.ReadColor("Option", "Missing", 0x00C0C0C0u), 0x00C0C0C0u);
}

TEST_F(IniFileTest, WriteSetsModifiedOnlyOnARealChange)
{
    UsrIniFile ini(MakeFile("write.ini", "[General]\r\nWinWidth=720\r\nOther=x\r\n"));
    ini.WriteInteger("General", "WinWidth", 720);
    EXPECT_FALSE(ini.Modified());
    ini.WriteString("general", "winwidth", "720"); // same text but the key's case differs
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.Sections().at(0).lines, QStringList({"winwidth=720", "Other=x"}));

    UsrIniFile second(MakeFile("write2.ini", "[General]\r\nWinWidth=720\r\nOther=x\r\n"));
    second.WriteInteger("General", "WinWidth", 800);
    EXPECT_TRUE(second.Modified());
    EXPECT_EQ(second.Sections().at(0).lines, QStringList({"WinWidth=800", "Other=x"}));
}

TEST_F(IniFileTest, WritePlacesNewKeysAndSections)
{
    UsrIniFile ini(MakeFile("place.ini",
                            "[A]\r\nK=1\r\n[B]\r\nK=2\r\n[a]\r\nK=3\r\n"));
    ini.WriteString("a", "New", "x");         // first [A]
    ini.WriteString("C", "Key", "\"quoted\""); // new section at the end
    ini.WriteString("c", "Key2", "y");
    ini.WriteString("A", "K", "9");           // in place
    EXPECT_TRUE(ini.Modified());
    const QList<SectionRow> expected = {
        {"A", {"K=9", "New=x"}}, {"B", {"K=2"}}, {"a", {"K=3"}}, {"C", {"Key=\"quoted\"", "Key2=y"}},
    };
    EXPECT_EQ(Describe(SectionsOf(ini)), Describe(expected));
    EXPECT_EQ(ini.ReadString("C", "Key", ""), "quoted");
}

TEST_F(IniFileTest, WriteKeepsEveryValueOnOneLine)
{
    const QString path = PathOf("oneline.ini");
    UsrIniFile ini(path);
    ini.WriteString("S", "Sound", "a\r\n[Evil]\nX=1");
    ini.WriteBool("S", "Flag", true);
    ASSERT_TRUE(ini.Save());
    const UsrIniFile back(path);
    EXPECT_EQ(back.Sections().size(), 1);
    EXPECT_EQ(back.ReadString("S", "Sound", ""), "a  [Evil] X=1");
    EXPECT_EQ(back.ReadString("Evil", "X", "none"), "none");
    EXPECT_TRUE(back.ReadBool("S", "Flag", false));
}

TEST_F(IniFileTest, SaveWritesUtf8WithBomAndCrLf)
{
    const QString path = MakeFile("save.ini",
                                  "lost=1\r\n"
                                  ";comment\r\n"
                                  "[General]\r\n"
                                  "\r\n"
                                  "WinWidth=720\r\n"
                                  "[Dup]\r\n"
                                  "A=1\r\n"
                                  "[dup]\r\n"
                                  "A=2\r\n");
    UsrIniFile ini(path);
    ini.WriteString("General", "TabStr1", "予定1");
    ini.WriteInteger("Color", "BackGr", -16777201);
    ASSERT_TRUE(ini.Save());
    EXPECT_FALSE(ini.Modified());
    const QByteArray expected = Bom()
        + QByteArray("[General]\r\nWinWidth=720\r\nTabStr1=")
        + QString("予定1").toUtf8()
        + QByteArray("\r\n\r\n[Dup]\r\nA=1\r\n\r\n[dup]\r\nA=2\r\n\r\n"
                     "[Color]\r\nBackGr=-16777201\r\n\r\n");
    EXPECT_EQ(Bytes(path), expected);
}

TEST_F(IniFileTest, SaveWithoutChangeTouchesNothing)
{
    const QByteArray original = "; keep me\r\n[General]\nWinWidth=720\n";
    const QString path = MakeFile("same.ini", original);
    {
        UsrIniFile ini(path);
        ini.WriteInteger("General", "WinWidth", 720);
        EXPECT_TRUE(ini.Save());
    }
    EXPECT_EQ(Bytes(path), original);

    const QString missing = PathOf("missing.ini");
    UsrIniFile empty(missing);
    EXPECT_TRUE(empty.Save());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(empty.Save(true));
    EXPECT_EQ(Bytes(missing), Bom());
}

TEST_F(IniFileTest, ForcedSaveWritesUnchangedContent)
{
    const QString path = MakeFile("force.ini", ";c\r\n[General]\nWinWidth=720\n");
    UsrIniFile ini(path);
    ASSERT_TRUE(ini.Save(true));
    EXPECT_EQ(Bytes(path), Bom() + "[General]\r\nWinWidth=720\r\n\r\n");
}

TEST_F(IniFileTest, DestructionNeverSaves)
{
    const QByteArray original = "[General]\r\nWinWidth=720\r\n";
    const QString path = MakeFile("nosave.ini", original);
    {
        UsrIniFile ini(path);
        ini.WriteInteger("General", "WinWidth", 1);
        EXPECT_TRUE(ini.Modified());
    }
    EXPECT_EQ(Bytes(path), original);
}

TEST_F(IniFileTest, ShiftJisWithoutBomIsReadAndSavedAsUtf8)
{
    QStringEncoder toShiftJis("CP932");
    ASSERT_TRUE(toShiftJis.isValid());
    const QString text = "[General]\r\nTabStr3=記念日\r\nMemoTitle=メモ\r\n";
    const QByteArray sjis = toShiftJis.encode(text);
    ASSERT_FALSE(toShiftJis.hasError());
    const QString path = MakeFile("sjis.ini", sjis);
    UsrIniFile ini(path);
    EXPECT_EQ(ini.ReadString("General", "TabStr3", ""), "記念日");
    EXPECT_EQ(ini.ReadString("General", "MemoTitle", ""), "メモ");
    ASSERT_TRUE(ini.Save(true));
    EXPECT_EQ(Bytes(path), Bom() + QString("[General]\r\nTabStr3=記念日\r\nMemoTitle=メモ\r\n\r\n").toUtf8());
}

TEST_F(IniFileTest, Utf16WithBomIsRead)
{
    const QString text = "[General]\r\nMemoTitle=メモ\r\n";
    struct Row {
        const char *what;
        QStringConverter::Encoding encoding;
        QByteArray bom;
    };
    const Row rows[] = {
        {"UTF-16 LE", QStringConverter::Utf16LE, QByteArray("\xFF\xFE", 2)},
        {"UTF-16 BE", QStringConverter::Utf16BE, QByteArray("\xFE\xFF", 2)},
    };
    for (const Row &row : rows) {
        QStringEncoder encoder(row.encoding);
        const UsrIniFile ini(MakeFile("utf16.ini", row.bom + QByteArray(encoder.encode(text))));
        EXPECT_EQ(ini.ReadString("general", "memotitle", ""), "メモ") << row.what;
    }
}

TEST_F(IniFileTest, MissingOrUnreadableFileGivesEmptySettings)
{
    const QString paths[] = {PathOf("does-not-exist.ini"), dir.path()};
    for (const QString &path : paths) {
        UsrIniFile ini(path);
        EXPECT_TRUE(ini.Sections().isEmpty()) << path.toStdString();
        EXPECT_FALSE(ini.Modified());
        EXPECT_EQ(ini.ReadInteger("General", "WinWidth", 720), 720);
        EXPECT_EQ(ini.FileName(), path);
    }
}

TEST_F(IniFileTest, ClearAndAddSection)
{
    UsrIniFile ini(MakeFile("clear.ini", "[General]\r\nA=1\r\n"));
    ini.Clear();
    EXPECT_TRUE(ini.Sections().isEmpty());
    EXPECT_EQ(ini.ReadString("General", "A", "gone"), "gone");
    ini.AddSection("X").append("A=2");
    ini.AddSection("x").append("A=3");
    EXPECT_EQ(ini.Sections().size(), 2);
    EXPECT_EQ(ini.ReadString("X", "A", ""), "2");
}

TEST_F(IniFileTest, FailedSaveReportsAndKeepsTheOldFile)
{
    const QByteArray original = "[General]\r\nWinWidth=720\r\n";
    const QString path = MakeFile("fail.ini", original);
    UsrIniFile ini(path);
    ini.WriteString("General", "Big", QString(256 * 1024, QLatin1Char('x')));

    // A file size limit makes the write fail even for a privileged user.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved1 = ini.Save(false, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"fail.ini"}));

    // The memory copy is unchanged and can be saved again.
    ASSERT_TRUE(ini.Save(false, &error));
    EXPECT_EQ(UsrIniFile(path).ReadString("General", "Big", "").size(), 256 * 1024);
}

TEST_F(IniFileTest, SaveIntoAMissingFolderFails)
{
    UsrIniFile ini(PathOf("no/such/folder/settings.ini"));
    ini.WriteInteger("General", "WinWidth", 720);
    QString error;
    EXPECT_FALSE(ini.Save(false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ini.Modified());
}

} // namespace
