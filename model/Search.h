#pragma once
// The search page without its widgets: the search over the stored notes, the
// result lines, opening a hit, the search-word history and the clipboard text.
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "calendar/DateUtil.h"
#include "data/MessageSink.h"

// Shown with InfoMessage when a search finds nothing.
inline const QString FindNotFoundText = QStringLiteral("見つかりませんでした");

// s without leading and trailing blanks (U+0020), tabs and full-width
// spaces (U+3000).
QString TrimSpaces(QStringView s);

// Puts text at the top of history (most recent first). Duplicates are found
// ignoring letter case: an entry already first stays as it is, one further
// down is moved to the top in the new spelling. The list is not limited here;
// only the first FindHistoryCount entries are saved. Returns false, and
// changes nothing, for an empty text; true means the combo box's text becomes
// text.
bool AddHistory(QStringList &history, const QString &text);

// The result line of a data line: key characters 0-1 (kind), blank, 2-5
// (year), "/", 6-7 (month), "/", 8-9 (day), blank, then the note with every
// stored backslash + "n" shown as "／". The key is the part before the first
// "="; it is cut by position, so an anniversary shows the year 0000 and a
// malformed key leaves short pieces. "0020240305=a\nb" -> "00 2024/03/05 a／b".
QString FindResultLine(QStringView dataLine);

// Every line of dataList, in list order, that contains "=" and holds
// searchText anywhere (ordinal, case-sensitive; key and "=" included, so
// 202403 finds the notes of March 2024). An empty searchText finds nothing.
// The lines are shared with dataList, not copied.
QStringList FindNoteLines(const QStringList &dataList, QStringView searchText);
// Whether needle occurs in haystack, unit for unit (case-sensitive, no
// normalisation): what the search asks of every note, a million times over,
// so it compares eight places at a time where the machine can.
bool ContainsUnits(QStringView haystack, QStringView needle);
// FindResultLine of each of FindNoteLines.
QStringList FindNotes(const QStringList &dataList, QStringView searchText);

struct FindOutcome {
    QString searchText; // the combo box's text after TrimSpaces
    // The data lines found; FindListBox shows FindResultLine of each.
    QStringList hitLines;
    QStringList ResultLines() const;
};

// StartFindActionExecute: trims comboText, searches dataList (and, when
// findMore is given, adds its hits for the trimmed text: the other
// calendars' events as data lines of kind 3), then either shows
// FindNotFoundText through sink (history untouched; the combo box keeps its
// text) or adds the search text to history (the combo box's text becomes
// outcome.searchText).
FindOutcome StartFind(const QStringList &dataList, const QString &comboText,
                      QStringList &history, MessageSink &sink,
                      const std::function<QStringList(const QString &)> &findMore = {});

// Where opening a result line leads.
struct FindTarget {
    int kind = 0;  // 0..3, the tab index of MemRzTabControl (3: an other calendar's event)
    CalDate date;  // a date that exists, for SelectDate
};

// Reads kind (characters 1-2, counted from 1), year (4-7), month (9-10) and
// day (12-13) of a result line; a piece that is not all ASCII digits counts
// as 0. nullopt when the kind is not 0..3, the month or day is 0, or the date
// does not exist. Year 0 (an anniversary) takes selectedYear; 29 February of
// an anniversary in a common year opens on 28 February.
std::optional<FindTarget> FindResultTarget(QStringView resultLine, uint16_t selectedYear);

// FindCopySelActionExecute: the selected line alone, without a line break;
// empty when selectedIndex names no line.
QString FindCopySelText(const QStringList &resultLines, qsizetype selectedIndex);
// FindCopyAllActionExecute: every line followed by CR LF.
QString FindCopyAllText(const QStringList &resultLines);

// Enabled states of StartFindAction, FindCopySelAction and FindCopyAllAction.
inline bool StartFindEnabled(const QString &comboText) { return !comboText.isEmpty(); }
inline bool FindCopySelEnabled(qsizetype selectedIndex, qsizetype lineCount)
{
    return selectedIndex >= 0 && selectedIndex < lineCount;
}
inline bool FindCopyAllEnabled(qsizetype lineCount) { return lineCount > 0; }
