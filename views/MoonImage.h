#pragma once
// The moon picture of the day cells, the week buttons and today's notice, and
// the bitmap resize it is reduced with.
#include <QColor>
#include <QImage>
#include <QRegion>
#include <vector>

class QPainter;

// Filters of ScaleBitmap; any other value means nearest neighbour.
enum ScaleFilter : int {
    ScaleNearest = 0,
    ScaleLinear = 1,
    ScaleCubic = 2, // Keys cubic, a = -0.5 (Catmull-Rom)
    ScaleFant = 3,  // average of the covered source area
};

// Resizes source into destination, which becomes a 24-bit picture
// (QImage::Format_RGB888); the source's alpha is ignored.
// scale > 0: the result is (source width × scale) × (source height × scale),
// each truncated to an integer; width and height are not used.
// scale <= 0: the result is width × height pixels.
// Linear and cubic interpolate at the destination pixel centres, as an
// interpolating scaler does; Fant weighs every source pixel by its covered
// area and so is the one for large reductions.
// Returns false and leaves destination untouched when the source is null, the
// result would have no pixels (a width or height of 0 or below) or cannot be
// allocated.
bool ScaleBitmap(const QImage &source, QImage &destination, double scale, int width, int height,
                 int filter);

// Which pixels of the doubled picture are lit. Two phases with equal shapes
// give identical pictures.
struct MoonShape {
    int doubledSize = 0;   // S = 2 × size, pixels
    bool rightHalf = true; // waxing (phase < 0.5): the right half is lit
    int inset = 0;         // l: left and right inset of the terminator ellipse
    bool crescent = true;  // phase <= 0.25 or >= 0.75: the half minus the terminator
    friend bool operator==(const MoonShape &, const MoonShape &) = default;
};
// phase: elongation / 360, 0 <= phase < 1 (0 new, 0.5 full).
MoonShape MoonShapeOf(int doubledSize, double phase);
// The full disc D, inscribed in the S × S square.
QRegion MoonDiscRegion(int doubledSize);
// The lit region L; it lies within the disc, the dark part is disc xor L.
QRegion MoonLitRegion(const MoonShape &shape);

// The hard-edged picture, S × S: back everywhere, lit on L, dark on the rest
// of the disc. Null when S is not positive or the picture cannot be made.
QImage MoonWorkingImage(const MoonShape &shape, QRgb lit, QRgb dark, QRgb back);
// The picture size × size: the working picture at twice the size reduced
// with the cubic filter. Null when size is not 1..2048, the phase is not a
// finite number or the reduction fails.
QImage RenderMoonImage(int size, double phase, QRgb lit, QRgb dark, QRgb back);

// Draws the moon of the phase with its top-left corner at (x, y), size × size
// pixels of the canvas's coordinates, rendered at the canvas device's pixel
// ratio (size × ratio device pixels); the corners show back. Draws nothing when the picture cannot be
// made (see RenderMoonImage). Pictures are kept in a small cache, since a
// month grid repaints the same 42 moons again and again, one set per ratio; call from the GUI
// thread only.
void DrawMoonImage(QPainter &canvas, int x, int y, int size, double phase, const QColor &lit,
                   const QColor &dark, const QColor &back);

// One moon a painting is about to draw with DrawMoonImage.
struct MoonRequest {
    int size = 0; // logical pixels
    double phase = 0;
    QColor lit;
    QColor dark;
    QColor back;
};
// Makes the pictures of the moons not yet in the cache, several at a time on
// the machine's cores, so that the DrawMoonImage calls that follow on the same
// canvas find them; a grid's first paint then waits for the slowest core, not
// for all its moons in turn. GUI thread only.
void PrepareMoonImages(const QPainter &canvas, const std::vector<MoonRequest> &moons);

void ClearMoonImageCache();
int MoonImageCacheCount();
