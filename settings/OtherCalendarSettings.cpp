#include "settings/OtherCalendarSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("OtherCalendars");

QString Key(const char *name, int n)
{
    return QLatin1String(name) + QString::number(n);
}

} // namespace

OtherCalendars ReadOtherCalendars(const UsrIniFile &ini, const QString &folder)
{
    OtherCalendars calendars;
    const int count = std::clamp(ini.ReadInteger(kSection, QStringLiteral("Count"), 0), 0, 1000);
    for (int n = 1; n <= count; ++n) {
        OtherCalendar calendar;
        calendar.name = ini.ReadString(kSection, Key("Name", n), QString());
        calendar.id = ini.ReadString(kSection, Key("File", n), QString());
        // A plain file name of the folder, nothing that leads elsewhere.
        if (calendar.name.isEmpty() || calendar.id.isEmpty() || calendar.id != QFileInfo(calendar.id).fileName()
            || calendar.id.startsWith(QLatin1Char('.')) || calendars.IndexOf(calendar.id) >= 0)
            continue;
        calendar.copyPath = QDir(folder).filePath(calendar.id);
        calendar.origin = ini.ReadString(kSection, Key("Origin", n), QString());
        const QString color = ini.ReadString(kSection, Key("Color", n), QString());
        bool ok = false;
        const qlonglong value = color.toLongLong(&ok);
        if (ok && value >= 0 && value <= 0xFFFFFF)
            calendar.color = uint32_t(value);
        calendar.visible = ini.ReadBool(kSection, Key("Show", n), true);
        calendars.list.push_back(std::move(calendar));
    }
    return calendars;
}

void WriteOtherCalendars(UsrIniFile &ini, const OtherCalendars &calendars)
{
    int n = 0;
    for (const OtherCalendar &calendar : calendars.list) {
        if (calendar.copyPath.isEmpty())
            continue;
        ++n;
        ini.WriteString(kSection, Key("Name", n), calendar.name);
        ini.WriteString(kSection, Key("File", n), calendar.id);
        ini.WriteString(kSection, Key("Origin", n), calendar.origin);
        ini.WriteString(kSection, Key("Color", n),
                        calendar.color ? QString::number(*calendar.color) : QString());
        ini.WriteBool(kSection, Key("Show", n), calendar.visible);
    }
    ini.WriteInteger(kSection, QStringLiteral("Count"), n);
}
