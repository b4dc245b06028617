// Damaged and oversized settings files: read without a crash or a hang, keep
// what can be read, lose nothing on the next save.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "settings/UsrIniFile.h"
#include "settings_test_util.h"

namespace {

QByteArray RandomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(byte(generator));
    // Never a byte-order mark by chance: the case is "no mark".
    bytes[0] = 'R';
    return bytes;
}

QByteArray Utf16Le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

struct Expect {
    QString section, key, value;
};

struct Case {
    const char *name; // test name
    const char *what;
    std::function<QByteArray()> make;
    std::function<QList<Expect>()> readable; // keys the damage must not hide
};

QString TenMegabytes()
{
    return QString(10 * 1024 * 1024, QLatin1Char('x'));
}

QList<Case> Cases()
{
    const auto Nothing = [] { return QList<Expect>{}; };
    return {
        {"RandomBetweenSections", "random bytes between good sections",
         [] {
             return QByteArray("[First]\r\nA=1\r\n") + RandomBytes(1 << 20, 7)
                 + "\r\n\r\n[Last]\r\nZ=26\r\n";
         },
         [] { return QList<Expect>{{"First", "A", "1"}, {"Last", "Z", "26"}}; }},
        {"RandomOnly", "random bytes only", [] { return RandomBytes(1 << 20, 11); }, Nothing},
        {"NulBytes", "NUL bytes inside values and lines",
         [] {
             return QByteArray("[General]\r\nA=1\0\0\r\nB=\0x\r\n\0\r\n[Next]\r\nC=3\r\n", 40);
         },
         [] {
             const QString nul(QChar(0));
             return QList<Expect>{
                 {"General", "A", "1" + nul + nul}, {"General", "B", nul + "x"}, {"Next", "C", "3"}};
         }},
        {"OddUtf16", "odd number of UTF-16 bytes",
         [] {
             return QByteArray("\xFF\xFE", 2) + Utf16Le("[S]\r\nA=1\r\nB=メモ\r\n") + QByteArray(1, 'q');
         },
         [] { return QList<Expect>{{"S", "A", "1"}, {"S", "B", "メモ"}}; }},
        {"InvalidUtf8", "invalid UTF-8 after a byte-order mark",
         [] {
             return QByteArray("\xEF\xBB\xBF[S]\r\nA=1\r\nB=\xC3\x28\xFF\xFE\r\n[T]\r\nC=3\r\n");
         },
         [] { return QList<Expect>{{"S", "A", "1"}, {"T", "C", "3"}}; }},
        {"TenMegabyteLine", "a single 10 MB line",
         [] { return QByteArray("[S]\r\nBig=") + TenMegabytes().toLatin1() + "\r\nAfter=1\r\n"; },
         [] { return QList<Expect>{{"S", "Big", TenMegabytes()}, {"S", "After", "1"}}; }},
        {"TenMegabytesNoBreak", "10 MB without a line break", [] { return TenMegabytes().toLatin1(); }, Nothing},
        {"MillionLines", "a million lines",
         [] {
             QByteArray bytes = "[S]\r\n";
             for (int i = 0; i < 1000000; ++i)
                 bytes += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
             return bytes;
         },
         [] { return QList<Expect>{{"S", "K0", "0"}, {"s", "k999999", "999999"}}; }},
        {"ManyHeaders", "many headers",
         [] {
             QByteArray bytes;
             for (int i = 0; i < 200000; ++i)
                 bytes += "[S" + QByteArray::number(i) + "]\nK=" + QByteArray::number(i) + "\n";
             return bytes;
         },
         [] { return QList<Expect>{{"S0", "K", "0"}, {"s199999", "K", "199999"}}; }},
    };
}

class BadInputTest : public SettingsFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(BadInputTest, ReadAndSaveWithoutLoss)
{
    const Case c = Cases().at(GetParam());
    SCOPED_TRACE(c.what);
    const QList<Expect> readable = c.readable();
    const QByteArray original = c.make();
    const QString path = MakeFile("bad.ini", original);

    UsrIniFile ini(path);
    EXPECT_FALSE(ini.Modified());
    for (const Expect &e : readable)
        EXPECT_EQ(ini.ReadString(e.section, e.key, "missing"), e.value)
            << e.section.toStdString() << "/" << e.key.toStdString();
    EXPECT_EQ(ini.ReadInteger("General", "WinWidth", 720), 720);
    EXPECT_EQ(Bytes(path), original) << "reading must not change the file";

    // What was readable survives a save together with the new value.
    const qsizetype sectionCount = ini.Sections().size();
    ini.WriteString("Added", "New", "値");
    QString error;
    ASSERT_TRUE(ini.Save(false, &error)) << error.toStdString();
    const UsrIniFile back(path);
    EXPECT_EQ(back.Sections().size(), sectionCount + 1);
    EXPECT_EQ(back.ReadString("Added", "New", ""), "値");
    for (const Expect &e : readable)
        EXPECT_EQ(back.ReadString(e.section, e.key, "missing"), e.value)
            << "after save: " << e.section.toStdString() << "/" << e.key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputTest, ::testing::Range(0, int(Cases().size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(Cases().at(info.param).name);
                         });

} // namespace
