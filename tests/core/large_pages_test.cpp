// The memory of a large list of notes moved onto 2 MiB pages: which memory
// is asked for, that nothing else is, and that the notes stay as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QFile>

#include "data/LargePages.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

std::uintptr_t Address(const void *data)
{
    return reinterpret_cast<std::uintptr_t>(data);
}

bool Covered(const std::vector<AddressRange> &ranges, std::uintptr_t begin, std::uintptr_t end)
{
    for (const AddressRange &range : ranges)
        if (range.begin <= begin && end <= range.end)
            return true;
    return false;
}

QStringList ManyLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(u"00%1=会議 %2"_s.arg(20000101 + i % 1000000, 8, 10, QChar(u'0')).arg(i));
    return lines;
}

} // namespace

TEST(LargePagesTest, RangesHoldEveryLineAndTheListAndNothingStatic)
{
    QStringList lines = ManyLines(50000);
    // Neither owns memory: nothing of theirs may be asked for.
    lines.append(u"static"_s);
    lines.append(QString());
    const std::vector<AddressRange> ranges = LargePageRangesOf(lines);
    ASSERT_FALSE(ranges.empty());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i].begin % kLargePage, 0u);
        EXPECT_EQ(ranges[i].end % kLargePage, 0u);
        EXPECT_LT(ranges[i].begin, ranges[i].end);
        // Sorted, and neighbours joined: a gap lies between any two.
        if (i > 0)
            EXPECT_LT(ranges[i - 1].end, ranges[i].begin);
    }
    EXPECT_TRUE(Covered(ranges, Address(lines.constData()),
                        Address(lines.constData() + lines.size())));
    for (qsizetype i = 0; i < lines.size() - 2; ++i)
        ASSERT_TRUE(Covered(ranges, Address(lines.at(i).constData()),
                            Address(lines.at(i).constData() + lines.at(i).size())))
            << i;
    const std::uintptr_t literal = Address(lines.at(lines.size() - 2).constData());
    EXPECT_FALSE(Covered(ranges, literal, literal + 1));

    EXPECT_TRUE(LargePageRangesOf(QStringList()).empty());
    const QStringList literals{u"a"_s, u"b"_s};
    const std::vector<AddressRange> listOnly = LargePageRangesOf(literals);
    ASSERT_EQ(listOnly.size(), 1u);
    EXPECT_TRUE(Covered(listOnly, Address(literals.constData()),
                        Address(literals.constData() + 2)));
}

TEST(LargePagesTest, OnlyPrivateAnonymousMemoryIsTouched)
{
    const QByteArray maps
        = "55d000000000-55d000400000 r-xp 00000000 fe:01 1234 /usr/bin/Kalvoran\n"
          "55d000400000-55d000600000 rw-p 00400000 fe:01 1234 /usr/bin/Kalvoran\n"
          "55d000600000-55d003000000 rw-p 00000000 00:00 0          [heap]\n"
          "7f0000000000-7f0000a00000 rw-p 00000000 00:00 0 \n"
          "7f0000a00000-7f0000c00000 r--p 00000000 00:00 0 \n"
          "7f0000c00000-7f0000e00000 rw-s 00000000 00:01 77 /dev/zero (deleted)\n"
          "7f0000e00000-7f0001000000 rw-p 00000000 fe:01 99 /usr/lib/libQt6Core.so.6\n"
          "7ffc00000000-7ffc00200000 rw-p 00000000 00:00 0          [stack]\n"
          "not a line\n";
    const std::vector<AddressRange> asked{
        {0x55d000200000, 0x55d000800000},  // the program's data, then the heap
        {0x55d002e00000, 0x55d003200000},  // the heap's end and past it
        {0x7f0000800000, 0x7f0001000000},  // anonymous, read-only, shared, a library
        {0x7ffc00000000, 0x7ffc00200000}}; // the stack
    const std::vector<AddressRange> expected{{0x55d000600000, 0x55d000800000},
                                             {0x55d002e00000, 0x55d003000000},
                                             {0x7f0000800000, 0x7f0000a00000}};
    EXPECT_EQ(AnonymousPartsOf(asked, maps), expected);
    EXPECT_TRUE(AnonymousPartsOf(asked, QByteArray()).empty());
}

#if defined(Q_OS_LINUX)
// The mapping holding address, as /proc/self/smaps tells it.
QByteArray SmapsEntryOf(std::uintptr_t address)
{
    QFile smaps(u"/proc/self/smaps"_s);
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    QByteArray entry;
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype blank = line.indexOf(' ');
        if (dash > 0 && blank > dash && line.indexOf(':') > blank) {
            const std::uintptr_t begin = line.first(dash).toULongLong(nullptr, 16);
            const std::uintptr_t end = line.sliced(dash + 1, blank - dash - 1).toULongLong(nullptr, 16);
            if (inside)
                break;
            inside = begin <= address && address < end;
        }
        if (inside)
            entry += line + '\n';
    }
    return entry;
}

TEST(LargePagesTest, LargeListIsAdvisedAndItsNotesStayTheSame)
{
    QFile setting(u"/sys/kernel/mm/transparent_hugepage/enabled"_s);
    if (!setting.open(QIODevice::ReadOnly) || setting.readAll().contains("[never]"))
        GTEST_SKIP() << "this kernel gives no large pages";
    const QStringList lines = ManyLines(400000); // about 30 MB of notes
    const QStringList copies = [&lines] {
        QStringList deep;
        for (const QString &line : lines)
            deep.append(QString(line.constData(), line.size()));
        return deep;
    }();
    const std::uintptr_t middle = Address(lines.at(lines.size() / 2).constData());
    ASSERT_FALSE(SmapsEntryOf(middle).isEmpty());

    MoveLinesToLargePages(lines);
    // The advice comes from a thread of the lowest priority: on a busy
    // machine it may wait a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool advised = false;
    while (!advised && std::chrono::steady_clock::now() < deadline) {
        const QByteArray entry = SmapsEntryOf(middle);
        const qsizetype flags = entry.indexOf("VmFlags:");
        advised = flags >= 0 && entry.sliced(flags).split('\n').value(0).contains(" hg");
        if (!advised)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(advised) << SmapsEntryOf(middle).constData();
    // Give a move under way time to touch the pages, then read every note.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(lines, copies);
}
#endif
