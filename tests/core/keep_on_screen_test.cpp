// Window bounds kept fully visible, and wheel turns counted as notches.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "model/WheelSteps.h"
#include "settings/WindowSettings.h"

namespace {

// Checks window placement and wheel arithmetic through tables of inputs and hand-computed results.
// Bounds fills the four edges of a Placement for the first table, whose rows go through
// KeepOnScreen one at a time. The help window is tested for its position beside the main window
// and for its way through an ini file and back. The wheel rows feed a series of angles to one
// WheelSteps object, since its answers depend on what came before.
Placement Bounds(int left, int top, int width, int height)
{
    Placement p;
    p.left = left;
    p.top = top;
    p.width = width;
    p.height = height;
    return p;
}

// The first entry of screens acts as the primary monitor: a window off both monitors is expected
// there, at left 1280 - 720 = 560 and top 900 - 540 = 360.
struct OnScreenCase {
    const char *name;
    Placement window;
    QList<QRect> screens;
    QSize minimum;
    Placement expected;
};

const QRect kScreen(0, 0, 1280, 900);
// Starts at x = 1280, where the first one ends, so a window from 1000 to 1720 lies across both
// without a gap.
const QRect kRight(1280, 0, 1920, 1080); // a second monitor to the right
constexpr int kMax = 2147483647;
// Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot be
// had by negating it.
constexpr int kMin = -kMax - 1;

// Expected values worked out by hand from the monitor rectangles.
const OnScreenCase kCases[] = {
    {"inside stays", Bounds(250, 250, 720, 540), {kScreen}, {200, 150}, Bounds(250, 250, 720, 540)},
    {"below pulled up", Bounds(250, 5000, 720, 540), {kScreen}, {200, 150}, Bounds(250, 360, 720, 540)},
    {"left of it pulled in", Bounds(-30, 10, 720, 540), {kScreen}, {200, 150}, Bounds(0, 10, 720, 540)},
    {"wider than the screen cut", Bounds(-200, 0, 3000, 540), {kScreen}, {200, 150}, Bounds(0, 0, 1280, 540)},
    {"2^31 - 1 everywhere", Bounds(kMax, kMax, kMax, kMax), {kScreen}, {200, 150}, Bounds(0, 0, 1280, 900)},
    {"-2^31 everywhere", Bounds(kMin, kMin, kMin, kMin), {kScreen}, {200, 150}, Bounds(0, 0, 200, 150)},
    {"too small raised to the minimum", Bounds(1270, 890, 1, 1), {kScreen}, {200, 150}, Bounds(1080, 750, 200, 150)},
    {"minimum beyond the screen: the screen", Bounds(0, 0, 10, 10), {kScreen}, {2000, 2000}, Bounds(0, 0, 1280, 900)},
    {"offset monitor", Bounds(0, 0, 720, 540), {QRect(100, 50, 800, 600)}, {200, 150}, Bounds(100, 50, 720, 540)},
    {"two monitors: across both stays", Bounds(1000, 100, 720, 540), {kScreen, kRight}, {200, 150},
     Bounds(1000, 100, 720, 540)},
    {"two monitors: off both goes to the primary", Bounds(9000, 9000, 720, 540), {kScreen, kRight},
     {200, 150}, Bounds(560, 360, 720, 540)},
    {"two monitors: half off the second, onto it", Bounds(2700, 700, 720, 540), {kScreen, kRight},
     {200, 150}, Bounds(2480, 540, 720, 540)},
    {"no monitors: unchanged", Bounds(-5, -5, 10, 10), {}, {200, 150}, Bounds(-5, -5, 10, 10)},
};

TEST(KeepOnScreenTest, BoundsEndFullyOnAMonitor)
{
    for (const OnScreenCase &row : kCases) {
        SCOPED_TRACE(row.name);
        // The size is settled before the position. In the 1 x 1 row it first grows to 200 x 150,
        // and then left becomes 1280 - 200 = 1080 and top 900 - 150 = 750. The rows with extreme
        // values would overflow an int if left and width were simply added.
        const Placement got = KeepOnScreen(row.window, row.screens, row.minimum);
        EXPECT_EQ(got.left, row.expected.left);
        EXPECT_EQ(got.top, row.expected.top);
        EXPECT_EQ(got.width, row.expected.width);
        EXPECT_EQ(got.height, row.expected.height);
    }
}

// Both lists have the same length: notches[i] is the answer to angles[i], including the zeros
// while parts are still adding up.
struct WheelCase {
    const char *name;
    std::vector<int> angles;
    std::vector<int> notches; // returned by each Add
};

// One notch is 120 units; fine wheels send parts of it.
const WheelCase kWheelCases[] = {
    {"whole notches", {120, -120, 240}, {1, -1, 2}},
    {"parts add up", {40, 40, 40, 60}, {0, 0, 1, 0}},
    {"rest kept across notches", {200, 40}, {1, 1}},
    {"direction change drops the rest", {100, -30, -100}, {0, 0, -1}},
    {"zero", {0, 0}, {0, 0}},
    {"huge", {2147483647, -2147483647 - 1}, {17895697, -17895697}},
};

TEST(HelpWindowBoundsTest, BesideTheMainWindowWhereThereIsRoomElseOverIt)
{
    // A 1280 x 900 work area and the 640 x 600 help window; the main window
    // 720 x 540 at different places.
    struct Row {
        const char *what;
        QRect main;
        QRect expected;
    };
    const QSize help(640, 600);
    // The right side is tried first: 600 + 640 = 1240 fits into 1280. With the main window at 660
    // to 1260 it does not, so left becomes 660 - 640 = 20. A top of 500 would end at 1100, so it
    // rises to 900 - 600 = 300.
    const Row rows[] = {
        {"room on the right", QRect(0, 100, 600, 540), QRect(600, 100, 640, 600)},
        {"room on the left only", QRect(660, 100, 600, 540), QRect(20, 100, 640, 600)},
        {"top kept inside the work area", QRect(0, 500, 600, 540), QRect(600, 300, 640, 600)},
        // Centred on the default, centred main window: over it.
        {"no room beside", QRect(280, 180, 720, 540), QRect(320, 150, 640, 600)},
        {"over a maximised window", QRect(0, 0, 1280, 900), QRect(320, 150, 640, 600)},
    };
    for (const Row &r : rows)
        EXPECT_EQ(HelpWindowBounds(r.main, kScreen, help), r.expected) << r.what;
    // A work area smaller than the window: the window shrinks to it.
    EXPECT_EQ(HelpWindowBounds(QRect(0, 0, 640, 450), QRect(0, 0, 640, 450), help),
              QRect(0, 0, 640, 450));
}

TEST(HelpWindowBoundsTest, StoredOnlyWhenComplete)
{
    QTemporaryDir dir;
    UsrIniFile ini(dir.filePath(QStringLiteral("K.INI")));
    EXPECT_FALSE(ReadHelpPlacement(ini).isValid());
    // The negative left edge must survive the round trip, as it is a valid position.
    WriteHelpPlacement(ini, QRect(-20, 30, 500, 400));
    EXPECT_EQ(ReadHelpPlacement(ini), QRect(-20, 30, 500, 400));
    // One unreadable number makes the whole placement invalid, although the other three values are
    // still stored.
    ini.WriteString(QStringLiteral("Help"), QStringLiteral("WinWidth"), QStringLiteral("x"));
    EXPECT_FALSE(ReadHelpPlacement(ini).isValid());
}

TEST(WheelStepsTest, AnglesBecomeWholeNotches)
{
    for (const WheelCase &row : kWheelCases) {
        SCOPED_TRACE(row.name);
        // A fresh object for each row, because the rest is carried between calls: 200 gives one
        // notch and keeps 80, and 40 more completes the second. After 100, the turn to -30 drops
        // the 100, and -30 - 100 = -130 gives -1.
        WheelSteps wheel;
        std::vector<int> got;
        for (const int angle : row.angles)
            got.push_back(wheel.Add(angle));
        EXPECT_EQ(got, row.notches);
    }
}

} // namespace
