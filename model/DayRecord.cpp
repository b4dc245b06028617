/*
 * Passes edited week texts to SetDayText, then drops the flags, so calling again without new
 * typing writes nothing.
 */
#include "model/DayRecord.h"

#include "data/EntryKey.h"
#include "data/ScheduleData.h"

void StoreWeekEdits(QStringList &dataList, std::span<calinf_rec, kWeekCellCount> weekCells,
                    int kind)
{
    for (calinf_rec &cell : weekCells) {
        // Anniversaries go in under year 0, whatever year the cell shows.
        if (cell.edited && kind >= 0 && kind < kEntryKindCount)
            SetDayText(dataList, kind, kind == kAnniversaryKind ? 0 : cell.year, cell.month,
                       cell.day, cell.text[kind]);
        cell.edited = false;
    }
}
