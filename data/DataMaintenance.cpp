#include "data/DataMaintenance.h"

#include <QFileInfo>

#include "data/EntryKey.h"
#include "data/TextFile.h"

namespace {

// count characters from position as a decimal number, or fallback when they
// are missing or not all ASCII digits (a sign or blank would let a stray
// line pull the year list back by centuries).
int ReadNumber(QStringView line, qsizetype position, qsizetype count, int fallback)
{
    if (line.size() < position + count)
        return fallback;
    int value = 0;
    for (qsizetype i = position; i < position + count; ++i) {
        const char16_t ch = line.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return fallback;
        value = value * 10 + (ch - u'0');
    }
    return value;
}

int LineKind(QStringView line)
{
    return ReadNumber(line, 0, 2, 99);
}

int LineYear(QStringView line)
{
    return ReadNumber(line, 2, 4, 9999);
}

bool IsMergeableLine(QStringView line)
{
    return line.size() >= 11 && line.at(10) == QLatin1Char('=') && LineKind(line) <= 2;
}

} // namespace

QStringList SaveYearList(const QStringList &dataList, int todayYear)
{
    int earliest = todayYear;
    // As LineKind and LineYear read a line, without a view of each: a
    // million notes are walked at every start.
    for (const QString &line : dataList) {
        if (line.size() < 6)
            continue;
        const QChar *p = line.constData();
        if (p[0] == QLatin1Char('0') && p[1] == QLatin1Char('2'))
            continue; // anniversaries hold no year
        int year = 0;
        bool digits = true;
        for (int i = 2; i < 6 && digits; ++i) {
            const char16_t ch = p[i].unicode();
            digits = ch >= u'0' && ch <= u'9';
            year = year * 10 + (ch - u'0');
        }
        if (digits)
            earliest = std::min(earliest, year);
    }
    QStringList years;
    for (int year = todayYear - 1; year >= earliest; --year)
        years.append(QString::number(year));
    return years;
}

ArchiveSplit SplitForArchive(const QStringList &dataList, int throughYear)
{
    ArchiveSplit split;
    for (const QString &line : dataList) {
        if (LineKind(line) == kAnniversaryKind || LineYear(line) > throughYear)
            split.staying.append(line);
        else
            split.archived.append(line);
    }
    return split;
}

bool ArchivePastYears(ScheduleData &data, const QString &archivePath,
                      const QString &dataFilePath, int throughYear, bool saveUtf8,
                      MessageSink &sink)
{
    FinishLoadDataFile(data);
    if (IsSameFile(archivePath, dataFilePath)) {
        sink.WarningMessage(QStringLiteral("現データと同名のファイルには保存できません"));
        return false;
    }
    ArchiveSplit split = SplitForArchive(data.DataList, throughYear);
    const TextEncoding encoding = saveUtf8 ? TextEncoding::Utf8Bom : TextEncoding::Cp932;
    if (archivePath.isEmpty() || !WriteTextFile(archivePath, split.archived, encoding, nullptr,
                                                   NamedCopyOf(dataFilePath))) {
        sink.ErrorMessage(QStringLiteral("データの保存に失敗しました"));
        return false;
    }
    data.DataList = std::move(split.staying);
    data.DataModified = true;
    sink.InfoMessage(QStringLiteral("整理保存が完了しました"));
    return true;
}

int MergeDataFile(ScheduleData &data, const QString &path, const QLocale &locale)
{
    FinishLoadDataFile(data);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    const TextReadResult read = ReadTextFile(path);
    if (!read.ok)
        return 0;
    int taken = 0;
    QStringList merged = data.DataList;
    for (const QString &line : read.lines)
        if (IsMergeableLine(line)) {
            merged.append(line);
            ++taken;
        }
    if (taken == 0)
        return 0;
    SortDataList(merged, locale);
    JoinSameKeyLines(merged);
    data.DataList = std::move(merged);
    data.DataModified = true;
    return taken;
}

void JoinSameKeyLines(QStringList &lines)
{
    if (lines.size() < 2)
        return;
    QStringList joined;
    joined.reserve(lines.size());
    joined.append(std::move(lines[0]));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString &current = joined.last();
        const QString &next = lines.at(i);
        if (next == current)
            continue;
        if (QStringView(current).first(std::min<qsizetype>(current.size(), kEntryKeyLength))
            == QStringView(next).first(std::min<qsizetype>(next.size(), kEntryKeyLength))) {
            current += QLatin1String("\\n");
            current += QStringView(next).sliced(std::min<qsizetype>(next.size(), kEntryKeyLength + 1));
            continue;
        }
        joined.append(std::move(lines[i]));
    }
    lines = std::move(joined);
}

void ReportMergeResult(int count, MessageSink &sink)
{
    if (count < 1)
        sink.WarningMessage(QStringLiteral("マージするデータがありません"));
    else
        sink.InfoMessage(QStringLiteral("%1個の項目をマージしました").arg(count));
}
