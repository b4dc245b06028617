#pragma once
// A look at a few lines of a large text file without reading all of it,
// for a window that shows them before the whole file is loaded.
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whether the first line of the file at path passes LooksLikeDataLine,
// told from its first bytes where they are ASCII (the same characters in
// every encoding the program reads but UTF-16); nullopt where only the
// decoded file can tell, or the file cannot be read.
std::optional<bool> FirstLineLooksLikeData(const QString &path);

// The lines of the file at path that begin with one of prefixes (ASCII,
// such as a note key's "0" + kind + YYYYMM), decoded, in the file's order,
// found by a binary search that reads only around them. It relies on the
// lines being in ascending byte order at their starts, as the program saves
// them: in a file out of that order some are missed. Lines end at LF (a CR
// before it is dropped). A UTF-8 mark gives UTF-8; without one, the
// encoding is guessed from the lines found. Empty for a UTF-16 file or one
// that cannot be read.
// With cutKeys, a line longer than kPeekLineBytes is cut short there, at a
// character's start, and its key (the text before "=") is added to cutKeys:
// the start of a note of megabytes is shown at once, all of it comes with
// the whole file.
inline constexpr qsizetype kPeekLineBytes = 64 * 1024;
QStringList PeekSortedLines(const QString &path, const std::vector<QByteArray> &prefixes,
                            QStringList *cutKeys = nullptr);
