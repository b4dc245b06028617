// Today's notice without its windows: fields, conditions, the once-a-day log,
// the dimming screen's opacity and bounds, the window's layout values.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "calendar/Holiday.h"
#include "calendar/ProgramClock.h"
#include "data/CalendarInfo.h"
#include "data/DayText.h"
#include "model/TodayNotice.h"
#include "settings/UsrIniFile.h"

using namespace Qt::StringLiterals;

namespace {

DateSerial At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return *EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

NoticeTexts Texts(const QString &kind0, const QString &kind1 = {}, const QString &kind2 = {},
                  const QString &kind3 = {})
{
    return NoticeTexts{kind0, kind1, kind2, kind3};
}

NoticeOptions AllConditions()
{
    NoticeOptions options;
    options.check = {true, true, true, true};
    return options;
}

TEST(TodayNotice, StoredBackslashNBecomesALineBreak)
{
    const struct {
        QString stored;
        QString shown;
    } rows[] = {
        {u"一行目\\n二行目"_s, u"一行目\r\n二行目"_s},
        {u"a\\nb\\nc"_s, u"a\r\nb\r\nc"_s},
        {u"\\n"_s, u"\r\n"_s},
        {u"no break"_s, u"no break"_s},
        {u"back\\slash"_s, u"back\\slash"_s}, // a lone backslash stays
        {u""_s, u""_s},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NoticeLineBreaks(row.stored), row.shown) << row.stored.toStdString();
}

TEST(TodayNotice, FieldsShowTheFourKindsOfToday)
{
    const QStringList dataList = {u"0020261214=会議\\n資料"_s, u"0120261214=歯医者"_s,
                                  u"0200001214=結婚記念日"_s, u"0020261215=明日"_s};
    HolidayTable holidays;
    CalendarInfoList info;
    info.SetLines({u"2026/12/14=満月の夜"_s});
    DayTextSources sources;
    sources.holidays = &holidays;
    sources.showKoyomi = false;
    sources.info = &info;

    const NoticeTexts today = TodayNoticeTexts(CalDate{2026, 12, 14}, dataList, sources);
    EXPECT_EQ(today[0], u"会議\r\n資料"_s);
    EXPECT_EQ(today[1], u"歯医者"_s);
    EXPECT_EQ(today[2], u"結婚記念日"_s);
    EXPECT_EQ(today[3], u"満月の夜"_s);

    // The anniversary of 14 December serves every year; the dated notes do not.
    const NoticeTexts later = TodayNoticeTexts(CalDate{2031, 12, 14}, dataList, sources);
    EXPECT_EQ(later[0], QString());
    EXPECT_EQ(later[1], QString());
    EXPECT_EQ(later[2], u"結婚記念日"_s);
    EXPECT_EQ(later[3], QString());

    // New Year's Day: field 4 has the holiday's name.
    const NoticeTexts holiday = TodayNoticeTexts(CalDate{2027, 1, 1}, dataList, sources);
    EXPECT_EQ(holiday[3], u"元日"_s);
}

TEST(TodayNotice, ConditionsInTheirOrder)
{
    const NoticeTexts none{};
    const NoticeTexts kind0 = Texts(u"予定"_s);
    const NoticeTexts kind1 = Texts({}, u"予定"_s);
    const NoticeTexts kind2 = Texts({}, {}, u"記念日"_s);
    const NoticeTexts holidayOnly = Texts({}, {}, {}, u"元日\r\n旧11月24日"_s);
    const QString noInfo;
    const QString info = u"情報"_s;

    NoticeOptions all = AllConditions();
    NoticeOptions only1;
    only1.check = {true, false, false, false};
    NoticeOptions only4;
    only4.check = {false, false, false, true};
    NoticeOptions noChk;
    noChk.noCheck = true;
    NoticeOptions nothing;

    const struct {
        const char *name;
        NoticeOptions options;
        NoticeTexts fields;
        QString info;
        bool met;
    } rows[] = {
        {"all on, nothing today", all, none, noInfo, false},
        {"kind 0", all, kind0, noInfo, true},
        {"kind 1", all, kind1, noInfo, true},
        {"anniversary", all, kind2, noInfo, true},
        // Field 4 holds a holiday, but only the information file counts.
        {"holiday only", all, holidayOnly, noInfo, false},
        {"information file", all, holidayOnly, info, true},
        {"kind 1 not checked", only1, kind1, info, false},
        {"kind 0 checked", only1, kind0, noInfo, true},
        {"info checked", only4, none, info, true},
        {"info checked, notes only", only4, kind0, noInfo, false},
        {"unconditional, nothing today", noChk, none, noInfo, true},
        {"no condition chosen", nothing, kind0, info, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NoticeConditionMet(row.options, row.fields, row.info), row.met) << row.name;
}

TEST(TodayNotice, LogValuesThatReadBackAsADay)
{
    const std::optional<CalDate> day14 = CalDate{2026, 12, 14};
    const struct {
        QString value;
        std::optional<CalDate> day;
    } rows[] = {
        {u"2026-12-14 09:36:06"_s, day14},  // the form this program writes
        {u"2026/12/14 9:36:06"_s, day14},   // short date and long time of Japanese settings
        {u"2026/12/14"_s, day14},           // "c" of midnight has no time
        {u"2026-12-14T23:59:59"_s, day14},  // ISO 8601
        {u"  2026/12/14 9:36  "_s, day14},
        {u""_s, std::nullopt},
        {u"   "_s, std::nullopt},
        {u"random text"_s, std::nullopt},
        {u"2026/13/01 10:00:00"_s, std::nullopt},
        {u"2026/02/30"_s, std::nullopt},
        {u"２０２６/１２/１４"_s, std::nullopt}, // full-width digits
        {u"2026-12-14 25:00:00"_s, std::nullopt},
    };
    for (const auto &row : rows) {
        const std::optional<CalDate> day = NoticeLogDay(row.value);
        ASSERT_EQ(day.has_value(), row.day.has_value()) << row.value.toStdString();
        if (day)
            EXPECT_EQ(*day, *row.day) << row.value.toStdString();
    }
}

TEST(TodayNotice, LogRoundTripThroughTheSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Kalvoran.INI"_s);
    const DateSerial shown = At(2026, 12, 14, 9, 36, 6);
    {
        UsrIniFile ini(path);
        EXPECT_EQ(ReadNoticeLog(ini), QString());
        WriteNoticeLog(ini, shown);
        ASSERT_TRUE(ini.Save());
    }
    UsrIniFile back(path);
    EXPECT_EQ(back.ReadString(u"Log"_s, u"LastMsgAction"_s, QString()), u"2026-12-14 09:36:06"_s);
    const QString value = ReadNoticeLog(back);
    EXPECT_TRUE(NoticeShownOn(value, At(2026, 12, 14)));
    EXPECT_TRUE(NoticeShownOn(value, At(2026, 12, 14, 23, 59, 59)));
    EXPECT_FALSE(NoticeShownOn(value, At(2026, 12, 15, 0, 0, 1)));
    EXPECT_FALSE(NoticeShownOn(value, At(2026, 12, 13, 23, 59, 59)));
    EXPECT_FALSE(NoticeShownOn(value, At(2027, 12, 14)));
}

TEST(TodayNotice, OnceADayDecision)
{
    const NoticeTexts kind0 = Texts(u"予定"_s);
    NoticeOptions once = AllConditions();
    once.once = true;
    NoticeOptions always = AllConditions();
    const DateSerial now = At(2026, 12, 14, 9, 0);
    const QString earlierToday = NoticeLogText(At(2026, 12, 14, 7, 30));

    const struct {
        const char *name;
        NoticeOptions options;
        NoticeTexts fields;
        QString log;
        AutoNotice expected;
    } rows[] = {
        {"first start of the day", once, kind0, u""_s, AutoNotice::Show},
        {"second start of the day", once, kind0, earlierToday, AutoNotice::AlreadyShown},
        {"older form, same day", once, kind0, u"2026/12/14 7:30:00"_s, AutoNotice::AlreadyShown},
        {"yesterday", once, kind0, NoticeLogText(At(2026, 12, 13, 23, 0)), AutoNotice::Show},
        {"future date", once, kind0, u"2099-01-01 00:00:00"_s, AutoNotice::Show},
        {"unreadable log", once, kind0, u"random text"_s, AutoNotice::Show},
        {"once off, shown today", always, kind0, earlierToday, AutoNotice::Show},
        {"no condition, once on", once, NoticeTexts{}, u""_s, AutoNotice::Skip},
        {"no condition, shown today", once, NoticeTexts{}, earlierToday, AutoNotice::Skip},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DecideAutoNotice(row.options, row.fields, QString(), row.log, now), row.expected)
            << row.name;
}

TEST(TodayNotice, DimmingOpacityFromTheEditText)
{
    const struct {
        QString text;
        int alpha;
    } rows[] = {
        {u"128"_s, 128}, {u"0"_s, 0},       {u"255"_s, 255},  {u"200"_s, 200},
        {u""_s, 128},    {u"abc"_s, 128},   {u"１２８"_s, 128}, {u"12a"_s, 128},
        {u"256"_s, 255}, {u"99999"_s, 255}, {u"99999999999"_s, 128}, // no 32-bit integer
        {u"-5"_s, 0},    {u"$FF"_s, 255},   {u" 64"_s, 64},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DimmingOpacity(row.text), row.alpha) << row.text.toStdString();
}

TEST(TodayNotice, DimmingScreenBounds)
{
    const QRect monitor(0, 0, 1920, 1080);
    const QRect inner(QPoint(1, 1), QPoint(1918, 1078)); // (1, 1) to (1919, 1079), right exclusive
    const struct {
        const char *name;
        QRect window;
        QRect expected;
    } rows[] = {
        {"maximised", QRect(0, 0, 1920, 1080), inner},
        {"maximised with its frame outside", QRect(-8, -8, 1936, 1096), inner},
        {"ordinary window", QRect(100, 80, 720, 540), QRect(100, 80, 720, 540)},
        {"one pixel short on the right", QRect(0, 0, 1919, 1080), QRect(0, 0, 1919, 1080)},
        {"one pixel short at the top", QRect(0, 2, 1920, 1078), QRect(0, 2, 1920, 1078)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DimmingBounds(monitor, row.window), row.expected) << row.name;
    // A second monitor to the right.
    EXPECT_EQ(DimmingBounds(QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)),
              QRect(1921, 1, 1278, 1022));
}

TEST(TodayNotice, NotePanelHeights)
{
    // Note area 212 high: a quarter of 200 is 50; one line of 20 plus the
    // borders of 4 is 28.
    const struct {
        const char *name;
        NoticeTexts fields;
        std::array<int, 3> heights;
    } rows[] = {
        {"kind 0 only", Texts(u"a"_s), {50, 28, 28}},
        {"all filled", Texts(u"a"_s, u"b"_s, u"c"_s, u"d"_s), {50, 50, 50}},
        {"none", Texts({}), {28, 28, 28}},
        {"anniversary only", Texts({}, {}, u"c"_s), {28, 28, 50}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NoticeMemoPanelHeights(212, 20, 4, row.fields), row.heights) << row.name;
    // Four filled fields share the area evenly: three quarters and three
    // spacers leave the fourth its quarter.
    const std::array<int, 3> even = NoticeMemoPanelHeights(212, 20, 4, rows[1].fields);
    EXPECT_EQ(212 - (even[0] + even[1] + even[2] + 3 * 4), 50);
}

TEST(TodayNotice, PanelsShareAShortAreaLinesForTextFirst)
{
    // One line of 20 plus the borders of 4 is 28, an empty strip 10; three
    // spacers of 4. Worked by hand: 212 is roomy (the quarter rule, the
    // fourth the rest); below that each panel gets its least and what is
    // left goes to the panels with text; shorter still, all in proportion.
    const struct {
        const char *name;
        int area;
        NoticeTexts fields;
        std::array<int, 4> heights;
    } rows[] = {
        {"roomy", 212, Texts(u"a"_s), {50, 28, 28, 94}},
        // 108 left: least 28 + 10 + 10 + 28, 32 more for the two with text.
        {"short", 120, Texts(u"a"_s, {}, {}, u"d"_s), {44, 10, 10, 44}},
        {"nothing with text", 90, Texts({}), {10, 10, 10, 48}},
        {"all filled", 100, Texts(u"a"_s, u"b"_s, u"c"_s, u"d"_s), {22, 22, 22, 22}},
        // 68 for a least of 76: 28 * 68 / 76 = 25, 10 * 68 / 76 = 8, the rest.
        {"shorter than the least", 80, Texts(u"a"_s, {}, {}, u"d"_s), {25, 8, 8, 27}},
        {"nothing", 0, Texts(u"a"_s), {0, 0, 0, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::array<int, 4> heights = NoticePanelHeights(row.area, 20, 4, 4, row.fields);
        EXPECT_EQ(heights, row.heights);
        EXPECT_LE(heights[0] + heights[1] + heights[2] + heights[3] + 12, std::max(row.area, 12));
    }
}

TEST(TodayNotice, MinimumHeightFollowsTheNoteFont)
{
    EXPECT_EQ(NoticeMinimumClientHeight(20, 82, 48), 4 * 20 + 82 + 48 + 100);
    EXPECT_EQ(NoticeMinimumClientHeight(-12, 82, 48), 4 * 12 + 82 + 48 + 100);
    EXPECT_GT(NoticeMinimumClientHeight(30, 82, 48), NoticeMinimumClientHeight(20, 82, 48));
}

TEST(TodayNotice, PlacementKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UsrIniFile ini(dir.filePath(u"Kalvoran.INI"_s));
    // No section: the main window's corner and 320 x 320.
    EXPECT_EQ(ReadNoticePlacement(ini, 140, 90), QRect(140, 90, 320, 320));
    WriteNoticePlacement(ini, QRect(10, 20, 300, 400));
    EXPECT_EQ(ReadNoticePlacement(ini, 140, 90), QRect(10, 20, 300, 400));
    ASSERT_EQ(ini.Sections().size(), 1);
    EXPECT_EQ(ini.Sections()[0].name, u"TodayMsg"_s);
    EXPECT_EQ(ini.Sections()[0].lines,
              (QStringList{u"WinTop=20"_s, u"WinLeft=10"_s, u"WinWidth=300"_s,
                           u"WinHeight=400"_s}));
}

TEST(TodayNotice, MoonLines)
{
    MoonInfo waxing;
    waxing.time = At(2026, 12, 14, 21, 5, 40);
    waxing.age = 12.34;
    waxing.illumination = 0.935;
    waxing.phase = 0.45;
    const QStringList lines = NoticeMoonLines(waxing, CalDate{2026, 12, 14});
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], u"21:05 月齢 12.34 (93.50%↑)"_s);

    MoonInfo waning = waxing;
    waning.time = At(2026, 12, 14, 7, 0);
    waning.age = 20.5;
    waning.illumination = 0.6;
    waning.phase = 0.5;
    EXPECT_EQ(NoticeMoonLines(waning, CalDate{2026, 12, 14})[1], u"07:00 月齢 20.50 (60.00%↓)"_s);

    // Almanac: full moon 2026-12-24 01:28 UT (10:28 JST), new moon
    // 2027-01-07 20:24 UT (2027-01-08 05:24 JST), full moon 2027-01-22.
    const QStringList dayBefore = NoticeMoonLines(waxing, CalDate{2026, 12, 23});
    EXPECT_EQ(dayBefore[2], u"次の満月 26/12/24 10 時"_s);
    EXPECT_EQ(dayBefore[3], u"次の新月 27/01/08 05 時"_s);
    // On the day of the full moon that moon is past: the new moon comes first.
    const QStringList fullMoonDay = NoticeMoonLines(waxing, CalDate{2026, 12, 24});
    EXPECT_EQ(fullMoonDay[2], u"次の新月 27/01/08 05 時"_s);
    EXPECT_TRUE(fullMoonDay[3].startsWith(u"次の満月 27/01/22 "_s)) << fullMoonDay[3].toStdString();
}

} // namespace
