#pragma once
// Window placement and history lists as plain data, kept in the settings
// file. The widgets apply them to real windows and combo boxes.
#include <cstdint>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "settings/UsrIniFile.h"

// Numbers as stored in WinState; only Normal and Maximized are ever written.
enum class WindowState : std::int32_t { Normal = 0, Minimized = 1, Maximized = 2 };

struct Placement {
    // Outer bounds in screen pixels; for a maximised or minimised window the
    // bounds it returns to in the normal state.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    WindowState state = WindowState::Normal;
    friend bool operator==(const Placement &, const Placement &) = default;
};

struct ScreenGeometry {
    std::int32_t width = 0;  // of the primary monitor, pixels
    std::int32_t height = 0;
    int monitorCount = 1;
};

// [General] WinWidth and WinHeight (each only when its default is above 0,
// otherwise the window keeps its size), WinLeft and WinTop (default: centred
// on the primary monitor), WinState (default normal; a number that names no
// state also gives normal). With exactly one monitor the position is pulled
// back onto the screen, left and top first, then the right and bottom edges,
// so a window larger than the screen ends with a negative position. With
// several monitors the stored position is used as it stands. Positions that
// would leave the 32-bit range are held at its ends.
Placement ReadPlacement(const UsrIniFile &ini, const Placement &window, std::int32_t defaultWidth,
                        std::int32_t defaultHeight, const ScreenGeometry &screen);
// The bounds made fully visible whatever the settings file held. screens:
// the monitors' rectangles in screen pixels, the primary first. A width or
// height beyond the monitor is cut to it, one below minimum raised to it
// (as far as the monitor allows); then the right and bottom edges are pulled
// inside, then the left and top ones, so a window as large as the monitor
// sits at its corner. With several monitors bounds whose four corners all lie
// on monitors stay as they are; others go onto the monitor holding their
// centre, or the primary. No monitors: unchanged.
Placement KeepOnScreen(const Placement &window, const QList<QRect> &screens, QSize minimum);
// Writes [General] WinState (a minimised window counts as normal), then
// WinLeft, WinTop, WinWidth, WinHeight of the normal bounds. The window is in
// the normal state afterwards; the caller applies that to the real window.
void WritePlacement(UsrIniFile &ini, Placement &window);

// Where the help window opens the first time: beside the main window's
// outer bounds mainFrame, on the right where the monitor's work area has
// room for size, else on the left, else over the main window, centred on it;
// in every case inside the work area as far as its size allows.
QRect HelpWindowBounds(const QRect &mainFrame, const QRect &workArea, QSize size);
// [Help] WinLeft, WinTop, WinWidth, WinHeight: the help window's outer bounds
// as it was last closed; an empty rectangle when they are not all stored.
QRect ReadHelpPlacement(const UsrIniFile &ini);
void WriteHelpPlacement(UsrIniFile &ini, const QRect &outer);

// The search-word history of the search page.
inline const QString FindHistorySection = QStringLiteral("FindHistory");
inline constexpr int FindHistoryCount = 20;

// Item1 .. Item<count> of the section, stopping at the first empty value and
// leaving out any text already taken (letter case ignored). The section of a
// combo box without one of its own is its object name; the caller passes it.
QStringList ReadItems(const UsrIniFile &ini, const QString &section, int count);
// Exactly count keys Item1 .. Item<count>: the items in order, then empty
// values where the list is shorter.
void WriteItems(UsrIniFile &ini, const QString &section, const QStringList &items, int count);

// [FindHistory] Item1 .. Item20, most recent first.
QStringList ReadFindHistory(const UsrIniFile &ini);
void WriteFindHistory(UsrIniFile &ini, const QStringList &history);
