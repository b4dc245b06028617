// The year tables worked out at build time (see koyomi/gen/MakeYearTables.cpp).
#include <iterator>
#include <memory>

#include "Calendar.h"

namespace koyomi {
namespace {

struct StoredMonth {
    long firstDay;
    int number;
    int leap;
};

// At most 14 months overlap a Gregorian year.
struct StoredYear {
    int year;
    int monthCount;
    long monthsEnd;
    StoredMonth months[14];
    long termDay[kTermCount];
    long dohyoFirstDay[4];
    long dohyoLastDay[4];
    long nyubaiDay;
    long hangeshoDay;
    int fixedMonthDropped;
};

constexpr StoredYear kStoredYears[] = {
#include "koyomi_year_tables.inc"
};
static_assert(std::size(kStoredYears) == kLastServedYear - kFirstServedYear + 1);

YearTable Unpacked(const StoredYear &stored)
{
    YearTable table;
    table.year = stored.year;
    for (int i = 0; i < stored.monthCount; ++i)
        table.months.push_back({stored.months[i].firstDay, stored.months[i].number, stored.months[i].leap != 0});
    table.monthsEnd = stored.monthsEnd;
    for (int i = 0; i < kTermCount; ++i)
        table.termDay[i] = stored.termDay[i];
    for (int s = 0; s < 4; ++s) {
        table.dohyoFirstDay[s] = stored.dohyoFirstDay[s];
        table.dohyoLastDay[s] = stored.dohyoLastDay[s];
    }
    table.nyubaiDay = stored.nyubaiDay;
    table.hangeshoDay = stored.hangeshoDay;
    table.fixedMonthDropped = stored.fixedMonthDropped != 0;
    return table;
}

} // namespace

const YearTable *CachedYearTable(int year)
{
    if (year < kFirstServedYear || year > kLastServedYear)
        return nullptr;
    static std::unique_ptr<YearTable> cache[kLastServedYear - kFirstServedYear + 1];
    std::unique_ptr<YearTable> &slot = cache[year - kFirstServedYear];
    if (!slot)
        slot = std::make_unique<YearTable>(Unpacked(kStoredYears[year - kFirstServedYear]));
    return slot.get();
}

} // namespace koyomi
