#include "model/DisplayBlocks.h"

#include <algorithm>

#include <QTextBoundaryFinder>

namespace {

// How far back from the limit a wrap opportunity is looked for; the
// boundary finder reads this much more before it for context.
constexpr qsizetype kWrapSearch = 32;
constexpr qsizetype kContext = 16;

// The last boundary of type in (low, high] of text, or -1.
qsizetype LastBoundary(QStringView text, qsizetype low, qsizetype high,
                       QTextBoundaryFinder::BoundaryType type)
{
    const qsizetype start = std::max<qsizetype>(0, low - kContext);
    const qsizetype end = std::min(text.size(), high + kContext);
    QTextBoundaryFinder finder(type, reinterpret_cast<const QChar *>(text.data()) + start,
                               end - start);
    finder.setPosition(high - start);
    qsizetype at = finder.isAtBoundary() ? high - start : finder.toPreviousBoundary();
    // The finder also counts the start of what it was given.
    return at > low - start && at > 0 ? start + at : -1;
}

} // namespace

qsizetype DisplayBlockEnd(QStringView text, qsizetype from, qsizetype limit)
{
    const qsizetype n = text.size();
    from = std::clamp<qsizetype>(from, 0, n);
    limit = std::max<qsizetype>(limit, 2);
    const qsizetype reach = std::min(n, from + limit);
    const qsizetype lineFeed = text.sliced(from, reach - from).indexOf(u'\n');
    if (lineFeed >= 0)
        return from + lineFeed;
    if (reach == n)
        return n;
    // A "\n" just past the limit ends the paragraph there, whole.
    if (text.at(reach) == u'\n')
        return reach;
    const qsizetype low = std::max(from, reach - kWrapSearch);
    qsizetype end = LastBoundary(text, low, reach, QTextBoundaryFinder::Line);
    if (end < 0)
        end = LastBoundary(text, from, reach, QTextBoundaryFinder::Grapheme);
    if (end < 0) {
        // One cluster of limit code units: no character is cut at least.
        end = reach;
        if (text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
            --end;
    }
    return end;
}
