#include "calendar/ProgramClock.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
QString &DebugTimeText()
{
    static QString text;
    return text;
}
} // namespace

void SetDebugTime(const QString &text)
{
    DebugTimeText() = text;
}

QString DebugTime()
{
    return DebugTimeText();
}

std::optional<DateSerial> ParseDateTimeText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{1,4})[/\-](\d{1,2})[/\-](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<DateSerial> date
        = EncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date)
        return std::nullopt;
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return *date + EncodeTime(hour, minute, second, 0);
}

DateSerial SystemNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return *EncodeDate(d.year(), d.month(), d.day())
        + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

DateSerial CurrentDateTime()
{
    if (!DebugTimeText().isEmpty()) {
        if (const auto fixed = ParseDateTimeText(DebugTimeText()))
            return *fixed;
    }
    return SystemNow();
}

int32_t ProgramVersionNumber()
{
    const QString text = QStringLiteral("%1%2%3")
                             .arg(KALVORAN_VERSION_MAJOR)
                             .arg(KALVORAN_VERSION_MINOR)
                             .arg(KALVORAN_VERSION_PATCH);
    bool ok = false;
    const int32_t value = text.toInt(&ok);
    return ok ? value : 0;
}

QString VersionCaption(int32_t versionNumber)
{
    return QStringLiteral("Version ") + QString::number(versionNumber / 100.0, 'f', 2);
}
