#include "data/ScheduleData.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

#include <QCollator>
#include <QFileInfo>

#include "data/ContentHash.h"
#include "data/DataFileLock.h"
#include "data/EntryKey.h"
#include "data/LargePages.h"
#include "data/SortedPeek.h"
#include "data/TextFile.h"

namespace {

const QString kInvalidDataText =
    QStringLiteral("不正なデータ内容です\nファイルを選択し直してください");

constexpr quint64 kNoKey = ~quint64(0);

// The ten-digit key of a well-formed data line as a number, or kNoKey.
quint64 WellFormedKey(QStringView line)
{
    if (line.size() <= kEntryKeyLength || line.at(kEntryKeyLength) != QLatin1Char('='))
        return kNoKey;
    quint64 key = 0;
    for (qsizetype i = 0; i < kEntryKeyLength; ++i) {
        const char16_t ch = line.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return kNoKey;
        key = key * 10 + (ch - u'0');
    }
    return key;
}

qsizetype SortedPrefixLength(const QStringList &lines, const QCollator &collator);

// What the file's note says is confirmed by the lines themselves before it
// counts: every line a data line, keys ascending, the lines of one key in
// the collation's order. One pass of key comparisons; the collation is asked
// only between lines sharing a key. A note copied onto a file out of order
// would otherwise let later saves keep that disorder.
bool ConfirmedInOrder(const QStringList &lines)
{
    if (lines.isEmpty())
        return true;
    if (!std::all_of(lines.cbegin(), lines.cend(),
                     [](const QString &line) { return LooksLikeDataLine(line); }))
        return false;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return SortedPrefixLength(lines, collator) == lines.size();
}

bool SameString(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

// SortDataList for a list of which known is an earlier state in order: the
// lines that are still the very strings of known, in known's order, are in
// order among themselves, so only the others are compared and moved. The
// result is that of SortDataList. False, with lines untouched, when that
// cannot be had cheaply (many changes, a line that is no data line).
bool SortChangedLines(QStringList &lines, const QStringList &known, const QCollator &collator)
{
    const qsizetype n = lines.size();
    const qsizetype m = known.size();
    // Lines removed since are skipped over when the next line is found a
    // little further on in known.
    constexpr qsizetype kLookAhead = 64;
    const size_t maxChanged = static_cast<size_t>(n / 4 + 16);
    std::vector<qsizetype> changed;
    qsizetype j = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &line = lines.at(i);
        if (j < m && SameString(line, known.at(j))) {
            ++j;
            continue;
        }
        const qsizetype limit = std::min(m, j + kLookAhead);
        qsizetype k = j + 1;
        while (k < limit && !SameString(line, known.at(k)))
            ++k;
        if (k < limit) {
            j = k + 1;
            continue;
        }
        if (WellFormedKey(line) == kNoKey || !LooksLikeDataLine(line) || changed.size() >= maxChanged)
            return false;
        changed.push_back(i);
    }
    if (changed.empty())
        return true;

    const auto less = [&collator](const QString &a, const QString &b) {
        const quint64 keyA = WellFormedKey(a), keyB = WellFormedKey(b);
        if (keyA != keyB)
            return keyA < keyB;
        return collator.compare(a, b) < 0;
    };
    const bool inOrder = std::all_of(changed.begin(), changed.end(), [&](qsizetype c) {
        return (c == 0 || !less(lines.at(c), lines.at(c - 1)))
            && (c + 1 == n || !less(lines.at(c + 1), lines.at(c)));
    });
    if (inOrder)
        return true;

    std::vector<qsizetype> moving = changed;
    std::stable_sort(moving.begin(), moving.end(),
                     [&](qsizetype a, qsizetype b) { return less(lines.at(a), lines.at(b)); });
    std::vector<qsizetype> staying;
    staying.reserve(static_cast<size_t>(n) - changed.size());
    for (qsizetype i = 0, c = 0; i < n; ++i) {
        if (c < qsizetype(changed.size()) && changed[size_t(c)] == i)
            ++c;
        else
            staying.push_back(i);
    }
    // Each moving line goes after the staying lines that sort before it, and
    // after those equal to it that stood before it: where the whole stable
    // sort puts it.
    QStringList sorted;
    sorted.reserve(n);
    size_t next = 0;
    for (const qsizetype c : moving) {
        const QString &line = lines.at(c);
        const auto goesBefore = [&](qsizetype u) {
            return less(lines.at(u), line) || (u < c && !less(line, lines.at(u)));
        };
        size_t low = next, high = staying.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (goesBefore(staying[middle]))
                low = middle + 1;
            else
                high = middle;
        }
        for (; next < low; ++next)
            sorted.append(std::move(lines[staying[next]]));
        sorted.append(std::move(lines[c]));
    }
    for (; next < staying.size(); ++next)
        sorted.append(std::move(lines[staying[next]]));
    lines = std::move(sorted);
    return true;
}

// Sorting alone can put a stray line such as "" or "0" first, and the next
// load would refuse the program's own file; lines that fail the first-line
// test therefore follow the data lines. With the list as it was last in
// order (inOrder, sorted by inOrderAs), only what changed since is compared.
// Afterwards the two tell what the list is known to be in order by (nothing
// when it holds other lines).
void SortForSaving(QStringList &lines, QStringList &inOrder, QString &inOrderAs)
{
    const QString collation = CollationName();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    bool known = inOrderAs == collation && SortChangedLines(lines, inOrder, collator);
    if (!known) {
        SortDataList(lines);
        std::stable_partition(lines.begin(), lines.end(),
                              [](const QString &line) { return LooksLikeDataLine(line); });
        known = std::all_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return LooksLikeDataLine(line) && WellFormedKey(line) != kNoKey;
        });
    }
    inOrder = known ? lines : QStringList();
    inOrderAs = known ? collation : QString();
}

bool IsRefusedFile(const ScheduleData &data, const QString &path)
{
    return std::any_of(data.RefusedFilePaths.begin(), data.RefusedFilePaths.end(),
                       [&path](const QString &refused) { return IsSameFile(path, refused); });
}

void Refuse(ScheduleData &data, const QString &path)
{
    // Refusing another file must not lift the protection of the first.
    if (!IsRefusedFile(data, path))
        data.RefusedFilePaths.append(path);
}

int StoredKindYear(int kind, uint16_t year)
{
    return kind == kAnniversaryKind ? 0 : year;
}

} // namespace

QString PathProblemText(const QString &path)
{
    switch (KindOfPath(path)) {
    case PathKind::Directory:
        return QStringLiteral("[%1] はフォルダです\nファイルを選択し直してください").arg(path);
    case PathKind::Special:
        return QStringLiteral("[%1] は通常のファイルではありません(FIFO またはデバイス)\n"
                              "ファイルを選択し直してください")
            .arg(path);
    case PathKind::Unreadable:
        return QStringLiteral("[%1] を読み込む権限がありません\n設定を確認してください").arg(path);
    case PathKind::Missing:
    case PathKind::File:
        break;
    }
    return QString();
}

struct UnreadDataFile {
    QString path;
    MessageSink *sink = nullptr;
    // Keys of the notes shown only in part: a note of megabytes would hold
    // back the first pixels.
    QStringList cutKeys;
};

bool NoteCutShort(const ScheduleData &data, int kind, uint16_t year, uint16_t month,
                  uint16_t day)
{
    return data.Unread
        && data.Unread->cutKeys.contains(
            EntryKey(kind, StoredKindYear(kind, year), month, day));
}

bool LoadDataFile(ScheduleData &data, const QString &dataFilePath, MessageSink &sink)
{
    FinishLoadDataFile(data);
    FinishAutoSave(data);
    QStringList lines;
    bool lossy = false;
    FileFingerprint print;
    bool inOrder = false;
    if (const QString problem = PathProblemText(dataFilePath); !problem.isEmpty()) {
        sink.ErrorMessage(problem);
        Refuse(data, dataFilePath);
        return false;
    }
    if (!dataFilePath.isEmpty() && QFileInfo::exists(dataFilePath)) {
        TextReadResult read = ReadTextFile(dataFilePath);
        if (!read.ok) {
            // An existing file we cannot read is not an empty one: refuse it,
            // so that no later save replaces it.
            sink.ErrorMessage(QStringLiteral(" [%1] の読み込みに失敗しました").arg(dataFilePath));
            Refuse(data, dataFilePath);
            return false;
        }
        if (!read.lines.isEmpty() && !LooksLikeDataLine(read.lines.constFirst())) {
            sink.WarningMessage(kInvalidDataText);
            Refuse(data, dataFilePath);
            return false;
        }
        lines = std::move(read.lines);
        lossy = read.lossy;
        print = read.fingerprint;
        // Saved in order by this collation, and not changed since.
        inOrder = !lossy && !read.orderMark.isEmpty()
            && read.orderMark == OrderMark(CollationName(), print.hash)
            && ConfirmedInOrder(lines);
    }
    NoteFileLoaded(data.Disk, dataFilePath, lossy, sink, print);
    CompanionFiles companions = ReadCompanionFiles(dataFilePath, print.exists ? print.hash : 0);
    if (!print.exists) {
        // No file: whatever lies beside it belongs to none.
        companions.stale.merge(companions.current);
        companions.current.clear();
    }
    data.Companions = std::move(companions.current);
    data.StaleCompanions = std::move(companions.stale);
    data.DataList = std::move(lines);
    MoveLinesToLargePages(data.DataList);
    // Shared with DataList until SeparateKnownOrder.
    data.InOrder = inOrder ? data.DataList : QStringList();
    data.InOrderAs = inOrder ? CollationName() : QString();
    data.DataModified = false;
    data.RefusedFilePaths.removeIf(
        [&dataFilePath](const QString &refused) { return IsSameFile(dataFilePath, refused); });
    return true;
}

bool StartLoadDataFile(ScheduleData &data, const QString &dataFilePath, MessageSink &sink,
                       const std::vector<QByteArray> &prefixes)
{
    FinishLoadDataFile(data);
    FinishAutoSave(data);
    // Whatever LoadDataFile would refuse it refuses now, as it would.
    const std::optional<bool> firstLineFits = PathProblemText(dataFilePath).isEmpty()
            && QFileInfo::exists(dataFilePath)
        ? FirstLineLooksLikeData(dataFilePath)
        : std::nullopt;
    if (!firstLineFits || !*firstLineFits)
        return LoadDataFile(data, dataFilePath, sink);
    QStringList cutKeys;
    data.DataList = PeekSortedLines(dataFilePath, prefixes, &cutKeys);
    data.InOrder.clear();
    data.InOrderAs.clear();
    data.DataModified = false;
    data.Unread = std::make_shared<UnreadDataFile>(
        UnreadDataFile{dataFilePath, &sink, std::move(cutKeys)});
    return true;
}

bool FinishLoadDataFile(ScheduleData &data)
{
    if (!data.Unread)
        return false;
    const std::shared_ptr<UnreadDataFile> unread = std::move(data.Unread);
    data.Unread.reset();
    // A save asked for meanwhile is still asked for.
    const bool modified = data.DataModified;
    // The lines shown first are not the notes: a file refused now leaves
    // none, as it would have at the start.
    data.DataList.clear();
    LoadDataFile(data, unread->path, *unread->sink);
    data.DataModified = data.DataModified || modified;
    return true;
}

void SeparateKnownOrder(ScheduleData &data)
{
    data.InOrder.detach();
}

TextEncoding SaveEncoding(const TextSaveOptions &options)
{
    return options.SaveUtf8 ? TextEncoding::Utf8Bom : TextEncoding::Cp932;
}

bool SaveTextFile(const QStringList &lines, const QString &targetPath,
                  const TextSaveOptions &options, MessageSink &sink, bool *targetWritten)
{
    if (targetWritten)
        *targetWritten = false;
    if (targetPath.isEmpty())
        return false;
    return SaveTextBytes(EncodeTextLines(lines, SaveEncoding(options)), targetPath,
                         options.BackupDirPath, sink, targetWritten);
}

bool SaveTrackedFile(TrackedFile &file, const QStringList &lines, const QString &path,
                     const TextSaveOptions &options, MessageSink &sink, bool *targetWritten,
                     const QString &inOrderAs, const CompanionMap &companions)
{
    if (targetWritten)
        *targetWritten = false;
    if (path.isEmpty())
        return false;
    const QByteArray bytes = EncodeTextLines(lines, SaveEncoding(options));
    const quint64 hash = ContentHash(bytes);
    return SaveTrackedBytes(file, bytes, hash, path, options.BackupDirPath, sink, targetWritten,
                            inOrderAs.isEmpty() ? QByteArray() : OrderMark(inOrderAs, hash),
                            companions);
}

QString FindNoteText(const QStringList &lines, int kind, uint16_t year, uint16_t month,
                     uint16_t day)
{
    if (kind < 0 || kind >= kCalendarInfoKind || lines.isEmpty())
        return QString();
    const QString key = EntryKey(kind, StoredKindYear(kind, year), month, day);
    for (const QString &line : lines)
        if (LineHasKey(line, key))
            return line.sliced(kEntryKeyLength + 1);
    return QString();
}

void SetDayText(QStringList &dataList, int kind, uint16_t year, uint16_t month, uint16_t day,
                const QString &text)
{
    if (day == 0 || kind < 0 || kind >= kCalendarInfoKind)
        return;
    const QString key = EntryKey(kind, StoredKindYear(kind, year), month, day);
    qsizetype found = -1;
    for (qsizetype i = 0; i < dataList.size(); ++i)
        if (LineHasKey(dataList.at(i), key)) {
            found = i;
            break;
        }
    SetDayTextAt(dataList, found, key, text);
}

DayTextChange SetDayTextAt(QStringList &dataList, qsizetype found, const QString &key,
                           const QString &text)
{
    if (text.isEmpty()) {
        if (found < 0)
            return DayTextChange::None;
        dataList.removeAt(found);
        return DayTextChange::Removed;
    }
    // A raw line break would split the line in the file and lose its tail.
    QString line = key + QLatin1Char('=') + ToStoredText(text);
    if (found >= 0) {
        dataList[found] = std::move(line);
        return DayTextChange::Replaced;
    }
    dataList.append(std::move(line));
    return DayTextChange::Appended;
}

namespace {

// Where the list stops being in order, for lists whose lines all have
// well-formed keys: a save keeps the list in order, so usually only the
// notes added since (appended at the end) are out of place. count when the
// whole list is in order; -1 when a malformed line is met.
qsizetype SortedPrefixLength(const QStringList &lines, const QCollator &collator)
{
    const qsizetype count = lines.size();
    quint64 previous = WellFormedKey(lines.at(0));
    if (previous == kNoKey)
        return -1;
    for (qsizetype i = 1; i < count; ++i) {
        const quint64 key = WellFormedKey(lines.at(i));
        if (key == kNoKey)
            return -1;
        if (key < previous
            || (key == previous && collator.compare(lines.at(i - 1), lines.at(i)) > 0))
            return i;
        previous = key;
    }
    return count;
}

} // namespace

void SortDataList(QStringList &lines, const QLocale &locale)
{
    const qsizetype count = lines.size();
    if (count < 2)
        return;
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // Lines in order up to a tail of a few new ones: sort the tail alone and
    // merge it in. Stable like the whole sort below, so the result is the same.
    const qsizetype prefix = SortedPrefixLength(lines, collator);
    if (prefix == count)
        return;
    if (prefix > 0 && count - prefix <= count / 4
        && std::none_of(lines.cbegin() + prefix, lines.cend(),
                        [](const QString &line) { return WellFormedKey(line) == kNoKey; })) {
        QStringList tail(std::make_move_iterator(lines.begin() + prefix),
                         std::make_move_iterator(lines.end()));
        SortDataList(tail, locale);
        lines.resize(prefix);
        lines.append(std::move(tail));
        const auto byKeyThenCollation = [&collator](const QString &a, const QString &b) {
            const quint64 keyA = WellFormedKey(a), keyB = WellFormedKey(b);
            if (keyA != keyB)
                return keyA < keyB;
            return collator.compare(a, b) < 0;
        };
        std::inplace_merge(lines.begin(), lines.begin() + prefix, lines.end(),
                           byKeyThenCollation);
        return;
    }
    struct Item {
        quint64 key;
        qsizetype index;
    };

    // Collation orders lines whose keys are ten ASCII digits by their keys,
    // so it is needed only among lines that share a key, and to place the
    // malformed lines. Short groups compare directly (the shared key is a
    // cheap common prefix for the collator); long ones make sort keys once.
    auto sortByCollation = [&](std::vector<Item>::iterator first,
                               std::vector<Item>::iterator last) {
        const auto size = last - first;
        if (size < 2)
            return;
        if (size <= 16) {
            std::stable_sort(first, last, [&](const Item &a, const Item &b) {
                return collator.compare(lines.at(a.index), lines.at(b.index)) < 0;
            });
            return;
        }
        std::vector<std::pair<QCollatorSortKey, Item>> keyed;
        keyed.reserve(size);
        for (auto it = first; it != last; ++it)
            keyed.emplace_back(collator.sortKey(lines.at(it->index)), *it);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
            return a.first.compare(b.first) < 0;
        });
        for (auto &entry : keyed)
            *first++ = entry.second;
    };

    std::vector<Item> wellFormed, malformed;
    wellFormed.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 key = WellFormedKey(lines.at(i));
        (key == kNoKey ? malformed : wellFormed).push_back({key, i});
    }
    std::stable_sort(wellFormed.begin(), wellFormed.end(),
                     [](const Item &a, const Item &b) { return a.key < b.key; });
    for (auto run = wellFormed.begin(); run != wellFormed.end();) {
        auto end = run + 1;
        while (end != wellFormed.end() && end->key == run->key)
            ++end;
        sortByCollation(run, end);
        run = end;
    }
    sortByCollation(malformed.begin(), malformed.end());

    // Merge the malformed lines in, each after the well-formed lines that
    // collate before or equal to it; galloping keeps this cheap whether
    // there are few malformed lines or many.
    QStringList sorted;
    sorted.reserve(count);
    const size_t wellCount = wellFormed.size();
    size_t next = 0;
    for (const Item &item : malformed) {
        const QString &line = lines.at(item.index);
        auto after = [&](size_t w) {
            return collator.compare(lines.at(wellFormed[w].index), line) > 0;
        };
        size_t end = next;
        if (next < wellCount && !after(next)) {
            size_t low = next, step = 1, high = next + 1;
            while (high < wellCount && !after(high)) {
                low = high;
                step *= 2;
                high = low + step;
            }
            // Now !after(low), and after(high) unless high is past the end.
            size_t first = low + 1;
            high = std::min(high, wellCount);
            while (first < high) {
                const size_t middle = first + (high - first) / 2;
                if (after(middle))
                    high = middle;
                else
                    first = middle + 1;
            }
            end = first;
        }
        for (; next < end; ++next)
            sorted.append(std::move(lines[wellFormed[next].index]));
        sorted.append(std::move(lines[item.index]));
    }
    for (; next < wellCount; ++next)
        sorted.append(std::move(lines[wellFormed[next].index]));
    lines = std::move(sorted);
}

QString CollationName(const QLocale &locale)
{
    return locale.name() + QLatin1Char(' ') + locale.bcp47Name() + QStringLiteral(" Qt ")
        + QLatin1String(qVersion());
}

QByteArray OrderMark(const QString &collation, quint64 contentHash)
{
    return "kalvoran-order 1 " + collation.toUtf8() + ' '
        + QByteArray::number(contentHash, 16);
}

void DropNonDataLines(QStringList &lines)
{
    lines.removeIf([](const QString &line) {
        return line.isEmpty() || line.at(0) != QLatin1Char('0');
    });
}

bool SaveDataAtShutdown(ScheduleData &data, const QString &dataFilePath,
                        const TextSaveOptions &options, MessageSink &sink)
{
    FinishLoadDataFile(data);
    FinishAutoSave(data);
    if (!data.DataModified)
        return true;
    if (data.ReadOnly) {
        sink.WarningMessage(DataFileInUseText(dataFilePath));
        return false;
    }
    DropNonDataLines(data.DataList);
    SortForSaving(data.DataList, data.InOrder, data.InOrderAs);
    if (IsRefusedFile(data, dataFilePath)) {
        // Say why: a folder in the file's place is no "invalid content".
        const QString problem = PathProblemText(dataFilePath);
        if (problem.isEmpty())
            sink.WarningMessage(kInvalidDataText);
        else
            sink.ErrorMessage(problem);
        return false;
    }
    return SaveTrackedFile(data.Disk, data.DataList, dataFilePath, options, sink, nullptr,
                           data.InOrderAs, data.Companions);
}

namespace {

// What a save on another thread had to say, told on the thread that waits.
class RecordedMessages : public MessageSink {
public:
    void ErrorMessage(const QString &text) override { messages_.push_back({kError, text}); }
    void WarningMessage(const QString &text) override { messages_.push_back({kWarning, text}); }
    void InfoMessage(const QString &text) override { messages_.push_back({kInfo, text}); }
    // Nobody is at hand to answer: No.
    bool ConfirmMessage(const QString &) override { return false; }

    void TellTo(MessageSink &sink) const
    {
        for (const auto &[kind, text] : messages_) {
            if (kind == kError)
                sink.ErrorMessage(text);
            else if (kind == kWarning)
                sink.WarningMessage(text);
            else
                sink.InfoMessage(text);
        }
    }

private:
    enum Kind { kError, kWarning, kInfo };
    std::vector<std::pair<Kind, QString>> messages_;
};

struct AutoSaveOutcome {
    bool saved = false;
    QStringList inOrder; // the lines saved, when known to be in order
    QString inOrderAs;
    TrackedFile disk;
    RecordedMessages messages;
};

} // namespace

struct PendingAutoSave {
    std::future<AutoSaveOutcome> outcome;
    MessageSink *sink = nullptr;
    QString path;
};

bool StartAutoSave(ScheduleData &data, const QString &dataFilePath,
                   const TextSaveOptions &options, MessageSink &sink, std::function<void()> onDone)
{
    FinishLoadDataFile(data);
    FinishAutoSave(data);
    if (!data.DataModified || data.ReadOnly || dataFilePath.isEmpty()
        || IsRefusedFile(data, dataFilePath))
        return false;
    // Only copies go to the other thread; the strings they share are never
    // changed in place.
    auto pending = std::make_shared<PendingAutoSave>();
    pending->sink = &sink;
    pending->path = dataFilePath;
    auto work =
        [lines = data.DataList, inOrder = data.InOrder, inOrderAs = data.InOrderAs, disk = data.Disk,
         companions = data.Companions, dataFilePath, options,
         onDone = std::move(onDone)]() mutable {
            AutoSaveOutcome outcome;
            {
                // Gone before the window hears of the end, so that its next
                // edit of DataList copies nothing.
                QStringList saving = std::move(lines);
                DropNonDataLines(saving);
                SortForSaving(saving, inOrder, inOrderAs);
                inOrder.detach();
                outcome.saved = SaveTrackedFile(disk, saving, dataFilePath, options,
                                                outcome.messages, nullptr, inOrderAs, companions);
            }
            outcome.inOrder = std::move(inOrder);
            outcome.inOrderAs = std::move(inOrderAs);
            outcome.disk = std::move(disk);
            if (onDone)
                onDone();
            return outcome;
        };
    try {
        pending->outcome = std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        // No thread to be had: the save is made here and now.
        pending->outcome = std::async(std::launch::deferred, std::move(work));
        pending->outcome.wait();
    }
    data.Pending = std::move(pending);
    data.DataModified = false;
    return true;
}

bool FinishAutoSave(ScheduleData &data)
{
    if (!data.Pending)
        return true;
    const std::shared_ptr<PendingAutoSave> pending = std::move(data.Pending);
    AutoSaveOutcome outcome;
    try {
        outcome = pending->outcome.get();
    } catch (const std::exception &) {
        // Out of memory on the way: the notes stay to be saved; whether the
        // file was written is not known, so the next save checks it first.
        data.DataModified = true;
        pending->sink->ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(pending->path));
        return false;
    }
    data.Disk = std::move(outcome.disk);
    data.InOrder = std::move(outcome.inOrder);
    data.InOrderAs = std::move(outcome.inOrderAs);
    if (!outcome.saved)
        data.DataModified = true;
    outcome.messages.TellTo(*pending->sink);
    return outcome.saved;
}

bool AutoSaveData(ScheduleData &data, const QString &dataFilePath,
                  const TextSaveOptions &options, MessageSink &sink)
{
    if (!StartAutoSave(data, dataFilePath, options, sink))
        return true;
    return FinishAutoSave(data);
}

bool ConfirmQuitWithoutSaving(MessageSink &sink)
{
    return sink.ConfirmMessage(QStringLiteral("このまま終了してもよいですか?"));
}

bool SaveDataBeforeSwitch(ScheduleData &data, const QString &dataFilePath,
                          const TextSaveOptions &options, MessageSink &sink, bool *targetWritten)
{
    if (targetWritten)
        *targetWritten = false;
    FinishLoadDataFile(data);
    FinishAutoSave(data);
    if (dataFilePath.isEmpty())
        return false;
    SortForSaving(data.DataList, data.InOrder, data.InOrderAs);
    if (IsRefusedFile(data, dataFilePath)) {
        if (data.DataModified)
            sink.WarningMessage(kInvalidDataText);
        return false;
    }
    if (data.ReadOnly)
        return false;
    return SaveTrackedFile(data.Disk, data.DataList, dataFilePath, options, sink, targetWritten,
                           data.InOrderAs, data.Companions);
}
