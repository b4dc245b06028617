#pragma once
// A million notes are a hundred megabytes of small strings. On 4 KiB pages a
// pass over all of them (a search) walks tens of thousands of page-table
// entries, and more so after an idle spell; on 2 MiB pages only dozens.
#include <cstdint>
#include <vector>
#include <QStringList>

struct AddressRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0; // past the last byte
    friend bool operator==(const AddressRange &, const AddressRange &) = default;
};

// The 2 MiB-aligned ranges that hold the characters of lines and the list's
// own array, neighbouring ones joined, in address order. Strings without
// memory of their own (no capacity: empty, static) are left out.
std::vector<AddressRange> LargePageRangesOf(const QStringList &lines);

// The parts of ranges that lie in private anonymous memory (the heap and
// malloc's own mappings) as mapsText, the text of /proc/self/maps, lists
// it: a library's or the program's own mapping is never touched.
std::vector<AddressRange> AnonymousPartsOf(const std::vector<AddressRange> &ranges,
                                           const QByteArray &mapsText);

// Asks the kernel to keep the memory of a large list of lines on 2 MiB
// pages, moving what is there already, on a thread of the lowest priority
// so that the window never waits for it. Lists in less than 32 MiB of such
// pages (100,000 notes stay below it), and kernels that cannot, are left as
// they are. The lines are only looked at here: the other thread holds
// addresses, no strings.
void MoveLinesToLargePages(const QStringList &lines);
