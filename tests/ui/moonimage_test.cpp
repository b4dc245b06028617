/*
 * Checks the moon pictures in stages, each stage resting on the one before. A phase becomes a
 * shape, the shape a hard-edged working picture at twice the size, and that picture is reduced to
 * the final one, which is then drawn through a cache. The expected value at each stage comes from
 * an independent route: probe pixels, regions filled with a painter, a direct call to ScaleBitmap,
 * or arithmetic done by hand. The cache is shared between the drawing tests, so a test that counts
 * its pictures clears it first.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <limits>
#include <ostream>

#include "views/MoonImage.h"

namespace {

// qRgb sets alpha to 255, which is also what pixel() reports for the RGB32 and RGB888 pictures
// here, so these values compare directly with pixels. The three must stay different from one
// another, or counts and probes could not tell the parts apart.
const QRgb kLit = qRgb(255, 255, 128);
const QRgb kDark = qRgb(40, 40, 60);
const QRgb kBack = qRgb(200, 220, 240);

// Matches the whole 32-bit value, alpha included, so a smoothed pixel that is off by one in a
// single channel does not count.
int CountPixels(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

// Builds a picture one pixel high, so a filter result depends on the horizontal direction alone
// and can be worked out by hand.
QImage Row(const std::vector<int> &greys)
{
    QImage image(static_cast<int>(greys.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (int g : greys)
        image.setPixel(x++, 0, qRgb(g, g, g));
    return image;
}

// Reads back only the red channel of row 0, which is enough for pictures made by Row(), where the
// three channels are equal.
std::vector<int> Greys(const QImage &image)
{
    std::vector<int> out;
    for (int x = 0; x < image.width(); ++x)
        out.push_back(qRed(image.pixel(x, 0)));
    return out;
}

// ---- The hard-edged picture at twice the size ------------------------------

struct ShapeCase {
    // In turns of the cycle: 0 is new, 0.25 is lit on the right, 0.5 is full and 0.75 is lit on
    // the left.
    double phase;
    // Probes along the middle row of a 200-pixel picture: x and the expected
    // colour. Insets from l = floor(100 × (1 − |cos 2πp|)): 19 for 0.1, 0.4,
    // 0.6, 0.9; 99 for 0.25 and 0.75 (a sliver two pixels wide).
    std::vector<std::pair<int, QRgb>> probes;
};

// Adds no state; it exists so that TEST_P runs once for each ShapeCase.
class MoonShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << "phase " << c.phase;
}

TEST_P(MoonShapeTest, MiddleRowAndCorners)
{
    // Row 100 goes through the centre, where the edge between light and dark lies farthest from
    // the middle line. Probes keep a few pixels clear of that edge: for phase 0.1 it is at 200 −
    // 19 = 181, and the probes are at 178 and 184.
    const ShapeCase &c = GetParam();
    const QImage image = MoonWorkingImage(MoonShapeOf(200, c.phase), kLit, kDark, kBack);
    // Stops the test on a wrong size, since the probes below would otherwise read outside the
    // picture.
    ASSERT_EQ(image.size(), QSize(200, 200));
    for (const auto &[x, colour] : c.probes)
        EXPECT_EQ(image.pixel(x, 100), colour) << "x = " << x;
    // The inner points are outside the disc too: (20, 20) is 80 × √2 ≈ 113 pixels from the centre
    // and (179, 179) about 112, against a radius of 100.
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 199), QPoint(199, 199),
                                QPoint(20, 20), QPoint(179, 179)})
        EXPECT_EQ(image.pixel(corner), kBack);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, MoonShapeTest,
    ::testing::Values(
        ShapeCase{0.0, {{2, kDark}, {60, kDark}, {100, kDark}, {140, kDark}, {197, kDark}}},
        ShapeCase{0.5, {{2, kLit}, {60, kLit}, {100, kLit}, {140, kLit}, {197, kLit}}},
        ShapeCase{0.25, {{2, kDark}, {60, kDark}, {97, kDark}, {103, kLit}, {140, kLit}, {197, kLit}}},
        ShapeCase{0.75, {{2, kLit}, {60, kLit}, {96, kLit}, {102, kDark}, {140, kDark}, {197, kDark}}},
        // Thin crescents: lit from x = 181 (waxing) or up to x = 18 (waning).
        ShapeCase{0.1, {{2, kDark}, {100, kDark}, {178, kDark}, {184, kLit}, {197, kLit}}},
        ShapeCase{0.9, {{2, kLit}, {15, kLit}, {21, kDark}, {100, kDark}, {197, kDark}}},
        // Gibbous: the dark sliver on the far side.
        ShapeCase{0.4, {{2, kDark}, {15, kDark}, {22, kLit}, {100, kLit}, {197, kLit}}},
        ShapeCase{0.6, {{2, kLit}, {100, kLit}, {177, kLit}, {184, kDark}, {197, kDark}}}));

TEST(MoonShape, NewAndFullMoonAreWholeDiscs)
{
    const QImage dark = MoonWorkingImage(MoonShapeOf(200, 0.0), kLit, kDark, kBack);
    const QImage full = MoonWorkingImage(MoonShapeOf(200, 0.5), kLit, kDark, kBack);
    EXPECT_EQ(CountPixels(dark, kLit), 0);
    EXPECT_EQ(CountPixels(full, kDark), 0);
    // The disc is the same region in both: pi × 100² ≈ 31416 pixels.
    EXPECT_EQ(CountPixels(dark, kDark), CountPixels(full, kLit));
    // The tolerance of 300, about 1 %, leaves room for the way a circle is rounded to whole
    // pixels.
    EXPECT_NEAR(CountPixels(dark, kDark), 31416, 300);
}

TEST(MoonShape, QuarterIsHalfDiscLessSliver)
{
    // The inset is 99 and not 100 because cos(π/2) in doubles is about 6e-17, not zero. The
    // product then falls just short of 100 and floor takes it down, so the lit part starts at x =
    // 200 − 99 = 101.
    const MoonShape shape = MoonShapeOf(200, 0.25);
    EXPECT_EQ(shape.inset, 99);
    EXPECT_TRUE(shape.crescent);
    EXPECT_TRUE(shape.rightHalf);
    const QImage image = MoonWorkingImage(shape, kLit, kDark, kBack);
    const int disc = CountPixels(image, kLit) + CountPixels(image, kDark);
    const int lit = CountPixels(image, kLit);
    // At most the one-pixel sliver right of the centre line is taken away.
    EXPECT_LE(lit, disc / 2);
    // The sliver is at most one pixel in each of the 200 rows, so no more than 200 pixels can be
    // missing from the half.
    EXPECT_GE(lit, disc / 2 - 200);
}

TEST(MoonShape, EqualShapesForNearbyPhases)
{
    // Both give l = 19 on the waxing side: the same picture.
    EXPECT_EQ(MoonShapeOf(200, 0.1), MoonShapeOf(200, 0.1001));
    // Phases 0.1, 0.9 and 0.4 all have inset 19. The first pair differs in the lit side, the
    // second in crescent against gibbous, so equality has to take in more than the inset.
    EXPECT_NE(MoonShapeOf(200, 0.1), MoonShapeOf(200, 0.9));
    EXPECT_NE(MoonShapeOf(200, 0.1), MoonShapeOf(200, 0.4));
    // A NaN phase still yields a shape, with the same inset as a new moon. The shape alone
    // therefore does not reveal a bad phase, and RenderMoonImage is expected to return a null
    // picture for it.
    EXPECT_EQ(MoonShapeOf(200, std::numeric_limits<double>::quiet_NaN()).inset, 0);
}

// Painted the plain way: background, then the lit region, then the rest of
// the disc, each filled rectangle by rectangle.
QImage PaintedFromRegions(const MoonShape &shape, QRgb lit, QRgb dark, QRgb back)
{
    const int s = shape.doubledSize;
    QImage image(s, s, QImage::Format_RGB32);
    // This overload of fill() stores the raw pixel value, so the alpha byte is forced to 255 here.
    // The other two colours need no such step, because QColor built from a QRgb ignores its alpha.
    image.fill(back | 0xFF000000u);
    QPainter painter(&image);
    const QRegion litRegion = MoonLitRegion(shape);
    for (const QRect &rect : litRegion)
        painter.fillRect(rect, QColor(lit));
    // Taking the lit region out of the disc first means the dark fill cannot paint over lit
    // pixels, so the order of the two loops does not matter.
    for (const QRect &rect : MoonDiscRegion(s).subtracted(litRegion))
        painter.fillRect(rect, QColor(dark));
    return image;
}

TEST(MoonShape, WorkingPictureIsTheRegionsFilled)
{
    // Every inset of both halves, crescent and gibbous, at a few sizes (the
    // doubled size of a moon is even; odd ones split the disc unevenly).
    int shapes = 0;
    for (const int s : {1, 2, 3, 4, 7, 26, 52, 77, 102, 204, 388}) {
        // The inset runs from 0 to half the size, both included; size 7 gives 0, 1, 2 and 3.
        for (int inset = 0; inset <= s / 2; ++inset) {
            for (const bool rightHalf : {true, false}) {
                for (const bool crescent : {true, false}) {
                    const MoonShape shape{s, rightHalf, inset, crescent};
                    const QImage expected = PaintedFromRegions(shape, kLit, kDark, kBack);
                    const QImage image = MoonWorkingImage(shape, kLit, kDark, kBack);
                    // An ASSERT, so the first mismatch ends the test and its message names the one
                    // shape to look at.
                    ASSERT_EQ(image, expected) << "size " << s << " inset " << inset << " right "
                                               << rightHalf << " crescent " << crescent;
                    ++shapes;
                }
            }
        }
    }
    // Each term is s / 2 + 1, the number of insets for that size, and the 4 stands for two sides
    // times crescent or gibbous: 4 × 442 = 1768. The count proves the loops really ran; a change
    // to the list of sizes needs a matching change here.
    EXPECT_EQ(shapes, 4 * (1 + 2 + 2 + 3 + 4 + 14 + 27 + 39 + 52 + 103 + 195));
}

TEST(MoonShape, WorkingPictureWithColoursAlike)
{
    // Two or three of the colours the same: the picture is still the regions
    // filled, even where neighbouring parts cannot be told apart.
    const QRgb colours[][3] = {
        {kLit, kLit, kBack}, {kLit, kBack, kBack}, {kBack, kDark, kBack}, {kDark, kDark, kDark},
        // Alpha is no part of the colour.
        {qRgba(255, 255, 128, 0), kDark, qRgba(40, 40, 60, 7)},
    };
    for (const auto &[lit, dark, back] : colours) {
        for (const double phase : {0.0, 0.1, 0.3, 0.5, 0.7, 0.9}) {
            const MoonShape shape = MoonShapeOf(102, phase);
            EXPECT_EQ(MoonWorkingImage(shape, lit, dark, back), PaintedFromRegions(shape, lit, dark, back))
                << phase;
        }
    }
}

// ---- The reduced picture ----------------------------------------------------

TEST(RenderMoonImage, Size26FromA52Picture)
{
    const QImage image = RenderMoonImage(26, 0.25, kLit, kDark, kBack);
    ASSERT_EQ(image.size(), QSize(26, 26));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    // Corners must equal the background exactly, not nearly: filter weights add up to one, so a
    // flat area keeps its colour through the reduction.
    for (const QPoint corner : {QPoint(0, 0), QPoint(25, 0), QPoint(0, 25), QPoint(25, 25)})
        EXPECT_EQ(image.pixel(corner), kBack);
    EXPECT_EQ(image.pixel(20, 13), kLit);
    EXPECT_EQ(image.pixel(5, 13), kDark);
}

TEST(RenderMoonImage, EdgesAreSmoothed)
{
    const QImage image = RenderMoonImage(26, 0.5, kLit, kDark, kBack);
    // Needed before reading pixels, as a null picture has none.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(13, 13), kLit);
    // The rim mixes lit and background: some pixels are neither.
    const int pure = CountPixels(image, kLit) + CountPixels(image, kBack);
    // Of 676 pixels, more than 20 must be blends. A reduction that only picked source pixels would
    // leave none.
    EXPECT_GT(26 * 26 - pure, 20);
}

TEST(RenderMoonImage, IsTheWorkingPictureReducedByScaleBitmap)
{
    // The picture is exactly the cubic reduction of the hard-edged picture,
    // at the sizes the month grid, the week buttons and the notice use at
    // 100 %, 150 % and 200 %, over phases in steps of about a day.
    const QRgb colours[][3] = {{kLit, kDark, kBack}, {kLit, kBack, kBack}, {kLit, kLit, kLit}};
    for (const auto &[lit, dark, back] : colours) {
        for (const int size : {1, 2, 3, 13, 26, 39, 52, 97, 102, 146, 194}) {
            for (int day = 0; day < 30; ++day) {
                // Runs from 0 to 29 / 29.53 ≈ 0.98, so the steps cover almost one full cycle,
                // waxing and waning, without reaching 1.
                const double phase = day / 29.53;
                QImage expected;
                // Scale 0 makes ScaleBitmap use the width and height given, so the result is size
                // × size with no rounding of a factor.
                ASSERT_TRUE(ScaleBitmap(MoonWorkingImage(MoonShapeOf(2 * size, phase), lit, dark, back),
                                        expected, 0, size, size, ScaleCubic));
                ASSERT_EQ(RenderMoonImage(size, phase, lit, dark, back), expected)
                    << "size " << size << " phase " << phase;
            }
        }
    }
}

TEST(RenderMoonImage, RejectsSizesAndPhasesWithNoPicture)
{
    EXPECT_TRUE(RenderMoonImage(0, 0.3, kLit, kDark, kBack).isNull());
    EXPECT_TRUE(RenderMoonImage(-5, 0.3, kLit, kDark, kBack).isNull());
    // Twice this size does not fit in an int, so the request has to be refused, not doubled and
    // passed on.
    EXPECT_TRUE(RenderMoonImage(std::numeric_limits<int>::max(), 0.3, kLit, kDark, kBack).isNull());
    EXPECT_TRUE(RenderMoonImage(26, std::nan(""), kLit, kDark, kBack).isNull());
    // An infinite phase has no cosine either; the result would be NaN.
    EXPECT_TRUE(RenderMoonImage(26, std::numeric_limits<double>::infinity(), kLit, kDark, kBack).isNull());
}

// ---- Drawing ------------------------------------------------------------------

TEST(DrawMoonImage, DrawsTheRenderedPictureOnlyInsideItsSquare)
{
    ClearMoonImageCache();
    const QRgb canvasColour = qRgb(1, 2, 3);
    QImage canvas(80, 60, QImage::Format_RGB32);
    canvas.fill(canvasColour);
    {
        // The block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        DrawMoonImage(painter, 10, 12, 26, 0.1, QColor(kLit), QColor(kDark), QColor(kBack));
    }
    const QImage expected = RenderMoonImage(26, 0.1, kLit, kDark, kBack);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Half-open bounds: 10 + 26 = 36 and 12 + 26 = 38 are the first column and row that
            // must keep the canvas colour. Checking the whole canvas also catches drawing outside
            // the square.
            const bool inside = x >= 10 && x < 36 && y >= 12 && y < 38;
            const QRgb want = inside ? expected.pixel(x - 10, y - 12) : canvasColour;
            ASSERT_EQ(canvas.pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST(DrawMoonImage, CachesOnePicturePerShapeAndColours)
{
    ClearMoonImageCache();
    // Left unfilled on purpose of the test: only the cache count is looked at, never the pixels.
    QImage canvas(40, 40, QImage::Format_RGB32);
    QPainter painter(&canvas);
    DrawMoonImage(painter, 0, 0, 26, 0.1, QColor(kLit), QColor(kDark), QColor(kBack));
    EXPECT_EQ(MoonImageCacheCount(), 1);
    // Same inset on a 52-pixel picture: l = floor(26 × (1 − cos 36.05°)) = 4.
    ASSERT_EQ(MoonShapeOf(52, 0.1), MoonShapeOf(52, 0.1002));
    DrawMoonImage(painter, 0, 0, 26, 0.1002, QColor(kLit), QColor(kDark), QColor(kBack));
    EXPECT_EQ(MoonImageCacheCount(), 1);
    DrawMoonImage(painter, 0, 0, 26, 0.1, QColor(kLit), QColor(kDark), QColor(Qt::white));
    DrawMoonImage(painter, 0, 0, 20, 0.1, QColor(kLit), QColor(kDark), QColor(kBack));
    // A new background and a new size each add a picture to the one already there, so the key
    // covers colours as well as shape.
    EXPECT_EQ(MoonImageCacheCount(), 3);
}

TEST(DrawMoonImage, SharpAtTheCanvasPixelRatio)
{
    // On a canvas of ratio r the moon of logical size s is the picture
    // rendered at s × r device pixels, not the s-pixel one enlarged.
    const struct {
        qreal ratio;
        int x, y, size, devicePixels;
    } rows[] = {
        {1.0, 4, 6, 26, 26},
        {2.0, 4, 6, 26, 52},
        {1.5, 4, 6, 26, 39},
        {2.0, 3, 5, 13, 26},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ratio);
        ClearMoonImageCache();
        const QRgb canvasColour = qRgb(1, 2, 3);
        QImage canvas(qRound(80 * row.ratio), qRound(60 * row.ratio), QImage::Format_RGB32);
        // Has to be set before the painter is opened, so that painting uses logical coordinates:
        // at ratio 1.5 the canvas is 120 × 90 device pixels but still 80 × 60 to the caller.
        canvas.setDevicePixelRatio(row.ratio);
        canvas.fill(canvasColour);
        {
            QPainter painter(&canvas);
            DrawMoonImage(painter, row.x, row.y, row.size, 0.1, QColor(kLit), QColor(kDark),
                          QColor(kBack));
        }
        const QImage expected = RenderMoonImage(row.devicePixels, 0.1, kLit, kDark, kBack);
        ASSERT_FALSE(expected.isNull());
        // Positions scale like sizes. At ratio 1.5 the moon at (4, 6) starts at device pixel (6,
        // 9) and covers 39 pixels each way.
        const int left = qRound(row.x * row.ratio), top = qRound(row.y * row.ratio);
        int wrong = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const bool inside = x >= left && x < left + row.devicePixels && y >= top
                    && y < top + row.devicePixels;
                const QRgb want = inside ? expected.pixel(x - left, y - top) : canvasColour;
                wrong += canvas.pixel(x, y) != want ? 1 : 0;
            }
        // Mismatches are added up and checked once, so a shifted picture gives one failure instead
        // of thousands.
        EXPECT_EQ(wrong, 0);
    }
    // One picture per ratio: going back to a ratio finds its picture again.
    ClearMoonImageCache();
    // Size 26 becomes 26 or 52 device pixels, two different shapes, so four draws must leave just
    // two pictures.
    for (const qreal ratio : {1.0, 2.0, 1.0, 2.0}) {
        QImage canvas(120, 120, QImage::Format_RGB32);
        canvas.setDevicePixelRatio(ratio);
        QPainter painter(&canvas);
        DrawMoonImage(painter, 0, 0, 26, 0.1, QColor(kLit), QColor(kDark), QColor(kBack));
    }
    EXPECT_EQ(MoonImageCacheCount(), 2);
}

TEST(DrawMoonImage, PreparedPicturesAreTheOnesDrawn)
{
    // A grid's moons made ahead, several at a time: each distinct shape once,
    // and what is drawn afterwards is exactly the picture made one by one.
    ClearMoonImageCache();
    QImage canvas(400, 80, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(2.0);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    std::vector<MoonRequest> moons;
    for (int day = 0; day < 30; ++day)
        moons.push_back({13, day / 29.53, QColor(kLit), QColor(kDark), QColor(kBack)});
    // push_back accepts a reference into its own vector, even when it has to reallocate.
    moons.push_back(moons.front()); // the same moon twice
    moons.push_back({0, 0.3, QColor(kLit), QColor(kDark), QColor(kBack)});      // no picture
    moons.push_back({13, std::nan(""), QColor(kLit), QColor(kDark), QColor(kBack)}); // no picture
    PrepareMoonImages(painter, moons);
    int distinct = 0;
    for (int day = 0; day < 30; ++day) {
        bool seen = false;
        // Counts a day only when no earlier day has the same shape. Colours are equal throughout,
        // so the shape decides. The size is 52 because 13 logical pixels at ratio 2 are 26 device
        // pixels, doubled for the working picture.
        for (int earlier = 0; earlier < day; ++earlier)
            seen = seen || MoonShapeOf(52, day / 29.53) == MoonShapeOf(52, earlier / 29.53);
        distinct += seen ? 0 : 1;
    }
    EXPECT_EQ(MoonImageCacheCount(), distinct);
    for (int day = 0; day < 30; ++day) {
        // Fifteen moons to a row take 15 × 13 = 195 logical pixels and two rows take 26, which
        // fits the 200 × 40 logical canvas without overlap.
        const int x = (day % 15) * 13;
        const int y = (day / 15) * 13;
        DrawMoonImage(painter, x, y, 13, day / 29.53, QColor(kLit), QColor(kDark), QColor(kBack));
        const QImage expected = RenderMoonImage(26, day / 29.53, kLit, kDark, kBack);
        int wrong = 0;
        for (int py = 0; py < 26; ++py)
            for (int px = 0; px < 26; ++px)
                wrong += canvas.pixel(2 * x + px, 2 * y + py) != expected.pixel(px, py) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "day " << day;
    }
    // Unchanged after the drawing: if DrawMoonImage formed its key differently from
    // PrepareMoonImages, the count would have grown.
    EXPECT_EQ(MoonImageCacheCount(), distinct);
}

TEST(DrawMoonImage, NothingForSizeZeroOrNoPhase)
{
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    // Shares its pixels with the canvas until one of them is written to. Any drawing would detach
    // the canvas and leave this copy as it was.
    const QImage before = canvas;
    {
        QPainter painter(&canvas);
        DrawMoonImage(painter, 0, 0, 0, 0.3, QColor(kLit), QColor(kDark), QColor(kBack));
        DrawMoonImage(painter, 0, 0, 20, std::nan(""), QColor(kLit), QColor(kDark), QColor(kBack));
    }
    EXPECT_EQ(canvas, before);
}

// ---- ScaleBitmap ------------------------------------------------------------------

TEST(ScaleBitmap, PositiveScaleIgnoresWidthAndHeight)
{
    QImage source(52, 52, QImage::Format_RGB32);
    source.fill(kBack);
    // Zero, odd and negative sizes must all be harmless here, since a positive scale alone fixes
    // the result: 52 × 0.5 = 26.
    for (const auto &[width, height] : {std::pair{0, 0}, std::pair{7, 9}, std::pair{-1, 100}}) {
        QImage out;
        ASSERT_TRUE(ScaleBitmap(source, out, 0.5, width, height, ScaleCubic));
        EXPECT_EQ(out.size(), QSize(26, 26));
        EXPECT_EQ(out.format(), QImage::Format_RGB888);
    }
    QImage out;
    ASSERT_TRUE(ScaleBitmap(source, out, 0.3, 0, 0, ScaleLinear));
    EXPECT_EQ(out.size(), QSize(15, 15)); // 52 × 0.3 = 15.6, truncated
}

TEST(ScaleBitmap, ZeroScaleTakesWidthAndHeight)
{
    QImage source(52, 40, QImage::Format_RGB32);
    source.fill(kBack);
    // A negative scale is treated like zero. Here the picture shrinks across, 52 to 10, and down,
    // 40 to 30, by different factors, so proportions are not kept.
    for (double scale : {0.0, -1.0}) {
        QImage out;
        ASSERT_TRUE(ScaleBitmap(source, out, scale, 10, 30, ScaleFant));
        EXPECT_EQ(out.size(), QSize(10, 30));
    }
}

TEST(ScaleBitmap, FailureLeavesTheDestinationAsItWas)
{
    QImage source(52, 52, QImage::Format_RGB32);
    source.fill(kBack);
    QImage marker(3, 3, QImage::Format_RGB32);
    marker.fill(Qt::red);
    // copy() is deep, so this reference shares no pixel memory with marker or with the
    // destinations assigned from it.
    const QImage original = marker.copy();
    struct Case {
        const char *what;
        QImage source;
        double scale;
        int width, height;
    };
    // The negative scale leads to the given width, −26, which is refused. Scale 0.01 gives 0.52,
    // truncated to 0, and 1e12 gives a side of 5.2e13, far beyond an int.
    const Case cases[] = {
        {"width 0", source, 0, 0, 26},
        {"height 0", source, 0, 26, 0},
        {"negative size", source, -2, -26, 26},
        {"scale truncates to nothing", source, 0.01, 26, 26},
        {"null source", QImage(), 0, 26, 26},
        {"too large to allocate", source, 1e12, 0, 0},
    };
    for (const Case &c : cases) {
        QImage destination = marker;
        EXPECT_FALSE(ScaleBitmap(c.source, destination, c.scale, c.width, c.height, ScaleCubic)) << c.what;
        EXPECT_EQ(destination, original) << c.what;
    }
}

// One row of greys, the width to scale it to, and the greys expected back, rounded to whole
// numbers.
struct FilterCase {
    const char *what;
    std::vector<int> source;
    int width;
    int filter;
    std::vector<int> expected;
};

class ScaleFilterTest : public ::testing::TestWithParam<FilterCase> {};

// Prints the short description in place of raw bytes when a case fails.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.what;
}

TEST_P(ScaleFilterTest, OneRow)
{
    const FilterCase &c = GetParam();
    QImage out;
    // Scale 0 again selects the explicit size. The height stays at 1, so only the horizontal
    // filter shapes the result.
    ASSERT_TRUE(ScaleBitmap(Row(c.source), out, 0, c.width, 1, c.filter));
    EXPECT_EQ(Greys(out), c.expected);
}

// Hand-computed: samples at destination centres x = (i + 0.5) × ratio − 0.5;
// Keys cubic at half-way weighs the four neighbours −1/16, 9/16, 9/16, −1/16;
// past the edge the edge pixel repeats.
INSTANTIATE_TEST_SUITE_P(
    Filters, ScaleFilterTest,
    ::testing::Values(
        FilterCase{"nearest halves", {10, 20, 30, 40}, 2, ScaleNearest, {20, 40}},
        FilterCase{"unknown filter is nearest", {10, 20, 30, 40}, 2, 99, {20, 40}},
        FilterCase{"nearest doubles", {10, 50}, 4, ScaleNearest, {10, 10, 50, 50}},
        FilterCase{"linear halves", {10, 20, 30, 40}, 2, ScaleLinear, {15, 35}},
        // (10·−1 + 10·9 + 20·9 + 40·−1) / 16 = 13.75; (20·−1 + 40·9 + 80·9 + 160·−1) / 16 = 56.25
        FilterCase{"cubic halves",
                   {10, 20, 40, 80, 160, 200, 220, 240},
                   4,
                   ScaleCubic,
                   {14, 56, 184, 231}},
        FilterCase{"fant thirds", {0, 30, 60, 90, 120, 150}, 2, ScaleFant, {30, 120}},
        // 3 → 2: (30 + 60 / 2) / 1.5 = 40 and (60 / 2 + 90) / 1.5 = 80.
        FilterCase{"fant uneven", {30, 60, 90}, 2, ScaleFant, {40, 80}},
        FilterCase{"cubic keeps flat areas", {77, 77, 77, 77, 77}, 3, ScaleCubic, {77, 77, 77}}));

TEST(ScaleBitmap, AlphaIsIgnored)
{
    QImage source(2, 2, QImage::Format_ARGB32);
    // Fully transparent but with colour still stored. Code that multiplied by alpha would turn it
    // black, while the expected result keeps 200, 100, 50 and is opaque.
    source.fill(qRgba(200, 100, 50, 0));
    QImage out;
    ASSERT_TRUE(ScaleBitmap(source, out, 1.0, 0, 0, ScaleLinear));
    EXPECT_EQ(out.pixel(1, 1), qRgb(200, 100, 50));
}

} // namespace
