#include "views/MoonImage.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Beyond this the doubled picture alone would take more than 64 MiB.
constexpr int kMaxMoonSize = 2048;
// The cache holds a few screens' worth of moons, then starts over.
constexpr int kMaxCachedPictures = 256;
constexpr qsizetype kMaxCachedBytes = 32 * 1024 * 1024;
constexpr size_t kMaxKeptRowStarts = 1024 * 1024;

// ---- Resampling ----------------------------------------------------------

// For every destination index, the source indexes it reads (a contiguous run,
// since indexes past the edges are folded onto the edge pixels) and their
// weights.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;
    std::vector<float> weights;
};

double CubicKernel(double x)
{
    // Keys with a = -0.5.
    x = std::fabs(x);
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

double LinearKernel(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

void AddRun(Taps &taps, int sourceLength, const std::vector<std::pair<int, double>> &raw)
{
    int low = INT_MAX;
    int high = INT_MIN;
    for (const auto &[index, weight] : raw) {
        const int clamped = std::clamp(index, 0, sourceLength - 1);
        low = std::min(low, clamped);
        high = std::max(high, clamped);
    }
    std::vector<double> run(static_cast<size_t>(high - low + 1), 0.0);
    double sum = 0.0;
    for (const auto &[index, weight] : raw) {
        run[static_cast<size_t>(std::clamp(index, 0, sourceLength - 1) - low)] += weight;
        sum += weight;
    }
    taps.first.push_back(low);
    taps.count.push_back(high - low + 1);
    taps.offset.push_back(static_cast<int>(taps.weights.size()));
    for (double w : run)
        taps.weights.push_back(static_cast<float>(sum != 0.0 ? w / sum : w));
}

Taps MakeTaps(int sourceLength, int destinationLength, int filter)
{
    Taps taps;
    const double ratio = static_cast<double>(sourceLength) / destinationLength;
    std::vector<std::pair<int, double>> raw;
    for (int i = 0; i < destinationLength; ++i) {
        raw.clear();
        if (filter == ScaleLinear || filter == ScaleCubic) {
            const double centre = (i + 0.5) * ratio - 0.5;
            const int base = static_cast<int>(std::floor(centre));
            const int reach = filter == ScaleCubic ? 2 : 1;
            for (int j = base - reach + 1; j <= base + reach; ++j) {
                const double w = filter == ScaleCubic ? CubicKernel(centre - j) : LinearKernel(centre - j);
                if (w != 0.0)
                    raw.emplace_back(j, w);
            }
            if (raw.empty())
                raw.emplace_back(base, 1.0);
        } else if (filter == ScaleFant) {
            const double from = i * ratio;
            const double to = (i + 1) * ratio;
            for (int j = static_cast<int>(std::floor(from)); j < to; ++j) {
                const double covered = std::min<double>(j + 1, to) - std::max<double>(j, from);
                if (covered > 0.0)
                    raw.emplace_back(j, covered);
            }
        } else {
            raw.emplace_back(static_cast<int>(std::floor((i + 0.5) * ratio)), 1.0);
        }
        AddRun(taps, sourceLength, raw);
    }
    return taps;
}

// The same few sizes come again and again (every moon of a grid); their
// taps are kept.
std::shared_ptr<const Taps> CachedTaps(int sourceLength, int destinationLength, int filter)
{
    struct Entry {
        int sourceLength;
        int destinationLength;
        int filter;
        std::shared_ptr<const Taps> taps;
    };
    thread_local std::vector<Entry> entries;
    for (const Entry &entry : entries) {
        if (entry.sourceLength == sourceLength && entry.destinationLength == destinationLength
            && entry.filter == filter)
            return entry.taps;
    }
    constexpr size_t kKeptSizes = 8;
    constexpr int kKeptLength = 4096;
    auto taps = std::make_shared<const Taps>(MakeTaps(sourceLength, destinationLength, filter));
    if (entries.size() >= kKeptSizes)
        entries.clear();
    if (destinationLength <= kKeptLength)
        entries.push_back({sourceLength, destinationLength, filter, taps});
    return taps;
}

// The first index from 'from' on whose pixel differs from colour in its
// colour channels; width when none does. Four pixels are compared at a time.
int RunEnd(const QRgb *in, int from, int width, QRgb colour)
{
    constexpr uint64_t kColourBits = 0x00FFFFFF00FFFFFFull;
    const uint64_t pattern = ((static_cast<uint64_t>(colour) << 32) | colour) & kColourBits;
    int x = from;
    while (x + 4 <= width) {
        uint64_t pairs[2];
        std::memcpy(pairs, in + x, sizeof pairs);
        if ((((pairs[0] & kColourBits) ^ pattern) | ((pairs[1] & kColourBits) ^ pattern)) != 0)
            break;
        x += 4;
    }
    while (x < width && ((in[x] ^ colour) & 0xFFFFFFu) == 0)
        ++x;
    return x;
}

struct ScaleScratch {
    std::vector<float> rows;
    std::vector<QRgb> flat;

    void Reserve(size_t cells)
    {
        try {
            rows.resize(cells * 3);
            flat.resize(cells);
        } catch (const std::bad_alloc &) {
            Release();
            throw;
        }
    }
    void Release()
    {
        rows = {};
        flat = {};
    }
};

// Keeps the memory of moon-sized work only; a one-off large resize gives its
// memory back.
class ScratchRelease {
public:
    explicit ScratchRelease(ScaleScratch &scratch) : scratch_(scratch) {}
    ~ScratchRelease()
    {
        if (scratch_.rows.size() > kMaxKeptScratchFloats)
            scratch_.Release();
    }
    ScratchRelease(const ScratchRelease &) = delete;
    ScratchRelease &operator=(const ScratchRelease &) = delete;

private:
    static constexpr size_t kMaxKeptScratchFloats = 4 * 1024 * 1024;
    ScaleScratch &scratch_;
};

inline uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// ---- Moon ----------------------------------------------------------------

// Sets of pixels along one row: half-open runs [from, to), in order, apart.
// Flat pairs (from, to, from, to, ...).
using Runs = std::vector<int>;

// The rows of a region, one list of runs per row: row y holds
// points[offset[y]] .. points[offset[y + 1]].
struct RegionRows {
    std::vector<int> offset;
    std::vector<int> points;
};

// One edge of a polygon walked down one row at a time, in whole pixels: x is
// where the row's span starts (left edges) or ends (right edges), chosen so
// that the pixels whose centres lie inside are in.
struct EdgeWalk {
    int x = 0;
    int error = 0;
    int step = 0;     // whole pixels per row
    int stepOver = 0; // step ± 1, when the error spills over
    int spill = 0;    // error change with stepOver
    int keep = 0;     // error change with step

    EdgeWalk(int dy, int fromX, int toX)
    {
        x = fromX;
        const int dx = toX - fromX;
        step = dx / dy;
        if (dx < 0) {
            stepOver = step - 1;
            spill = -2 * dx + 2 * dy * stepOver;
            keep = -2 * dx + 2 * dy * step;
            error = 2 * step * dy - 2 * dx - 2 * dy;
        } else {
            stepOver = step + 1;
            spill = 2 * dx - 2 * dy * stepOver;
            keep = 2 * dx - 2 * dy * step;
            error = -2 * step * dy + 2 * dx;
        }
    }
    void Down()
    {
        if (stepOver > 0 ? error > 0 : error >= 0) {
            x += stepOver;
            error += spill;
        } else {
            x += step;
            error += keep;
        }
    }
};

// The rows of QRegion(rect, QRegion::Ellipse) without building the region,
// whose rectangle lists cost more than everything else about a moon: the
// same polygon, filled row by row by the even-odd rule with the same edge
// walk, each row's crossings taken in pairs [left, right).
void EllipseRows(const QRect &rect, int rows, RegionRows &out)
{
    out.offset.assign(static_cast<size_t>(rows) + 1, 0);
    out.points.clear();
    if (rect.isEmpty())
        return;
    QPainterPath path;
    path.addEllipse(rect.x(), rect.y(), rect.width(), rect.height());
    const QList<QPolygonF> outlines = path.toSubpathPolygons();
    if (outlines.isEmpty())
        return;
    const QPolygon polygon = outlines.front().toPolygon();
    const qsizetype corners = polygon.size();
    if (corners < 2)
        return;
    // Crossings per row: counted, then placed.
    thread_local std::vector<int> crossings;
    std::vector<int> &count = out.offset; // count[y + 1], then the starts
    for (qsizetype i = 0; i < corners; ++i) {
        const QPoint &a = polygon[i == 0 ? corners - 1 : i - 1];
        const QPoint &b = polygon[i];
        const int top = std::max(std::min(a.y(), b.y()), 0);
        const int bottom = std::min(std::max(a.y(), b.y()), rows); // exclusive
        for (int y = top; y < bottom; ++y)
            ++count[static_cast<size_t>(y) + 1];
    }
    for (int y = 0; y < rows; ++y)
        count[static_cast<size_t>(y) + 1] += count[static_cast<size_t>(y)];
    crossings.resize(static_cast<size_t>(count[static_cast<size_t>(rows)]));
    thread_local std::vector<int> fill;
    fill.assign(count.begin(), count.end() - 1);
    for (qsizetype i = 0; i < corners; ++i) {
        const QPoint &previous = polygon[i == 0 ? corners - 1 : i - 1];
        const QPoint &current = polygon[i];
        if (previous.y() == current.y())
            continue; // a level edge crosses no row
        const QPoint &top = previous.y() < current.y() ? previous : current;
        const QPoint &bottom = previous.y() < current.y() ? current : previous;
        EdgeWalk edge(bottom.y() - top.y(), top.x(), bottom.x());
        for (int y = top.y(); y < bottom.y(); ++y) {
            if (y >= 0 && y < rows)
                crossings[static_cast<size_t>(fill[static_cast<size_t>(y)]++)] = edge.x;
            if (y + 1 < bottom.y())
                edge.Down();
        }
    }
    // Each row's crossings in order, paired; empty spans dropped and
    // touching ones joined, as the region keeps them.
    for (int y = 0; y < rows; ++y) {
        const auto from = crossings.begin() + count[static_cast<size_t>(y)];
        const auto to = crossings.begin() + count[static_cast<size_t>(y) + 1];
        std::sort(from, to);
        const size_t rowStart = out.points.size();
        for (auto it = from; it + 1 < to; it += 2) {
            if (it[0] == it[1])
                continue;
            if (out.points.size() > rowStart && out.points.back() == it[0])
                out.points.back() = it[1];
            else {
                out.points.push_back(it[0]);
                out.points.push_back(it[1]);
            }
        }
        count[static_cast<size_t>(y)] = static_cast<int>(rowStart);
    }
    count[static_cast<size_t>(rows)] = static_cast<int>(out.points.size());
}

struct RunsView {
    const int *points;
    int count; // points, twice the runs
};

RunsView RowOf(const RegionRows &rows, int y)
{
    const int from = rows.offset[static_cast<size_t>(y)];
    return {rows.points.data() + from, rows.offset[static_cast<size_t>(y) + 1] - from};
}

// The pixels of the row in a and b combined by keep(in a, in b), as runs.
template <typename Keep>
void CombineRuns(RunsView a, RunsView b, Keep keep, Runs &out)
{
    out.clear();
    int i = 0;
    int j = 0;
    bool inA = false;
    bool inB = false;
    bool in = false;
    while (i < a.count || j < b.count) {
        const int x = std::min(i < a.count ? a.points[i] : INT_MAX, j < b.count ? b.points[j] : INT_MAX);
        if (i < a.count && a.points[i] == x) {
            inA = !inA;
            ++i;
        }
        if (j < b.count && b.points[j] == x) {
            inB = !inB;
            ++j;
        }
        const bool now = keep(inA, inB);
        if (now != in) {
            if (now) {
                out.push_back(x);
            } else if (out.back() == x) {
                out.pop_back(); // nothing between
            } else {
                out.push_back(x);
            }
            in = now;
        }
    }
}

bool SameRuns(RunsView a, RunsView b)
{
    return a.count == b.count && std::equal(a.points, a.points + a.count, b.points);
}

RunsView ViewOf(const Runs &runs)
{
    return {runs.data(), static_cast<int>(runs.size())};
}

// The hard-edged picture as colour runs: row y changes its colour at
// starts[offset[y]] .. starts[offset[y + 1] - 1] (the first is 0) to the
// colour beside each start. Neighbouring runs always differ in colour, even
// when two of the three colours are the same.
struct MoonRows {
    int size = 0;
    std::vector<int> offset;
    std::vector<int> starts;
    std::vector<QRgb> colours;
};

// The full disc's rows, shared by every moon of a size.
const RegionRows &DiscRows(int doubledSize)
{
    thread_local int lastSize = -1;
    thread_local RegionRows rows;
    if (doubledSize != lastSize) {
        EllipseRows(QRect(0, 0, doubledSize, doubledSize), doubledSize, rows);
        lastSize = doubledSize;
    }
    return rows;
}

// The rows of the lit region L and of the rest of the disc, the same pixel
// sets MoonLitRegion and its exclusive-or with the disc give, without the
// region arithmetic.
void MakeMoonRows(const MoonShape &shape, QRgb lit, QRgb dark, QRgb back, MoonRows &out)
{
    const int s = shape.doubledSize;
    const RegionRows &disc = DiscRows(s);
    thread_local RegionRows terminator;
    const QRect terminatorRect(shape.inset, 0, s - 2 * shape.inset, s);
    EllipseRows(terminatorRect, s, terminator);
    const int halfPoints[2] = {shape.rightHalf ? s / 2 : 0, shape.rightHalf ? s : s / 2};
    const RunsView half{halfPoints, 2};
    lit |= 0xFF000000u;
    dark |= 0xFF000000u;
    back |= 0xFF000000u;

    out.size = s;
    out.offset.resize(static_cast<size_t>(s) + 1);
    out.starts.clear();
    out.colours.clear();
    thread_local Runs litHalf;
    thread_local Runs litRuns;
    thread_local Runs darkRuns;
    for (int y = 0; y < s; ++y) {
        out.offset[static_cast<size_t>(y)] = static_cast<int>(out.starts.size());
        const RunsView discRow = RowOf(disc, y);
        const RunsView terminatorRow = RowOf(terminator, y);
        if (y > 0 && SameRuns(discRow, RowOf(disc, y - 1)) && SameRuns(terminatorRow, RowOf(terminator, y - 1))) {
            // Most rows near the middle are their neighbour's again.
            const size_t from = static_cast<size_t>(out.offset[static_cast<size_t>(y) - 1]);
            const size_t to = out.starts.size();
            for (size_t i = from; i < to; ++i) {
                out.starts.push_back(out.starts[i]);
                out.colours.push_back(out.colours[i]);
            }
            continue;
        }
        if (shape.crescent) {
            CombineRuns(discRow, half, [](bool a, bool b) { return a && b; }, litHalf);
            CombineRuns(ViewOf(litHalf), terminatorRow, [](bool a, bool b) { return a && !b; }, litRuns);
        } else {
            CombineRuns(half, terminatorRow, [](bool a, bool b) { return a || b; }, litHalf);
            CombineRuns(ViewOf(litHalf), discRow, [](bool a, bool b) { return a && b; }, litRuns);
        }
        CombineRuns(discRow, ViewOf(litRuns), [](bool a, bool b) { return a && !b; }, darkRuns);

        // Lit and dark runs never overlap; walk both in order. Each run
        // puts two starts, the row one more.
        const size_t rowFrom = out.starts.size();
        const size_t most = 1 + litRuns.size() + darkRuns.size();
        out.starts.resize(rowFrom + most);
        out.colours.resize(rowFrom + most);
        int *const starts = out.starts.data() + rowFrom;
        QRgb *const colours = out.colours.data() + rowFrom;
        size_t n = 0;
        const auto put = [&](int x, QRgb colour) {
            if (x >= s)
                return; // no pixel there
            if (n > 0 && starts[n - 1] == x)
                --n; // the run before is empty
            if (n > 0 && ((colours[n - 1] ^ colour) & 0xFFFFFFu) == 0)
                return; // the same colour goes on
            starts[n] = x;
            colours[n] = colour;
            ++n;
        };
        put(0, back);
        size_t l = 0;
        size_t d = 0;
        while (l < litRuns.size() || d < darkRuns.size()) {
            const bool takeLit = d >= darkRuns.size() || (l < litRuns.size() && litRuns[l] < darkRuns[d]);
            const Runs &runs = takeLit ? litRuns : darkRuns;
            size_t &at = takeLit ? l : d;
            put(std::max(runs[at], 0), takeLit ? lit : dark);
            put(std::max(runs[at + 1], 0), back);
            at += 2;
        }
        out.starts.resize(rowFrom + n);
        out.colours.resize(rowFrom + n);
    }
    out.offset[static_cast<size_t>(s)] = static_cast<int>(out.starts.size());
}

void PaintMoonRows(const MoonRows &rows, QImage &image)
{
    for (int y = 0; y < rows.size; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int first = rows.offset[static_cast<size_t>(y)];
        const int last = rows.offset[static_cast<size_t>(y) + 1];
        for (int i = first; i < last; ++i) {
            const int to = i + 1 < last ? rows.starts[static_cast<size_t>(i) + 1] : rows.size;
            std::fill(line + rows.starts[static_cast<size_t>(i)], line + to, rows.colours[static_cast<size_t>(i)]);
        }
    }
}

struct CacheKey {
    int size;
    MoonShape shape;
    QRgb lit;
    QRgb dark;
    QRgb back;
    friend bool operator==(const CacheKey &, const CacheKey &) = default;
};

size_t qHash(const CacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.size, key.shape.rightHalf, key.shape.inset, key.shape.crescent,
                      key.lit, key.dark, key.back);
}

struct MoonCache {
    QHash<CacheKey, QImage> pictures;
    qsizetype bytes = 0;
};

MoonCache &Cache()
{
    static MoonCache cache;
    return cache;
}

// Fills output (RGB888, its size already set) from input (RGB32 or ARGB32,
// alpha ignored). Throws std::bad_alloc when the working memory cannot be had.
void Resample(const QImage &input, QImage &output, int filter)
{
    const int w = output.width();
    const int h = output.height();
    const std::shared_ptr<const Taps> acrossTaps = CachedTaps(input.width(), w, filter);
    const std::shared_ptr<const Taps> downTaps = CachedTaps(input.height(), h, filter);
    const Taps &across = *acrossTaps;
    const Taps &down = *downTaps;

    // Only the source rows some destination row reads are resampled across.
    // Flat stretches, most of a moon picture, skip the weighing: flat holds
    // the colour (with the top byte set) where all taps read the same pixel,
    // else 0 and rows holds the weighed channels.
    const int rowFrom = down.first.front();
    const int rowTo = down.first.back() + down.count.back();
    const size_t cells = static_cast<size_t>(rowTo - rowFrom) * static_cast<size_t>(w);
    // Working memory stays between calls: fresh pages for every moon of a
    // grid cost more than the resampling itself.
    thread_local ScaleScratch scratch;
    scratch.Reserve(cells);
    const ScratchRelease release(scratch);
    float *const rows = scratch.rows.data();
    QRgb *const flat = scratch.flat.data();
    const int sourceWidth = input.width();
    for (int y = rowFrom; y < rowTo; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(input.constScanLine(y));
        // [runStart, runEnd): equal pixels; the taps move rightwards, so each
        // pixel of the row is looked at about once.
        int runStart = 0;
        int runEnd = 0;
        float *out = rows + static_cast<size_t>(y - rowFrom) * w * 3;
        QRgb *outFlat = flat + static_cast<size_t>(y - rowFrom) * w;
        for (int x = 0; x < w; ++x) {
            const int first = across.first[x];
            const int count = across.count[x];
            const QRgb *pixel = in + first;
            if (first < runStart || first >= runEnd) {
                runStart = first;
                runEnd = RunEnd(in, first + 1, sourceWidth, pixel[0]);
            }
            if (first + count <= runEnd) {
                outFlat[x] = pixel[0] | 0xFF000000u; // no weighed value written
                continue;
            }
            const float *weight = across.weights.data() + across.offset[x];
            float r = 0, g = 0, b = 0;
            for (int k = 0; k < count; ++k) {
                r += weight[k] * qRed(pixel[k]);
                g += weight[k] * qGreen(pixel[k]);
                b += weight[k] * qBlue(pixel[k]);
            }
            out[3 * x] = r;
            out[3 * x + 1] = g;
            out[3 * x + 2] = b;
            outFlat[x] = 0;
        }
    }
    for (int y = 0; y < h; ++y) {
        const float *weight = down.weights.data() + down.offset[y];
        const int count = down.count[y];
        const size_t top = static_cast<size_t>(down.first[y] - rowFrom) * w;
        uint8_t *line = output.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb colour = flat[top + x];
            int k = 1;
            while (k < count && colour != 0 && flat[top + k * static_cast<size_t>(w) + x] == colour)
                ++k;
            if (colour != 0 && k == count) {
                line[3 * x] = static_cast<uint8_t>(qRed(colour));
                line[3 * x + 1] = static_cast<uint8_t>(qGreen(colour));
                line[3 * x + 2] = static_cast<uint8_t>(qBlue(colour));
                continue;
            }
            float r = 0, g = 0, b = 0;
            for (k = 0; k < count; ++k) {
                const size_t index = top + k * static_cast<size_t>(w) + x;
                if (const QRgb same = flat[index]) {
                    r += weight[k] * qRed(same);
                    g += weight[k] * qGreen(same);
                    b += weight[k] * qBlue(same);
                } else {
                    const float *cell = rows + index * 3;
                    r += weight[k] * cell[0];
                    g += weight[k] * cell[1];
                    b += weight[k] * cell[2];
                }
            }
            line[3 * x] = ToByte(r);
            line[3 * x + 1] = ToByte(g);
            line[3 * x + 2] = ToByte(b);
        }
    }
}

// ---- Reducing the moon -----------------------------------------------------

// The taps of a reduction, and for every source column c the destination
// pixels whose taps read both c − 1 and c: where a change of colour at c
// makes a pixel's taps read more than one colour.
struct ReductionPlan {
    int sourceLength = 0;
    int destinationLength = 0;
    std::shared_ptr<const Taps> taps;
    std::vector<int> readersOffset; // sourceLength + 1
    std::vector<int> readers;
    // Every two neighbouring pixels' taps share a column, so a row read by
    // both with no change under either has one colour under both.
    bool tapsOverlap = true;
};

std::shared_ptr<const ReductionPlan> CachedPlan(int sourceLength, int destinationLength)
{
    thread_local std::shared_ptr<const ReductionPlan> last;
    if (last && last->sourceLength == sourceLength && last->destinationLength == destinationLength)
        return last;
    auto plan = std::make_shared<ReductionPlan>();
    plan->sourceLength = sourceLength;
    plan->destinationLength = destinationLength;
    plan->taps = CachedTaps(sourceLength, destinationLength, ScaleCubic);
    const Taps &taps = *plan->taps;
    std::vector<int> count(static_cast<size_t>(sourceLength) + 1, 0);
    for (int x = 0; x < destinationLength; ++x) {
        const int first = taps.first[static_cast<size_t>(x)];
        for (int c = first + 1; c < first + taps.count[static_cast<size_t>(x)]; ++c)
            ++count[static_cast<size_t>(c)];
        if (x > 0 && first > taps.first[static_cast<size_t>(x) - 1] + taps.count[static_cast<size_t>(x) - 1] - 1)
            plan->tapsOverlap = false;
    }
    plan->readersOffset.assign(static_cast<size_t>(sourceLength) + 1, 0);
    for (int c = 0; c < sourceLength; ++c)
        plan->readersOffset[static_cast<size_t>(c) + 1] = plan->readersOffset[static_cast<size_t>(c)] + count[static_cast<size_t>(c)];
    plan->readers.resize(static_cast<size_t>(plan->readersOffset.back()));
    std::vector<int> fill(plan->readersOffset.begin(), plan->readersOffset.end() - 1);
    for (int x = 0; x < destinationLength; ++x) {
        const int first = taps.first[static_cast<size_t>(x)];
        for (int c = first + 1; c < first + taps.count[static_cast<size_t>(x)]; ++c)
            plan->readers[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = x;
    }
    last = plan;
    return plan;
}

// A pixel of one source row reduced across whose taps read more than one
// colour.
struct WeighedPixel {
    int x;
    float channel[3];
};

// For every source row, its weighed pixels in order of x: row y holds
// pixels[offset[y]] .. pixels[offset[y + 1]]. Everywhere else the row's
// taps read one colour.
struct AcrossRows {
    std::vector<int> offset;
    std::vector<WeighedPixel> pixels;
};

void ReduceAcross(const MoonRows &rows, const ReductionPlan &plan, AcrossRows &out)
{
    const Taps &taps = *plan.taps;
    out.offset.resize(static_cast<size_t>(rows.size) + 1);
    out.pixels.clear();
    for (int y = 0; y < rows.size; ++y) {
        out.offset[static_cast<size_t>(y)] = static_cast<int>(out.pixels.size());
        const int rowFirst = rows.offset[static_cast<size_t>(y)];
        const int rowLast = rows.offset[static_cast<size_t>(y) + 1];
        if (y > 0) {
            const int previousFirst = rows.offset[static_cast<size_t>(y) - 1];
            if (rowLast - rowFirst == rowFirst - previousFirst
                && std::equal(rows.starts.begin() + rowFirst, rows.starts.begin() + rowLast,
                              rows.starts.begin() + previousFirst)
                && std::equal(rows.colours.begin() + rowFirst, rows.colours.begin() + rowLast,
                              rows.colours.begin() + previousFirst)) {
                // The same row again weighs the same.
                const size_t from = static_cast<size_t>(out.offset[static_cast<size_t>(y) - 1]);
                const size_t to = out.pixels.size();
                for (size_t i = from; i < to; ++i)
                    out.pixels.push_back(out.pixels[i]);
                continue;
            }
        }
        int done = -1;
        for (int i = rowFirst + 1; i < rowLast; ++i) {
            const int change = rows.starts[static_cast<size_t>(i)];
            const int readersFrom = plan.readersOffset[static_cast<size_t>(change)];
            const int readersTo = plan.readersOffset[static_cast<size_t>(change) + 1];
            for (int r = readersFrom; r < readersTo; ++r) {
                const int x = plan.readers[static_cast<size_t>(r)];
                if (x <= done)
                    continue; // already weighed for an earlier change
                done = x;
                // As Resample weighs a row: the same products, summed in the
                // same order.
                const int first = taps.first[static_cast<size_t>(x)];
                const int count = taps.count[static_cast<size_t>(x)];
                const float *weight = taps.weights.data() + taps.offset[static_cast<size_t>(x)];
                int segment = rowFirst;
                float red = 0, green = 0, blue = 0;
                for (int k = 0; k < count; ++k) {
                    while (segment + 1 < rowLast && rows.starts[static_cast<size_t>(segment) + 1] <= first + k)
                        ++segment;
                    const QRgb pixel = rows.colours[static_cast<size_t>(segment)];
                    red += weight[k] * qRed(pixel);
                    green += weight[k] * qGreen(pixel);
                    blue += weight[k] * qBlue(pixel);
                }
                out.pixels.push_back({x, {red, green, blue}});
            }
        }
    }
    out.offset[static_cast<size_t>(rows.size)] = static_cast<int>(out.pixels.size());
}

template <bool Rgb32>
inline void StoreColour(uint8_t *line, int x, QRgb colour)
{
    if constexpr (Rgb32) {
        reinterpret_cast<QRgb *>(line)[x] = colour | 0xFF000000u;
    } else {
        line[3 * x] = static_cast<uint8_t>(qRed(colour));
        line[3 * x + 1] = static_cast<uint8_t>(qGreen(colour));
        line[3 * x + 2] = static_cast<uint8_t>(qBlue(colour));
    }
}

template <bool Rgb32>
inline void FillColour(uint8_t *line, int from, int to, QRgb colour)
{
    if constexpr (Rgb32) {
        // Four pixels a store: the stretches are short, and too many for a
        // call each.
        colour |= 0xFF000000u;
        uint8_t *at = line + 4 * static_cast<size_t>(from);
        uint8_t *const end = line + 4 * static_cast<size_t>(to);
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
        for (; at + 16 <= end; at += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(at), four);
#endif
        const uint64_t pair = (static_cast<uint64_t>(colour) << 32) | colour;
        for (; at + 8 <= end; at += 8)
            std::memcpy(at, &pair, 8);
        if (at < end)
            std::memcpy(at, &colour, 4);
    } else {
        for (int x = from; x < to; ++x)
            StoreColour<false>(line, x, colour);
    }
}

// One source row read by a destination row: its colour under the taps, and
// its next weighed pixel. Both move rightwards only.
struct RowCursor {
    const int *starts;
    const QRgb *colours;
    int segment;
    int segments;
    const WeighedPixel *pixel;
    const WeighedPixel *pixelsEnd;

    QRgb ColourAt(int column)
    {
        while (segment + 1 < segments && starts[segment + 1] <= column)
            ++segment;
        return colours[segment];
    }
    int NextWeighed(int none) const { return pixel != pixelsEnd ? pixel->x : none; }
};

// One destination row from the rows its taps read down, weighed at rowCount
// (FixedRows when not 0, so that the common four-row case is unrolled).
template <bool Rgb32, int FixedRows>
void ReduceLine(const MoonRows &rows, const AcrossRows &weighed, const Taps &across, bool tapsOverlap,
                int firstRow, int runtimeRows, const float *weightDown, int w, uint8_t *line)
{
    const int rowCount = FixedRows != 0 ? FixedRows : runtimeRows;
    RowCursor cursors[4];
    for (int k = 0; k < rowCount; ++k) {
        const size_t row = static_cast<size_t>(firstRow + k);
        const int from = rows.offset[row];
        cursors[k] = {rows.starts.data() + from, rows.colours.data() + from, 0, rows.offset[row + 1] - from,
                      weighed.pixels.data() + weighed.offset[row], weighed.pixels.data() + weighed.offset[row + 1]};
    }
    int x = 0;
    for (;;) {
        int stop = w;
        for (int k = 0; k < rowCount; ++k)
            stop = std::min(stop, cursors[k].NextWeighed(w));
        // [x, stop): every row read is one colour under the taps.
        while (x < stop) {
            const int first = across.first[static_cast<size_t>(x)];
            const QRgb colour = cursors[0].ColourAt(first);
            bool flat = true;
            for (int k = 1; k < rowCount; ++k)
                flat = cursors[k].ColourAt(first) == colour && flat;
            const int to = tapsOverlap ? stop : x + 1;
            if (flat) {
                FillColour<Rgb32>(line, x, to, colour);
            } else {
                float r = 0, g = 0, b = 0;
                for (int k = 0; k < rowCount; ++k) {
                    const QRgb same = cursors[k].ColourAt(first);
                    r += weightDown[k] * qRed(same);
                    g += weightDown[k] * qGreen(same);
                    b += weightDown[k] * qBlue(same);
                }
                FillColour<Rgb32>(line, x, to, qRgb(ToByte(r), ToByte(g), ToByte(b)));
            }
            x = to;
        }
        if (stop == w)
            break;
        // Weighed down as Resample does: one colour if every row read is
        // that colour, else the rows' colours or weighed values.
        const int first = across.first[static_cast<size_t>(x)];
        QRgb flat[4];
        const float *channels[4];
        for (int k = 0; k < rowCount; ++k) {
            RowCursor &cursor = cursors[k];
            if (cursor.NextWeighed(w) == x) {
                flat[k] = 0;
                channels[k] = cursor.pixel->channel;
                ++cursor.pixel;
            } else {
                flat[k] = cursor.ColourAt(first);
                channels[k] = nullptr;
            }
        }
        int k = 1;
        while (k < rowCount && flat[0] != 0 && flat[k] == flat[0])
            ++k;
        if (flat[0] != 0 && k == rowCount) {
            StoreColour<Rgb32>(line, x, flat[0]);
        } else {
            float r = 0, g = 0, b = 0;
            for (k = 0; k < rowCount; ++k) {
                if (const QRgb same = flat[k]) {
                    r += weightDown[k] * qRed(same);
                    g += weightDown[k] * qGreen(same);
                    b += weightDown[k] * qBlue(same);
                } else {
                    r += weightDown[k] * channels[k][0];
                    g += weightDown[k] * channels[k][1];
                    b += weightDown[k] * channels[k][2];
                }
            }
            StoreColour<Rgb32>(line, x, qRgb(ToByte(r), ToByte(g), ToByte(b)));
        }
        x = stop + 1;
    }
}

// What Resample gives for the picture the rows describe. Only pixels whose
// taps meet a change of colour are weighed one by one; between them every
// row read is one colour, so a stretch is that colour or, where rows of
// different colours meet, one weighing for the whole stretch. Every weighed
// pixel takes the same steps in the same order as in Resample, so the bytes
// are the same.
template <bool Rgb32>
void ReduceMoonRows(const MoonRows &rows, QImage &output)
{
    const int w = output.width();
    const int h = output.height();
    const std::shared_ptr<const ReductionPlan> planAcross = CachedPlan(rows.size, w);
    const std::shared_ptr<const Taps> downTaps = CachedTaps(rows.size, h, ScaleCubic);
    const Taps &across = *planAcross->taps;
    const Taps &down = *downTaps;
    thread_local AcrossRows weighed;
    ReduceAcross(rows, *planAcross, weighed);
    for (int y = 0; y < h; ++y) {
        const int firstRow = down.first[static_cast<size_t>(y)];
        // The cubic reads at most four rows.
        const int rowCount = down.count[static_cast<size_t>(y)];
        const float *weightDown = down.weights.data() + down.offset[static_cast<size_t>(y)];
        uint8_t *line = output.scanLine(y);
        if (rowCount == 4)
            ReduceLine<Rgb32, 4>(rows, weighed, across, planAcross->tapsOverlap, firstRow, 4, weightDown, w, line);
        else
            ReduceLine<Rgb32, 0>(rows, weighed, across, planAcross->tapsOverlap, firstRow, rowCount, weightDown, w,
                                 line);
    }
}

// The moon picture in the given format (RGB888 or RGB32); null when it
// cannot be made.
QImage RenderMoonPicture(int size, double phase, QRgb lit, QRgb dark, QRgb back, QImage::Format format)
{
    if (size <= 0 || size > kMaxMoonSize || !std::isfinite(phase))
        return {};
    QImage picture(size, size, format);
    if (picture.isNull())
        return {};
    try {
        // Kept between calls: every moon of a grid has rows of the same size.
        thread_local MoonRows rows;
        MakeMoonRows(MoonShapeOf(2 * size, phase), lit, dark, back, rows);
        if (format == QImage::Format_RGB32)
            ReduceMoonRows<true>(rows, picture);
        else
            ReduceMoonRows<false>(rows, picture);
        if (rows.starts.capacity() > kMaxKeptRowStarts)
            rows = MoonRows();
    } catch (const std::bad_alloc &) {
        return {};
    }
    return picture;
}

} // namespace

bool ScaleBitmap(const QImage &source, QImage &destination, double scale, int width, int height,
                 int filter)
{
    if (source.isNull())
        return false;
    int w = width;
    int h = height;
    if (scale > 0) {
        const double scaledWidth = std::trunc(source.width() * scale);
        const double scaledHeight = std::trunc(source.height() * scale);
        if (!(scaledWidth < INT_MAX && scaledHeight < INT_MAX))
            return false;
        w = static_cast<int>(scaledWidth);
        h = static_cast<int>(scaledHeight);
    }
    if (w <= 0 || h <= 0)
        return false;

    const QImage input = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
        ? source
        : source.convertToFormat(QImage::Format_RGB32);
    if (input.isNull())
        return false;
    QImage output(w, h, QImage::Format_RGB888);
    if (output.isNull())
        return false;

    try {
        Resample(input, output, filter);
    } catch (const std::bad_alloc &) {
        return false;
    }
    destination = output;
    return true;
}

MoonShape MoonShapeOf(int doubledSize, double phase)
{
    MoonShape shape;
    shape.doubledSize = doubledSize;
    shape.rightHalf = phase < 0.5;
    shape.crescent = phase <= 0.25 || phase >= 0.75;
    const double c = std::fabs(std::cos(6.283185307179586 * phase));
    double inset = std::floor(doubledSize / 2 * (1.0 - c));
    if (!(inset >= 0.0)) // a phase that is no number
        inset = 0.0;
    shape.inset = static_cast<int>(std::min<double>(inset, std::max(doubledSize / 2, 0)));
    return shape;
}

QRegion MoonDiscRegion(int doubledSize)
{
    // Every moon of a grid has the same size; the region is shared, not copied.
    thread_local int lastSize = -1;
    thread_local QRegion lastDisc;
    if (doubledSize != lastSize) {
        lastDisc = QRegion(QRect(0, 0, doubledSize, doubledSize), QRegion::Ellipse);
        lastSize = doubledSize;
    }
    return lastDisc;
}

QRegion MoonLitRegion(const MoonShape &shape)
{
    const int s = shape.doubledSize;
    const QRegion disc = MoonDiscRegion(s);
    const QRect halfRect = shape.rightHalf ? QRect(s / 2, 0, s - s / 2, s) : QRect(0, 0, s / 2, s);
    const QRegion half = disc.intersected(halfRect);
    const QRegion terminator(QRect(shape.inset, 0, s - 2 * shape.inset, s), QRegion::Ellipse);
    if (shape.crescent)
        return half.subtracted(terminator);
    // The terminator's rasterised edge may stray a pixel beyond the disc's;
    // the corners must keep the background.
    return half.united(terminator).intersected(disc);
}

QImage MoonWorkingImage(const MoonShape &shape, QRgb lit, QRgb dark, QRgb back)
{
    const int s = shape.doubledSize;
    if (s <= 0)
        return {};
    QImage image(s, s, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    try {
        MoonRows rows;
        MakeMoonRows(shape, lit, dark, back, rows);
        PaintMoonRows(rows, image);
    } catch (const std::bad_alloc &) {
        return {};
    }
    return image;
}

QImage RenderMoonImage(int size, double phase, QRgb lit, QRgb dark, QRgb back)
{
    return RenderMoonPicture(size, phase, lit, dark, back, QImage::Format_RGB888);
}

namespace {

// The device pixels a moon of size logical pixels takes on the canvas.
int MoonPixels(const QPainter &canvas, int size)
{
    const qreal ratio = canvas.device() ? canvas.device()->devicePixelRatio() : 1.0;
    return std::clamp(qRound(size * (ratio > 0 ? ratio : 1.0)), 1, kMaxMoonSize);
}

QHash<CacheKey, QImage>::const_iterator KeepPicture(const CacheKey &key, const QImage &picture)
{
    MoonCache &cache = Cache();
    if (cache.pictures.size() >= kMaxCachedPictures || cache.bytes + picture.sizeInBytes() > kMaxCachedBytes)
        ClearMoonImageCache();
    cache.bytes += picture.sizeInBytes();
    return cache.pictures.insert(key, picture);
}

// Threads that help make a grid's moons; its own, so that it never waits
// behind other work.
QThreadPool &MoonThreads()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(std::max(QThread::idealThreadCount() - 1, 1));
        return threads;
    }();
    return *pool;
}

} // namespace

void PrepareMoonImages(const QPainter &canvas, const std::vector<MoonRequest> &moons)
{
    struct Job {
        CacheKey key;
        double phase;
        QImage picture;
    };
    std::vector<Job> jobs;
    const MoonCache &cache = Cache();
    for (const MoonRequest &moon : moons) {
        if (moon.size <= 0 || moon.size > kMaxMoonSize || !std::isfinite(moon.phase))
            continue;
        const int pixels = MoonPixels(canvas, moon.size);
        const CacheKey key{pixels, MoonShapeOf(2 * pixels, moon.phase), moon.lit.rgb(), moon.dark.rgb(),
                           moon.back.rgb()};
        if (cache.pictures.contains(key)
            || std::any_of(jobs.begin(), jobs.end(), [&key](const Job &job) { return job.key == key; }))
            continue;
        jobs.push_back({key, moon.phase, {}});
    }
    if (jobs.empty())
        return;
    const int helpers = std::min(QThread::idealThreadCount() - 1, static_cast<int>(jobs.size()) - 1);
    std::atomic<size_t> next{0};
    const auto work = [&jobs, &next] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            Job &job = jobs[i];
            job.picture = RenderMoonPicture(job.key.size, job.phase, job.key.lit, job.key.dark, job.key.back,
                                            QImage::Format_RGB32);
        }
    };
    QSemaphore finished;
    for (int i = 0; i < helpers; ++i) {
        MoonThreads().start([&work, &finished] {
            work();
            finished.release();
        });
    }
    work();
    finished.acquire(std::max(helpers, 0));
    for (const Job &job : jobs) {
        if (!job.picture.isNull())
            KeepPicture(job.key, job.picture);
    }
}

void DrawMoonImage(QPainter &canvas, int x, int y, int size, double phase, const QColor &lit,
                   const QColor &dark, const QColor &back)
{
    if (size <= 0 || size > kMaxMoonSize || !std::isfinite(phase))
        return;
    // Rendered at the canvas's own pixels, so that on a HiDPI screen the moon
    // is as sharp as the text around it; each ratio has its own pictures.
    const int pixels = MoonPixels(canvas, size);
    const CacheKey key{pixels, MoonShapeOf(2 * pixels, phase), lit.rgb(), dark.rgb(), back.rgb()};
    auto found = Cache().pictures.constFind(key);
    if (found == Cache().pictures.cend()) {
        // Made in the layout the raster engine copies fastest.
        const QImage picture = RenderMoonPicture(pixels, phase, key.lit, key.dark, key.back,
                                                 QImage::Format_RGB32);
        if (picture.isNull())
            return;
        found = KeepPicture(key, picture);
    }
    if (pixels == size) {
        canvas.drawImage(QPoint(x, y), *found);
        return;
    }
    // Exactly size × size logical pixels, whatever rounding the ratio asked.
    QImage picture = *found; // shares the pixels
    picture.setDevicePixelRatio(static_cast<qreal>(pixels) / size);
    canvas.drawImage(QPointF(x, y), picture);
}

void ClearMoonImageCache()
{
    Cache().pictures.clear();
    Cache().bytes = 0;
}

int MoonImageCacheCount()
{
    return static_cast<int>(Cache().pictures.size());
}
