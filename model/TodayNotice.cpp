#include "model/TodayNotice.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>

#include "calendar/ProgramClock.h"
#include "data/CalendarInfo.h"
#include "data/DayText.h"
#include "data/EntryKey.h"
#include "settings/UsrIniFile.h"

namespace {

const QString LogSection = QStringLiteral("Log");
const QString LogKey = QStringLiteral("LastMsgAction");
const QString PlacementSection = QStringLiteral("TodayMsg");

} // namespace

QString NoticeLineBreaks(const QString &stored)
{
    QString text = stored;
    text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    return text;
}

NoticeTexts TodayNoticeTexts(const CalDate &today, const QStringList &dataList,
                             const DayTextSources &sources)
{
    NoticeTexts texts;
    for (int kind = 0; kind < kNoticeFieldCount; ++kind) {
        // GetDayText itself looks anniversaries up under year 0.
        texts[kind] = NoticeLineBreaks(
            GetDayText(kind, today.year, today.month, today.day, dataList, sources));
    }
    return texts;
}

bool NoticeConditionMet(const NoticeOptions &options, const NoticeTexts &fields,
                        const QString &infoText)
{
    if (options.noCheck)
        return true;
    for (int kind = 0; kind < 3; ++kind) {
        if (options.check[kind] && !fields[kind].isEmpty())
            return true;
    }
    return options.check[3] && !infoText.isEmpty();
}

std::optional<CalDate> NoticeLogDay(const QString &value)
{
    if (value.trimmed().isEmpty())
        return std::nullopt;
    if (const std::optional<DateSerial> serial = ParseDateTimeText(value))
        return DecodeDate(*serial);
    for (const Qt::DateFormat format : {Qt::ISODate, Qt::ISODateWithMs}) {
        const QDateTime parsed = QDateTime::fromString(value.trimmed(), format);
        if (parsed.isValid()) {
            const QDate date = parsed.date();
            if (!IsValidDate(date.year(), date.month(), date.day()))
                return std::nullopt;
            return CalDate{static_cast<uint16_t>(date.year()), static_cast<uint16_t>(date.month()),
                           static_cast<uint16_t>(date.day())};
        }
    }
    return std::nullopt;
}

QString NoticeLogText(DateSerial now)
{
    const CalDate d = DecodeDate(now);
    const TimeOfDay t = DecodeTime(now);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'))
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(t.second, 2, 10, QLatin1Char('0'));
}

bool NoticeShownOn(const QString &logValue, DateSerial now)
{
    const std::optional<CalDate> day = NoticeLogDay(logValue);
    return day && *day == DecodeDate(now);
}

QString ReadNoticeLog(const UsrIniFile &ini)
{
    return ini.ReadString(LogSection, LogKey, QString());
}

void WriteNoticeLog(UsrIniFile &ini, DateSerial now)
{
    ini.WriteString(LogSection, LogKey, NoticeLogText(now));
}

AutoNotice DecideAutoNotice(const NoticeOptions &options, const NoticeTexts &fields,
                            const QString &infoText, const QString &logValue, DateSerial now)
{
    if (!NoticeConditionMet(options, fields, infoText))
        return AutoNotice::Skip;
    if (options.once && NoticeShownOn(logValue, now))
        return AutoNotice::AlreadyShown;
    return AutoNotice::Show;
}

int DimmingOpacity(const QString &text)
{
    const std::optional<std::int32_t> value = ParseIniInteger(text);
    if (!value)
        return 128;
    return std::clamp(*value, 0, 255);
}

QRect DimmingBounds(const QRect &monitor, const QRect &mainWindow)
{
    const QRect inner = monitor.adjusted(1, 1, -1, -1);
    // Right and bottom edges are exclusive here, as the corners are tested.
    auto within = [&mainWindow](int x, int y) {
        return mainWindow.left() <= x && x < mainWindow.left() + mainWindow.width()
               && mainWindow.top() <= y && y < mainWindow.top() + mainWindow.height();
    };
    const int innerRight = inner.left() + inner.width();
    const int innerBottom = inner.top() + inner.height();
    if (within(inner.left(), inner.top()) && within(innerRight, innerBottom))
        return inner;
    return mainWindow;
}

int NoticeMinimumClientHeight(int lineHeight, int moonPanelHeight, int bottomPanelHeight)
{
    return 4 * std::abs(lineHeight) + moonPanelHeight + bottomPanelHeight + 100;
}

std::array<int, 3> NoticeMemoPanelHeights(int infoClientHeight, int lineHeight, int panelBorder,
                                          const NoticeTexts &fields)
{
    const int quarter = (infoClientHeight - 12) / 4;
    const int oneLine = std::abs(lineHeight) + 2 * panelBorder;
    std::array<int, 3> heights{};
    for (int i = 0; i < 3; ++i)
        heights[i] = fields[i].isEmpty() ? oneLine : quarter;
    return heights;
}

std::array<int, 4> NoticePanelHeights(int infoClientHeight, int lineHeight, int panelBorder,
                                      int spacer, const NoticeTexts &fields)
{
    const std::array<int, 3> usual
        = NoticeMemoPanelHeights(infoClientHeight, lineHeight, panelBorder, fields);
    const int oneLine = std::abs(lineHeight) + 2 * panelBorder;
    const int strip = 2 * panelBorder + 2;
    std::array<int, 4> least{};
    for (int i = 0; i < kNoticeFieldCount; ++i)
        least[i] = fields[i].isEmpty() ? strip : oneLine;
    const int area = std::max(0, infoClientHeight - 3 * spacer);
    const int rest = area - usual[0] - usual[1] - usual[2];
    bool usualFits = rest >= least[3];
    for (int i = 0; i < 3; ++i)
        usualFits = usualFits && usual[i] >= least[i];
    if (usualFits)
        return {usual[0], usual[1], usual[2], rest};

    // Short: each panel its least (a line of text, a strip when empty), what
    // is left shared by the panels with text; shorter still, all in proportion.
    std::array<int, 4> heights = least;
    const int leastSum = least[0] + least[1] + least[2] + least[3];
    if (leastSum > area) {
        int given = 0;
        for (int i = 0; i < 3; ++i) {
            heights[i] = leastSum > 0 ? least[i] * area / leastSum : 0;
            given += heights[i];
        }
        heights[3] = area - given;
        return heights;
    }
    int left = area - leastSum;
    int withText = 0;
    for (const QString &field : fields)
        withText += field.isEmpty() ? 0 : 1;
    for (int i = 0; i < kNoticeFieldCount && withText > 0; ++i) {
        if (fields[i].isEmpty())
            continue;
        const int share = left / withText--;
        heights[i] += share;
        left -= share;
    }
    heights[3] += left; // nothing with text: the fourth takes the rest
    return heights;
}

QRect ReadNoticePlacement(const UsrIniFile &ini, int mainLeft, int mainTop)
{
    return QRect(ini.ReadInteger(PlacementSection, QStringLiteral("WinLeft"), mainLeft),
                 ini.ReadInteger(PlacementSection, QStringLiteral("WinTop"), mainTop),
                 ini.ReadInteger(PlacementSection, QStringLiteral("WinWidth"), 320),
                 ini.ReadInteger(PlacementSection, QStringLiteral("WinHeight"), 320));
}

void WriteNoticePlacement(UsrIniFile &ini, const QRect &outer)
{
    ini.WriteInteger(PlacementSection, QStringLiteral("WinTop"), outer.top());
    ini.WriteInteger(PlacementSection, QStringLiteral("WinLeft"), outer.left());
    ini.WriteInteger(PlacementSection, QStringLiteral("WinWidth"), outer.width());
    ini.WriteInteger(PlacementSection, QStringLiteral("WinHeight"), outer.height());
}

QStringList NoticeMoonLines(const MoonInfo &now, const CalDate &today)
{
    QStringList lines;
    lines.append(QString());
    lines.append(FormatDateTime(QStringLiteral("hh:nn "), now.time)
                 + QString::asprintf("月齢 %.2f (%.2f%%", now.age, now.illumination * 100)
                 + WaxingMark(now.phase) + QLatin1Char(')'));
    const DateSerial full = NextPhaseAfterDay(today.year, today.month, today.day, kFullMoon);
    const DateSerial fresh = NextPhaseAfterDay(today.year, today.month, today.day, kNewMoon);
    const QString fullLine = FormatDateTime(QStringLiteral("次の満月 yy/mm/dd hh 時"), full);
    const QString newLine = FormatDateTime(QStringLiteral("次の新月 yy/mm/dd hh 時"), fresh);
    if (full < fresh) {
        lines.append(fullLine);
        lines.append(newLine);
    } else {
        lines.append(newLine);
        lines.append(fullLine);
    }
    return lines;
}
