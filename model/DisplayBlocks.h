#pragma once
// Where a note's editor shows a long paragraph as several display blocks.
// Qt lays a paragraph out whole at every change of it, so a paragraph of
// megabytes costs seconds per key; shown as blocks of a few thousand
// characters it costs what a short note does. The blocks are only shown:
// the note's text stays the same and the split points are never stored.
#include <QStringView>

// The longest display block, in UTF-16 code units.
inline constexpr qsizetype kDisplayBlockLength = 4096;

// Where the display block starting at from ends in text: at the next "\n"
// (the "\n" itself not included) when that comes within limit code units;
// otherwise the paragraph runs on past the block, which then ends at the
// last place within limit where a line may wrap (after a blank, between
// two Japanese characters), or failing that at the last character
// boundary: never inside a surrogate pair or before a combining mark.
// text.size() when the text ends first. The result is above from whenever
// from is below text.size() and the text at from is not "\n".
qsizetype DisplayBlockEnd(QStringView text, qsizetype from,
                          qsizetype limit = kDisplayBlockLength);
