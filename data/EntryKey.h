#pragma once
// Entry kinds, entry keys and data lines. A data line is the ten-digit key,
// "=" at character 10, then the note in its stored form: every line break is
// the two characters backslash and "n", nothing else is escaped.
#include <QString>
#include <QStringView>

inline constexpr int kSchedule1Kind = 0;    // "予定1"
inline constexpr int kSchedule2Kind = 1;    // "予定2"
inline constexpr int kAnniversaryKind = 2;  // "記念日", stored with year 0
inline constexpr int kCalendarInfoKind = 3; // "暦情報", composed on demand, never stored
inline constexpr int kEntryKindCount = 4;
inline constexpr qsizetype kEntryKeyLength = 10;

// "%02u%04u%02u%02u" of kind, year, month and day: kind 1 on 2024-03-05 is
// "0120240305". Values wider than their field are written in full, as printf does.
QString EntryKey(unsigned kind, unsigned year, unsigned month, unsigned day);
// "%04u/%02u/%02u", the date key of the calendar information file.
QString InfoDateKey(unsigned year, unsigned month, unsigned day);

// Whether the part of the line before its first "=" equals the key, ignoring
// letter case. A line without "=" has no key.
bool LineHasKey(QStringView line, QStringView key);
// What follows the first "=" of the line; empty when there is no "=".
QStringView LineText(QStringView line);
// The first-line test of a data file: at least 11 characters, "0" first and
// "=" at character 10.
bool LooksLikeDataLine(QStringView line);

// Editor text to stored form: CR LF, lone CR, lone LF, U+2028 and U+2029
// each become backslash + "n", so that a data line never holds a raw line break.
QString ToStoredText(QStringView editorText);
// The same, the very string (no copy) when it holds no line break.
QString ToStoredText(const QString &editorText);
// Stored form to editor text: every backslash + "n" becomes lineBreak.
QString FromStoredText(QStringView storedText, QStringView lineBreak = u"\r\n");
