// Help: the pages of every help context, the F1 rule, the "?" button, and
// the version page.
#include <QAbstractButton>
#include <QToolButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QLibraryInfo>
#include <QTranslator>

#include "UiTestUtil.h"
#include "app/AppEntry.h"
#include "app/Help.h"
#include "calendar/DateUtil.h"
#include "options/ActionList1.h"
#include "views/PaintBox.h"

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// where QUrl lives. Inside the unnamed namespace below it would not be found, and failed
// comparisons would not print through it.
inline void PrintTo(const QUrl &address, std::ostream *os)
{
    *os << '"' << address.toString().toStdString() << '"';
}

namespace {

// A page that cannot be opened gives an empty text, so the checks on its content fail at the
// caller without a separate error path.
QString PageText(const QString &page)
{
    QFile file(QStringLiteral(":/help/") + page);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList AllPages()
{
    return QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files);
}

// The help context numbers the screen areas carry.
const int kContexts[] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, kSyncPageContext};

TEST(HelpPages, EveryContextNumberHasItsOwnPage)
{
    QSet<QString> pages;
    // A number without a topic leads to the contents, so differing from the contents address
    // proves that the number has a topic. The set then catches two numbers sharing one page, as it
    // would end up smaller than the list.
    for (int context : kContexts) {
        const QUrl address = HelpTopicAddress(context);
        EXPECT_NE(address, HelpContentsAddress()) << context;
        EXPECT_TRUE(HelpPageExists(address)) << context;
        const QString text = PageText(address.fileName());
        // A page with a heading and some body, not a stub.
        EXPECT_TRUE(text.contains(QStringLiteral("<h1>"))) << context;
        EXPECT_GT(text.size(), 600) << context;
        pages.insert(address.fileName());
    }
    EXPECT_EQ(pages.size(), static_cast<int>(std::size(kContexts)));
    // Ties the list of numbers above to the topic table: a topic added to one must be added to the
    // other.
    EXPECT_EQ(HelpTopics().size(), static_cast<int>(std::size(kContexts)));
}

TEST(HelpPages, ContentsReachesEveryPageAndNoLinkIsBroken)
{
    const QStringList pages = AllPages();
    ASSERT_GE(pages.size(), 14);
    const QString contents = PageText(QStringLiteral("index.html"));
    // Group 1 is the file and group 3 the place within it. "week.html#top" gives "week.html" and
    // "top", while "#top" leaves group 1 empty and so means the page that holds the link.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(#([^\"]*))?\""));
    for (const QString &page : pages) {
        // The closing quote is left out of the search text so that a link to a place within the
        // page counts too.
        if (page != QStringLiteral("index.html"))
            EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1").arg(page))) << page.toStdString();
        const QString text = PageText(page);
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            const QString target = m.captured(1).isEmpty() ? page : m.captured(1);
            if (target.startsWith(QStringLiteral("http")))
                continue;
            ASSERT_TRUE(pages.contains(target))
                << page.toStdString() << " -> " << target.toStdString();
            // A link to a place needs an element with that id on the target page; otherwise the
            // page would open at the wrong spot.
            if (!m.captured(3).isEmpty())
                EXPECT_TRUE(PageText(target).contains(QStringLiteral("id=\"%1\"").arg(m.captured(3))))
                    << page.toStdString() << " -> " << target.toStdString() << "#"
                    << m.captured(3).toStdString();
        }
    }
}

TEST(HelpPages, AMissingPageShowsTheContents)
{
    // Neither 2 nor 0 is among the context numbers, so both fall back to the contents.
    EXPECT_EQ(HelpTopicAddress(2), HelpContentsAddress());
    EXPECT_EQ(HelpTopicAddress(0), HelpContentsAddress());
    THelpForm help;
    help.ShowPage(QUrl(QStringLiteral("qrc:/help/no-such-page.html")));
    EXPECT_EQ(help.CurrentPage(), HelpContentsAddress());
    // A link that leads nowhere does the same.
    help.Browser->setSource(QUrl(QStringLiteral("qrc:/help/week.html")));
    // A relative address is resolved against the page being shown, which is why an existing page
    // is loaded first.
    help.Browser->setSource(QUrl(QStringLiteral("gone.html")));
    EXPECT_EQ(help.CurrentPage(), HelpContentsAddress());
    EXPECT_FALSE(help.Browser->toPlainText().isEmpty());
}

TEST(HelpContexts, NearestEnclosingNumberCounts)
{
    // Numbers are set from the outside inwards, so each step shows a nearer number winning over
    // the one found before. Without any number, or without a widget, the answer is 0.
    QWidget outer;
    auto *middle = new QWidget(&outer);
    auto *inner = new QWidget(middle);
    EXPECT_EQ(HelpContextOf(inner), 0);
    SetHelpContext(&outer, 1);
    EXPECT_EQ(HelpContextOf(inner), 1);
    SetHelpContext(middle, 9);
    EXPECT_EQ(HelpContextOf(inner), 9);
    SetHelpContext(inner, 12);
    EXPECT_EQ(HelpContextOf(inner), 12);
    EXPECT_EQ(HelpContextOf(nullptr), 0);
}

class HelpWindowTest : public WindowTest {
protected:
    // Keyboard focus depends on the window being active, so the tests that press F1 start the
    // window here.
    std::unique_ptr<TKalvoranForm> StartActive()
    {
        auto form = Start();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        return form;
    }

    // The help key as the desktop delivers it: through the window, to the
    // widget that has the focus, shortcuts first.
    static void PressF1(TKalvoranForm &form, QWidget *focus)
    {
        // A null focus leaves the focus where it is. The ASSERT below ends only this helper, not
        // the calling test, so a caller goes on to its own checks even when the focus never
        // arrived.
        if (focus) {
            focus->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(WaitFor([&form, focus] {
                QWidget *current = form.focusWidget();
                // An editable combo box passes the focus to its inner line edit, so a child
                // holding it counts as well.
                return current == focus || focus->isAncestorOf(current);
            })) << focus->objectName().toStdString();
        }
        QTest::keyClick(form.windowHandle(), Qt::Key_F1);
    }

    static QUrl Shown(const TKalvoranForm &form)
    {
        // A help window that is missing or hidden reads as an empty address. Tests hide the window
        // between cases so that a page left from the case before cannot pass for a new one.
        if (!form.HelpForm || !form.HelpForm->isVisible())
            return QUrl();
        return form.HelpForm->CurrentPage();
    }
};

QWidget *FirstFocusable(QWidget *page)
{
    for (QWidget *child : page->findChildren<QWidget *>()) {
        // Qt::TabFocus is a single bit that strong and wheel focus also contain, so those widgets
        // are accepted, while widgets focused by clicking only are not. The result is null when
        // the page has none.
        if (child->focusPolicy() & Qt::TabFocus && child->isEnabled())
            return child;
    }
    return nullptr;
}

// Not at the screen's corner over the calendar: beside or over the main
// window the first time, then where the user left it, also after a restart.
TEST_F(HelpWindowTest, OpensByTheMainWindowAndRemembersItsPlace)
{
    // Declared outside the block because the place must outlive the first window, which is closed
    // and destroyed before the second one starts.
    QPoint moved;
    {
        auto form = StartActive();
        form->HelpActionExecute();
        ASSERT_TRUE(form->HelpForm && form->HelpForm->isVisible());
        const QRect main = form->frameGeometry();
        const QRect help = form->HelpForm->frameGeometry();
        const QRect screen = form->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(help)) << help.x() << "," << help.y();
        // QRect::right() is the last column inside the rectangle. A main window over columns 0 to
        // 799 therefore touches a help window that starts at 800, which counts as beside it.
        EXPECT_TRUE(help.intersects(main) || help.left() == main.right() + 1
                    || help.right() + 1 == main.left());
        EXPECT_NE(help.topLeft(), screen.topLeft());

        moved = help.topLeft() + QPoint(-13, 17);
        form->HelpForm->move(moved);
        // The window system may carry out a move later, so the new place has to be in effect
        // before the window is closed.
        ASSERT_TRUE(WaitFor([&form, moved] { return form->HelpForm->frameGeometry().topLeft() == moved; }));
        form->HelpForm->close();
        form->HelpActionExecute();
        EXPECT_EQ(form->HelpForm->frameGeometry().topLeft(), moved);
        ASSERT_TRUE(form->close());
    }
    auto again = StartActive();
    again->HelpActionExecute();
    ASSERT_TRUE(again->HelpForm);
    EXPECT_EQ(again->HelpForm->frameGeometry().topLeft(), moved);
    again->HelpForm->hide();
}

TEST_F(HelpWindowTest, F1OnAnOptionPageOpensThatPagesTopic)
{
    auto form = StartActive();
    form->RzPageControl1->setCurrentWidget(form->OptSheet);
    struct Case {
        QWidget *page;
        int context;
    };
    const Case cases[] = {
        {form->Opt1TabSheet, 9},  {form->Opt2TabSheet, 10}, {form->Opt3TabSheet, 11},
        {form->Opt4TabSheet, 12}, {form->Opt5TabSheet, 13}, {form->Opt6TabSheet, 14},
    };
    for (const Case &c : cases) {
        form->RzPageControl2->setCurrentWidget(c.page);
        QWidget *focus = FirstFocusable(c.page);
        ASSERT_NE(focus, nullptr) << c.context;
        PressF1(*form, focus);
        EXPECT_EQ(Shown(*form), HelpTopicAddress(c.context)) << c.context;
        // The check above does not stop the test, so the help window may still not exist here.
        if (form->HelpForm)
            form->HelpForm->hide();
    }
    // A clicked tab keeps the focus on the tab row; the page it shows counts.
    auto *tabs = form->RzPageControl2->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    for (const auto &[page, context] : {std::pair{form->VersionTabSheet, 15},
                                        std::pair{form->Opt2TabSheet, 10}}) {
        form->RzPageControl2->setCurrentWidget(page);
        PressF1(*form, tabs);
        EXPECT_EQ(Shown(*form), HelpTopicAddress(context)) << context;
        form->HelpForm->hide();
    }
}

TEST_F(HelpWindowTest, F1ElsewhereOpensTheEnclosingAreasTopic)
{
    auto form = StartActive();
    struct Case {
        QWidget *sheet;
        QWidget *focus;
        int context;
    };
    const Case cases[] = {
        {form->WeekSheet, form->WeekEditors[3], 5},
        {form->Memo1Sheet, form->ToDoMemo1, 6},
        {form->FindSheet, form->FindStrComboBox, 7},
    };
    for (const Case &c : cases) {
        form->RzPageControl1->setCurrentWidget(c.sheet);
        // The search box is an editable combo box, so the number has to be found from its inner
        // line edit outwards.
        PressF1(*form, c.focus);
        EXPECT_EQ(Shown(*form), HelpTopicAddress(c.context)) << c.context;
        if (form->HelpForm)
            form->HelpForm->hide();
    }
    // The calendar takes no focus; its area and the window as a whole.
    form->HelpKeyPressed(form->CalPaintBox);
    EXPECT_EQ(Shown(*form), HelpTopicAddress(4));
    form->HelpKeyPressed(form->RzStatusBar1);
    // The help window is still open from the calendar's topic, so this also shows that an open
    // window changes its page.
    EXPECT_EQ(Shown(*form), HelpTopicAddress(1));
}

TEST_F(HelpWindowTest, F1GivenToACommandRunsItAndOpensNoHelp)
{
    // Written before the start, so that the window comes up with F1 already assigned to the
    // command.
    WriteIni(QStringLiteral("[ShortCut]\nTodayAction=F1\n"));
    auto form = StartActive();
    // These settings fix no clock, so the starting date is read from the window. Moving to 2001
    // then makes the command's return to it visible.
    const CalDate today = form->SelectedDate();
    form->SelectDate(EncodeDate(2001, 2, 3).value());
    ASSERT_EQ(form->SelectedDate().year, 2001);

    form->RzPageControl1->setCurrentWidget(form->OptSheet);
    form->RzPageControl2->setCurrentWidget(form->Opt5TabSheet);
    PressF1(*form, FirstFocusable(form->Opt5TabSheet));
    EXPECT_EQ(form->SelectedDate().year, today.year);
    EXPECT_EQ(form->SelectedDate().month, today.month);
    EXPECT_EQ(form->SelectedDate().day, today.day);
    EXPECT_EQ(Shown(*form), QUrl());

    // Even when the command cannot run, F1 stays its key.
    form->ActionList1->Find(QStringLiteral("TodayAction"))->setEnabled(false);
    // A disabled QAction does not react to its shortcut, so the key press passes on and could
    // reach the help. It must be held back there, and FormHelp reports that by returning false.
    PressF1(*form, FirstFocusable(form->Opt5TabSheet));
    EXPECT_EQ(Shown(*form), QUrl());
    EXPECT_FALSE(form->FormHelp(HelpCommand::Context));

    // The "?" button still opens the contents.
    QTest::mouseClick(form->HelpButton, Qt::LeftButton);
    EXPECT_EQ(Shown(*form), HelpContentsAddress());
}

TEST_F(HelpWindowTest, QuestionButtonAndHelpCommandOpenTheContents)
{
    auto form = StartActive();
    form->RzPageControl1->setCurrentWidget(form->OptSheet);
    QTest::mouseClick(form->HelpButton, Qt::LeftButton);
    EXPECT_EQ(Shown(*form), HelpContentsAddress());
    // Moves to another page and hides the window, so the contents seen next can only come from the
    // command setting them again.
    form->HelpForm->Browser->setSource(QUrl(QStringLiteral("week.html")));
    form->HelpForm->hide();
    form->ActionList1->Find(QStringLiteral("HelpAction"))->trigger();
    EXPECT_EQ(Shown(*form), HelpContentsAddress());
    // Only one help window, whatever opened it.
    EXPECT_EQ(form->findChildren<THelpForm *>().size(), 1);
}

TEST_F(HelpWindowTest, VersionPageShowsIconVersionAndTheAddressOnlyWhenSet)
{
    auto form = StartActive();
    form->RzPageControl1->setCurrentWidget(form->OptSheet);
    form->RzPageControl2->setCurrentWidget(form->VersionTabSheet);
    const QPixmap icon = form->IconImage->pixmap();
    ASSERT_FALSE(icon.isNull());
    // Measured in logical units, since on a dense screen the pixmap may hold more than 32 x 32
    // pixels.
    EXPECT_EQ(icon.deviceIndependentSize().toSize(), QSize(32, 32));
    const QImage image = icon.toImage();
    // The picture is drawn: the middle is opaque, the corner transparent.
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(form->VersionLabel->text(), QStringLiteral("Version 1.00"));

    QList<QUrl> opened;
    // Takes the place of opening a browser and records each address, so the test can count the
    // calls.
    form->OpenUrl = [&opened](const QUrl &address) { opened.append(address); };
    form->ShowVersionPage(QString());
    EXPECT_FALSE(form->UrlLabel->isVisible());
    // With no address the label is hidden, and even a direct click must open nothing.
    form->UrlLabelClick();
    EXPECT_TRUE(opened.isEmpty());

    const QString address = QStringLiteral("https://calendar.test/kalvoran?a=1&b=2");
    form->ShowVersionPage(address);
    EXPECT_TRUE(form->UrlLabel->isVisible());
    // The label holds rich text, so the & in the address has to appear there as &amp;. What is
    // passed on for opening must be the plain address again.
    EXPECT_TRUE(form->UrlLabel->text().contains(address.toHtmlEscaped()));
    // A click on the link itself, in the middle of the label.
    emit form->UrlLabel->linkActivated(address);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(address));
}

TEST(QtTranslation, StandardButtonsSpeakJapanese)
{
    // The translation file belongs to the Qt installation, so its absence skips the test and does
    // not fail it.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                       + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    QTranslator translator;
    ASSERT_TRUE(LoadQtTranslation(translator));
    // Qt keeps the texts of its standard buttons under the context QPlatformTheme.
    EXPECT_EQ(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    EXPECT_FALSE(translator.translate("QPlatformTheme", "&Yes").isEmpty());
}

} // namespace
