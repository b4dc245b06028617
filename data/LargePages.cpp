#include "data/LargePages.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <QFile>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#if !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25 // Linux 6.1; newer than some C libraries' headers
#endif
#endif

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
// Below this the page walk costs nothing a user could notice.
constexpr std::uintptr_t kWorthMoving = 16 * kLargePage;

void AddFramesOf(std::vector<std::uintptr_t> &frames, const void *data, std::size_t bytes)
{
    const auto first = reinterpret_cast<std::uintptr_t>(data) / kLargePage;
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + bytes - 1) / kLargePage;
    for (std::uintptr_t frame = first; frame <= last; ++frame)
        if (frames.empty() || frames.back() != frame)
            frames.push_back(frame);
}

} // namespace

std::vector<AddressRange> LargePageRangesOf(const QStringList &lines)
{
    std::vector<std::uintptr_t> frames;
    if (lines.capacity() > 0 && !lines.isEmpty())
        AddFramesOf(frames, lines.constData(), std::size_t(lines.size()) * sizeof(QString));
    for (const QString &line : lines)
        if (line.capacity() > 0 && !line.isEmpty())
            AddFramesOf(frames, line.constData(), std::size_t(line.size()) * sizeof(QChar));
    // Lines made one after another mostly lie so: the sort has little to do.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    std::vector<AddressRange> ranges;
    for (const std::uintptr_t frame : frames) {
        if (!ranges.empty() && ranges.back().end == frame * kLargePage)
            ranges.back().end += kLargePage;
        else
            ranges.push_back({frame * kLargePage, (frame + 1) * kLargePage});
    }
    return ranges;
}

std::vector<AddressRange> AnonymousPartsOf(const std::vector<AddressRange> &ranges,
                                           const QByteArray &mapsText)
{
    // "start-end perms offset dev inode [path]", addresses in hex.
    std::vector<AddressRange> anonymous;
    for (const QByteArray &line : mapsText.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        const QByteArray path = fields.size() > 5 ? fields.at(5) : QByteArray();
        if (fields.at(1) != "rw-p" || fields.at(4) != "0" || !(path.isEmpty() || path == "[heap]"))
            continue;
        const QList<QByteArray> bounds = fields.at(0).split('-');
        bool beginOk = false;
        bool endOk = false;
        const AddressRange mapping{std::uintptr_t(bounds.value(0).toULongLong(&beginOk, 16)),
                                   std::uintptr_t(bounds.value(1).toULongLong(&endOk, 16))};
        if (!beginOk || !endOk || mapping.end <= mapping.begin)
            continue;
        for (const AddressRange &range : ranges) {
            const AddressRange part{std::max(range.begin, mapping.begin),
                                    std::min(range.end, mapping.end)};
            if (part.begin < part.end)
                anonymous.push_back(part);
        }
    }
    std::sort(anonymous.begin(), anonymous.end(),
              [](const AddressRange &a, const AddressRange &b) { return a.begin < b.begin; });
    return anonymous;
}

void MoveLinesToLargePages(const QStringList &lines)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    std::vector<AddressRange> ranges = LargePageRangesOf(lines);
    std::uintptr_t total = 0;
    for (const AddressRange &range : ranges)
        total += range.end - range.begin;
    if (total < kWorthMoving)
        return;
    try {
        std::thread([ranges = std::move(ranges)] {
            // Only when nothing else wants the processor.
            sched_param idle{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (!maps.open(QIODevice::ReadOnly))
                return;
            for (const AddressRange &part : AnonymousPartsOf(ranges, maps.readAll())) {
                void *start = reinterpret_cast<void *>(part.begin);
                const std::size_t length = part.end - part.begin;
                // What is allocated there from now on comes on large pages;
                // what is there already is moved. Both are only advice: a
                // kernel without them leaves the pages as they are.
                madvise(start, length, MADV_HUGEPAGE);
                madvise(start, length, MADV_COLLAPSE);
            }
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the pages stay small.
    }
#else
    Q_UNUSED(lines);
#endif
}
