#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/CalendarInfo.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

TEST(CalendarInfo, LookupTakesTheFirstZeroPaddedKey)
{
    CalendarInfoList info;
    EXPECT_TRUE(info.IsEmpty());
    EXPECT_EQ(info.Lookup(2024, 3, 5), QString());
    info.SetLines({u"2024/3/5=never"_s, u"no equals sign"_s, u"2024/03/05=花見"_s,
                   u"2024/03/05=second"_s, u"2024/03/06=a\\nb=c"_s, u"2024/03/07="_s,
                   u"10000/01/01=far"_s, u"２０２４/03/08=wide"_s, u" 2024/03/09=blank"_s});
    // Expected values from the calendar information edge cases.
    struct Row { unsigned y, m, d; QString text; };
    const Row rows[] = {
        {2024, 3, 5, u"花見"_s},
        {2025, 3, 5, u""_s},            // no yearly entries
        {2024, 3, 6, u"a\\nb=c"_s},     // everything after the first "=", unchanged
        {2024, 3, 7, u""_s},
        {10000, 1, 1, u"far"_s},        // a key wider than ten characters
        {2024, 3, 8, u""_s},
        {2024, 3, 9, u""_s},
    };
    for (const Row &r : rows)
        EXPECT_EQ(info.Lookup(r.y, r.m, r.d), r.text) << r.y << "-" << r.m << "-" << r.d;
    EXPECT_EQ(info.Lines().size(), 9); // lines that never match stay
    info.Clear();
    EXPECT_TRUE(info.IsEmpty());
    EXPECT_EQ(info.Lookup(2024, 3, 5), QString());
}

TEST(CalendarInfo, LoadReplacesOnlyWhenTheFileExists)
{
    QTemporaryDir dir;
    CalendarInfoList info;
    info.SetLines({u"2024/01/01=old"_s});
    EXPECT_FALSE(LoadInfoFile(info, dir.filePath("missing.txt")));
    EXPECT_FALSE(LoadInfoFile(info, QString()));
    QString error;
    EXPECT_FALSE(LoadInfoFile(info, dir.path(), &error)); // a folder cannot be read
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(info.Lookup(2024, 1, 1), u"old"_s);

    const QString path = dir.filePath("info.txt");
    ASSERT_TRUE(WriteBytes(path, QByteArray("\xEF\xBB\xBF") + u"2024/03/05=花見\n"_s.toUtf8()));
    EXPECT_TRUE(LoadInfoFile(info, path));
    EXPECT_EQ(info.Lookup(2024, 3, 5), u"花見"_s);
    EXPECT_EQ(info.Lookup(2024, 1, 1), QString());
}

} // namespace
