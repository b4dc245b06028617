#include "data/SortedPeek.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "data/EncodingGuess.h"
#include "data/TextFile.h"

namespace {

const QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

// A regular file read where asked, its line starts found with as little
// reading as a binary search allows.
class FileLines {
public:
    explicit FileLines(const QString &path)
    {
        // Opened so that a FIFO put in the file's place is never waited on.
        Fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status {};
        if (Fd >= 0 && ::fstat(Fd, &status) == 0 && S_ISREG(status.st_mode)) {
            Size = status.st_size;
        } else if (Fd >= 0) {
            ::close(Fd);
            Fd = -1;
        }
    }
    ~FileLines()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    FileLines(const FileLines &) = delete;
    FileLines &operator=(const FileLines &) = delete;

    bool Ok() const { return Fd >= 0; }
    qint64 FileSize() const { return Size; }
    void SetBegin(qint64 begin) { Begin = begin; }

    // Up to count bytes at offset; fewer at the end or after an error.
    QByteArray Read(qint64 offset, qint64 count) const
    {
        QByteArray bytes(qsizetype(std::max<qint64>(0, std::min(count, Size - offset))),
                         Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(Fd, bytes.data() + got, size_t(bytes.size() - got),
                                      off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
        return bytes;
    }

    // The start of the first line that begins at offset or after it;
    // FileSize() for none.
    qint64 LineStartFrom(qint64 offset)
    {
        if (offset <= Begin)
            return Begin;
        const qint64 lineFeed = LineFeedFrom(offset - 1);
        return lineFeed < Size ? lineFeed + 1 : Size;
    }

private:
    // The first LF at from or after it; FileSize() for none. A search's
    // probes fall again and again into the same long line: what the last
    // scan found is kept (Known) and not read again.
    qint64 LineFeedFrom(qint64 from)
    {
        if (from >= KnownFrom && from <= KnownLineFeed)
            return KnownLineFeed;
        qint64 at = from;
        qint64 block = 4096;
        qint64 found = Size;
        while (at < Size) {
            qint64 stop = std::min(Size, at + block);
            const bool reachesKnown = at < KnownFrom && stop >= KnownFrom;
            if (reachesKnown)
                stop = KnownFrom;
            const QByteArray bytes = Read(at, stop - at);
            if (bytes.isEmpty())
                break;
            const qsizetype lineFeed = bytes.indexOf('\n');
            if (lineFeed >= 0) {
                found = at + lineFeed;
                break;
            }
            at += bytes.size();
            if (reachesKnown && at == KnownFrom) {
                found = KnownLineFeed;
                break;
            }
            block = std::min<qint64>(block * 2, 1 << 20);
        }
        if (found == KnownLineFeed)
            KnownFrom = std::min(KnownFrom, from);
        else
            KnownFrom = from, KnownLineFeed = found;
        return found;
    }

    int Fd = -1;
    qint64 Size = 0;
    qint64 Begin = 0;
    qint64 KnownFrom = -1;
    qint64 KnownLineFeed = -2;
};

// Where a line longer than kPeekLineBytes is cut: at a character's start
// in the encoding its first bytes read as.
qsizetype CutPoint(QByteArrayView line, bool utf8Marked)
{
    qsizetype cut = std::min(line.size(), kPeekLineBytes);
    if (utf8Marked || GuessUnmarkedEncoding(line.first(cut)) == UnmarkedEncoding::Utf8) {
        while (cut > 0 && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        return cut;
    }
    // A CP932 trail byte may look like any ASCII character: the pairs are
    // walked from the line's start.
    qsizetype at = 0, last = 0;
    while (at < cut) {
        last = at;
        const uchar b = uchar(line.at(at));
        at += (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    }
    return at == cut ? cut : last;
}

} // namespace

std::optional<bool> FirstLineLooksLikeData(const QString &path)
{
    const FileLines file(path);
    if (!file.Ok())
        return std::nullopt;
    const QByteArray start = file.Read(0, 16);
    QByteArrayView rest(start);
    if (rest.startsWith(kUtf8Mark))
        rest = rest.sliced(kUtf8Mark.size());
    else if (rest.startsWith("\xFF\xFE") || rest.startsWith("\xFE\xFF"))
        return std::nullopt;
    if (rest.isEmpty())
        return true; // no line at all
    const QByteArrayView head = rest.first(std::min<qsizetype>(rest.size(), 11));
    if (std::any_of(head.begin(), head.end(), [](char c) { return uchar(c) >= 0x80; }))
        return std::nullopt;
    // A CR or LF among them ends the line before its eleventh character.
    const QByteArrayView key = head.first(std::min<qsizetype>(head.size(), 10));
    return head.size() == 11 && head.at(0) == '0' && head.at(10) == '=' && !key.contains('\n')
        && !key.contains('\r');
}

QStringList PeekSortedLines(const QString &path, const std::vector<QByteArray> &prefixes,
                            QStringList *cutKeys)
{
    FileLines file(path);
    if (!file.Ok())
        return {};
    const QByteArray mark = file.Read(0, 3);
    const bool marked = mark == kUtf8Mark;
    if (!marked && (mark.startsWith("\xFF\xFE") || mark.startsWith("\xFE\xFF")))
        return {};
    if (marked)
        file.SetBegin(kUtf8Mark.size());
    std::vector<std::pair<qint64, QByteArray>> found;
    for (const QByteArray &prefix : prefixes) {
        if (prefix.isEmpty())
            continue;
        // The first offset whose next line does not sort before prefix.
        const auto before = [&](qint64 offset) {
            const qint64 start = file.LineStartFrom(offset);
            return start < file.FileSize()
                && file.Read(start, prefix.size()).compare(prefix) < 0;
        };
        qint64 low = 0, high = file.FileSize();
        while (low < high) {
            const qint64 middle = low + (high - low) / 2;
            if (before(middle))
                low = middle + 1;
            else
                high = middle;
        }
        // Then forward a block at a time: a month may hold thousands of
        // lines, and a read for each would cost more than all of them.
        qint64 at = file.LineStartFrom(low);
        qint64 lineStart = at;
        QByteArray line;
        bool past = false;
        // A line cut short: the rest of it up to its LF is passed over.
        bool passing = false;
        while (!past && at < file.FileSize()) {
            const QByteArray block = file.Read(at, 64 * 1024);
            if (block.isEmpty())
                break;
            for (qsizetype from = 0; !past;) {
                const qsizetype lineFeed = block.indexOf('\n', from);
                if (!passing) {
                    line.append(block.constData() + from,
                                (lineFeed < 0 ? block.size() : lineFeed) - from);
                    const qsizetype equals = cutKeys && line.size() > kPeekLineBytes
                            && line.startsWith(prefix)
                        ? line.indexOf('=')
                        : -1;
                    if (equals > 0) {
                        cutKeys->append(QString::fromLatin1(line.first(equals)));
                        line.truncate(CutPoint(line, marked));
                        passing = true;
                    }
                }
                if (lineFeed < 0) {
                    // A long line of another key is not read to its end.
                    past = line.size() >= prefix.size() && !line.startsWith(prefix);
                    break;
                }
                if (!passing && line.endsWith('\r'))
                    line.chop(1);
                passing = false;
                past = !line.startsWith(prefix);
                if (past)
                    break;
                found.emplace_back(lineStart, std::exchange(line, QByteArray()));
                lineStart = at + lineFeed + 1;
                from = lineFeed + 1;
            }
            at += block.size();
        }
        // The last line, without a line break after it.
        if (!past && line.startsWith(prefix)) {
            if (!passing && line.endsWith('\r'))
                line.chop(1);
            found.emplace_back(lineStart, std::move(line));
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray chosen = marked ? kUtf8Mark.toByteArray() : QByteArray();
    for (const auto &line : found)
        chosen.append(line.second).append('\n');
    return DecodeTextLines(chosen);
}
