#include "data/CalendarInfo.h"

#include <QFileInfo>

#include "data/EntryKey.h"
#include "data/TextFile.h"

namespace {

constexpr quint32 kNoDate = ~quint32(0);

// year * 10000 + month * 100 + day of a line that begins "yyyy/mm/dd=".
quint32 LineDate(QStringView line)
{
    if (line.size() < 11 || line.at(10) != QLatin1Char('=') || line.at(4) != QLatin1Char('/')
        || line.at(7) != QLatin1Char('/'))
        return kNoDate;
    quint32 value = 0;
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char16_t ch = line.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return kNoDate;
        value = value * 10 + (ch - u'0');
    }
    return value;
}

} // namespace

void CalendarInfoList::Clear()
{
    lines.clear();
    firstLineOfDate.clear();
}

void CalendarInfoList::SetLines(QStringList fileLines)
{
    lines = std::move(fileLines);
    firstLineOfDate.clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const quint32 date = LineDate(lines.at(i));
        if (date != kNoDate && !firstLineOfDate.contains(date))
            firstLineOfDate.insert(date, i);
    }
}

QString CalendarInfoList::Lookup(unsigned year, unsigned month, unsigned day) const
{
    if (lines.isEmpty())
        return QString();
    if (year > 9999 || month > 99 || day > 99) {
        // Keys wider than the indexed form; rare enough for a scan.
        const QString key = InfoDateKey(year, month, day);
        for (const QString &line : lines)
            if (LineHasKey(line, key))
                return line.sliced(key.size() + 1);
        return QString();
    }
    const auto found = firstLineOfDate.constFind(year * 10000 + month * 100 + day);
    if (found == firstLineOfDate.constEnd())
        return QString();
    return lines.at(found.value()).sliced(11);
}

bool LoadInfoFile(CalendarInfoList &list, const QString &path, QString *error)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    TextReadResult read = ReadTextFile(path);
    if (!read.ok) {
        if (error)
            *error = read.error;
        return false;
    }
    list.SetLines(std::move(read.lines));
    return true;
}
