// Options of the page "その他" take effect the moment they change: count
// dates, week start and moon hour, and what reaches the settings file.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "IniLines.h"
#include "UiTestUtil.h"
#include "calendar/DateUtil.h"
#include "data/EntryKey.h"
#include "options/ActionList1.h"
#include "options/TabStyle.h"
#include "views/PaintBox.h"

namespace {

// Drives the real form through its widgets with the clock fixed by the settings file, then checks
// the form's fields, its painted output and the file left on disk. A typical test writes the
// settings, starts the form, brings the options page to the front, changes a control and looks for
// the effect at once. Those that also check persistence close the form, read the file and start a
// second form from it. The page must be in front before a control is touched, because changes made
// behind another page are ignored.
class OptionChangedTest : public WindowTest {
protected:
    // The options land directly under [Option], so each must be a whole "Key=value" line with its
    // own line end. DebugTime makes "now" 22 January 2027, 21:05, and every day count expected
    // below is worked out from that date.
    std::unique_ptr<TKalvoranForm> StartAt(const QString &options = QString())
    {
        WriteIni(QStringLiteral("[Test]\nDebugTime=2027/01/22 21:05\n[Option]\n") + options);
        return Start();
    }

    // Two page controls are nested: the outer one must show the options sheet and the inner one
    // the sheet holding these controls. Without this call a test would change widgets whose
    // changes have no effect.
    static void ShowOptions(TKalvoranForm &form)
    {
        form.RzPageControl1->setCurrentWidget(form.OptSheet);
        form.RzPageControl2->setCurrentWidget(form.Opt5TabSheet);
    }

    // Types into an edit as the user does: select all, then the keys.
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // Sending an empty string presses no key and would leave the selected text in place, so
        // clearing needs a Delete on the selection.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // Converts to one fixed pixel format, since images are compared whole with == and two formats
    // would differ even with the same picture.
    static QImage Grab(QWidget *widget)
    {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Reads the file on disk, not the form's state, so call it after close() has saved. The
    // leading :: is needed because this member hides the free function of the same name.
    QString IniValue(const QString &key) const
    {
        return ::IniValue(Lines(IniPath()), QStringLiteral("Option"), key);
    }
};

TEST_F(OptionChangedTest, TypedCountDateTakesEffectAndSurvivesARestart)
{
    {
        auto form = StartAt();
        ShowOptions(*form);
        Type(form->CntYear1Edit, QStringLiteral("2027"));
        Type(form->CntMon1Edit, QStringLiteral("1"));
        // Year and month without a day are not yet a date.
        EXPECT_FALSE(form->CountDate1.IsSet());
        Type(form->CntDay1Edit, QStringLiteral("1"));

        ASSERT_TRUE(form->CountDate1.IsSet());
        EXPECT_EQ(form->CountDate1.serial, *EncodeDate(2027, 1, 1));
        EXPECT_EQ(form->MovCntDay1Item->text(), QStringLiteral("27/01/01"));
        // The action's Tag carries the date itself as a day serial, so it has to change together
        // with the count date.
        EXPECT_EQ(form->ActionList1->Find(QStringLiteral("CntDay1Action"))->Tag,
                  static_cast<int>(*EncodeDate(2027, 1, 1)));
        // Today is 22 Jan 2027: 21 days past.
        EXPECT_EQ(form->RzStatusPane3->text(), QStringLiteral("<27/01/01> から21日"));

        // A two-digit year is accepted: 27 is saved as 2027 below. From 22 January to 1 February
        // is 10 days, and the second count is appended to the first in the same pane.
        Type(form->CntYear2Edit, QStringLiteral("27"));
        Type(form->CntMon2Edit, QStringLiteral("2"));
        Type(form->CntDay2Edit, QStringLiteral("1"));
        EXPECT_EQ(form->RzStatusPane3->text(),
                  QStringLiteral("<27/01/01> から21日   <27/02/01> まで10日"));
        ASSERT_TRUE(form->close());
    }
    EXPECT_EQ(IniValue(QStringLiteral("CountDate")), QStringLiteral("2027/01/01"));
    EXPECT_EQ(IniValue(QStringLiteral("CountDate2")), QStringLiteral("2027/02/01"));

    // Starts from the file the first window saved, without writing a new one. The same day counts
    // come out only if DebugTime survived that save too.
    auto again = Start();
    EXPECT_EQ(again->CntYear1Edit->text(), QStringLiteral("2027"));
    EXPECT_EQ(again->CntMon1Edit->text(), QStringLiteral("1"));
    EXPECT_EQ(again->CntDay1Edit->text(), QStringLiteral("1"));
    EXPECT_EQ(again->CountDate2.serial, *EncodeDate(2027, 2, 1));
    EXPECT_EQ(again->RzStatusPane3->text(),
              QStringLiteral("<27/01/01> から21日   <27/02/01> まで10日"));
}

TEST_F(OptionChangedTest, ImpossibleDateEmptiesTheFieldsAndAnEmptyFieldUnsets)
{
    auto form = StartAt(QStringLiteral("CountDate=2027/02/01\n"));
    ShowOptions(*form);
    ASSERT_TRUE(form->CountDate1.IsSet());

    // Clearing one field unsets the date and blanks the status pane, but the year stays, so the
    // user can go on to type another day.
    Type(form->CntDay1Edit, QString());
    EXPECT_FALSE(form->CountDate1.IsSet());
    EXPECT_EQ(form->RzStatusPane3->text(), QString());
    EXPECT_EQ(form->CntYear1Edit->text(), QStringLiteral("2027"));

    // 29 February 2027 does not exist: while it is typed the date is only
    // unset; Enter judges it and empties all three fields.
    Type(form->CntDay1Edit, QStringLiteral("29"));
    EXPECT_FALSE(form->CountDate1.IsSet());
    EXPECT_EQ(form->CntYear1Edit->text(), QStringLiteral("2027"));
    EXPECT_EQ(form->CntDay1Edit->text(), QStringLiteral("29"));
    QTest::keyClick(form->CntDay1Edit, Qt::Key_Return);
    EXPECT_FALSE(form->CountDate1.IsSet());
    EXPECT_EQ(form->CntYear1Edit->text(), QString());
    EXPECT_EQ(form->CntMon1Edit->text(), QString());
    EXPECT_EQ(form->CntDay1Edit->text(), QString());
    // The impossible date is dropped silently, with no message shown to the user.
    EXPECT_TRUE(recorder.messages.isEmpty());
    ASSERT_TRUE(form->close());
    EXPECT_EQ(IniValue(QStringLiteral("CountDate")), QString());
}

// "01" begins with "0", which is no month: typing it must not wipe the
// fields; a date left half impossible is judged when the field is left.
TEST_F(OptionChangedTest, CountDateIsJudgedWhenTheFieldIsLeftNotAtEachKey)
{
    auto form = StartAt();
    ShowOptions(*form);
    // Leaving a field is a change of focus, which only an active window has.
    form->activateWindow();
    ASSERT_TRUE(WaitFor([&form] { return form->isActiveWindow(); }));
    Type(form->CntYear1Edit, QStringLiteral("2027"));
    Type(form->CntMon1Edit, QStringLiteral("0"));
    EXPECT_EQ(form->CntYear1Edit->text(), QStringLiteral("2027"));
    EXPECT_EQ(form->CntMon1Edit->text(), QStringLiteral("0"));
    // Uses keyClicks rather than Type, which would select the "0" and replace it. Appending gives
    // "03", and the day below grows from "0" to "09" in the same way.
    QTest::keyClicks(form->CntMon1Edit, QStringLiteral("3"));
    Type(form->CntDay1Edit, QStringLiteral("0"));
    EXPECT_FALSE(form->CountDate1.IsSet());
    QTest::keyClicks(form->CntDay1Edit, QStringLiteral("9"));
    ASSERT_TRUE(form->CountDate1.IsSet());
    EXPECT_EQ(form->CountDate1.serial, *EncodeDate(2027, 3, 9));
    // Nine days left in January, 28 in February and 9 in March make 46.
    EXPECT_EQ(form->RzStatusPane3->text(), QStringLiteral("<27/03/09> まで46日"));

    // The day made 31 in a 30-day month and the field left: emptied then.
    Type(form->CntMon1Edit, QStringLiteral("4"));
    Type(form->CntDay1Edit, QStringLiteral("31"));
    EXPECT_EQ(form->CntDay1Edit->text(), QStringLiteral("31"));
    // Moving the focus to another field is what triggers the check here; no Enter is pressed.
    form->CntYear2Edit->setFocus();
    EXPECT_EQ(form->CntDay1Edit->text(), QString());
    EXPECT_EQ(form->CntMon1Edit->text(), QString());
    EXPECT_FALSE(form->CountDate1.IsSet());
    ASSERT_TRUE(form->close());
}

TEST_F(OptionChangedTest, InertWhileAnotherPageIsActive)
{
    auto form = StartAt(QStringLiteral("CountDate=2027/02/01\n"));
    ASSERT_EQ(form->RzPageControl1->currentWidget(), form->WeekSheet);
    // A copy, so that the later comparison is with the old value and not with the field itself.
    const CountDateRec before = form->CountDate1;
    const QImage grid = Grab(form->CalPaintBox);

    form->CntDay1Edit->setText(QStringLiteral("5"));
    form->StrWkComboBox->setCurrentIndex(3);
    form->MonTimComboBox->setCurrentIndex(6);
    // Called directly as well, so the test does not rest only on the widgets' change signals
    // reaching it.
    form->OptionChanged();

    EXPECT_EQ(form->CountDate1, before);
    // Both are the values in force when the file names neither option: week start 0 and moon hour
    // 21.
    EXPECT_EQ(form->Model.WeekStart, 0);
    EXPECT_EQ(form->Model.MoonHour, 21);
    EXPECT_EQ(form->RzStatusPane3->text(), QStringLiteral("<27/02/01> まで10日"));
    EXPECT_EQ(Grab(form->CalPaintBox), grid);
}

// One option change, given both as a combo box index and as the text saved for it. The two need
// not match: WeekStart is stored one higher than its index (index 1 as "2", index 6 as "7"), while
// CalMoonTime stores the index itself.
struct RepaintCase {
    // Becomes part of the test's name, so GoogleTest allows only letters, digits and underscores,
    // and it must be unique in the list.
    const char *name;
    const char *key;    // settings key of the option
    int index;          // item chosen in the combo box
    const char *stored; // the key's value a restart reads
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RepaintCase. It makes a failure show "WeekStart=2" instead of raw bytes.
void PrintTo(const RepaintCase &c, std::ostream *os)
{
    *os << c.key << "=" << c.stored;
}

// Adds only the parameter interface, as the fixture already comes from a GoogleTest base; deriving
// from TestWithParam would bring in a second one.
class OptionRepaintTest : public OptionChangedTest,
                          public ::testing::WithParamInterface<RepaintCase> {};

// The grid and the day buttons after the change equal those of a window
// started with the option set: nothing waits for a restart.
TEST_P(OptionRepaintTest, PaintedAtOnceAsAfterARestart)
{
    const RepaintCase &c = GetParam();
    const QString key = QLatin1String(c.key);
    QImage gridChanged, buttonsChanged, gridBefore;
    {
        auto form = StartAt();
        gridBefore = Grab(form->CalPaintBox);
        ShowOptions(*form);
        // Any key other than WeekStart selects the moon hour box, so a case for a third option
        // needs its own branch here.
        QComboBox *box = key == QStringLiteral("WeekStart") ? form->StrWkComboBox
                                                            : form->MonTimComboBox;
        box->setCurrentIndex(c.index);
        // A new window opens on this page, so both grabs are taken from the same state.
        form->RzPageControl1->setCurrentWidget(form->WeekSheet);
        gridChanged = Grab(form->CalPaintBox);
        buttonsChanged = Grab(form->WekBtnPaintBox);
        ASSERT_TRUE(form->close());
    }
    EXPECT_EQ(IniValue(key), QLatin1String(c.stored));
    // Guards the comparison below: if the option changed nothing in the grid, equal pictures would
    // prove nothing.
    EXPECT_NE(gridChanged, gridBefore);

    // Writes a fresh file holding just this option, so nothing else the first window saved can
    // influence the second picture.
    WriteIni(QStringLiteral("[Test]\nDebugTime=2027/01/22 21:05\n[Option]\n%1=%2\n")
                 .arg(key, QLatin1String(c.stored)));
    auto restarted = Start();
    EXPECT_EQ(Grab(restarted->CalPaintBox), gridChanged);
    EXPECT_EQ(Grab(restarted->WekBtnPaintBox), buttonsChanged);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionRepaintTest,
                         ::testing::Values(RepaintCase{"WeekStartMonday", "WeekStart", 1, "2"},
                                           RepaintCase{"WeekStartSaturday", "WeekStart", 6, "7"},
                                           RepaintCase{"MoonAtSix", "CalMoonTime", 6, "6"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The status bar follows its two options at once, not at the next tick.
TEST_F(OptionChangedTest, StatusBarOptionsShowAtOnce)
{
    auto form = StartAt(QStringLiteral("CountDate=2027/02/01\n"));
    form->SelectDate(*EncodeDate(2027, 1, 10));
    ShowOptions(*form);
    // With the timer stopped, a changed text can come only from the option itself and not from a
    // tick.
    form->Timer1->stop();
    const QString moonOfNow = form->RzStatusPane1->text();
    form->SttMoonInfCheckBox->setChecked(true);
    const QString moonOfSelected = form->RzStatusPane1->text();
    EXPECT_NE(moonOfSelected, moonOfNow);
    EXPECT_EQ(form->RzStatusPane3->text(), QStringLiteral("<27/02/01> まで10日"));
    form->CntCurPosCheckBox->setChecked(true);
    // The count now starts at the selected 10 January instead of today, which gives 22 days
    // instead of 10.
    EXPECT_EQ(form->RzStatusPane3->text(), QStringLiteral("<27/02/01> まで22日"));
    // A tick run by hand must keep the moon of the selected day and not go back to that of the
    // current time.
    form->Timer1Timer();
    EXPECT_EQ(form->RzStatusPane1->text(), moonOfSelected);
}

// Values no run of the program writes: each reads as its default, the
// window starts, and the rest of the file survives the next save.
TEST_F(OptionChangedTest, OutOfRangeSettingsReadAsDefaults)
{
    WriteIni(QStringLiteral("[Option]\nWeekStart=9\nCalMoonTime=30\nTabStyle1=99\n"
                            "TabStyle2=-1\nCountDate=2027/13/45\nMarkStr1=◆\n"
                            "[ShortCut]\nNxtDayAction=Ctrl+\nBefDayAction=Shift+Shift+A\n"
                            "TodayAction=Ctrl+Ä\n[Kept]\nSomething=else\n"));
    {
        auto form = Start();
        EXPECT_EQ(form->StrWkComboBox->currentIndex(), 0);
        EXPECT_EQ(form->Model.WeekStart, 0);
        EXPECT_EQ(form->MonTimComboBox->currentIndex(), 21);
        EXPECT_EQ(form->Model.MoonHour, 21);
        EXPECT_EQ(form->TabStyle1ComboBox->currentIndex(), 4);
        EXPECT_EQ(form->TabStyle2ComboBox->currentIndex(), 0);
        EXPECT_FALSE(form->CountDate1.IsSet());
        EXPECT_EQ(form->CntYear1Edit->text(), QString());
        EXPECT_TRUE(form->ActionList1->Find(QStringLiteral("NxtDayAction"))->shortcuts().isEmpty());
        EXPECT_TRUE(form->ActionList1->Find(QStringLiteral("TodayAction"))->shortcuts().isEmpty());
        // A repeated modifier is folded, not rejected, and is saved as "Shift+A" below. value(0)
        // yields an empty sequence if there is no shortcut, so the test fails instead of reading
        // past the list.
        EXPECT_EQ(form->ActionList1->Find(QStringLiteral("BefDayAction"))->shortcuts().value(0),
                  QKeySequence(Qt::SHIFT | Qt::Key_A));
        EXPECT_TRUE(recorder.messages.isEmpty());
        ASSERT_TRUE(form->close());
    }
    const QStringList lines = Lines(IniPath());
    // The repaired value is written back in stored form: index 0 becomes "1".
    EXPECT_EQ(::IniValue(lines, QStringLiteral("Option"), QStringLiteral("WeekStart")),
              QStringLiteral("1"));
    EXPECT_EQ(::IniValue(lines, QStringLiteral("Option"), QStringLiteral("CalMoonTime")),
              QStringLiteral("21"));
    EXPECT_EQ(::IniValue(lines, QStringLiteral("Option"), QStringLiteral("TabStyle1")),
              QStringLiteral("4"));
    EXPECT_EQ(::IniValue(lines, QStringLiteral("Option"), QStringLiteral("TabStyle2")),
              QStringLiteral("0"));
    EXPECT_EQ(::IniValue(lines, QStringLiteral("Option"), QStringLiteral("MarkStr1")),
              QStringLiteral("◆"));
    // A section the test made up, with no option in it, must pass through the save untouched.
    EXPECT_EQ(::IniValue(lines, QStringLiteral("Kept"), QStringLiteral("Something")),
              QStringLiteral("else"));
    EXPECT_EQ(::IniValue(lines, QStringLiteral("ShortCut"), QStringLiteral("BefDayAction")),
              QStringLiteral("Shift+A"));
}

TEST_F(OptionChangedTest, OldCalendarLineFollowsTheCheckBox)
{
    QString without;
    {
        auto form = StartAt();
        ShowOptions(*form);
        form->MemRzTabControl->setCurrentIndex(kCalendarInfoKind);
        const QString withInfo = form->WeekEditors[0]->toPlainText();
        form->KoyomiCheckBox->setChecked(false);
        without = form->WeekEditors[0]->toPlainText();
        // Clearing the check box rewrites the shown text at once and makes it shorter, while its
        // first four characters stay the same.
        EXPECT_LT(without.size(), withInfo.size());
        EXPECT_TRUE(withInfo.startsWith(without.left(4)));
        ASSERT_TRUE(form->close());
    }
    EXPECT_EQ(IniValue(QStringLiteral("ShowKoyomi")), QStringLiteral("0"));
    auto restarted = Start();
    // The new window needs the same tab chosen again before its text can be compared with the one
    // kept from the first.
    restarted->MemRzTabControl->setCurrentIndex(kCalendarInfoKind);
    EXPECT_EQ(restarted->WeekEditors[0]->toPlainText(), without);
}

} // namespace
