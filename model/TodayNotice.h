#pragma once
// Today's notice without its windows: what its four fields say, whether the
// start-up notice is due, the once-a-day log, the dimming screen's opacity
// and bounds, and the notice window's computed layout values.
#include <array>
#include <optional>

#include <QRect>
#include <QString>
#include <QStringList>

#include "calendar/DateUtil.h"
#include "calendar/Moonage.h"

struct DayTextSources;
class CalendarInfoList;
class UsrIniFile;

inline constexpr int kNoticeFieldCount = 4;
using NoticeTexts = std::array<QString, kNoticeFieldCount>;

// Stored notes keep line breaks as backslash + "n"; the notice shows CR LF.
QString NoticeLineBreaks(const QString &stored);

// Field k (0..3) shows entry kind k of the day: the two schedule kinds, the
// anniversary of the month and day (stored with year 0) and the calendar
// information (holiday, old calendar, information file), line breaks as CR LF.
NoticeTexts TodayNoticeTexts(const CalDate &today, const QStringList &dataList,
                             const DayTextSources &sources);

// The options of the start-up notice, as the option page holds them.
struct NoticeOptions {
    bool once = false;                 // OnceCheckBox: at most once a calendar day
    std::array<bool, 4> check{};       // Chk1CheckBox .. Chk4CheckBox
    bool noCheck = false;              // NoChkCheckBox: show without conditions
};

// True when the first of the four conditions holds, tested in order: kinds
// 0..2 by their fields, kind 3 by the information file alone (infoText = its
// text for today), never by the holiday or old-calendar part of field 4.
// NoChkCheckBox makes it true without looking.
bool NoticeConditionMet(const NoticeOptions &options, const NoticeTexts &fields,
                        const QString &infoText);

// The calendar day of a log value: the form this program writes, "yyyy-mm-dd
// hh:nn:ss", and every other form it can read back ("yyyy/m/d h:nn:ss" as
// older runs wrote it, with or without the time; ISO 8601 with "T").
// nullopt for an empty or unreadable value.
std::optional<CalDate> NoticeLogDay(const QString &value);
// The log value written after an automatic showing at now (local time).
QString NoticeLogText(DateSerial now);
// Once-a-day rule: true when the log says the notice was shown on the
// calendar day of now. An empty, unreadable or other day's value is false.
bool NoticeShownOn(const QString &logValue, DateSerial now);

// [Log] LastMsgAction, empty when missing.
QString ReadNoticeLog(const UsrIniFile &ini);
void WriteNoticeLog(UsrIniFile &ini, DateSerial now);

// What the start-up path does.
enum class AutoNotice {
    Skip,        // no condition holds: nothing shown, log untouched
    AlreadyShown, // once a day and already shown today: nothing shown, log untouched
    Show,        // show with sound, then write the log
};
AutoNotice DecideAutoNotice(const NoticeOptions &options, const NoticeTexts &fields,
                            const QString &infoText, const QString &logValue, DateSerial now);

// Opacity 0..255 of the dimming screen from the text of ModalAlphaEdit: an
// integer as the settings file reads one, limited to 0..255; 128 for any
// other text (empty, full-width digits, words).
int DimmingOpacity(const QString &text);

// The dimming screen's bounds: the monitor less one pixel on every side when
// both of its corners lie within the main window (a maximised or
// screen-covering window), otherwise the main window's own bounds.
QRect DimmingBounds(const QRect &monitor, const QRect &mainWindow);

// Smallest client height of the notice window: four note lines, the moon
// panel, the bottom strip and a hundred pixels for the header, borders and
// spacers. lineHeight is what one line of a note field takes.
int NoticeMinimumClientHeight(int lineHeight, int moonPanelHeight, int bottomPanelHeight);

// Outer heights of MemPanel1 .. MemPanel3 inside InfoPanel (client height
// infoClientHeight, within its border): a quarter of the note area less the
// three spacers when the field has text, so that four filled fields share it
// evenly; one line (lineHeight) plus the panel's borders when it is empty.
// MemPanel4 takes what remains.
std::array<int, 3> NoticeMemoPanelHeights(int infoClientHeight, int lineHeight, int panelBorder,
                                          const NoticeTexts &fields);

// The outer heights of all four panels in a note area of infoClientHeight
// with three spacers of spacer pixels: NoticeMemoPanelHeights, MemPanel4
// the rest. Where the rest is less than one line, as in the default 320 x 320
// window with a tall font, the empty panels give way first (down to a strip
// of their borders), then the others (down to one line), so that the fourth
// keeps its line; never a negative height.
std::array<int, 4> NoticePanelHeights(int infoClientHeight, int lineHeight, int panelBorder,
                                      int spacer, const NoticeTexts &fields);

// The notice window's outer bounds when it is not laid over the calendar:
// [TodayMsg] WinLeft, WinTop (default the main window's corner), WinWidth and
// WinHeight (default 320).
QRect ReadNoticePlacement(const UsrIniFile &ini, int mainLeft, int mainTop);
// WinTop, WinLeft, WinWidth, WinHeight, in this order.
void WriteNoticePlacement(UsrIniFile &ini, const QRect &outer);

// The four lines of the moon text: an empty line; "hh:nn 月齢 a.aa (i.ii%↑)"
// for the moment of now; then the next full moon and the next new moon after
// today ("次の満月 yy/mm/dd hh 時", "次の新月 …"), the earlier first.
QStringList NoticeMoonLines(const MoonInfo &now, const CalDate &today);
