// Today's notice in the real windows: the start-up path with and without
// fitting, the command, the test button, the sound, the once-a-day log, the
// dimming screen and the notice window's layout.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

#include "UiTestUtil.h"
#include "calendar/ProgramClock.h"
#include "model/TodayNotice.h"
#include <QStatusBar>

#include "notice/ModalScr.h"
#include "notice/NoticeSound.h"
#include "notice/Unit2.h"
#include "options/ActionList1.h"
#include "views/PaintBox.h"

using namespace Qt::StringLiterals;

namespace {

// What one showing of the notice looked like while it was open.
struct Showing {
    bool mainShown = false;
    bool dimmed = false;
    int opacity = -1;
    QRect dimmingBounds;
    QRect mainFrame;
    QRect geometry;
    QRect frame;
    std::array<QString, 4> fields;
    QStringList moonLines;
};

// The main window with its notice window and dimming screen, as the process
// entry makes them. The notice is answered by a closer that records it.
class NoticeTest : public WindowTest {
protected:
    void TearDown() override
    {
        if (form) {
            form->TodayMsgForm = nullptr;
            form->ModalScrForm = nullptr;
        }
        modalScr.reset();
        notice.reset();
        form.reset();
        WindowTest::TearDown();
    }

    // Creates the three windows; the closer records each showing and then
    // runs inspect (if any) before closing the notice.
    void Create()
    {
        form = std::make_unique<TKalvoranForm>(ExePath());
        notice = std::make_unique<TTodayMsgForm>(form.get());
        modalScr = std::make_unique<TModalScrForm>(form.get());
        form->TodayMsgForm = notice.get();
        form->ModalScrForm = modalScr.get();
        form->NoticeSoundPlayer = [this](const QString &path) { sounds.append(path); };
        notice->ModalCloser = [this](TTodayMsgForm &window) {
            Showing s;
            s.mainShown = form->MainShown;
            s.dimmed = modalScr->isVisible();
            s.opacity = modalScr->Opacity();
            s.dimmingBounds = modalScr->geometry();
            s.mainFrame = form->frameGeometry();
            s.geometry = window.geometry();
            s.frame = window.frameGeometry();
            for (int k = 0; k < 4; ++k)
                s.fields[k] = window.InfMemos[k]->toPlainText();
            s.moonLines = window.MoonTextMemo->toPlainText().split(QLatin1Char('\n'));
            showings.append(s);
            if (inspect)
                inspect(window);
            if (window.isVisible())
                window.close();
        };
    }

    // Creates and shows, up to the deferred start-up message and the notice
    // it may open.
    void StartAll()
    {
        Create();
        form->show();
        ASSERT_TRUE(WaitFor([this] { return form->MainShown; }));
        QTest::qWait(20);
    }

    // Closes the main window, which saves the settings file.
    void CloseAll()
    {
        ASSERT_TRUE(form->close());
        form->TodayMsgForm = nullptr;
        form->ModalScrForm = nullptr;
        modalScr.reset();
        notice.reset();
        form.reset();
    }

    QString LogValue() const
    {
        return form->IniFile->ReadString(u"Log"_s, u"LastMsgAction"_s, QString());
    }

    void PressTodayMsgShortcut()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
    }

    std::unique_ptr<TKalvoranForm> form;
    std::unique_ptr<TTodayMsgForm> notice;
    std::unique_ptr<TModalScrForm> modalScr;
    QList<Showing> showings;
    QStringList sounds;
    std::function<void(TTodayMsgForm &)> inspect;
};

const QString kDebugTime = u"2026/12/14 09:36:06"_s;

// The first try: a new user who turns the notice on.
TEST_F(NoticeTest, TurnedOnNoticeShowsAtStartOnTheCommandAndFromTheTestButton)
{
    WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgShow=1\nMsgNoCheck=1\n"
             "MsgSound=%2\n[ShortCut]\nTodayMsgAction=Ctrl+T\n"_s.arg(kDebugTime,
                                                                  Path(u"ding.wav"_s)));
    StartAll();
    ASSERT_EQ(showings.size(), 1);
    // Not laid over the calendar: shown from the show handler, before the
    // window is on screen, so never over the dimming screen.
    EXPECT_FALSE(showings[0].mainShown);
    EXPECT_FALSE(showings[0].dimmed);
    EXPECT_EQ(sounds, QStringList{Path(u"ding.wav"_s)});
    EXPECT_EQ(LogValue(), u"2026-12-14 09:36:06"_s);

    // The command: shown again, silently, the log untouched.
    form->IniFile->WriteString(u"Log"_s, u"LastMsgAction"_s, u"marker"_s);
    PressTodayMsgShortcut();
    ASSERT_EQ(showings.size(), 2);
    EXPECT_EQ(sounds.size(), 1);
    EXPECT_EQ(LogValue(), u"marker"_s);

    // The test button: with its sound, the log untouched.
    form->TestMsgBtn->click();
    ASSERT_EQ(showings.size(), 3);
    EXPECT_EQ(sounds.size(), 2);
    EXPECT_EQ(LogValue(), u"marker"_s);
}

TEST_F(NoticeTest, LogReachesTheSettingsFileAtClose)
{
    WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgShow=1\nMsgNoCheck=1\n"_s.arg(kDebugTime));
    StartAll();
    ASSERT_EQ(showings.size(), 1);
    CloseAll();
    UsrIniFile saved(IniPath());
    EXPECT_EQ(saved.ReadString(u"Log"_s, u"LastMsgAction"_s, QString()),
              u"2026-12-14 09:36:06"_s);
}

TEST_F(NoticeTest, OffAtStartButTheCommandStillShowsIt)
{
    WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgShow=0\nMsgNoCheck=1\nMsgSound=%2\n"
             "[ShortCut]\nTodayMsgAction=Ctrl+T\n"_s.arg(kDebugTime, Path(u"ding.wav"_s)));
    StartAll();
    EXPECT_TRUE(showings.isEmpty());
    PressTodayMsgShortcut();
    ASSERT_EQ(showings.size(), 1);
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_EQ(LogValue(), QString());
    // The action itself, as a menu or another caller triggers it.
    form->ActionList1->Find(u"TodayMsgAction"_s)->trigger();
    EXPECT_EQ(showings.size(), 2);
    EXPECT_EQ(LogValue(), QString());
}

TEST_F(NoticeTest, OnceADayAcrossStarts)
{
    WriteBytes(Path(u"KV_DATA.TXT"_s), Utf8Bom() + "0020261214=歯医者\r\n0020261215=会議\r\n");
    const QString options = u"[Option]\nMsgShow=1\nMsgOnce=1\n"_s;
    WriteIni(u"[Test]\nDebugTime=%1\n"_s.arg(kDebugTime) + options);

    StartAll();
    ASSERT_EQ(showings.size(), 1);
    EXPECT_EQ(showings[0].fields[0], u"歯医者"_s);
    CloseAll();

    // The same day again: nothing.
    showings.clear();
    StartAll();
    EXPECT_TRUE(showings.isEmpty());
    CloseAll();

    // The next day.
    UsrIniFile ini(IniPath());
    ini.WriteString(u"Test"_s, u"DebugTime"_s, u"2026/12/15 08:00:00"_s);
    ASSERT_TRUE(ini.Save());
    StartAll();
    ASSERT_EQ(showings.size(), 1);
    EXPECT_EQ(showings[0].fields[0], u"会議"_s);
    EXPECT_EQ(LogValue(), u"2026-12-15 08:00:00"_s);
}

TEST_F(NoticeTest, HolidayAloneIsNoReason)
{
    // New Year's Day; all four conditions on; no information file.
    WriteIni(u"[Test]\nDebugTime=2027/01/01 09:00\n[Option]\nMsgShow=1\nMsgOnce=1\n"_s);
    StartAll();
    EXPECT_TRUE(showings.isEmpty());
    EXPECT_EQ(LogValue(), QString());
    // The holiday is there for the command to show.
    form->ActionList1->Find(u"TodayMsgAction"_s)->trigger();
    ASSERT_EQ(showings.size(), 1);
    EXPECT_TRUE(showings[0].fields[3].startsWith(u"元日"_s)) << showings[0].fields[3].toStdString();
}

TEST_F(NoticeTest, InformationFileEntryIsAReason)
{
    WriteBytes(Path(u"info.txt"_s), Utf8Bom() + "2026/12/14=満月の会\r\n");
    WriteIni(u"[Test]\nDebugTime=%1\n[General]\nExtInfFile=%2\n[Option]\nMsgShow=1\n"
             "MsgCheck1=0\nMsgCheck2=0\nMsgCheck3=0\nShowKoyomi=0\n"_s.arg(kDebugTime,
                                                                         Path(u"info.txt"_s)));
    StartAll();
    ASSERT_EQ(showings.size(), 1);
    EXPECT_EQ(showings[0].fields[3], u"満月の会"_s);
}

TEST_F(NoticeTest, UnconditionalWithNothingStoredShowsEmptyFields)
{
    WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgShow=1\nMsgNoCheck=1\nShowKoyomi=0\n"_s.arg(
        kDebugTime));
    StartAll();
    ASSERT_EQ(showings.size(), 1);
    for (const QString &field : showings[0].fields)
        EXPECT_EQ(field, QString());
}

TEST_F(NoticeTest, AnniversaryOfAnotherYearAndStoredLineBreaks)
{
    WriteBytes(Path(u"KV_DATA.TXT"_s),
               Utf8Bom() + "0200001214=結婚記念日\r\n0020301214=一行目\\n二行目\r\n");
    WriteIni(u"[Test]\nDebugTime=2030/12/14 07:00\n[Option]\nMsgShow=1\nMsgCheck1=0\n"_s);
    inspect = [](TTodayMsgForm &window) {
        EXPECT_EQ(window.InfMemos[0]->document()->blockCount(), 2);
        EXPECT_EQ(window.InfMemos[0]->document()->firstBlock().text(), u"一行目"_s);
        EXPECT_EQ(window.InfMemos[0]->document()->lastBlock().text(), u"二行目"_s);
    };
    StartAll();
    ASSERT_EQ(showings.size(), 1);
    EXPECT_EQ(showings[0].fields[2], u"結婚記念日"_s);
    EXPECT_EQ(showings[0].fields[0], u"一行目\n二行目"_s);
}

TEST_F(NoticeTest, DimmingScreenOnlyOnceTheWindowIsOnScreen)
{
    WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgShow=1\nMsgNoCheck=1\nMsgModalScr=1\n"
             "MsgModalAlpha=200\n"_s.arg(kDebugTime));
    StartAll();
    ASSERT_EQ(showings.size(), 1);
    EXPECT_FALSE(showings[0].dimmed);

    form->TestMsgBtn->click();
    ASSERT_EQ(showings.size(), 2);
    EXPECT_TRUE(showings[1].dimmed);
    EXPECT_EQ(showings[1].opacity, 200);
    // Over the main window, or the whole monitor when the window covers it.
    const QRect monitor = form->screen()->geometry();
    EXPECT_EQ(showings[1].dimmingBounds, DimmingBounds(monitor, showings[1].mainFrame));
    EXPECT_TRUE(showings[1].dimmingBounds.intersects(showings[1].mainFrame));
    // Hidden again when the notice closes.
    EXPECT_FALSE(modalScr->isVisible());

    // The desktop may place the main window after the screen is up: it follows.
    form->showNormal();
    form->resize(500, 400);
    inspect = [this](TTodayMsgForm &) {
        form->move(form->pos() + QPoint(7, 5));
        const QRect monitor = form->screen()->geometry();
        EXPECT_EQ(modalScr->geometry(), DimmingBounds(monitor, form->frameGeometry()));
        EXPECT_EQ(modalScr->geometry(), form->frameGeometry());
    };
    form->TestMsgBtn->click();
    ASSERT_EQ(showings.size(), 3);
    inspect = nullptr;

    form->ModalScrCheckBox->setChecked(false);
    form->TestMsgBtn->click();
    ASSERT_EQ(showings.size(), 4);
    EXPECT_FALSE(showings[3].dimmed);
}

TEST_F(NoticeTest, FittedNoticeWaitsForTheWindowAndCoversTheCalendar)
{
    WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgShow=1\nMsgNoCheck=1\nFitMsgToCal=1\n"
             "MsgModalScr=1\n"_s.arg(kDebugTime));
    Create();
    form->show();
    // Not from the show handler.
    EXPECT_TRUE(showings.isEmpty());
    EXPECT_TRUE(form->NoticePending);
    ASSERT_TRUE(WaitFor([this] { return !showings.isEmpty(); }));
    EXPECT_TRUE(showings[0].mainShown);
    EXPECT_TRUE(showings[0].dimmed);
    EXPECT_EQ(showings[0].frame.topLeft(), showings[0].mainFrame.topLeft());
    EXPECT_EQ(showings[0].geometry.width(), form->CalPanel->width());
    // Exactly the calendar's height less 2, whatever the minimum: never over
    // the status bar, never beyond the main window.
    EXPECT_EQ(showings[0].geometry.height(), form->CalPanel->height() - 2);
    const int statusTop = form->RzStatusBar1->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_LT(showings[0].frame.bottom(), statusTop);
    EXPECT_LE(showings[0].frame.bottom(), showings[0].mainFrame.bottom());
    // A fitted window stores nothing.
    EXPECT_TRUE(form->IniFile->ReadString(u"TodayMsg"_s, u"WinWidth"_s, QString()).isEmpty());
}

TEST_F(NoticeTest, PlacementIsRememberedWhenNotFitted)
{
    WriteIni(u"[Test]\nDebugTime=%1\n"_s.arg(kDebugTime));
    StartAll();
    inspect = [this](TTodayMsgForm &window) {
        if (showings.size() == 1) {
            window.move(30, 40);
            window.resize(400, 600);
        }
    };
    form->TestMsgBtn->click();
    ASSERT_EQ(showings.size(), 1);
    // No section yet: 320 x 320 outside at the main window's corner, even
    // where the note font would like it higher.
    const Showing &first = showings[0];
    EXPECT_EQ(first.frame.topLeft(), first.mainFrame.topLeft());
    EXPECT_EQ(first.frame.size(), QSize(320, 320));
    const UsrIniFile &ini = *form->IniFile;
    const QRect moved = notice->frameGeometry();
    EXPECT_EQ(moved.topLeft(), QPoint(30, 40));
    EXPECT_EQ(ini.ReadInteger(u"TodayMsg"_s, u"WinLeft"_s, -1), 30);
    EXPECT_EQ(ini.ReadInteger(u"TodayMsg"_s, u"WinTop"_s, -1), 40);
    EXPECT_EQ(ini.ReadInteger(u"TodayMsg"_s, u"WinWidth"_s, -1), moved.width());
    EXPECT_EQ(ini.ReadInteger(u"TodayMsg"_s, u"WinHeight"_s, -1), moved.height());

    form->TestMsgBtn->click();
    ASSERT_EQ(showings.size(), 2);
    EXPECT_EQ(showings[1].frame.topLeft(), QPoint(30, 40));
    EXPECT_EQ(showings[1].geometry.size(), QSize(400, 600));
}

TEST_F(NoticeTest, WindowLayoutAndKeys)
{
    WriteBytes(Path(u"KV_DATA.TXT"_s), Utf8Bom() + "0020261214=歯医者\r\n");
    WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nShowKoyomi=0\n[TodayMsg]\nWinWidth=320\n"
             "WinHeight=600\n"_s.arg(kDebugTime));
    StartAll();
    inspect = [](TTodayMsgForm &window) {
        EXPECT_EQ(window.windowTitle(), u"本日のお知らせ"_s);
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(window.isModal());
        EXPECT_EQ(window.HaderPaintBox->height(), 41);
        EXPECT_EQ(window.BottomPanel->height(), 48);
        EXPECT_EQ(window.OkSpeedButton->size(), QSize(60, 34));
        EXPECT_TRUE(window.OkSpeedButton->font().bold());
        EXPECT_EQ(window.OkSpeedButton->text(), u"OK"_s);
        // The OK button is centred.
        const int okCentre = window.OkBtnPanel->geometry().center().x();
        EXPECT_LE(std::abs(okCentre - window.BottomPanel->width() / 2), 1);

        // Only kind 0 has text: a quarter, two single lines, the rest.
        const int area = window.InfoPanel->contentsRect().height();
        const int line = window.NoteLineHeight() + 8;
        EXPECT_EQ(window.MemPanels[0]->height(), (area - 12) / 4);
        EXPECT_EQ(window.MemPanels[1]->height(), line);
        EXPECT_EQ(window.MemPanels[2]->height(), line);
        EXPECT_EQ(window.MemPanels[3]->geometry().bottom(),
                  window.InfoPanel->contentsRect().bottom());
        EXPECT_EQ(window.MemPanels[3]->y(),
                  window.MemPanels[2]->geometry().bottom() + 1 + TTodayMsgForm::kMemoSpacer);

        for (QPlainTextEdit *field : window.InfMemos) {
            EXPECT_TRUE(field->isReadOnly());
            EXPECT_FALSE(field->focusPolicy() & Qt::TabFocus) << field->objectName().toStdString();
        }
        EXPECT_FALSE(window.MoonTextMemo->focusPolicy() & Qt::TabFocus);
        EXPECT_TRUE(window.MoonTextMemo->isReadOnly());
    };
    form->ActionList1->Find(u"TodayMsgAction"_s)->trigger();
    ASSERT_EQ(showings.size(), 1);

    // Enter and Esc close the window.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        inspect = [key](TTodayMsgForm &window) {
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QTest::keyClick(&window, key);
            EXPECT_FALSE(window.isVisible()) << key;
        };
        form->ActionList1->Find(u"TodayMsgAction"_s)->trigger();
        EXPECT_FALSE(notice->isVisible());
    }
    EXPECT_EQ(showings.size(), 3);
}

TEST_F(NoticeTest, MinimumHeightIsRecomputedAtEachShowing)
{
    WriteIni(u"[Test]\nDebugTime=%1\n[TodayMsg]\nWinHeight=590\n"_s.arg(kDebugTime));
    StartAll();
    form->TestMsgBtn->click();
    const int before = notice->minimumHeight();
    EXPECT_EQ(before, NoticeMinimumClientHeight(notice->NoteLineHeight(),
                                                notice->MoonPanel->height(), 48));
    form->FontSlots[FontSlot::MemoFont].size = 30;
    form->TestMsgBtn->click();
    EXPECT_GT(notice->minimumHeight(), before);
    EXPECT_GE(notice->height(), notice->minimumHeight());
}

TEST_F(NoticeTest, MoonOfTheMomentOfShowing)
{
    WriteIni(u"[Test]\nDebugTime=2026/12/23 09:00\n"_s);
    StartAll();
    const DateSerial before = SystemNow();
    form->TestMsgBtn->click();
    const DateSerial after = SystemNow();
    ASSERT_EQ(showings.size(), 1);
    // The system clock, not the fixed program clock.
    EXPECT_GE(notice->MoonNow.time, before);
    EXPECT_LE(notice->MoonNow.time, after);
    const QStringList lines = showings[0].moonLines;
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QString());
    EXPECT_TRUE(lines[1].contains(u"月齢 "_s));
    // Today is the day before the full moon of 24 December 2026.
    EXPECT_EQ(lines[2], u"次の満月 26/12/24 10 時"_s);
    EXPECT_EQ(lines[3], u"次の新月 27/01/08 05 時"_s);
}

// What was seen under the desktop at 100 % and 200 %: nothing clipped, the
// moon round. Run again with QT_SCALE_FACTOR=2.
TEST_F(NoticeTest, LayoutNothingClippedAndTheMoonRound)
{
    WriteBytes(Path(u"KV_DATA.TXT"_s), Utf8Bom() + "0120261214=歯医者\r\n");
    WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nShowKoyomi=0\n"_s.arg(kDebugTime));
    StartAll();
    inspect = [](TTodayMsgForm &window) {
        QPlainTextEdit *moonText = window.MoonTextMemo;
        // The four moon lines fit: there is nothing to scroll to.
        EXPECT_EQ(moonText->document()->blockCount(), 4);
        EXPECT_EQ(moonText->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(moonText->horizontalScrollBar()->maximum(), 0);
        // A single line and an empty field fit without scrolling.
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE(window.InfMemos[k]->verticalScrollBar()->isVisible()) << k;

        // The moon: black around, a disc as wide as high, centred.
        const QImage image = window.MoonPaintBox->grab().toImage();
        const QRgb black = qRgb(0, 0, 0);
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) != (black & 0xFFFFFF)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(right, left);
        const int scale = qRound(image.devicePixelRatio());
        const int size = std::min(window.MoonPaintBox->width(), window.MoonPaintBox->height())
                         * 4 / 5 * scale;
        EXPECT_LE(std::abs((right - left + 1) - size), 2 * scale);
        EXPECT_LE(std::abs((bottom - top + 1) - size), 2 * scale);
        EXPECT_LE(std::abs((left + right) - (image.width() - 1)), 2 * scale);
        EXPECT_LE(std::abs((top + bottom) - (image.height() - 1)), 2 * scale);
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, black & 0xFFFFFF);
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1) & 0xFFFFFF,
                  black & 0xFFFFFF);
        // The disc's corners of its bounding square are black: round, not square.
        EXPECT_EQ(image.pixel(left, top) & 0xFFFFFF, black & 0xFFFFFF);
        EXPECT_EQ(image.pixel(right, bottom) & 0xFFFFFF, black & 0xFFFFFF);
        // Its centre is the lit or the dark colour, never black.
        EXPECT_NE(image.pixel((left + right) / 2, (top + bottom) / 2) & 0xFFFFFF,
                  black & 0xFFFFFF);
    };
    form->TestMsgBtn->click();
    ASSERT_EQ(showings.size(), 1);
}

TEST_F(NoticeTest, ClosingTheMainWindowTakesTheNoticeAlong)
{
    WriteIni(u"[Test]\nDebugTime=%1\n"_s.arg(kDebugTime));
    StartAll();
    inspect = [this](TTodayMsgForm &window) {
        // As a termination signal does.
        form->close();
        EXPECT_FALSE(window.isVisible());
    };
    form->TestMsgBtn->click();
    EXPECT_EQ(showings.size(), 1);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(NoticeTest, SoundChoice)
{
    WriteIni(u"[Test]\nDebugTime=%1\n"_s.arg(kDebugTime));
    WriteBytes(Path(u"chime.wav"_s), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    StartAll();
    QString answer;
    QStringList asked;
    form->SoundFileDialog = [&](const QString &title, const QString &folder,
                                const QString &filter) {
        asked = {title, folder, filter};
        return answer;
    };
    const struct {
        QString chosen;
        QString edit;
        int sounds;
    } rows[] = {
        {QString(), QString(), 0},                       // cancelled
        {Path(u"missing.wav"_s), QString(), 0},          // no such file
        {dir.path(), QString(), 0},                      // a folder
        {Path(u"chime.wav"_s), Path(u"chime.wav"_s), 1}, // chosen: set and previewed
    };
    for (const auto &row : rows) {
        answer = row.chosen;
        form->RefSndBtn->click();
        EXPECT_EQ(form->MsgSoundEdit->text(), row.edit) << row.chosen.toStdString();
        EXPECT_EQ(sounds.size(), row.sounds) << row.chosen.toStdString();
    }
    EXPECT_EQ(asked[0], u"お知らせ音の指定"_s);
    EXPECT_EQ(asked[1], form->ExeDir);
    EXPECT_TRUE(asked[2].contains(u"*.wav"_s));
    EXPECT_EQ(sounds.last(), Path(u"chime.wav"_s));
}

// ---- Bad input -------------------------------------------------------------

TEST_F(NoticeTest, BadLogValuesStillShowTheNotice)
{
    const QString rows[] = {
        u"[Log]\nLastMsgAction=random text\n"_s,
        u"[Log]\nLastMsgAction=2099-01-01 00:00:00\n"_s,
        u"[Log]\n"_s,
        u"[Log]\nLastMsgAction=２０２６/１２/１４ 9:00\n"_s,
    };
    for (const QString &log : rows) {
        showings.clear();
        WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgShow=1\nMsgOnce=1\nMsgNoCheck=1\n"_s.arg(
                     kDebugTime)
                 + log);
        StartAll();
        EXPECT_EQ(showings.size(), 1) << log.toStdString();
        EXPECT_EQ(LogValue(), u"2026-12-14 09:36:06"_s) << log.toStdString();
        CloseAll();
    }
}

TEST_F(NoticeTest, BadOpacityTextsAreLimited)
{
    const struct {
        QString text;
        int alpha;
    } rows[] = {{u""_s, 128}, {u"-5"_s, 0}, {u"99999"_s, 255}, {u"１２８"_s, 128}};
    for (const auto &row : rows) {
        showings.clear();
        WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgModalScr=1\nMsgModalAlpha=%2\n"_s.arg(
            kDebugTime, row.text));
        StartAll();
        form->TestMsgBtn->click();
        ASSERT_EQ(showings.size(), 1) << row.text.toStdString();
        EXPECT_TRUE(showings[0].dimmed);
        EXPECT_EQ(showings[0].opacity, row.alpha) << row.text.toStdString();
        CloseAll();
        // The user's text stays as it was.
        UsrIniFile saved(IniPath());
        // An empty one reads as the default.
        EXPECT_EQ(saved.ReadString(u"Option"_s, u"MsgModalAlpha"_s, QString()),
                  row.text.isEmpty() ? u"128"_s : row.text);
    }
}

TEST_F(NoticeTest, BadSoundPathsPlayNothingAndTheNoticeShows)
{
    WriteBytes(Path(u"empty.wav"_s), QByteArray());
    WriteBytes(Path(u"text.wav"_s), QByteArray("not a sound at all"));
    QDir(dir.path()).mkdir(u"folder.wav"_s);
    const QString paths[] = {Path(u"folder.wav"_s), Path(u"empty.wav"_s), Path(u"text.wav"_s),
                             Path(u"missing.wav"_s)};
    for (const QString &path : paths)
        EXPECT_FALSE(NoticeSound::IsWaveFile(path)) << path.toStdString();

    for (const QString &path : paths) {
        showings.clear();
        WriteIni(u"[Test]\nDebugTime=%1\n[Option]\nMsgShow=1\nMsgNoCheck=1\nMsgSound=%2\n"_s.arg(
            kDebugTime, path));
        Create();
        // The real player this time.
        form->NoticeSoundPlayer = nullptr;
        form->show();
        ASSERT_TRUE(WaitFor([this] { return form->MainShown; }));
        EXPECT_EQ(showings.size(), 1) << path.toStdString();
        EXPECT_FALSE(form->Sound->Play(path));
        form->TestMsgBtn->click();
        EXPECT_EQ(showings.size(), 2) << path.toStdString();
        EXPECT_TRUE(recorder.messages.isEmpty());
        // Only the log and the notice's placement are new in the settings.
        UsrIniFile before(IniPath());
        for (const UsrIniFile::Section &section : form->IniFile->Sections()) {
            if (section.name == u"Log"_s || section.name == u"TodayMsg"_s)
                continue;
            for (const QString &line : section.lines) {
                const QString key = line.section(QLatin1Char('='), 0, 0);
                EXPECT_EQ(form->IniFile->ReadString(section.name, key, QString()),
                          before.ReadString(section.name, key, QString()))
                    << section.name.toStdString() << " " << key.toStdString();
            }
        }
        EXPECT_EQ(form->MsgSoundEdit->text(), path);
        CloseAll();
    }
}

TEST(NoticeSoundFile, RiffWaveHeaderIsRecognised)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        QByteArray bytes;
        bool wave;
    } rows[] = {
        {"a.wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), true},
        {"b.wav", QByteArray("RIFF\x24\0\0\0AVI LIST", 16), false},
        {"c.wav", QByteArray("RIFF\x24\0", 6), false},
        {"d.wav", QByteArray("ID3\x03\0\0\0\0\0\0\0\0", 12), false},
    };
    for (const auto &row : rows) {
        QFile file(dir.filePath(QLatin1String(row.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.bytes);
        file.close();
        EXPECT_EQ(NoticeSound::IsWaveFile(file.fileName()), row.wave) << row.name;
    }
}

} // namespace
