#pragma once
// Japanese public holidays, one year at a time: the holidays of the law in
// force on each date, from 1873, the first year of the solar calendar (the
// pre-war festival days under their names of the time); none before. Later
// years than the laws know keep the law in force today; the equinox days
// come from the sky up to 2999 (see Equinox.h) and are missing after.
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
    // Appends a row; false (and nothing added) when the table is full or the
    // date does not exist in the table's year. Names are cut to 30 units.
    bool AddEntry(int16_t month, int16_t day, const QString &name);
    // Builds the table for the year first when it holds another year. name,
    // when given, receives the holiday's name or the empty text.
    // A year outside 0..65535 is answered with false and leaves the table alone.
    bool IsHoliday(int32_t year, int16_t month, int16_t day, QString *name = nullptr);
    // Index of the first row of that date in the rows held now, or -1.
    int FindEntry(int month, int day) const;

    uint32_t year = 0; // 0 while new and empty
    int32_t count = 0;
    HolidayEntry entries[30];
};
