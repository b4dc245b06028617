/*
 * Searches data lines of the form key=note and turns hits into display lines that can be read back
 * into a date. StartFind trims the typed text, gathers hits, then reports failure or updates the
 * history. Hits stay as raw data lines until ResultLines formats them. FindResultLine and
 * FindResultTarget depend on the same fixed columns, so a change to one layout must be made in
 * both.
 */
#include "model/Search.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsTrimmedSpace(QChar ch)
{
    return ch == QChar(0x3000) || ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
}

// The piece as a decimal number; 0 unless it is one or more ASCII digits.
int DigitsValue(QStringView piece)
{
    if (piece.isEmpty())
        return 0;
    // The pieces passed in hold at most four characters, so the value stays at 9999 or below and
    // cannot overflow.
    int value = 0;
    for (QChar ch : piece) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return 0;
        value = value * 10 + (ch.unicode() - u'0');
    }
    return value;
}

// Up to length characters from position from; empty or shorter past the end.
QStringView Piece(QStringView text, qsizetype from, qsizetype length)
{
    // This test comes first because sliced must not be given a start beyond the end.
    if (from >= text.size())
        return {};
    return text.sliced(from, std::min(length, text.size() - from));
}

} // namespace

QString TrimSpaces(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsTrimmedSpace(s.at(begin)))
        ++begin;
    // The bound on begin stops a text of nothing but blanks here, leaving an empty slice.
    while (end > begin && IsTrimmedSpace(s.at(end - 1)))
        --end;
    return s.sliced(begin, end - begin).toString();
}

bool AddHistory(QStringList &history, const QString &text)
{
    if (text.isEmpty())
        return false;
    qsizetype found = -1;
    for (qsizetype i = 0; i < history.size() && found < 0; ++i)
        if (history.at(i).compare(text, Qt::CaseInsensitive) == 0)
            found = i;
    // Three cases: already first, nothing changes; further down, the old entry is removed before
    // the new spelling goes on top; not found (-1), it is only put on top.
    if (found != 0) {
        if (found > 0)
            history.removeAt(found);
        history.prepend(text);
    }
    return true;
}

QString FindResultLine(QStringView dataLine)
{
    const qsizetype equals = dataLine.indexOf(QLatin1Char('='));
    const QStringView key = equals < 0 ? dataLine : dataLine.first(equals);
    const QStringView note = equals < 0 ? QStringView() : dataLine.sliced(equals + 1);

    QString line;
    // 14 is the fixed prefix: 2 + 4 + 2 + 2 key characters and four separators. The note never
    // grows, as each two-unit line break becomes one unit.
    line.reserve(14 + note.size());
    line.append(Piece(key, 0, 2));
    line.append(QLatin1Char(' '));
    line.append(Piece(key, 2, 4));
    line.append(QLatin1Char('/'));
    line.append(Piece(key, 6, 2));
    line.append(QLatin1Char('/'));
    line.append(Piece(key, 8, 2));
    line.append(QLatin1Char(' '));
    // A stored line break shown as "／" keeps the hit on one line.
    qsizetype from = 0;
    // The search is for a backslash followed by the letter n, two units, hence the step of 2. Text
    // after the last one is appended below the loop.
    for (qsizetype at; (at = note.indexOf(u"\\n", from)) >= 0; from = at + 2) {
        line.append(note.sliced(from, at - from));
        line.append(QChar(0xFF0F));
    }
    line.append(note.sliced(from));
    return line;
}

QStringList FindNotes(const QStringList &dataList, QStringView searchText)
{
    FindOutcome outcome;
    outcome.hitLines = FindNoteLines(dataList, searchText);
    return outcome.ResultLines();
}

QStringList FindOutcome::ResultLines() const
{
    QStringList lines;
    lines.reserve(hitLines.size());
    for (const QString &hit : hitLines)
        lines.append(FindResultLine(hit));
    return lines;
}

bool ContainsUnits(QStringView haystack, QStringView needle)
{
    const qsizetype n = haystack.size();
    const qsizetype m = needle.size();
    if (m == 0)
        return true;
    if (m > n)
        return false;
    const char16_t *const hay = haystack.utf16();
    const char16_t *const word = needle.utf16();
    // The last place where the needle still fits; the test above keeps it from going negative.
    const qsizetype lastStart = n - m;
    qsizetype i = 0;
#if defined(__SSE2__)
    // The needle's first and last units looked for eight places at a time;
    // only where both match is the rest compared.
    const __m128i first = _mm_set1_epi16(static_cast<short>(word[0]));
    const __m128i last = _mm_set1_epi16(static_cast<short>(word[m - 1]));
    // Runs only while all eight starts i..i+7 are at most lastStart, so the load at i + m - 1 ends
    // within the haystack. With n = 20 and m = 3 there are 18 starts: two rounds cover 0..15 and
    // the loop below does 16 and 17.
    for (; i + 8 <= lastStart + 1; i += 8) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i + m - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(atFirst, first), _mm_cmpeq_epi16(atLast, last))));
        while (mask) {
            // The byte mask holds two bits per unit, so bit 6 means the match starts at unit 3.
            // For a one-unit needle the remaining comparison is empty and succeeds at once.
            const int bit = std::countr_zero(mask);
            if (std::equal(word + 1, word + m, hay + i + bit / 2 + 1))
                return true;
            mask &= ~(3u << bit); // two mask bits a unit
        }
    }
#endif
    // Finishes the starts left over from the blocks, or does the whole search where SSE2 is not
    // available or fewer than eight starts exist.
    for (; i <= lastStart; ++i)
        if (hay[i] == word[0] && std::equal(word + 1, word + m, hay + i + 1))
            return true;
    return false;
}

QStringList FindNoteLines(const QStringList &dataList, QStringView searchText)
{
    QStringList results;
    // Needed because ContainsUnits finds an empty needle in everything, which would return every
    // line with an "=".
    if (searchText.isEmpty())
        return results;
    for (const QString &line : dataList) {
        if (ContainsUnits(line, searchText) && line.contains(QLatin1Char('=')))
            results.append(line);
    }
    return results;
}

FindOutcome StartFind(const QStringList &dataList, const QString &comboText,
                      QStringList &history, MessageSink &sink,
                      const std::function<QStringList(const QString &)> &findMore)
{
    FindOutcome outcome;
    outcome.searchText = TrimSpaces(comboText);
    outcome.hitLines = FindNoteLines(dataList, outcome.searchText);
    // The extra hits are added before the emptiness test, so a word found only there still counts
    // as found and enters the history.
    if (findMore && !outcome.searchText.isEmpty())
        outcome.hitLines.append(findMore(outcome.searchText));
    if (outcome.hitLines.isEmpty())
        sink.InfoMessage(FindNotFoundText);
    else
        AddHistory(history, outcome.searchText);
    return outcome;
}

std::optional<FindTarget> FindResultTarget(QStringView resultLine, uint16_t selectedYear)
{
    // The offsets match "00 2024/03/05": kind at 0, year at 3, month at 8, day at 11. The
    // separators between them are not checked.
    const int kind = DigitsValue(Piece(resultLine, 0, 2));
    const int year = DigitsValue(Piece(resultLine, 3, 4));
    const int month = DigitsValue(Piece(resultLine, 8, 2));
    int day = DigitsValue(Piece(resultLine, 11, 2));
    if (kind < 0 || kind > 3 || month == 0 || day == 0)
        return std::nullopt;
    // Year 0 is resolved before the date check, so "01 0000/02/29" with 2026 selected becomes 28
    // February 2026.
    const int targetYear = year == 0 ? selectedYear : year;
    // An anniversary of 29 February still has a day in a common year.
    if (year == 0 && month == 2 && day == 29 && !IsValidDate(targetYear, 2, 29))
        day = 28;
    if (!IsValidDate(targetYear, month, day))
        return std::nullopt;
    return FindTarget{kind, CalDate{uint16_t(targetYear), uint16_t(month), uint16_t(day)}};
}

QString FindCopySelText(const QStringList &resultLines, qsizetype selectedIndex)
{
    // Uses the same test that enables the action, and keeps at() from being called with -1 when
    // nothing is selected.
    if (!FindCopySelEnabled(selectedIndex, resultLines.size()))
        return QString();
    return resultLines.at(selectedIndex);
}

QString FindCopyAllText(const QStringList &resultLines)
{
    QString text;
    qsizetype size = 0;
    // Adds up the exact length first, two units per line for CR LF, so that the text is allocated
    // once.
    for (const QString &line : resultLines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : resultLines) {
        text.append(line);
        text.append(QLatin1String("\r\n"));
    }
    return text;
}
