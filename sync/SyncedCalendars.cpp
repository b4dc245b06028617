#include "sync/SyncedCalendars.h"

#include <algorithm>

#include <QUrl>

#include "settings/Appearance.h"
#include "settings/UsrIniFile.h"

namespace {

const QString kPrefix = QStringLiteral("sync:");
const QString kLookSection = QStringLiteral("SyncShown");

QString Key(const char *name, int n)
{
    return QLatin1String(name) + QString::number(n);
}

// What the calendar calls itself, else its file's, else the last part of
// its address: "work" of ".../user/work/".
QString ShownName(const RemoteCalendar &copy, const CalendarSource *source)
{
    // A calendar without a display name is named by its path, with or
    // without the leading slash (Radicale: "user/calendar").
    const auto bare = [](QStringView path) {
        while (path.startsWith(QLatin1Char('/')))
            path = path.sliced(1);
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path.toString();
    };
    const QString name = copy.name.trimmed();
    if (!name.isEmpty() && !name.startsWith(QLatin1Char('/'))
        && bare(name) != bare(QUrl(copy.url).path(QUrl::FullyDecoded)))
        return name;
    if (source && !source->CalendarName().trimmed().isEmpty())
        return source->CalendarName().trimmed();
    const QStringList parts = QUrl(copy.url).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? copy.url : QUrl::fromPercentEncoding(parts.constLast().toUtf8());
}

// "#RRGGBB" (servers may add alpha: "#RRGGBBAA", dropped).
std::optional<uint32_t> ShownColor(const QString &color)
{
    if (!color.startsWith(QLatin1Char('#')) || color.size() < 7)
        return std::nullopt;
    bool ok = false;
    const uint rgb = color.mid(1, 6).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return ArgbToTColor(0xFF000000u | rgb);
}

// Decimal TColor; empty or anything else: none (the mark's colour slot).
std::optional<uint32_t> ReadColor(const UsrIniFile &ini, const QString &key)
{
    bool ok = false;
    const qlonglong color = ini.ReadString(kLookSection, key, QString()).toLongLong(&ok);
    if (ok && color >= 0 && color <= 0xFFFFFF)
        return uint32_t(color);
    return std::nullopt;
}

QString ColorText(const std::optional<uint32_t> &color)
{
    return color ? QString::number(*color) : QString();
}

} // namespace

QString SyncedCalendarId(const QString &url)
{
    return kPrefix + url;
}

bool IsSyncedCalendar(const OtherCalendar &calendar)
{
    return calendar.copyPath.isEmpty() && calendar.id.startsWith(kPrefix);
}

std::shared_ptr<CalendarSource> SyncedCalendarSource(const RemoteCalendar &copy, QString *error)
{
    QList<QByteArray> objects;
    objects.reserve(copy.objects.size());
    for (const RemoteObject &object : copy.objects)
        objects.append(object.ics);
    return CalendarSource::FromICalendarObjects(objects, error);
}

bool PutSyncedCalendars(OtherCalendars &calendars, const QList<SyncedCalendar> &shown,
                        QList<SyncedLook> *looks)
{
    bool changed = false;
    QStringList ids;
    for (const SyncedCalendar &synced : shown) {
        const QString id = SyncedCalendarId(synced.copy.url);
        ids.append(id);
        SyncedLook *look = nullptr;
        if (looks)
            for (SyncedLook &l : *looks)
                if (l.url == synced.copy.url) {
                    look = &l;
                    break;
                }
        const int index = calendars.IndexOf(id);
        OtherCalendar *known = index >= 0 ? &calendars.list[size_t(index)] : nullptr;
        const CalendarSource *source = synced.source ? synced.source.get()
            : known ? known->source.get() : nullptr;
        const QString serverName = ShownName(synced.copy, source);
        const std::optional<uint32_t> serverColor = ShownColor(synced.copy.color);
        // What the server said before, when known: what the user left as
        // it was then follows the server now.
        const bool before = look && !look->serverName.isEmpty();
        if (known) {
            if (synced.source) {
                known->source = synced.source;
                changed = true;
            }
            if (before && known->name == look->serverName && known->name != serverName) {
                known->name = serverName;
                changed = true;
            }
            if (before && known->color == look->serverColor && known->color != serverColor) {
                known->color = serverColor;
                changed = true;
            }
        } else {
            OtherCalendar calendar;
            calendar.id = id;
            calendar.source = synced.source;
            calendar.name = serverName;
            calendar.color = serverColor;
            calendar.origin = synced.copy.url;
            if (look) {
                if (!look->name.isEmpty() && !(before && look->name == look->serverName))
                    calendar.name = look->name;
                if (!(before && look->color == look->serverColor))
                    calendar.color = look->color;
                calendar.visible = look->visible;
            }
            calendars.Put(std::move(calendar));
            changed = true;
        }
        if (look) {
            look->serverName = serverName;
            look->serverColor = serverColor;
        } else if (looks) {
            const OtherCalendar &now = calendars.list[size_t(calendars.IndexOf(id))];
            looks->append(SyncedLook{now.origin, now.name, now.color, now.visible, serverName, serverColor});
        }
    }
    const auto gone = std::remove_if(calendars.list.begin(), calendars.list.end(), [&ids](const OtherCalendar &c) {
        return IsSyncedCalendar(c) && !ids.contains(c.id);
    });
    changed = changed || gone != calendars.list.end();
    calendars.list.erase(gone, calendars.list.end());
    return changed;
}

bool RemoveSyncedCalendars(OtherCalendars &calendars)
{
    return PutSyncedCalendars(calendars, {});
}

QList<SyncedLook> ReadSyncedLooks(const UsrIniFile &ini)
{
    QList<SyncedLook> looks;
    const int count = std::clamp(ini.ReadInteger(kLookSection, QStringLiteral("Count"), 0), 0, kSyncedLookCount);
    for (int n = 1; n <= count; ++n) {
        SyncedLook look;
        look.url = ini.ReadString(kLookSection, Key("Url", n), QString());
        if (look.url.isEmpty())
            continue;
        look.name = ini.ReadString(kLookSection, Key("Name", n), QString());
        look.color = ReadColor(ini, Key("Color", n));
        look.visible = ini.ReadBool(kLookSection, Key("Show", n), true);
        look.serverName = ini.ReadString(kLookSection, Key("ServerName", n), QString());
        look.serverColor = ReadColor(ini, Key("ServerColor", n));
        looks.append(look);
    }
    return looks;
}

void WriteSyncedLooks(UsrIniFile &ini, const QList<SyncedLook> &looks)
{
    const int count = std::min<int>(int(looks.size()), kSyncedLookCount);
    for (int n = 1; n <= count; ++n) {
        const SyncedLook &look = looks[n - 1];
        ini.WriteString(kLookSection, Key("Url", n), look.url);
        ini.WriteString(kLookSection, Key("Name", n), look.name);
        ini.WriteString(kLookSection, Key("Color", n), ColorText(look.color));
        ini.WriteBool(kLookSection, Key("Show", n), look.visible);
        ini.WriteString(kLookSection, Key("ServerName", n), look.serverName);
        ini.WriteString(kLookSection, Key("ServerColor", n), ColorText(look.serverColor));
    }
    ini.WriteInteger(kLookSection, QStringLiteral("Count"), count);
}

QList<SyncedLook> SyncedLooksOf(const OtherCalendars &calendars, const QList<SyncedLook> &before)
{
    QList<SyncedLook> looks;
    for (const OtherCalendar &calendar : calendars.list) {
        if (!IsSyncedCalendar(calendar))
            continue;
        SyncedLook look{calendar.origin, calendar.name, calendar.color, calendar.visible, {}, {}};
        for (const SyncedLook &was : before)
            if (was.url == look.url) {
                look.serverName = was.serverName;
                look.serverColor = was.serverColor;
                break;
            }
        looks.append(look);
    }
    for (const SyncedLook &look : before)
        if (std::none_of(looks.begin(), looks.end(), [&look](const SyncedLook &l) { return l.url == look.url; }))
            looks.append(look);
    return looks.mid(0, kSyncedLookCount);
}
