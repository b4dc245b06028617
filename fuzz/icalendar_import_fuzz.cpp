// An iCalendar file of any bytes is imported or refused within the limits;
// an import keeps every note it found, and importing the same file again
// onto its result changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "data/ICalendar.h"

namespace {

// Small limits keep each run short; the refusals they cause are paths too.
ICalendarImportOptions Options()
{
    ICalendarImportOptions options;
    options.horizon = {2027, 12, 31};
    options.maxOccurrences = 20000;
    options.maxNoteBytes = 1 << 20;
    options.maxWork = 2000000;
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList notes = {
        QStringLiteral("0020240305=自分のメモ"),
        QStringLiteral("0200000101=元日"),
    };
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ICalendarImportOptions options = Options();
    const ICalendarImportPlan plan = PlanICalendarImport(bytes, notes, QByteArray(), options);
    if (plan.outcome != ICalendarImportPlan::Outcome::Done)
        return 0;
    for (const QString &note : notes) {
        const QString key = note.first(note.indexOf(QLatin1Char('=')) + 1);
        const QString text = note.sliced(key.size());
        bool kept = false;
        for (const QString &line : plan.dataList)
            kept = kept || (line.startsWith(key) && line.contains(text));
        if (!kept)
            std::abort();
    }
    const ICalendarImportPlan again = PlanICalendarImport(bytes, plan.dataList, plan.record, options);
    if (again.outcome != ICalendarImportPlan::Outcome::Done || again.Changed()
        || again.dataList != plan.dataList)
        std::abort();
    return 0;
}
