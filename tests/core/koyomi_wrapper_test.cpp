#include <gtest/gtest.h>

#include <dlfcn.h>

#include <list>
#include <memory>

#include <QFileInfo>
#include <QStringEncoder>

#include "calendar/Koyomi.h"

namespace {

// The tests and libkoyomi.so are built into the same folder.
QString BinFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// Must match tests/fakekoyomi/fake_koyomi.cpp.
struct FakeKoyomiAnswers {
    int32_t lunarMonth = 1;
    int32_t lunarDay = 1;
    const char *rokuyo = "";
    const char *cycle = "";
    int32_t stem = 0;
    const char *term = "";
    int32_t risshunDay = 4;
    int32_t vernalDay = 20;
    int32_t autumnalDay = 23;
    int32_t equinoxStem = 0;
    int32_t setMonth = 0;
    int32_t setDay = 0;
    int32_t setdataCalls = 0;
    const char *yearCycle = "";
    int32_t nyubaiDay = 0;
    int32_t hangeshoDay = 0;
};

TEST(KoyomiUnit, LoadsTheLibraryBesideTheExecutable)
{
    KoyomiUnit unit;
    EXPECT_TRUE(unit.Ready);
    EXPECT_TRUE(unit.ErrorText.isEmpty());
    EXPECT_DOUBLE_EQ(unit.Latitude, 35.68);
    EXPECT_DOUBLE_EQ(unit.Longitude, 139.75);
}

TEST(KoyomiUnit, LinesFromTheRealLibrary)
{
    // Expected lines: lunar dates counted from the JST days of the new moons
    // (2023-12-13, 2024-01-11, 02-10, 03-10, ... 09-03, 10-03; 2016-03-09;
    // 2025-09-22; 1974-12-14, the eclipse new moon of 12-13 UT);
    // the sexagenary day counted from 甲子 on 2024-01-01; rokuyo (month + day)
    // mod 6; 春分 2024-03-20, 秋分 2024-09-22, 立春 2024-02-04, so 節分 02-03,
    // 八十八夜 05-01, 二百十日 08-31, 彼岸 03-17..03-23 and 09-19..09-25,
    // 社日 on the 戊 days 03-15 and 09-21.
    KoyomiUnit unit(BinFolder() + QStringLiteral("/libkoyomi.so"));
    ASSERT_TRUE(unit.Ready) << unit.ErrorText.toStdString();
    struct Row {
        int year, month, day;
        const char *line;
    };
    const Row rows[] = {
        {2024, 1, 1, "11月20日 甲子 赤口"},
        {2024, 2, 10, " 1月 1日 甲辰 先勝"},
        {2024, 2, 3, "12月24日 丁酉 大安 節分"}, // 土用 by the library, 節分 wins
        {2024, 1, 25, "12月15日 戊子 友引 冬土用"},
        {2024, 2, 1, "12月22日 乙未 先負 土用"}, // 土用 outside its month stays plain
        {2024, 4, 25, " 3月17日 己未 先勝 春土用"},
        {2024, 7, 25, " 6月20日 庚寅 先勝 夏土用"},
        {2024, 8, 1, " 6月27日 丁酉 友引 土用"},
        {2024, 10, 25, " 9月23日 壬戌 先勝 秋土用"},
        {2024, 5, 1, " 3月23日 乙丑 先勝 八十八夜"},
        {2024, 8, 31, " 7月28日 丁卯 仏滅 二百十日"},
        {2024, 3, 15, " 2月 6日 戊寅 先勝 春社日"},
        {2024, 3, 17, " 2月 8日 庚辰 先負 春彼岸入"},
        {2024, 3, 20, " 2月11日 癸未 赤口 春分"},
        {2024, 3, 23, " 2月14日 丙戌 先負 春彼岸明"},
        {2024, 9, 19, " 8月17日 丙戌 赤口 秋彼岸入"},
        {2024, 9, 21, " 8月19日 戊子 友引 秋社日"},
        {2024, 9, 25, " 8月23日 壬辰 赤口 秋彼岸明"},
        // 入梅 and 半夏生 when the sun reaches 80 and 100 degrees (暦要項
        // 2024: 06-10, 07-01; PyEphem 18:33 and 17:31 JST); 二百二十日 is
        // 立春 + 219 days; the year's cycle turns at 立春: 甲辰 ((2024 - 4)
        // mod 60 = 40). New moons 06-06, 07-06 (so 07-01 is 5月26日), 09-03.
        {2024, 2, 4, "12月25日 戊戌 赤口 立春 甲辰年"},
        {2024, 6, 10, " 5月 5日 乙巳 先負 入梅"},
        {2024, 7, 1, " 5月26日 丙寅 赤口 半夏生"},
        {2024, 9, 10, " 8月 8日 丁丑 先負 二百二十日"},
        // 2016: 春分 03-20 is a 辛 day, so its 戊 day is the first day of 彼岸.
        {2016, 3, 17, " 2月 9日 戊戌 仏滅 春彼岸入 春社日"},
        // 2025: 秋分 09-23 is an 乙 day, so its 戊 day is the last day of 彼岸.
        {2025, 9, 26, " 8月 5日 戊戌 赤口 秋彼岸明 秋社日"},
        {2033, 12, 22, "閏11月 1日 丁未 大安"},
        {1975, 1, 1, "11月19日 丁未 大安"},
        // The first and last days served. New moons 1900-01-01 22:51 and
        // 2100-12-31 08:58 JST; 旧正月 1900-01-31 (the published 1900..2100
        // lunar table, jjonline/calendar.js, whose 1899 12th month thus has
        // 30 days) and 2100 months of 30, 30, 29, 30, 29, 30, 29, 30, 29, 29,
        // 30 days from 2100-02-09 in the same table, so 2100-12-31 opens the
        // 12th month; the cycle day is (JDN + 49) mod 60: 甲戌 and 丁未.
        {1900, 1, 1, "12月 1日 甲戌 赤口"},
        {2100, 12, 31, "12月 1日 丁未 赤口"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(unit.OldCalendarText(r.year, r.month, r.day).toStdString(), r.line)
            << r.year << "-" << r.month << "-" << r.day;
    EXPECT_FALSE(unit.OldCalendarText(2050, 12, 31).isEmpty());
    EXPECT_FALSE(unit.OldCalendarText(1974, 12, 31).isEmpty());
    EXPECT_FALSE(unit.OldCalendarText(2051, 1, 1).isEmpty());
    EXPECT_TRUE(unit.OldCalendarText(1899, 12, 31).isEmpty());
    EXPECT_TRUE(unit.OldCalendarText(2101, 1, 1).isEmpty());
    EXPECT_TRUE(unit.OldCalendarText(2024, 2, 30).isEmpty());
}

TEST(KoyomiUnit, MissingLibrary)
{
    KoyomiUnit unit(BinFolder() + QStringLiteral("/no-such-libkoyomi.so"));
    EXPECT_FALSE(unit.Ready);
    EXPECT_EQ(unit.ErrorText, QStringLiteral("DLLが読み込めません"));
    EXPECT_TRUE(unit.OldCalendarText(2024, 1, 1).isEmpty());
}

TEST(KoyomiUnit, LibraryWithoutAnEntryPoint)
{
    KoyomiUnit unit(BinFolder() + QStringLiteral("/libbroken_koyomi.so"));
    EXPECT_FALSE(unit.Ready);
    EXPECT_EQ(unit.ErrorText, QStringLiteral("koyomi.dllの初期化に失敗しました"));
    EXPECT_TRUE(unit.OldCalendarText(2024, 1, 1).isEmpty());
}

// Drives the wrapper with scripted library answers.
class KoyomiUnitWithFake : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit = std::make_unique<KoyomiUnit>(path);
        ASSERT_TRUE(unit->Ready);
        handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        auto fake = reinterpret_cast<FakeKoyomiAnswers *(*)()>(dlsym(handle, "FakeKoyomi"));
        ASSERT_NE(fake, nullptr);
        answers = fake();
        *answers = FakeKoyomiAnswers{};
        Set(answers->rokuyo, "大安");
        Set(answers->cycle, "甲子");
        Set(answers->term, "－－");
    }
    void TearDown() override
    {
        unit.reset();
        if (handle)
            dlclose(handle);
    }
    // Stores the CP932 bytes of a text for the fake to hand out.
    void Set(const char *&field, const char *utf8)
    {
        QStringEncoder encoder("CP932");
        storage.push_back(QByteArray(encoder.encode(QString::fromUtf8(utf8))));
        field = storage.back().constData();
    }

    const QString path = BinFolder() + QStringLiteral("/libfake_koyomi.so");
    std::unique_ptr<KoyomiUnit> unit;
    void *handle = nullptr;
    FakeKoyomiAnswers *answers = nullptr;
    std::list<QByteArray> storage;
};

TEST_F(KoyomiUnitWithFake, Layout)
{
    answers->lunarMonth = 2;
    answers->lunarDay = 5;
    EXPECT_EQ(unit->OldCalendarText(2024, 6, 10), QStringLiteral(" 2月 5日 甲子 大安"));
    answers->lunarMonth = -4;
    answers->lunarDay = 15;
    EXPECT_EQ(unit->OldCalendarText(2024, 6, 10), QStringLiteral("閏4月15日 甲子 大安"));
    answers->lunarMonth = 11;
    answers->lunarDay = 3;
    EXPECT_EQ(unit->OldCalendarText(2024, 6, 10), QStringLiteral("11月 3日 甲子 大安"));
}

TEST_F(KoyomiUnitWithFake, LookAlikeStems)
{
    Set(answers->cycle, "葵卯");
    EXPECT_EQ(unit->OldCalendarText(2024, 6, 10), QStringLiteral(" 1月 1日 癸卯 大安"));
    Set(answers->cycle, "戌辰");
    EXPECT_EQ(unit->OldCalendarText(2024, 6, 10), QStringLiteral(" 1月 1日 戊辰 大安"));
}

TEST_F(KoyomiUnitWithFake, SeasonalDays)
{
    Set(answers->term, "土用");
    EXPECT_EQ(unit->OldCalendarText(2024, 7, 25), QStringLiteral(" 1月 1日 甲子 大安 夏土用"));
    EXPECT_EQ(unit->OldCalendarText(2024, 8, 2), QStringLiteral(" 1月 1日 甲子 大安 土用"));
    // The counted days replace whatever the library named.
    Set(answers->term, "大寒");
    answers->risshunDay = 5;
    EXPECT_EQ(unit->OldCalendarText(2024, 2, 4), QStringLiteral(" 1月 1日 甲子 大安 節分"));
    EXPECT_EQ(unit->OldCalendarText(2024, 5, 2), QStringLiteral(" 1月 1日 甲子 大安 八十八夜"));
    EXPECT_EQ(unit->OldCalendarText(2024, 9, 1), QStringLiteral(" 1月 1日 甲子 大安 二百十日"));
    EXPECT_EQ(unit->OldCalendarText(2024, 2, 5), QStringLiteral(" 1月 1日 甲子 大安 大寒"));
    // Equinox on March 20 whose cycle day is 辛 (7): 戊 falls on the 17th.
    Set(answers->term, "－－");
    answers->vernalDay = 20;
    answers->equinoxStem = 7;
    EXPECT_EQ(unit->OldCalendarText(2024, 3, 17), QStringLiteral(" 1月 1日 甲子 大安 春彼岸入 春社日"));
    EXPECT_EQ(unit->OldCalendarText(2024, 3, 23), QStringLiteral(" 1月 1日 甲子 大安 春彼岸明"));
    EXPECT_EQ(unit->OldCalendarText(2024, 3, 18), QStringLiteral(" 1月 1日 甲子 大安"));
    answers->autumnalDay = 22;
    answers->equinoxStem = 0; // 甲: 戊 four days later
    EXPECT_EQ(unit->OldCalendarText(2024, 9, 26), QStringLiteral(" 1月 1日 甲子 大安 秋社日"));
    EXPECT_EQ(unit->OldCalendarText(2024, 9, 19), QStringLiteral(" 1月 1日 甲子 大安 秋彼岸入"));
}

TEST_F(KoyomiUnitWithFake, DaysOfTheRainySeasonAndTheYearsCycle)
{
    answers->risshunDay = 4;
    answers->nyubaiDay = 11;
    answers->hangeshoDay = 2;
    Set(answers->yearCycle, "甲辰");
    struct Row {
        int month, day;
        const char *term; // the library's answer
        const char *line;
    };
    const Row rows[] = {
        // 立春 names the year that begins; so does a 立春 the library did not name.
        {2, 4, "立春", " 1月 1日 甲子 大安 立春 甲辰年"},
        {2, 4, "－－", " 1月 1日 甲子 大安 甲辰年"},
        {2, 5, "－－", " 1月 1日 甲子 大安"},
        // 立春 + 219 days, counted as 二百十日 is.
        {9, 10, "－－", " 1月 1日 甲子 大安 二百二十日"},
        {9, 9, "－－", " 1月 1日 甲子 大安"},
        {9, 11, "－－", " 1月 1日 甲子 大安"},
        // The days of the library's KisetuDll 4 and 5, in their months only;
        // they replace what the library named, as the counted days do.
        {6, 11, "芒種", " 1月 1日 甲子 大安 入梅"},
        {6, 10, "－－", " 1月 1日 甲子 大安"},
        {7, 2, "－－", " 1月 1日 甲子 大安 半夏生"},
        {6, 2, "－－", " 1月 1日 甲子 大安"},
        {8, 2, "土用", " 1月 1日 甲子 大安 土用"},
    };
    for (const Row &r : rows) {
        Set(answers->term, r.term);
        EXPECT_EQ(unit->OldCalendarText(2024, r.month, r.day).toStdString(), r.line)
            << r.month << "-" << r.day;
    }
    // The look-alike stems are mended in the year's name too.
    Set(answers->term, "立春");
    Set(answers->yearCycle, "葵卯");
    EXPECT_EQ(unit->OldCalendarText(2024, 2, 4), QStringLiteral(" 1月 1日 甲子 大安 立春 癸卯年"));
    // A library without these answers adds nothing.
    Set(answers->yearCycle, "");
    answers->nyubaiDay = 0;
    answers->hangeshoDay = 0;
    EXPECT_EQ(unit->OldCalendarText(2024, 2, 4), QStringLiteral(" 1月 1日 甲子 大安 立春"));
    Set(answers->term, "－－");
    EXPECT_EQ(unit->OldCalendarText(2024, 6, 11), QStringLiteral(" 1月 1日 甲子 大安"));
    EXPECT_EQ(unit->OldCalendarText(2024, 7, 2), QStringLiteral(" 1月 1日 甲子 大安"));
}

TEST_F(KoyomiUnitWithFake, YearsOutsideTheRangeDoNotCallTheLibrary)
{
    // The library serves 1900-01-01 .. 2100-12-31; the years between the
    // old bounds 1975 and 2050 and the new ones are served too.
    struct Row {
        int year, month, day;
        bool served;
    };
    const Row rows[] = {
        {1899, 12, 31, false}, {1900, 1, 1, true}, {1938, 5, 10, true}, {1974, 12, 31, true},
        {2051, 1, 1, true},    {2060, 8, 1, true}, {2100, 12, 31, true}, {2101, 1, 1, false},
    };
    for (const Row &r : rows) {
        answers->setdataCalls = 0;
        const QString text = unit->OldCalendarText(r.year, r.month, r.day);
        EXPECT_EQ(text.isEmpty(), !r.served) << r.year << "-" << r.month << "-" << r.day;
        EXPECT_EQ(answers->setdataCalls > 0, r.served) << r.year << "-" << r.month << "-" << r.day;
    }
}

} // namespace

namespace {

bool LibraryLoaded(const QString &path)
{
    void *handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

TEST(KoyomiUnit, TwoUnitsShareTheLibraryUntilTheLastGoes)
{
    // Expected line as in LinesFromTheRealLibrary.
    const QString expected = QStringLiteral("11月20日 甲子 赤口");
    const struct {
        const char *name;
        QString firstPath, secondPath;
    } rows[] = {
        {"same path", BinFolder() + QStringLiteral("/libkoyomi.so"),
         BinFolder() + QStringLiteral("/libkoyomi.so")},
        {"default and explicit", QString(), BinFolder() + QStringLiteral("/libkoyomi.so")},
        {"explicit and default", BinFolder() + QStringLiteral("/libkoyomi.so"), QString()},
    };
    const QString library = BinFolder() + QStringLiteral("/libkoyomi.so");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto first = std::make_unique<KoyomiUnit>(row.firstPath);
        auto second = std::make_unique<KoyomiUnit>(row.secondPath);
        ASSERT_TRUE(first->Ready);
        ASSERT_TRUE(second->Ready);
        first.reset();
        // The second unit still calls into the library after the first went.
        EXPECT_TRUE(LibraryLoaded(library));
        EXPECT_EQ(second->OldCalendarText(2024, 1, 1), expected);
        second.reset();
        EXPECT_FALSE(LibraryLoaded(library));
    }
}
