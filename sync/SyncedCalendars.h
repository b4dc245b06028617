#pragma once
// The read-only copies a sync keeps (the chosen calendar's events of other
// programs, the other calendars of the account, the subscriptions) as
// calendars of the other-calendars layer. Their events are only shown: they
// never become notes, and no file of the layer holds them.
#include <memory>

#include <QList>
#include <QString>

#include "data/OtherCalendars.h"
#include "sync/SyncEngine.h"

class UsrIniFile;

// The layer's id of the copy of url; ids of this form belong to the sync.
QString SyncedCalendarId(const QString &url);
bool IsSyncedCalendar(const OtherCalendar &calendar);

// The copy's events as one calendar; null with error set when they cannot
// be read. Any thread.
std::shared_ptr<CalendarSource> SyncedCalendarSource(const RemoteCalendar &copy, QString *error = nullptr);

// What the user chose for a sync's calendar in the list of other calendars
// (its name, colour and showing), kept in the settings file, section
// [SyncShown]: Count, and for n = 1 .. Count, Url<n>, Name<n>, Color<n>
// (decimal TColor; empty: the mark's colour slot), Show<n> (1 or 0).
struct SyncedLook {
    QString url;
    QString name;
    std::optional<uint32_t> color;
    bool visible = true;
    friend bool operator==(const SyncedLook &, const SyncedLook &) = default;
};
inline constexpr int kSyncedLookCount = 40;
QList<SyncedLook> ReadSyncedLooks(const UsrIniFile &ini);
void WriteSyncedLooks(UsrIniFile &ini, const QList<SyncedLook> &looks);
// The looks of the sync's calendars in the layer, first, then those of
// before for calendars not in it now (unticked for a while, the sync off).
QList<SyncedLook> SyncedLooksOf(const OtherCalendars &calendars, const QList<SyncedLook> &before);

struct SyncedCalendar {
    RemoteCalendar copy; // its objects are not needed here
    // Parsed anew; null: unchanged since the source the layer holds.
    std::shared_ptr<CalendarSource> source;
};

// Brings the layer's sync calendars in line with shown: new ones added at
// the end as the user chose them before (looks), else with the name and
// colour the server gives them; known ones given their new source (the
// name, colour and showing the user chose kept); those no longer shown
// removed. Calendars of files stay as they are. True when anything changed.
bool PutSyncedCalendars(OtherCalendars &calendars, const QList<SyncedCalendar> &shown,
                        const QList<SyncedLook> &looks = {});
// Removes every sync calendar; true when there was one.
bool RemoveSyncedCalendars(OtherCalendars &calendars);
