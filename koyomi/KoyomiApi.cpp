// The C interface. The texts are CP932 byte strings, written here as escapes
// with the characters in the comments.
#include "koyomi.h"

#include <cstring>

#include "Astronomy.h"
#include "Calendar.h"

namespace {

using namespace koyomi;

constexpr const char *kRokuyoNames[6] = {
    "\x91\xE5\x88\xC0", // 大安
    "\x90\xD4\x8C\xFB", // 赤口
    "\x90\xE6\x8F\x9F", // 先勝
    "\x97\x46\x88\xF8", // 友引
    "\x90\xE6\x95\x89", // 先負
    "\x95\xA7\x96\xC5", // 仏滅
};

constexpr const char *kStemNames[10] = {
    "\x8D\x62", // 甲
    "\x89\xB3", // 乙
    "\x95\xB8", // 丙
    "\x92\x9A", // 丁
    "\x95\xE8", // 戊
    "\x8C\xC8", // 己
    "\x8D\x4D", // 庚
    "\x90\x68", // 辛
    "\x90\x70", // 壬
    "\xE1\xA1", // 癸
};

constexpr const char *kBranchNames[12] = {
    "\x8E\x71", // 子
    "\x89\x4E", // 丑
    "\x93\xD0", // 寅
    "\x89\x4B", // 卯
    "\x92\x43", // 辰
    "\x96\xA4", // 巳
    "\x8C\xDF", // 午
    "\x96\xA2", // 未
    "\x90\x5C", // 申
    "\x93\xD1", // 酉
    "\x9C\xFA", // 戌
    "\x88\xE5", // 亥
};

// In the order of Calendar.h: the sun at 285 + 15 i degrees.
constexpr const char *kTermNames[kTermCount] = {
    "\x8F\xAC\x8A\xA6", // 小寒
    "\x91\xE5\x8A\xA6", // 大寒
    "\x97\xA7\x8F\x74", // 立春
    "\x89\x4A\x90\x85", // 雨水
    "\x8C\x5B\xE5\xAD", // 啓蟄
    "\x8F\x74\x95\xAA", // 春分
    "\x90\xB4\x96\xBE", // 清明
    "\x8D\x92\x89\x4A", // 穀雨
    "\x97\xA7\x89\xC4", // 立夏
    "\x8F\xAC\x96\x9E", // 小満
    "\xE4\x8A\x8E\xED", // 芒種
    "\x89\xC4\x8E\x8A", // 夏至
    "\x8F\xAC\x8F\x8B", // 小暑
    "\x91\xE5\x8F\x8B", // 大暑
    "\x97\xA7\x8F\x48", // 立秋
    "\x8F\x88\x8F\x8B", // 処暑
    "\x94\x92\x98\x49", // 白露
    "\x8F\x48\x95\xAA", // 秋分
    "\x8A\xA6\x98\x49", // 寒露
    "\x91\x9A\x8D\x7E", // 霜降
    "\x97\xA7\x93\x7E", // 立冬
    "\x8F\xAC\x90\xE1", // 小雪
    "\x91\xE5\x90\xE1", // 大雪
    "\x93\x7E\x8E\x8A", // 冬至
};

constexpr const char *kDohyoName = "\x93\x79\x97\x70"; // 土用
constexpr const char *kNoTermName = "\x81\x7C\x81\x7C"; // －－

// The set date; table is null when none is set.
struct SetDate {
    const YearTable *table = nullptr;
    int year = 0;
    int month = 0;
    int day = 0;
    long dayNumber = 0;
};

SetDate current;
char cycleText[8];

bool IsValidCivilDate(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1)
        return false;
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leapYear = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leapYear ? 1 : 0);
}

void Store(int32_t *target, int32_t value)
{
    if (target)
        *target = value;
}

} // namespace

extern "C" {

void SetdataDll(double, double, int32_t, int32_t, int32_t year, int32_t month, int32_t day, int32_t *)
{
    current = SetDate{};
    if (year < kFirstServedYear || year > kLastServedYear || !IsValidCivilDate(year, month, day))
        return;
    current.table = CachedYearTable(year);
    current.year = year;
    current.month = month;
    current.day = day;
    current.dayNumber = DayNumberFromCivil(year, month, day);
}

const char *RokuyoDll(int32_t *lunarMonth, int32_t *lunarDay, int32_t *)
{
    if (!current.table) {
        Store(lunarMonth, 0);
        Store(lunarDay, 0);
        return "";
    }
    const LunarDate date = LunarDateOf(*current.table, current.dayNumber);
    Store(lunarMonth, date.month);
    Store(lunarDay, date.day);
    const int number = date.month < 0 ? -date.month : date.month;
    return kRokuyoNames[(number + date.day) % 6];
}

const char *EtoDll(int32_t which, int32_t *stemIndex, int32_t *)
{
    if (!current.table || (which != 1 && which != 3)) {
        Store(stemIndex, -1);
        return "";
    }
    const int index = which == 1 ? YearSexagenaryIndex(*current.table, current.dayNumber)
                                 : SexagenaryIndex(current.dayNumber);
    Store(stemIndex, index % 10);
    std::strcpy(cycleText, kStemNames[index % 10]);
    std::strcat(cycleText, kBranchNames[index % 12]);
    return cycleText;
}

const char *SekkiDll(int32_t *, int32_t *termState, int32_t *)
{
    if (!current.table) {
        Store(termState, 0);
        return "";
    }
    Store(termState, current.year);
    const int term = TermOf(*current.table, current.dayNumber);
    if (term >= 0)
        return kTermNames[term];
    return IsDohyo(*current.table, current.dayNumber) ? kDohyoName : kNoTermName;
}

int32_t KisetuDll(int32_t which, int32_t *termState)
{
    const int year = termState ? *termState : current.year;
    const YearTable *table = CachedYearTable(year);
    if (!table)
        return 0;
    long dayNumber;
    switch (which) {
    case 1: dayNumber = table->termDay[kRisshunTerm]; break;
    case 2: dayNumber = table->termDay[kVernalEquinoxTerm]; break;
    case 3: dayNumber = table->termDay[kAutumnalEquinoxTerm]; break;
    case 4: dayNumber = table->nyubaiDay; break;
    case 5: dayNumber = table->hangeshoDay; break;
    default: return 0;
    }
    int y, m, d;
    CivilFromDayNumber(dayNumber, y, m, d);
    return d;
}

} // extern "C"
