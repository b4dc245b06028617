#pragma once
// The user's colours and fonts as plain records, and how they are kept in the
// settings file. The widgets turn them into QColor and QFont.
#include <array>
#include <cstdint>
#include <optional>
#include <QString>
#include <QStringView>

#include "settings/UsrIniFile.h"

// ---- Colours -------------------------------------------------------------

// System colours by their Windows index; the widgets resolve them through
// their palette.
inline constexpr TColor SysColorWindow = 0xFF000005;
inline constexpr TColor SysColorWindowText = 0xFF000008;
inline constexpr TColor SysColorBtnFace = 0xFF00000F;

// As the platform's own conversion decides: any value with the top bit set
// refers to the system colour in its low byte; every other value is a plain
// colour whose low 24 bits are blue, green, red (high to low).
constexpr bool IsSystemColor(TColor color)
{
    return (color & 0x80000000u) != 0;
}
constexpr int SystemColorIndex(TColor color)
{
    return static_cast<int>(color & 0xFFu);
}
// Highest system colour index the platform knows (its menu bar colour).
inline constexpr int LastSystemColorIndex = 30;
// A value a colour slot can hold: a plain colour (high byte 0) or a system
// colour reference (top bit set, index 0 .. LastSystemColorIndex, nothing in
// between). Anything else, such as -1 or 0x1000000, names no colour.
constexpr bool IsUsableColor(TColor color)
{
    if (!IsSystemColor(color))
        return (color & 0xFF000000u) == 0;
    return (color & 0x00FFFF00u) == 0 && SystemColorIndex(color) <= LastSystemColorIndex;
}
// Opaque 0xAARRGGBB (the QRgb layout) of a plain colour; nullopt for a
// system colour.
constexpr std::optional<std::uint32_t> TColorToArgb(TColor color)
{
    if (IsSystemColor(color))
        return std::nullopt;
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
// Plain colour of 0xAARRGGBB; alpha is dropped, the file cannot hold it.
constexpr TColor ArgbToTColor(std::uint32_t argb)
{
    return ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
}

// The 36 colours of the original program, then the mark of the other
// calendars (its key is new; settings files without it take its default).
inline constexpr int ColorSlotCount = 37;
using ColorSlotArray = std::array<TColor, ColorSlotCount>;

// Slot indexes, named by their keys in [Color].
namespace ColorSlot {
enum : int {
    BackGr, ForeGr, Moon, Shadow, WeekBg, TodayBtn, SelectBtn, NormalBtn, BlankBtn,
    HoliDay, Week0, Week1, Week2, Week3, Week4, Week5, Week6,
    Mark1, Mark2, Mark3,
    MemoBg1, MemoFg1, MemoBg2, MemoFg2, MemoBg3, MemoFg3, MemoBg4, MemoFg4,
    MemoBgX, MemoFgX, MemoBgY, MemoFgY, MemoBgZ, MemoFgZ,
    FindBg, FindFg,
    Mark4,
};
} // namespace ColorSlot

struct ColorSlotInfo {
    const char16_t *key;
    TColor defaultColor;
    // Row text of the colour list on the options page; a leading "|" marks
    // the first row of a group and is not shown.
    const char16_t *listText;
};
extern const std::array<ColorSlotInfo, ColorSlotCount> ColorSlotTable;

ColorSlotArray DefaultColors();
// All 36 keys of [Color] in slot order; a missing key, one that holds no
// integer or one that names no colour (IsUsableColor) gives that slot's
// default, never its current colour.
ColorSlotArray LoadColors(const UsrIniFile &ini);
// All 36 keys of [Color] in slot order, as signed decimal integers.
void SaveColors(UsrIniFile &ini, const ColorSlotArray &colors);

// The colours of a colour file chosen by the user; a file that cannot be
// read, or has no [Color] section, gives the defaults.
ColorSlotArray ImportColors(const QString &path);
// Writes all 36 keys of [Color] into the file, keeping its other sections
// (an existing file is read first). false with the reason in error when the
// file could not be written; the file is then left as it was.
bool ExportColors(const QString &path, const ColorSlotArray &colors, QString *error = nullptr);

// Day-number colour: HoliDay for a public holiday, otherwise Week0 .. Week6
// for weekday 1 = Sunday .. 7 = Saturday.
constexpr int DayNumberColorSlot(bool holiday, int weekday)
{
    return holiday ? ColorSlot::HoliDay : ColorSlot::HoliDay + weekday;
}
// Mark colour of entry kind 0 .. 2; 3 is the mark of the other calendars.
constexpr int MarkColorSlot(int kind)
{
    return kind == 3 ? int(ColorSlot::Mark4) : ColorSlot::Mark1 + kind;
}
// Week editors showing entry kind 0 .. 3.
constexpr int WeekEditorBackgroundSlot(int kind)
{
    return ColorSlot::MemoBg1 + 2 * kind;
}
constexpr int WeekEditorTextSlot(int kind)
{
    return ColorSlot::MemoFg1 + 2 * kind;
}

// ---- Fonts ---------------------------------------------------------------

inline constexpr std::int32_t ShiftJisCharset = 128;

struct FontRecord {
    QString name;                        // face name; empty: the platform's default face
    std::int32_t size = 11;              // points, as stored (not checked)
    std::int32_t charset = ShiftJisCharset; // Windows character-set number
    bool bold = false;
    bool italic = false;
    TColor color = SysColorWindowText;   // never kept in the settings file
    friend bool operator==(const FontRecord &, const FontRecord &) = default;
};

inline constexpr int FontSlotCount = 7;
using FontSlotArray = std::array<FontRecord, FontSlotCount>;

namespace FontSlot {
enum : int { BaseFont, DateFont, MemoFont, MarkFont, FindFont, SttBarFont, OptionFont };
} // namespace FontSlot

struct FontSlotInfo {
    const char16_t *section; // the slot's own settings section
    const char16_t *caption; // row text of the font list on the options page
};
extern const std::array<FontSlotInfo, FontSlotCount> FontSlotTable;

// FontCharset (default always 128), FontName, FontSize, FontBold and
// FontItalic of the section. Without a default font the defaults are an
// empty name, 11 points, neither bold nor italic. Underline, strike-out and
// the colour are never read: the colour stays the window-text colour.
FontRecord ReadFont(const UsrIniFile &ini, const QString &section,
                  const std::optional<FontRecord> &defaultFont);
// FontName, FontSize, FontBold, FontItalic in this order; the character set
// is never written.
void WriteFont(UsrIniFile &ini, const QString &section, const FontRecord &font);

// Every slot from its own section, each with the main window's font as default.
FontSlotArray ReadFontSlots(const UsrIniFile &ini, const FontRecord &windowFont);
// Every slot in slot order.
void WriteFontSlots(UsrIniFile &ini, const FontSlotArray &fonts);
