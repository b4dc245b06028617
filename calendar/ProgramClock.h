#pragma once
// The program clock: local time, unless a fixed test time is set.
#include <cstdint>
#include <optional>
#include <QString>

#include "calendar/DateUtil.h"

// Fixed test time from [Test] DebugTime; empty for the real clock.
void SetDebugTime(const QString &text);
QString DebugTime();

// Parses "yyyy/m/d" with an optional " h:nn" or " h:nn:ss"; nullopt when the
// text is no valid date and time.
std::optional<DateSerial> ParseDateTimeText(const QString &text);

// The system's local date and time as a serial.
DateSerial SystemNow();
// DebugTime when it parses, otherwise the local time.
DateSerial CurrentDateTime();

// Major, minor and patch of the build written one after the other (1.2.3 ->
// 123); 0 when that text is no number.
int32_t ProgramVersionNumber();
// "Version 1.23" for 123.
QString VersionCaption(int32_t versionNumber);
