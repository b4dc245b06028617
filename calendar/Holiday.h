#pragma once
// Japanese public holidays, one year at a time.
#include <cstdint>
#include <QString>

struct HolidayEntry {
    int16_t month = 0;
    int16_t day = 0;
    char16_t name[31] = {}; // NUL-terminated, at most 30 characters
};

class HolidayTable {
public:
    // Empties the table and fills it for the year.
    void BuildYear(uint16_t year);
    void AddEntry(int16_t month, int16_t day, const QString &name);
    // Builds the table for the year first when it holds another year. name,
    // when given, receives the holiday's name or the empty text.
    bool IsHoliday(int32_t year, int16_t month, int16_t day, QString *name = nullptr);

    uint32_t year = 0; // 0 while new and empty
    int32_t count = 0;
    HolidayEntry entries[30];
};
