#pragma once
// The other calendars the user added, in the settings file: section
// [OtherCalendars] with Count and, for n = 1 .. Count, Name<n>, File<n> (the
// copy's file name in the calendars folder), Origin<n> (the file it was added
// from), Color<n> (decimal TColor of its mark; empty: the mark's colour
// slot) and Show<n> (1 or 0).
#include <QString>

#include "data/OtherCalendars.h"
#include "settings/UsrIniFile.h"

// Calendars without their sources (LoadCalendarCopies reads them); entries
// without a name or whose file is no plain name in folder are left out.
OtherCalendars ReadOtherCalendars(const UsrIniFile &ini, const QString &folder);
// The calendars that have a copy; those a sync fills keep their own state.
void WriteOtherCalendars(UsrIniFile &ini, const OtherCalendars &calendars);
