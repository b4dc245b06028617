#include "settings/Appearance.h"

namespace {

constexpr TColor Black = 0x00000000;
constexpr TColor Silver = 0x00C0C0C0;
constexpr TColor Navy = 0x00800000;
constexpr TColor Olive = 0x00008080;
constexpr TColor Teal = 0x00808000;
constexpr TColor Red = 0x000000FF;
constexpr TColor White = 0x00FFFFFF;
constexpr TColor Green = 0x00008000;
constexpr TColor Yellow = 0x0000FFFF;
constexpr TColor Aqua = 0x00FFFF00;

const QString ColorSection = QStringLiteral("Color");

} // namespace

const std::array<ColorSlotInfo, ColorSlotCount> ColorSlotTable = {{
    {u"BackGr", SysColorBtnFace, u"画面背景"},
    {u"ForeGr", Black, u"画面の文字"},
    {u"Moon", Silver, u"|月の輝面"},
    {u"Shadow", Navy, u"月の影"},
    {u"WeekBg", Black, u"曜日表示の背景"},
    {u"TodayBtn", Olive, u"本日のボタン背景"},
    {u"SelectBtn", Teal, u"選択中のボタン背景"},
    {u"NormalBtn", Black, u"その他のボタン背景"},
    {u"BlankBtn", Silver, u"空白ボタン背景"},
    {u"HoliDay", Red, u"|祝日の文字"},
    {u"Week0", Red, u"日曜日の文字"},
    {u"Week1", White, u"月曜日の文字"},
    {u"Week2", White, u"火曜日の文字"},
    {u"Week3", White, u"水曜日の文字"},
    {u"Week4", White, u"木曜日の文字"},
    {u"Week5", White, u"金曜日の文字"},
    {u"Week6", White, u"土曜日の文字"},
    {u"Mark1", Red, u"|予定1のマーク"},
    {u"Mark2", Green, u"予定2のマーク"},
    {u"Mark3", Yellow, u"記念日のマーク"},
    {u"MemoBg1", SysColorWindow, u"|予定1の背景"},
    {u"MemoFg1", SysColorWindowText, u"予定1の文字"},
    {u"MemoBg2", SysColorWindow, u"予定2の背景"},
    {u"MemoFg2", SysColorWindowText, u"予定2の文字"},
    {u"MemoBg3", SysColorWindow, u"記念日の背景"},
    {u"MemoFg3", SysColorWindowText, u"記念日の文字"},
    {u"MemoBg4", SysColorWindow, u"暦情報の背景"},
    {u"MemoFg4", SysColorWindowText, u"暦情報の文字"},
    {u"MemoBgX", SysColorWindow, u"|メモの背景"},
    {u"MemoFgX", SysColorWindowText, u"メモの文字"},
    {u"MemoBgY", SysColorWindow, u"メモ2の背景"},
    {u"MemoFgY", SysColorWindowText, u"メモ2の文字"},
    {u"MemoBgZ", SysColorWindow, u"メモ3の背景"},
    {u"MemoFgZ", SysColorWindowText, u"メモ3の文字"},
    {u"FindBg", SysColorWindow, u"検索リストの背景"},
    {u"FindFg", SysColorWindowText, u"検索リストの文字"},
    {u"Mark4", Aqua, u"|他のカレンダーのマーク"},
}};

const std::array<FontSlotInfo, FontSlotCount> FontSlotTable = {{
    {u"BaseFont", u"画面の文字"},
    {u"DateFont", u"日付"},
    {u"MemoFont", u"予定／メモのテキスト"},
    {u"MarkFont", u"マーク"},
    {u"FindFont", u"検索リスト"},
    {u"SttBarFont", u"ステータスバー"},
    {u"OptionFont", u"設定ページ"},
}};

ColorSlotArray DefaultColors()
{
    ColorSlotArray colors{};
    for (int i = 0; i < ColorSlotCount; ++i)
        colors[i] = ColorSlotTable[i].defaultColor;
    return colors;
}

ColorSlotArray LoadColors(const UsrIniFile &ini)
{
    ColorSlotArray colors{};
    for (int i = 0; i < ColorSlotCount; ++i) {
        const TColor color = ini.ReadColor(ColorSection, QString::fromUtf16(ColorSlotTable[i].key),
                                           ColorSlotTable[i].defaultColor);
        colors[i] = IsUsableColor(color) ? color : ColorSlotTable[i].defaultColor;
    }
    return colors;
}

ColorSlotArray ImportColors(const QString &path)
{
    const UsrIniFile file(path);
    return LoadColors(file);
}

bool ExportColors(const QString &path, const ColorSlotArray &colors, QString *error)
{
    UsrIniFile file(path);
    SaveColors(file, colors);
    return file.Save(true, error);
}

void SaveColors(UsrIniFile &ini, const ColorSlotArray &colors)
{
    for (int i = 0; i < ColorSlotCount; ++i)
        ini.WriteInteger(ColorSection, QString::fromUtf16(ColorSlotTable[i].key),
                         static_cast<std::int32_t>(colors[i]));
}

FontRecord ReadFont(const UsrIniFile &ini, const QString &section,
                  const std::optional<FontRecord> &defaultFont)
{
    FontRecord font;
    font.charset = ini.ReadInteger(section, QStringLiteral("FontCharset"), ShiftJisCharset);
    font.name = ini.ReadString(section, QStringLiteral("FontName"),
                               defaultFont ? defaultFont->name : QString());
    font.size = ini.ReadInteger(section, QStringLiteral("FontSize"),
                                defaultFont ? defaultFont->size : 11);
    font.bold = ini.ReadBool(section, QStringLiteral("FontBold"),
                             defaultFont ? defaultFont->bold : false);
    font.italic = ini.ReadBool(section, QStringLiteral("FontItalic"),
                               defaultFont ? defaultFont->italic : false);
    return font;
}

void WriteFont(UsrIniFile &ini, const QString &section, const FontRecord &font)
{
    ini.WriteString(section, QStringLiteral("FontName"), font.name);
    ini.WriteInteger(section, QStringLiteral("FontSize"), font.size);
    ini.WriteBool(section, QStringLiteral("FontBold"), font.bold);
    ini.WriteBool(section, QStringLiteral("FontItalic"), font.italic);
}

FontSlotArray ReadFontSlots(const UsrIniFile &ini, const FontRecord &windowFont)
{
    FontSlotArray fonts;
    for (int i = 0; i < FontSlotCount; ++i)
        fonts[i] = ReadFont(ini, QString::fromUtf16(FontSlotTable[i].section), windowFont);
    return fonts;
}

void WriteFontSlots(UsrIniFile &ini, const FontSlotArray &fonts)
{
    for (int i = 0; i < FontSlotCount; ++i)
        WriteFont(ini, QString::fromUtf16(FontSlotTable[i].section), fonts[i]);
}
