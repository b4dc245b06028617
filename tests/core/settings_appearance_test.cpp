// Colours, fonts, window placement and history lists in the settings file.
#include <gtest/gtest.h>

#include "settings/Appearance.h"
#include "settings/WindowSettings.h"
#include "settings_test_util.h"

namespace {

using AppearanceTest = SettingsFileTest;

QStringList SectionNames(const UsrIniFile &ini)
{
    QStringList names;
    for (const UsrIniFile::Section &section : ini.Sections())
        names.append(section.name);
    return names;
}

QStringList LinesOf(const UsrIniFile &ini, const QString &name)
{
    for (const UsrIniFile::Section &section : ini.Sections())
        if (section.name == name)
            return section.lines;
    return {};
}

TEST(ColorSlots, KeysDefaultsAndGroups)
{
    // The colour table of the settings file: key, default and group start
    // of every slot, in slot order.
    struct Row {
        const char *key;
        TColor defaultColor;
        bool groupStart;
    };
    const Row rows[ColorSlotCount] = {
        {"BackGr", 0xFF00000F, false},  {"ForeGr", 0x00000000, false},
        {"Moon", 0x00C0C0C0, true},     {"Shadow", 0x00800000, false},
        {"WeekBg", 0x00000000, false},  {"TodayBtn", 0x00008080, false},
        {"SelectBtn", 0x00808000, false}, {"NormalBtn", 0x00000000, false},
        {"BlankBtn", 0x00C0C0C0, false}, {"HoliDay", 0x000000FF, true},
        {"Week0", 0x000000FF, false},   {"Week1", 0x00FFFFFF, false},
        {"Week2", 0x00FFFFFF, false},   {"Week3", 0x00FFFFFF, false},
        {"Week4", 0x00FFFFFF, false},   {"Week5", 0x00FFFFFF, false},
        {"Week6", 0x00FFFFFF, false},   {"Mark1", 0x000000FF, true},
        {"Mark2", 0x00008000, false},   {"Mark3", 0x0000FFFF, false},
        {"MemoBg1", 0xFF000005, true},  {"MemoFg1", 0xFF000008, false},
        {"MemoBg2", 0xFF000005, false}, {"MemoFg2", 0xFF000008, false},
        {"MemoBg3", 0xFF000005, false}, {"MemoFg3", 0xFF000008, false},
        {"MemoBg4", 0xFF000005, false}, {"MemoFg4", 0xFF000008, false},
        {"MemoBgX", 0xFF000005, true},  {"MemoFgX", 0xFF000008, false},
        {"MemoBgY", 0xFF000005, false}, {"MemoFgY", 0xFF000008, false},
        {"MemoBgZ", 0xFF000005, false}, {"MemoFgZ", 0xFF000008, false},
        {"FindBg", 0xFF000005, false},  {"FindFg", 0xFF000008, false},
        {"Mark4", 0x00FFFF00, true},
    };
    const ColorSlotArray defaults = DefaultColors();
    for (int i = 0; i < ColorSlotCount; ++i) {
        const ColorSlotInfo &slot = ColorSlotTable[i];
        EXPECT_EQ(QString::fromUtf16(slot.key), rows[i].key) << i;
        EXPECT_EQ(slot.defaultColor, rows[i].defaultColor) << i;
        EXPECT_EQ(defaults[i], rows[i].defaultColor) << i;
        const QString text = QString::fromUtf16(slot.listText);
        EXPECT_EQ(text.startsWith(u'|'), rows[i].groupStart) << i;
        EXPECT_GT(text.size(), 1) << i;
    }
    EXPECT_EQ(QString::fromUtf16(ColorSlotTable[ColorSlot::Moon].listText), "|月の輝面");
    EXPECT_EQ(QString::fromUtf16(ColorSlotTable[ColorSlot::FindFg].listText), "検索リストの文字");
}

TEST(ColorSlots, IndexRules)
{
    // Day numbers: HoliDay for a holiday, else Week(weekday - 1), weekday 1 = Sunday.
    for (int weekday = 1; weekday <= 7; ++weekday) {
        EXPECT_EQ(DayNumberColorSlot(true, weekday), ColorSlot::HoliDay);
        EXPECT_EQ(QString::fromUtf16(ColorSlotTable[DayNumberColorSlot(false, weekday)].key),
                  "Week" + QString::number(weekday - 1));
    }
    for (int kind = 0; kind <= 2; ++kind)
        EXPECT_EQ(QString::fromUtf16(ColorSlotTable[MarkColorSlot(kind)].key),
                  "Mark" + QString::number(kind + 1));
    for (int kind = 0; kind <= 3; ++kind) {
        EXPECT_EQ(QString::fromUtf16(ColorSlotTable[WeekEditorBackgroundSlot(kind)].key),
                  "MemoBg" + QString::number(kind + 1));
        EXPECT_EQ(QString::fromUtf16(ColorSlotTable[WeekEditorTextSlot(kind)].key),
                  "MemoFg" + QString::number(kind + 1));
    }
}

TEST(ColorConversion, TColorAndArgb)
{
    // 0x00BBGGRR against 0xAARRGGBB, by the colour names of both forms.
    struct Row {
        TColor color;
        std::optional<std::uint32_t> argb;
    };
    const Row rows[] = {
        {0x000000FF, 0xFFFF0000}, // red
        {0x00800000, 0xFF000080}, // navy
        {0x00008080, 0xFF808000}, // olive
        {0x00808000, 0xFF008080}, // teal
        {0x0000FFFF, 0xFFFFFF00}, // yellow
        {0x00000000, 0xFF000000},
        {0x00FFFFFF, 0xFFFFFFFF},
        {0xFF00000F, std::nullopt},
        {0xFF000005, std::nullopt},
        {0x80000008, std::nullopt}, // any value with the top bit set is a system colour
    };
    for (const Row &row : rows) {
        EXPECT_EQ(TColorToArgb(row.color), row.argb) << std::hex << row.color;
        if (row.argb)
            EXPECT_EQ(ArgbToTColor(*row.argb), row.color) << std::hex << row.color;
    }
    EXPECT_EQ(ArgbToTColor(0x80123456), 0x00563412u); // alpha dropped
    EXPECT_TRUE(IsSystemColor(SysColorBtnFace));
    EXPECT_EQ(SystemColorIndex(SysColorBtnFace), 15);
    EXPECT_EQ(SystemColorIndex(SysColorWindow), 5);
    EXPECT_EQ(SystemColorIndex(SysColorWindowText), 8);
    EXPECT_FALSE(IsSystemColor(0x00FFFFFF));
}

TEST_F(AppearanceTest, LoadColorsTakesDefaultsForMissingOrBadKeys)
{
    const UsrIniFile empty(PathOf("none.ini"));
    EXPECT_EQ(LoadColors(empty), DefaultColors());

    const UsrIniFile ini(MakeFile("colors.ini",
                                  "[Color]\r\n"
                                  "Moon=255\r\n"
                                  "week3=$FF00\r\n"
                                  "Shadow=navy\r\n"
                                  "BackGr=-16777211\r\n"
                                  "MemoFg2=\r\n"));
    ColorSlotArray expected = DefaultColors();
    expected[ColorSlot::Moon] = 0x000000FF;
    expected[ColorSlot::Week3] = 0x0000FF00;
    expected[ColorSlot::BackGr] = 0xFF000005;
    EXPECT_EQ(LoadColors(ini), expected);
}

TEST_F(AppearanceTest, SaveColorsWritesAllKeysAsSignedDecimals)
{
    const QString path = PathOf("export.ini");
    UsrIniFile ini(path);
    ColorSlotArray colors = DefaultColors();
    colors[ColorSlot::Moon] = 0x00123456;
    SaveColors(ini, colors);
    const QStringList lines = LinesOf(ini, "Color");
    ASSERT_EQ(lines.size(), ColorSlotCount);
    EXPECT_EQ(lines.at(0), "BackGr=-16777201");
    EXPECT_EQ(lines.at(1), "ForeGr=0");
    EXPECT_EQ(lines.at(2), "Moon=1193046");
    EXPECT_EQ(lines.at(10), "Week0=255");
    EXPECT_EQ(lines.at(20), "MemoBg1=-16777211");
    EXPECT_EQ(lines.at(35), "FindFg=-16777208");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(LoadColors(UsrIniFile(path)), colors);
}

TEST_F(AppearanceTest, ExportIntoAnExistingFileKeepsItsOtherSections)
{
    const QString path = MakeFile("settings.ini",
                                  "[General]\r\nWinWidth=800\r\n"
                                  "[Color]\r\nMoon=1\r\n"
                                  "[Option]\r\nMsgShow=1\r\n");
    {
        UsrIniFile ini(path);
        SaveColors(ini, DefaultColors());
        ASSERT_TRUE(ini.Save(true));
    }
    const UsrIniFile back(path);
    EXPECT_EQ(SectionNames(back), QStringList({"General", "Color", "Option"}));
    EXPECT_EQ(back.ReadInteger("General", "WinWidth", 0), 800);
    EXPECT_TRUE(back.ReadBool("Option", "MsgShow", false));
    EXPECT_EQ(LoadColors(back), DefaultColors());
}

TEST_F(AppearanceTest, ReadFontDefaults)
{
    FontRecord windowFont;
    windowFont.name = "IPAGothic";
    windowFont.size = 9;
    windowFont.charset = 1;
    windowFont.bold = true;
    windowFont.italic = true;
    windowFont.color = 0x000000FF;

    const UsrIniFile empty(PathOf("none.ini"));
    FontRecord expected = windowFont;
    expected.charset = ShiftJisCharset; // always 128 unless stored
    expected.color = SysColorWindowText; // never taken from the default
    EXPECT_EQ(ReadFont(empty, "BaseFont", windowFont), expected);

    const FontRecord withoutDefault = ReadFont(empty, "BaseFont", std::nullopt);
    EXPECT_EQ(withoutDefault, FontRecord());
    EXPECT_EQ(withoutDefault.name, "");
    EXPECT_EQ(withoutDefault.size, 11);
    EXPECT_FALSE(withoutDefault.bold);
    EXPECT_EQ(withoutDefault.charset, 128);

    const UsrIniFile ini(MakeFile("fonts.ini",
                                  "[BaseFont]\r\nFontBold=0\r\n"
                                  "[DateFont]\r\nFontName=Noto Sans\r\nFontSize=14\r\n"
                                  "FontCharset=0\r\nFontItalic=0\r\nFontBold=1\r\n"
                                  "[MemoFont]\r\nFontSize=big\r\nFontName=\r\n"));
    FontRecord base = expected;
    base.bold = false;
    EXPECT_EQ(ReadFont(ini, "BaseFont", windowFont), base);
    const FontRecord date = ReadFont(ini, "datefont", windowFont);
    EXPECT_EQ(date.name, "Noto Sans");
    EXPECT_EQ(date.size, 14);
    EXPECT_EQ(date.charset, 0);
    EXPECT_TRUE(date.bold);
    EXPECT_FALSE(date.italic);
    EXPECT_EQ(ReadFont(ini, "MemoFont", windowFont), expected);
}

TEST_F(AppearanceTest, WriteFontLeavesTheCharsetAlone)
{
    UsrIniFile ini(MakeFile("font.ini", "[MemoFont]\r\nFontCharset=1\r\n"));
    FontRecord font;
    font.name = "IPAMincho";
    font.size = 12;
    font.bold = true;
    font.charset = 0;
    WriteFont(ini, "MemoFont", font);
    EXPECT_EQ(LinesOf(ini, "MemoFont"),
              QStringList({"FontCharset=1", "FontName=IPAMincho", "FontSize=12", "FontBold=1",
                           "FontItalic=0"}));
}

TEST_F(AppearanceTest, FontSlotsUseTheirOwnSections)
{
    const QString path = PathOf("slots.ini");
    FontRecord windowFont;
    windowFont.name = "Window";
    windowFont.size = 10;
    FontSlotArray fonts;
    fonts.fill(windowFont);
    fonts[FontSlot::OptionFont].size = 10;
    fonts[FontSlot::MemoFont].name = "Memo";
    UsrIniFile ini(path);
    WriteFontSlots(ini, fonts);
    EXPECT_EQ(SectionNames(ini), QStringList({"BaseFont", "DateFont", "MemoFont", "MarkFont",
                                              "FindFont", "SttBarFont", "OptionFont"}));
    ASSERT_TRUE(ini.Save());
    FontRecord other;
    other.name = "Other";
    EXPECT_EQ(ReadFontSlots(UsrIniFile(path), other), fonts);
    EXPECT_EQ(QString::fromUtf16(FontSlotTable[FontSlot::MemoFont].caption), "予定／メモのテキスト");
}

TEST_F(AppearanceTest, ReadPlacement)
{
    // Expected positions: centred by truncating division, then, on a single
    // monitor, left/top pulled to 0 before the right/bottom edges are pulled
    // inside the screen.
    const ScreenGeometry single{1920, 1080, 1};
    const ScreenGeometry dual{1920, 1080, 2};
    const Placement window{10, 20, 500, 400, WindowState::Normal};
    struct Row {
        const char *what;
        QByteArray general; // lines of [General]
        std::int32_t defaultWidth, defaultHeight;
        ScreenGeometry screen;
        Placement expected;
    };
    const Row rows[] = {
        {"first start: centred", "", 720, 540, single, {600, 270, 720, 540, WindowState::Normal}},
        {"stored bounds", "WinLeft=5\nWinTop=6\nWinWidth=800\nWinHeight=600\n", 720, 540, single,
         {5, 6, 800, 600, WindowState::Normal}},
        {"no default size keeps the window's size", "WinWidth=800\nWinHeight=600\n", 0, -1, single,
         {710, 340, 500, 400, WindowState::Normal}},
        {"left and top pulled to 0", "WinLeft=-50\nWinTop=-3\n", 720, 540, single,
         {0, 0, 720, 540, WindowState::Normal}},
        {"right and bottom edges pulled inside", "WinLeft=1500\nWinTop=900\n", 720, 540, single,
         {1200, 540, 720, 540, WindowState::Normal}},
        {"wider than the screen ends negative", "WinLeft=-10\nWinWidth=2000\nWinHeight=1200\n", 720,
         540, single, {-80, -120, 2000, 1200, WindowState::Normal}},
        {"two monitors: used as stored", "WinLeft=-1500\nWinTop=2000\n", 720, 540, dual,
         {-1500, 2000, 720, 540, WindowState::Normal}},
        {"centring truncates toward zero", "WinWidth=2121\nWinHeight=1181\n", 720, 540, dual,
         {-100, -50, 2121, 1181, WindowState::Normal}},
        {"maximised", "WinState=2\n", 720, 540, single, {600, 270, 720, 540, WindowState::Maximized}},
        {"minimised", "WinState=1\n", 720, 540, single, {600, 270, 720, 540, WindowState::Minimized}},
        {"unknown state is normal", "WinState=7\n", 720, 540, single,
         {600, 270, 720, 540, WindowState::Normal}},
        {"bad numbers give defaults", "WinWidth=wide\nWinLeft=\nWinState=x\n", 720, 540, single,
         {600, 270, 720, 540, WindowState::Normal}},
        {"extreme size does not overflow", "WinWidth=2147483647\nWinLeft=2147483647\n", 720, 540,
         single, {1920 - 2147483647, 270, 2147483647, 540, WindowState::Normal}},
    };
    for (const Row &row : rows) {
        const UsrIniFile ini(MakeFile("place.ini", "[General]\n" + row.general));
        EXPECT_EQ(ReadPlacement(ini, window, row.defaultWidth, row.defaultHeight, row.screen),
                  row.expected)
            << row.what;
    }
}

TEST_F(AppearanceTest, WritePlacementStoresNormalBoundsAndState)
{
    struct Row {
        WindowState state;
        const char *storedState;
    };
    const Row rows[] = {
        {WindowState::Normal, "WinState=0"},
        {WindowState::Maximized, "WinState=2"},
        {WindowState::Minimized, "WinState=0"},
    };
    for (const Row &row : rows) {
        const QString path = PathOf("window.ini");
        QFile::remove(path);
        UsrIniFile ini(path);
        Placement window{30, 40, 800, 600, row.state};
        WritePlacement(ini, window);
        EXPECT_EQ(window.state, WindowState::Normal);
        EXPECT_EQ(LinesOf(ini, "General"),
                  QStringList({row.storedState, "WinLeft=30", "WinTop=40", "WinWidth=800",
                               "WinHeight=600"}));
        ASSERT_TRUE(ini.Save());
        // The next start restores the normal bounds, then the state.
        const Placement back = ReadPlacement(UsrIniFile(path), Placement{}, 720, 540,
                                             ScreenGeometry{1920, 1080, 1});
        EXPECT_EQ(back, (Placement{30, 40, 800, 600,
                                   row.state == WindowState::Maximized ? WindowState::Maximized
                                                                       : WindowState::Normal}));
    }
}

TEST_F(AppearanceTest, HistoryItems)
{
    const QString path = PathOf("history.ini");
    UsrIniFile ini(path);
    WriteItems(ini, FindHistorySection, {"月", "予定", "abc"}, FindHistoryCount);
    const QStringList lines = LinesOf(ini, "FindHistory");
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.at(0), "Item1=月");
    EXPECT_EQ(lines.at(2), "Item3=abc");
    for (int i = 3; i < 20; ++i)
        EXPECT_EQ(lines.at(i), "Item" + QString::number(i + 1) + "=");
    EXPECT_EQ(ReadItems(ini, FindHistorySection, FindHistoryCount),
              QStringList({"月", "予定", "abc"}));

    // Reading stops at the first empty item and skips repeats of any case.
    const UsrIniFile stored(MakeFile("stored.ini",
                                     "[FindHistory]\r\nItem1=abc\r\nItem2=ABC\r\nItem3=d\r\n"
                                     "Item4=\"\"\r\nItem5=late\r\n"
                                     "[Box]\r\nItem1=x\r\nItem2=y\r\nItem3=z\r\n"));
    EXPECT_EQ(ReadItems(stored, "findhistory", 20), QStringList({"abc", "d"}));
    EXPECT_EQ(ReadItems(stored, "Box", 2), QStringList({"x", "y"}));
    EXPECT_TRUE(ReadItems(stored, "Missing", 20).isEmpty());

    // A longer list writes only count keys.
    UsrIniFile longer(PathOf("longer.ini"));
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many.append("w" + QString::number(i));
    WriteItems(longer, "H", many, 20);
    EXPECT_EQ(LinesOf(longer, "H").size(), 20);
    EXPECT_EQ(LinesOf(longer, "H").last(), "Item20=w19");
}

// The sequence the main window follows when it closes; a fresh file ends with
// its sections in this order.
void WriteLikeClose(UsrIniFile &ini, Placement window)
{
    WritePlacement(ini, window);
    ini.WriteInteger("General", "CalWidth", 240);
    ini.WriteString("General", "TabStr1", "予定1");
    SaveColors(ini, DefaultColors());
    FontSlotArray fonts;
    WriteFontSlots(ini, fonts);
    ini.WriteBool("Option", "SaveUTF8", false);
    ini.WriteString("Option", "MarkStr3", "★");
    ini.WriteString("ShortCut", "NxtMonAction", "");
    WriteItems(ini, FindHistorySection, {"word"}, FindHistoryCount);
}

TEST_F(AppearanceTest, CloseSequenceWritesSectionsInOrderAndOnlyOnChange)
{
    const QString path = PathOf("Kalvoran.INI");
    {
        UsrIniFile ini(path);
        WriteLikeClose(ini, Placement{1, 2, 720, 540, WindowState::Maximized});
        EXPECT_EQ(SectionNames(ini),
                  QStringList({"General", "Color", "BaseFont", "DateFont", "MemoFont", "MarkFont",
                               "FindFont", "SttBarFont", "OptionFont", "Option", "ShortCut",
                               "FindHistory"}));
        EXPECT_EQ(LinesOf(ini, "General").mid(0, 5),
                  QStringList({"WinState=2", "WinLeft=1", "WinTop=2", "WinWidth=720",
                               "WinHeight=540"}));
        ASSERT_TRUE(ini.Save());
    }
    const QByteArray first = Bytes(path);
    {
        // A second run that changes nothing leaves the file untouched.
        UsrIniFile ini(path);
        WriteLikeClose(ini, Placement{1, 2, 720, 540, WindowState::Maximized});
        EXPECT_FALSE(ini.Modified());
        EXPECT_TRUE(ini.Save());
    }
    EXPECT_EQ(Bytes(path), first);
}

} // namespace
