#pragma once
// libkoyomi.so: the old lunisolar calendar of Japan (天保暦 rules as the
// national almanac applies them today), the sexagenary day, the rokuyo and the
// 24 solar terms with the 土用 periods, for Japanese standard time (UTC+9).
//
// Not thread-safe: SetdataDll sets the date that the following calls
// describe. Every returned text is a NUL-terminated CP932 byte string that
// stays valid until the next call into the library. Pointer arguments may be
// null; nothing is then written through them.
//
// Years 1900..2100 are served, from tables worked out when the library was
// built (see Calendar.h).
#include <stdint.h>

#if defined(__GNUC__)
#define KOYOMI_EXPORT __attribute__((visibility("default")))
#else
#define KOYOMI_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Sets the Gregorian date (JST civil day) that the following calls describe.
// latitude/longitude (degrees north/east) and the two zeros are accepted for
// the callers' sake and do not change any answer. A date that does not exist
// or lies outside 1900..2100 clears the set date: the queries then answer
// with their error values. scratch is not touched.
KOYOMI_EXPORT void SetdataDll(double latitude, double longitude, int32_t zero1, int32_t zero2,
                              int32_t year, int32_t month, int32_t day, int32_t *scratch);

// Rokuyo name of the set day ("大安", "赤口", "先勝", "友引", "先負", "仏滅").
// Writes the lunisolar month 1..12 (-m for the leap month m) and day 1..30.
// Without a set date: "" and 0, 0.
KOYOMI_EXPORT const char *RokuyoDll(int32_t *lunarMonth, int32_t *lunarDay, int32_t *scratch);

// which = 3: sexagenary name of the set day, stem first ("甲子" .. "癸亥"),
// and its stem index 0 (甲) .. 9 (癸); which = 1: the same of the set day's
// year, which turns at 立春 as in the almanac. Any other which, or no set
// date: "" and -1. unused is not touched.
KOYOMI_EXPORT const char *EtoDll(int32_t which, int32_t *stemIndex, int32_t *unused);

// Name of the solar term whose moment falls on the set day; otherwise "土用"
// from the day the sun reaches 297, 27, 117 or 207 degrees up to the day
// before the next 立春, 立夏, 立秋 or 立冬; otherwise "－－". Writes the set
// year into termState for KisetuDll. Without a set date: "" and 0.
KOYOMI_EXPORT const char *SekkiDll(int32_t *scratch, int32_t *termState, int32_t *unused);

// Day of the month of 立春 in February (which = 1), of the vernal equinox in
// March (2), of the autumnal equinox in September (3), of 入梅 in June (4,
// the sun at 80 degrees) or of 半夏生 in July (5, at 100 degrees), for the
// year held in termState (as SekkiDll wrote it; the set year when termState
// is null). 0 for any other which or a year outside 1900..2100.
KOYOMI_EXPORT int32_t KisetuDll(int32_t which, int32_t *termState);

#ifdef __cplusplus
}
#endif
