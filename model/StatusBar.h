#pragma once
// The status bar's three panes and the one-second tick that keeps them, and
// today's date, current. The window measures text and shows the panes; what
// they say is decided here. Serials are DateSerial: days since 1899-12-30,
// local time.
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

#include "calendar/DateUtil.h"
#include "calendar/Moonage.h"
#include "model/Navigation.h"

// LayoutStatusBar measures these in the status bar's font: the height is the
// text height of "Q" + 4, the widths of panes 1 and 2 those of their samples.
inline const QString StatusHeightSample = QStringLiteral("Q");
inline const QString StatusPane1Sample = QStringLiteral(" 00:00  月齢 29.50 (100.00%)↑ ");
inline const QString StatusPane2Sample = QStringLiteral(" 9999日後 ");
// Left text margin of pane 3, pixels.
inline constexpr int StatusPane3Margin = 6;

// The moon as the status bar names it: "月齢 12.34 (93.50%↑)", the age in
// days, the lit fraction in per cent and "↑" while waxing, "↓" while waning.
QString MoonReadingText(double age, double illumination, double phase);
// Pane 1: "21:05  月齢 12.34 (93.50%↑)"; the time is always the clock's, the
// moon the reading chosen by SttMoonInfCheckBox.
QString MoonPaneText(int hour, int minute, const MoonInfo &reading);
// Pane 2: how far the selected date is from today: " 本日", "3日後", "3日前".
QString TodayDistanceText(DateSerial selected, DateSerial today);
// Pane 3: "<27/01/01> まで18日   <26/12/01> から13日", " 当日!" on the count
// base; only the dates that are set, empty when neither is.
QString CountDatesText(const CountDateRec &countDate1, const CountDateRec &countDate2, DateSerial base);

// RzStatusPane3DblClick: the count date whose "<yy/mm/dd>" text a double-click
// at x (pane pixels) falls on, or nullopt. textWidth gives the width of a text
// in the pane's font. A click from the left edge up to the end of date 1's
// text picks date 1; date 2 only on its own text. The day-count words do not
// count.
std::optional<DateSerial> CountDateAtX(const QString &caption, int x, const CountDateRec &countDate1,
                                       const CountDateRec &countDate2,
                                       const std::function<int(const QString &)> &textWidth);

// The state the tick keeps, named as the main window names it.
class StatusBarClock {
public:
    struct TickResult {
        bool moonRecomputed = false;
        bool todayChanged = false; // the window moves its day model on to today
    };

    // Start-up: today's date, weekday and time of day from now;
    // LastMoonMinute = 0. The moon readings wait for the first tick.
    void Start(DateSerial now);
    // Timer1Timer. now is the program clock; forced is the call without a
    // sender after every change of the selection, which recomputes the moon
    // readings and today's date at once. Otherwise the moon waits for a new
    // minute, and today moves on when the clock's date differs from it.
    TickResult Timer1Timer(DateSerial now, const CalDate &selected, bool forced);

    CalDate Today() const { return {TodayYear, TodayMonth, TodayDay}; }

    uint16_t NowHour = 0;
    uint16_t NowMinute = 0;
    uint16_t NowSecond = 0;
    uint16_t NowMsec = 0;
    uint16_t LastMoonMinute = 0;
    MoonInfo NowMoon; // the moon now
    MoonInfo SelMoon; // the moon on the selected day at the current time of day
    uint16_t TodayYear = 0;
    uint16_t TodayMonth = 0;
    uint16_t TodayDay = 0;
    uint16_t TodayWday = 0; // 1 = Sunday .. 7 = Saturday

    // How a reading is computed from its time; tests count the calls.
    std::function<void(MoonInfo &)> ComputeMoon = ComputeMoonInfo;
};

struct StatusPaneTexts {
    QString pane1;
    QString pane2;
    QString pane3;
};
// The three captions after a tick. selectedMoon: SttMoonInfCheckBox;
// countFromSelected: CntCurPosCheckBox.
StatusPaneTexts StatusPanes(const StatusBarClock &clock, const CalDate &selected, bool selectedMoon,
                            bool countFromSelected, const CountDateRec &countDate1,
                            const CountDateRec &countDate2);
