/*
 * Shows the sync's remote copies as entries of the other-calendars layer and remembers how the
 * user wants them to look. An id made of a fixed prefix and the address ties a copy to its entry,
 * so repeated syncs update the entry instead of adding another. Looks read from the settings file
 * are applied when an entry is first added; later the entry itself holds the user's choice, and
 * SyncedLooksOf collects it for writing back.
 */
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
    // A calendar without a display name is named by its path.
    if (!copy.name.trimmed().isEmpty() && !copy.name.startsWith(QLatin1Char('/')))
        return copy.name.trimmed();
    if (source && !source->CalendarName().trimmed().isEmpty())
        return source->CalendarName().trimmed();
    // Empty parts are skipped, so a slash at the end does not hide the last name; an address
    // without a path is shown whole.
    const QStringList parts = QUrl(copy.url).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? copy.url : QUrl::fromPercentEncoding(parts.constLast().toUtf8());
}

// "#RRGGBB" (servers may add alpha: "#RRGGBBAA", dropped).
std::optional<uint32_t> ShownColor(const QString &color)
{
    if (!color.startsWith(QLatin1Char('#')) || color.size() < 7)
        return std::nullopt;
    bool ok = false;
    // "#3366CCFF" gives 3366CC: the six digits after the mark are read and the rest is ignored.
    const uint rgb = color.mid(1, 6).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return ArgbToTColor(0xFF000000u | rgb);
}

} // namespace

QString SyncedCalendarId(const QString &url)
{
    return kPrefix + url;
}

bool IsSyncedCalendar(const OtherCalendar &calendar)
{
    // The prefix alone is not enough: an entry with a copyPath does not count as the sync's,
    // whatever its id, and so is not removed by PutSyncedCalendars.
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
                        const QList<SyncedLook> &looks)
{
    bool changed = false;
    QStringList ids;
    for (const SyncedCalendar &synced : shown) {
        const QString id = SyncedCalendarId(synced.copy.url);
        ids.append(id);
        const int index = calendars.IndexOf(id);
        if (index >= 0) {
            // For a known calendar a null source means unchanged, so the events held stay and
            // nothing is reported as changed.
            if (synced.source) {
                calendars.list[size_t(index)].source = synced.source;
                changed = true;
            }
            continue;
        }
        OtherCalendar calendar;
        calendar.id = id;
        calendar.source = synced.source;
        calendar.name = ShownName(synced.copy, synced.source.get());
        calendar.color = ShownColor(synced.copy.color);
        calendar.origin = synced.copy.url;
        for (const SyncedLook &look : looks)
            if (look.url == synced.copy.url) {
                if (!look.name.isEmpty())
                    calendar.name = look.name;
                // An empty colour is a choice too and replaces the server's, whereas an empty name
                // leaves the name found above.
                calendar.color = look.color;
                calendar.visible = look.visible;
                break;
            }
        calendars.Put(std::move(calendar));
        changed = true;
    }
    const auto gone = std::remove_if(calendars.list.begin(), calendars.list.end(), [&ids](const OtherCalendar &c) {
        return IsSyncedCalendar(c) && !ids.contains(c.id);
    });
    // Compared before the erase, which invalidates gone.
    changed = changed || gone != calendars.list.end();
    calendars.list.erase(gone, calendars.list.end());
    return changed;
}

bool RemoveSyncedCalendars(OtherCalendars &calendars)
{
    // With nothing shown, every sync calendar counts as gone.
    return PutSyncedCalendars(calendars, {});
}

QList<SyncedLook> ReadSyncedLooks(const UsrIniFile &ini)
{
    QList<SyncedLook> looks;
    // A count of 100 reads as 40 and -3 as 0, which bounds the loop whatever the file says.
    const int count = std::clamp(ini.ReadInteger(kLookSection, QStringLiteral("Count"), 0), 0, kSyncedLookCount);
    for (int n = 1; n <= count; ++n) {
        SyncedLook look;
        look.url = ini.ReadString(kLookSection, Key("Url", n), QString());
        if (look.url.isEmpty())
            continue;
        look.name = ini.ReadString(kLookSection, Key("Name", n), QString());
        bool ok = false;
        const qlonglong color = ini.ReadString(kLookSection, Key("Color", n), QString()).toLongLong(&ok);
        // Empty text fails the conversion and leaves the colour unset, which is how
        // WriteSyncedLooks stores an unset colour.
        if (ok && color >= 0 && color <= 0xFFFFFF)
            look.color = uint32_t(color);
        look.visible = ini.ReadBool(kLookSection, Key("Show", n), true);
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
        ini.WriteString(kLookSection, Key("Color", n), look.color ? QString::number(*look.color) : QString());
        ini.WriteBool(kLookSection, Key("Show", n), look.visible);
    }
    // Rows of an earlier, longer list are not cleared; Count keeps them from being read. After
    // five looks and then three, rows 4 and 5 may remain, but reading stops at 3.
    ini.WriteInteger(kLookSection, QStringLiteral("Count"), count);
}

QList<SyncedLook> SyncedLooksOf(const OtherCalendars &calendars, const QList<SyncedLook> &before)
{
    QList<SyncedLook> looks;
    for (const OtherCalendar &calendar : calendars.list)
        if (IsSyncedCalendar(calendar))
            looks.append(SyncedLook{calendar.origin, calendar.name, calendar.color, calendar.visible});
    // A look already taken from the layer wins over the older one for the same address.
    for (const SyncedLook &look : before)
        if (std::none_of(looks.begin(), looks.end(), [&look](const SyncedLook &l) { return l.url == look.url; }))
            looks.append(look);
    // Since the layer's looks come first, the cut at 40 drops remembered ones before those in use.
    return looks.mid(0, kSyncedLookCount);
}
