// The colour and font pages in the real window: the colours on every
// control, the owner-drawn lists, the dialogs (answered by the tests), the
// eyedropper, and the colour import and export.
#include <QBitmap>
#include <QCursor>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "UiTestUtil.h"
#include "options/AppearancePage.h"
#include "options/Eyedropper.h"
#include "settings/UsrIniFile.h"
#include "views/FindResultList.h"
#include "views/Painting.h"

namespace {

// A TColor holds blue in the high byte, green in the middle and red in the low one, so 0x00800000
// is a dark blue and 0x0000FFFF, full red plus full green, is yellow. The settings files in these
// tests hold the same numbers in decimal: 8388608 is Navy and 65535 is Yellow.
constexpr TColor Navy = 0x00800000;
constexpr TColor White = 0x00FFFFFF;
constexpr TColor Black = 0x00000000;
constexpr TColor Red = 0x000000FF;
constexpr TColor Yellow = 0x0000FFFF;

// Turns a TColor into the opaque QColor that pixels and palettes are compared with. The result of
// TColorToArgb is dereferenced without a check, so pass plain colour values here; the tests use
// SlotColor for the system colours.
QColor Rgb(TColor color)
{
    return QColor::fromRgb(*TColorToArgb(color));
}

// Counts exact matches, so the blended pixels at the edges of antialiased text do not count.
// Callers that look for text therefore ask for a small minimum instead of an exact number.
int CountPixels(const QImage &image, const QColor &color, const QRect &area = QRect())
{
    // A null area means the whole image. Any other area is clipped to the image, which keeps
    // pixel() within its bounds; an area wholly outside leaves an empty rectangle, and the count
    // is 0.
    const QRect rect = area.isNull() ? image.rect() : area & image.rect();
    const QRgb wanted = color.rgb();
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
    return count;
}

// Renders the widget and its children into an image without reading the screen, so windows lying
// on top do not matter. The fixed format makes every pixel opaque, and two grabs can be compared
// by their colour values.
QImage Grab(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The fill of tab index, a few pixels inside the edge it shares with its page.
QRgb TabFill(QTabBar *bar, int index)
{
    const QImage image = Grab(bar);
    const QRect tab = bar->tabRect(index);
    // Tabs of the south shape hang below their page and share their top edge with it; for the
    // other shape used here it is the bottom edge. Three pixels in from that edge the sample
    // misses the border, and near it there should be fill rather than caption text.
    const bool below = bar->shape() == QTabBar::RoundedSouth;
    return image.pixelColor(tab.center().x(), below ? tab.top() + 3 : tab.bottom() - 3).rgb();
}

// WCAG contrast ratio of two colours (1 .. 21).
double Contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is first made linear, by a division near black and by a
    // power curve above that, then weighted by how bright the eye finds it. The three weights add
    // up to 1, so white has luminance 1 and black 0.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
               + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Putting the lighter colour on top makes the order of the arguments irrelevant. The 0.05
    // keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21, and two equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Fixture that starts the real window from a settings file written by the test. The dialogs are
// replaced through the form's ColorChooser, FontChooser and ColorFileDialog functions, so a click
// on a button runs to its end without waiting for a user.
class AppearanceTest : public WindowTest {
protected:
    // colorLines land directly under [Color] and must be bare key=value lines. Text in more comes
    // after them and has to open a section of its own, or its keys would count as colours.
    void StartWith(const QString &colorLines = QString(), const QString &more = QString())
    {
        WriteIni(QStringLiteral("[Test]\nDebugTime=2027/01/22 21:05\n[Color]\n") + colorLines
                 + QStringLiteral("\n") + more);
        form = Start();
        // A failed ASSERT leaves this helper but not the test that called it, so the test body
        // would still run on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // The options page with the colour (0) or font (1) sub-page in front.
    void ShowOptionPage(int page)
    {
        // The option sheet has to come to the front before its sub-page counts as visible. The
        // events are processed afterwards so that layout and painting are done before a test
        // measures rows or grabs pixels.
        form->RzPageControl1->setCurrentWidget(form->OptSheet);
        form->RzPageControl2->setCurrentWidget(page == 0 ? form->Opt2TabSheet
                                                         : form->Opt3TabSheet);
        QCoreApplication::processEvents();
    }

    // Answers the colour dialog with color for row.
    void ChooseColor(int row, TColor color)
    {
        // The row is selected first because the button changes the slot of the current row. That
        // row stays selected afterwards, so a test that goes on with another slot must select it
        // again.
        form->OptColListBox->setCurrentRow(row);
        form->ColorChooser = [color](TColor) { return std::optional<TColor>(color); };
        form->RefColBtn->click();
    }

    // Tests that restart the program close the form and reset this pointer before they call
    // Start() again, so that two windows never work on the same settings at once.
    std::unique_ptr<TKalvoranForm> form;
};

// ---- The colour list -----------------------------------------------------

TEST_F(AppearanceTest, ColourListRowsHaveSwatchesAndGroupLinesWithoutTheMark)
{
    StartWith();
    ShowOptionPage(0);
    QListWidget *list = form->OptColListBox;
    ASSERT_EQ(list->count(), ColorSlotCount);
    EXPECT_EQ(list->currentRow(), 0);
    // One and a half times the font height in whole pixels: a font 15 pixels high gives rows of
    // 22.
    const int rowHeight = list->fontMetrics().height() * 3 / 2;
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    const QColor window = QGuiApplication::palette().color(QPalette::Base);
    // The checks below tell a group line from a plain row by these two colours. With a theme where
    // they are equal, both checks would pass or fail for the wrong reason.
    ASSERT_NE(grey.rgb(), window.rgb());
    // Rows whose text starts with the group mark; the same set is used in GroupMarkIsNotDrawn. The
    // loop below reaches 2 and 9, and the rows between them serve as counterexamples.
    const QSet<int> groups = {2, 9, 17, 20, 28};
    // The rows 0 .. 8 are on screen in a window of the default size.
    list->setCurrentRow(0);
    // Row 0 is left out because it is the current row and is painted in highlight colours. Row 9
    // has to be scrolled into view, which is why the rectangle is asked for anew after every
    // scroll.
    for (int row = 1; row <= 9; ++row) {
        list->scrollToItem(list->item(row));
        QCoreApplication::processEvents();
        const QRect rect = list->visualItemRect(list->item(row));
        ASSERT_EQ(rect.height(), rowHeight) << row;
        const QImage image = Grab(list->viewport());
        // Swatch: 30 pixels wide, the slot's colour from top to bottom inside
        // a frame of one pixel, so that a white swatch shows on white.
        const QColor swatch = SlotColor(form->ColorSlots[row]);
        // Every pixel inside the frame must have the slot's colour. In a row 24 pixels high that
        // is 28 columns by 21 lines, 588 pixels, starting two pixels below the top so that the
        // group line is left out.
        EXPECT_EQ(CountPixels(image, swatch, QRect(rect.left() + 1, rect.top() + 2, 28,
                                                   rect.height() - 3)),
                  28 * (rect.height() - 3))
            << row;
        const QColor frame = QGuiApplication::palette().color(QPalette::Active, QPalette::Mid);
        EXPECT_EQ(CountPixels(image, frame, QRect(rect.left(), rect.top() + 2, 1, rect.height() - 3)),
                  rect.height() - 3)
            << row;
        // The top line of the row to the right of the swatch. It must be grey along its full width
        // for a group row and plain background for the others, so a line that is too short fails
        // as well as one too many.
        const QRect topEdge(rect.left() + 31, rect.top(), rect.width() - 31, 1);
        if (groups.contains(row))
            EXPECT_EQ(CountPixels(image, grey, topEdge), topEdge.width()) << row;
        else
            EXPECT_EQ(CountPixels(image, window, topEdge), topEdge.width()) << row;
    }
}

// Draws each group row twice, with the mark in its text and without, and expects the group line to
// be the sole difference. A mark drawn as a character would leave more pixels different than the
// line added by hand covers.
TEST_F(AppearanceTest, GroupMarkIsNotDrawn)
{
    StartWith();
    QListWidget *list = form->OptColListBox;
    const QRect rect(0, 0, 260, list->fontMetrics().height() * 3 / 2);
    const auto render = [&](int row) {
        // The image is not cleared before drawing. Comparing two of them works because the draw
        // function is expected to paint the whole rectangle; a pixel it left out would hold
        // whatever was in memory.
        QImage image(rect.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        form->OptColListBoxDrawItem(painter, row, false, rect);
        return image;
    };
    for (const int row : {2, 9, 17, 20, 28}) {
        QListWidgetItem *item = list->item(row);
        const QString text = item->text();
        ASSERT_TRUE(text.startsWith(QLatin1Char('|'))) << row;
        const QImage marked = render(row);
        // The mark is taken out of the item itself, since the draw function looks the row up in
        // the list. The text is put back before the checks, so the list is unchanged for the next
        // row.
        item->setText(text.mid(1));
        QImage plain = render(row);
        item->setText(text);
        // The same row, but for the line along the top edge.
        EXPECT_NE(marked, plain) << row;
        QPainter painter(&plain);
        painter.setPen(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawLine(0, 0, rect.width() - 1, 0);
        // Painting must be finished before the image is compared.
        painter.end();
        EXPECT_EQ(marked, plain) << row;
    }
    const ColorListRow parsed = ParseColorListRow(QStringLiteral("|月の輝面"));
    EXPECT_EQ(parsed.text, QStringLiteral("月の輝面"));
    EXPECT_TRUE(parsed.groupStart);
    EXPECT_FALSE(ParseColorListRow(QStringLiteral("月の影")).groupStart);
}

TEST_F(AppearanceTest, SelectedRowInHighlightColours)
{
    StartWith();
    const QRect rect(0, 0, 200, 20);
    QImage image(rect.size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        form->OptColListBoxDrawItem(painter, 3, true, rect);
    }
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    // The first point lies near the bottom of the row, far right of the swatch, and shows the
    // highlight. The second lies inside the swatch, which must keep the slot's colour even when
    // the row is selected.
    EXPECT_EQ(image.pixelColor(150, 18).rgb(), highlight.rgb());
    EXPECT_EQ(image.pixelColor(10, 10).rgb(), Rgb(form->ColorSlots[3]).rgb());
}

// ---- The font list -------------------------------------------------------

TEST_F(AppearanceTest, FontRowShowsSizeAndEachFaceInItsOwnFace)
{
    StartWith(QString(), QStringLiteral("[MemoFont]\nFontName=DejaVu Serif\nFontSize=17\n"
                                        "FontItalic=1\n"));
    QListWidget *list = form->OptFontListBox;
    ASSERT_EQ(list->count(), FontSlotCount);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), list->fontMetrics().height() + 6);

    const QRect rect(5, 40, 400, 20);
    const QFont listFont = list->font();
    const FontListRowLayout layout = FontListRow(
        rect, listFont, SlotFont(form->FontSlots[FontSlot::MemoFont], form->font()));
    const QFontMetrics metrics(listFont);
    const QString widest = QStringLiteral("予定／メモのテキスト");
    // The size column starts at the same x for every row, behind the widest caption: the left edge
    // 5, the caption's width and a gap of 22. A caption 200 pixels wide puts it at 227.
    const int x = 5 + metrics.horizontalAdvance(widest) + 22;
    EXPECT_EQ(layout.captionPos, QPoint(7, 42));
    EXPECT_EQ(layout.sizePos, QPoint(x, 42));
    // The face name follows two full-width characters after the size. If one is 12 pixels wide,
    // the name starts 24 pixels to the right of the size column.
    EXPECT_EQ(layout.facePos,
              QPoint(x + 2 * metrics.horizontalAdvance(QStringLiteral("口")), 42));
    EXPECT_EQ(layout.faceFont.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(layout.faceFont.italic());
    // The name takes face and style from the slot but its size from the list. A slot of 17 points,
    // or a much larger one, therefore cannot burst the row.
    EXPECT_EQ(QFontInfo(layout.faceFont).pixelSize(), QFontInfo(listFont).pixelSize());

    // The size column shows 17 for that row and the face name in that face:
    // the drawn row differs from one whose face is the list's own.
    const QRect row(0, 0, 400, list->fontMetrics().height() + 6);
    const auto render = [&] {
        QImage image(row.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        form->OptFontListBoxDrawItem(painter, FontSlot::MemoFont, false, row);
        return image;
    };
    const QImage serif = render();
    const QColor text = QGuiApplication::palette().color(QPalette::Text);
    EXPECT_GT(CountPixels(serif, text, QRect(x, 0, metrics.horizontalAdvance("17"), row.height())),
              0);
    // The slot is changed directly, without the dialog, because the draw function reads it each
    // time it paints. Only the face differs between the two images, so a difference proves that
    // the name is drawn in its own face.
    form->FontSlots[FontSlot::MemoFont].name = listFont.family();
    EXPECT_NE(render(), serif);
}

// ---- Colours on the controls ---------------------------------------------

struct SchemeCase {
    // The scheme's name goes into the failure trace. The colours stand here twice, as the text for
    // the settings file and as the values expected on the controls, and the two must be kept in
    // step.
    const char *name;
    const char *colors; // [Color] lines
    TColor back, fore;
};

// The three schemes looked at on screen: a dark one, one of high contrast and
// one of only BackGr black with white text.
const SchemeCase kSchemes[] = {
    {"navy", "BackGr=8388608\nForeGr=16777215", Navy, White},
    {"contrast", "BackGr=0\nForeGr=65535", Black, Yellow},
    {"black", "BackGr=0\nForeGr=16777215", Black, White},
};

TEST_F(AppearanceTest, StartUpColoursReachWindowPanelsStatusBarAndGlyphs)
{
    // Start-up is what is being tested, so every scheme gets a window of its own. The end of the
    // loop closes it and removes the settings file, so that nothing is carried over into the next
    // round.
    for (const SchemeCase &scheme : kSchemes) {
        SCOPED_TRACE(scheme.name);
        StartWith(QString::fromLatin1(scheme.colors));
        const QColor back = Rgb(scheme.back), fore = Rgb(scheme.fore);
        // Status bar: its background and its text in the chosen colours.
        const QImage bar = Grab(form->RzStatusBar1);
        // The right end of the bar at half height, where no text is expected, shows the
        // background.
        EXPECT_EQ(bar.pixelColor(bar.width() - 3, bar.height() / 2).rgb(), back.rgb());
        EXPECT_GT(CountPixels(bar, fore), 10);
        // The panels under the glyphs take the background, the glyphs the text.
        for (QWidget *panel : {form->CalBottomPanel, form->WekBottomPanel}) {
            const QImage image = Grab(panel);
            const std::string name = panel->objectName().toStdString();
            EXPECT_EQ(image.pixelColor(1, 1).rgb(), back.rgb()) << name;
            EXPECT_GT(CountPixels(image, fore), 10) << name;
        }
        const QImage today = Grab(form->TodayBtn);
        EXPECT_EQ(today.pixelColor(0, 0).rgb(), back.rgb());
        EXPECT_GT(CountPixels(today, fore), 10);
        // Window, tabs and labels of the pages.
        EXPECT_EQ(form->palette().color(QPalette::Window).rgb(), back.rgb());
        EXPECT_EQ(form->palette().color(QPalette::WindowText).rgb(), fore.rgb());
        for (QWidget *tabs : {static_cast<QWidget *>(form->RzPageControl1->tabBar()),
                              static_cast<QWidget *>(form->MemRzTabControl)}) {
            EXPECT_EQ(tabs->palette().color(QPalette::Window).rgb(), back.rgb());
            EXPECT_EQ(tabs->palette().color(QPalette::WindowText).rgb(), fore.rgb());
            EXPECT_GT(CountPixels(Grab(tabs), fore), 10);
        }
        // The painted tabs, selected and not, of both tab controls.
        for (QTabBar *bar : {form->PageTabBar(), form->MemRzTabControl}) {
            // The first tab is the selected one; the last is shown on both.
            EXPECT_EQ(bar->currentIndex(), 0);
            // A hidden tab has no usable rectangle, and the sample taken from it would say nothing
            // about its fill.
            ASSERT_TRUE(bar->isTabVisible(bar->count() - 1));
            EXPECT_EQ(TabFill(bar, 0), back.rgb());
            EXPECT_EQ(TabFill(bar, bar->count() - 1), back.rgb());
        }
        EXPECT_GT(CountPixels(Grab(form->FindWdLabel), fore), 0);
        // The option pages keep one readable pair of their own.
        const QPalette options = form->RzPageControl2->palette();
        // 4.5 is the lowest contrast WCAG accepts for normal text at level AA. The ratio is tested
        // instead of fixed colours because the pages may use any pair that stays readable,
        // whatever scheme the window has.
        EXPECT_GT(Contrast(options.color(QPalette::WindowText), options.color(QPalette::Window)),
                  4.5);
        EXPECT_GT(Contrast(options.color(QPalette::Text), options.color(QPalette::Base)), 4.5);
        form->close();
        form.reset();
        QFile::remove(IniPath());
    }
}

TEST_F(AppearanceTest, MemoPagesAndResultListTakeTheirColours)
{
    // Every foreground and background differs from its neighbours' pair, so a colour that went to
    // the wrong page would be noticed. 4194304 is 0x00400000, a dark blue, and 65280 is
    // 0x0000FF00, pure green.
    StartWith(QStringLiteral("MemoBgX=4194304\nMemoFgX=65535\nMemoBgY=255\nMemoFgY=0\n"
                             "MemoBgZ=65280\nMemoFgZ=8388608\nFindBg=0\nFindFg=65280"));
    struct Row {
        QWidget *widget;
        TColor back, fore;
    };
    const Row rows[] = {
        {form->ToDoMemo1, 0x00400000, 0x0000FFFF},
        {form->ToDoMemo2, 0x000000FF, 0x00000000},
        {form->ToDoMemo3, 0x0000FF00, 0x00800000},
        {form->FindListBox, 0x00000000, 0x0000FF00},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.widget->objectName().toStdString());
        EXPECT_EQ(row.widget->palette().color(QPalette::Base).rgb(), Rgb(row.back).rgb());
        EXPECT_EQ(row.widget->palette().color(QPalette::Text).rgb(), Rgb(row.fore).rgb());
    }
    form->RzPageControl1->setCurrentWidget(form->Memo1Sheet);
    // The solid squares give large areas of unblended text colour; thin letters alone might leave
    // few exact matches. The background is sampled in the bottom right corner, which this short
    // line does not reach.
    form->ToDoMemo1->setPlainText(QStringLiteral("■■■■ memo"));
    QCoreApplication::processEvents();
    auto *viewport = form->ToDoMemo1->viewport();
    const QImage memo = Grab(viewport);
    EXPECT_EQ(memo.pixelColor(memo.width() - 3, memo.height() - 3).rgb(), Rgb(0x00400000).rgb());
    EXPECT_GT(CountPixels(memo, Rgb(0x0000FFFF)), 10);
}

TEST_F(AppearanceTest, NewBackgroundRecoloursEverythingAtOnce)
{
    StartWith();
    ShowOptionPage(0);
    // A start value that differs from the expected one, so the check below also proves that the
    // chooser was called.
    TColor offered = 1;
    form->OptColListBox->setCurrentRow(0);
    form->ColorChooser = [&offered](TColor current) {
        offered = current;
        return std::optional<TColor>(Navy);
    };
    // The cache key changes when an icon is replaced, which shows that the glyphs were made again
    // without comparing their pixels.
    const qint64 glyphBefore = form->TodayBtn->icon().cacheKey();
    form->RefColBtn->click();
    EXPECT_EQ(offered, SysColorBtnFace); // preset to the slot's colour
    EXPECT_EQ(form->ColorSlots[ColorSlot::BackGr], Navy);
    ChooseColor(1, White);
    EXPECT_EQ(form->ColorSlots[ColorSlot::ForeGr], White);
    EXPECT_NE(form->TodayBtn->icon().cacheKey(), glyphBefore);
    const QImage bar = Grab(form->RzStatusBar1);
    EXPECT_EQ(bar.pixelColor(bar.width() - 3, bar.height() / 2).rgb(), Rgb(Navy).rgb());
    EXPECT_GT(CountPixels(bar, Rgb(White)), 10);
    const QImage panel = Grab(form->CalBottomPanel);
    EXPECT_EQ(panel.pixelColor(1, 1).rgb(), Rgb(Navy).rgb());
    EXPECT_GT(CountPixels(panel, Rgb(White)), 10);
    EXPECT_EQ(form->MemRzTabControl->palette().color(QPalette::Window).rgb(), Rgb(Navy).rgb());
    for (QTabBar *bar : {form->PageTabBar(), form->MemRzTabControl}) {
        EXPECT_EQ(TabFill(bar, 1), Rgb(Navy).rgb());
        EXPECT_GT(CountPixels(Grab(bar), Rgb(White)), 10);
    }
    // The tab styles keep colours of their own beside the palette, so they are checked separately;
    // a style left out of the update would go on painting tabs in the old fill.
    EXPECT_EQ(form->PageTabStyle->Colors().fill.rgb(), Rgb(Navy).rgb());
    EXPECT_EQ(form->TabStyle1ComboBox->Colors().fill.rgb(), Rgb(Navy).rgb());

    // The swatch of the row shows the new colour.
    QListWidget *list = form->OptColListBox;
    const QRect rect = list->visualItemRect(list->item(0));
    // Moving the selection away leaves row 0 in its normal look. The sample at 15 pixels is the
    // middle of the swatch, which is 30 wide.
    list->setCurrentRow(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(Grab(list->viewport()).pixelColor(rect.left() + 15, rect.center().y()).rgb(),
              Rgb(Navy).rgb());

    // Cancelled: nothing changes.
    list->setCurrentRow(0);
    // An empty optional is how the chooser reports that the dialog was cancelled.
    form->ColorChooser = [](TColor) { return std::optional<TColor>(); };
    form->RefColBtn->click();
    EXPECT_EQ(form->ColorSlots[ColorSlot::BackGr], Navy);

    // Kept across a restart.
    form->close();
    form.reset();
    form = Start();
    EXPECT_EQ(form->ColorSlots[ColorSlot::BackGr], Navy);
    EXPECT_EQ(form->palette().color(QPalette::Window).rgb(), Rgb(Navy).rgb());
}

TEST_F(AppearanceTest, MoonColourChangesOnlyTheSlot)
{
    StartWith();
    ShowOptionPage(0);
    const QPalette palette = form->palette();
    const qint64 glyph = form->TodayBtn->icon().cacheKey();
    // A copy of all the slots. Comparing the complete array afterwards shows that no slot other
    // than the moon's was touched.
    const ColorSlotArray before = form->ColorSlots;
    // A double click on the row opens the dialog as "..." does.
    form->OptColListBox->setCurrentRow(ColorSlot::Moon);
    form->ColorChooser = [](TColor) { return std::optional<TColor>(Red); };
    // The signal is emitted directly, so the test does not depend on where the row lies or on
    // double-click timing.
    emit form->OptColListBox->itemDoubleClicked(form->OptColListBox->item(ColorSlot::Moon));
    ColorSlotArray expected = before;
    expected[ColorSlot::Moon] = Red;
    EXPECT_EQ(form->ColorSlots, expected);
    // An unchanged palette and an unchanged icon key show that the window was not recoloured for a
    // slot that matters to the calendar's painting alone.
    EXPECT_EQ(form->palette(), palette);
    EXPECT_EQ(form->TodayBtn->icon().cacheKey(), glyph);
}

// ---- Eyedropper ----------------------------------------------------------

class EyedropperTest : public AppearanceTest {
protected:
    // A point of the status bar right of its texts, and the colour there once
    // the screen shows back.
    QPoint StatusBarPoint(TColor back)
    {
        // This selects the BackGr row. Callers must select the row they want to fill after calling
        // this function, or the picked colour would go back into BackGr.
        ChooseColor(ColorSlot::BackGr, back);
        const QPoint point = form->RzStatusBar1->mapToGlobal(
            QPoint(form->RzStatusBar1->width() - 4, form->RzStatusBar1->height() / 2));
        // The eyedropper reads the screen, which can lag behind the widget, so the point is
        // returned once the new colour has arrived there. ScreenPixelAt may give no value, which
        // counts as not yet. EXPECT is used because ASSERT cannot stand in a function that returns
        // a value.
        EXPECT_TRUE(WaitFor([&] {
            const std::optional<QColor> pixel = ScreenPixelAt(point);
            return pixel && pixel->rgb() == Rgb(back).rgb();
        }));
        return point;
    }
};

TEST_F(EyedropperTest, RightPressDoesNothing)
{
    StartWith();
    ShowOptionPage(0);
    QTest::mousePress(form->SpuitImage, Qt::RightButton);
    EXPECT_FALSE(form->SpuitTimer->isActive());
    EXPECT_TRUE(form->SpuitImage->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mouseRelease(form->SpuitImage, Qt::RightButton);
    // The window was started without colour lines, so the defaults are also the state before the
    // press.
    EXPECT_EQ(form->ColorSlots, DefaultColors());
}

TEST_F(EyedropperTest, HoldShowsTheColourUnderTheTipAndReleaseTakesIt)
{
    StartWith();
    ShowOptionPage(0);
    ASSERT_TRUE(form->SpuitPanel->isVisible());
    // Three different channels, red 0x99, green 0x66 and blue 0x33, so that red and blue swapped
    // on the way from the screen to the slot would be noticed.
    const TColor picked = 0x00336699;
    const QPoint point = StatusBarPoint(picked);
    form->OptColListBox->setCurrentRow(ColorSlot::Shadow);

    QTest::mousePress(form->SpuitImage, Qt::LeftButton);
    EXPECT_TRUE(form->SpuitTimer->isActive());
    EXPECT_EQ(form->SpuitTimer->interval(), 100);
    EXPECT_FALSE(form->SpuitImage->isVisible());
    const QCursor *cursor = QGuiApplication::overrideCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
    // The hot spot lies at the lower left of the 32 by 32 picture, where the pipette's tip is. The
    // pixel read must be the one the tip points at.
    EXPECT_EQ(cursor->hotSpot(), QPoint(1, 30));
    EXPECT_EQ(cursor->bitmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor->mask().toImage().pixelIndex(1, 30), 1); // the tip is part of the cursor

    // A tick reads the pixel under the cursor and shows it in the frame.
    QCursor::setPos(point);
    // The tick is called by hand, so the test need not wait for the 100 ms interval.
    form->SpuitTimerTimer();
    EXPECT_EQ(form->SpuitPanel->palette().color(QPalette::Window).rgb(), Rgb(picked).rgb());

    // The release goes to the panel because the picture that took the press is hidden while the
    // button is held.
    QTest::mouseRelease(form->SpuitPanel, Qt::LeftButton);
    EXPECT_EQ(form->ColorSlots[ColorSlot::Shadow], picked);
    EXPECT_FALSE(form->SpuitTimer->isActive());
    EXPECT_TRUE(form->SpuitImage->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->SpuitPanel->palette().color(QPalette::Window).rgb(),
              QGuiApplication::palette().color(QPalette::Button).rgb());
    // A second release changes nothing.
    form->ColorSlots[ColorSlot::Shadow] = Navy;
    QTest::mouseRelease(form->SpuitPanel, Qt::LeftButton);
    EXPECT_EQ(form->ColorSlots[ColorSlot::Shadow], Navy);
}

TEST_F(EyedropperTest, ClickQuickerThanATickTakesThePixelAtTheRelease)
{
    StartWith();
    ShowOptionPage(0);
    const TColor picked = 0x00124578;
    const QPoint point = StatusBarPoint(picked);
    form->OptColListBox->setCurrentRow(ColorSlot::Mark2);
    QTest::mousePress(form->SpuitImage, Qt::LeftButton);
    // No tick is run between the press and the release, so no colour has been read at this point
    // yet. The release must read the screen itself instead of using what the last tick stored.
    QCursor::setPos(point);
    QTest::mouseRelease(form->SpuitPanel, Qt::LeftButton);
    EXPECT_EQ(form->ColorSlots[ColorSlot::Mark2], picked);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Eyedropper, ModeByPlatform)
{
    struct Row {
        const char *platform;
        unsigned portalVersion;
        EyedropperMode mode;
    };
    // Off Wayland the screen can be read directly and the portal version plays no part. On
    // Wayland, whose platform name may carry a suffix such as -egl, the portal decides: from
    // version 2 it is used, below that the eyedropper is hidden.
    const Row rows[] = {
        {"xcb", 0, EyedropperMode::ScreenPixel},
        {"offscreen", 0, EyedropperMode::ScreenPixel},
        {"wayland", 0, EyedropperMode::Hidden},
        {"wayland", 1, EyedropperMode::Hidden}, // no colour picker before version 2
        {"wayland", 2, EyedropperMode::Portal},
        {"wayland-egl", 4, EyedropperMode::Portal},
    };
    for (const Row &row : rows)
        EXPECT_EQ(EyedropperModeFor(QString::fromLatin1(row.platform), row.portalVersion), row.mode)
            << row.platform << " " << row.portalVersion;
    // The three parts are fractions from 0 to 1, and a value outside that range gives no colour.
    // NaN needs its own case because every comparison with it is false, so a test for too small or
    // too large would let it through.
    EXPECT_EQ(PortalColor(1.0, 0.0, 0.2), QColor::fromRgbF(1.0f, 0.0f, 0.2f));
    EXPECT_FALSE(PortalColor(-1.0, 0.0, 0.0));
    EXPECT_FALSE(PortalColor(0.0, 1.5, 0.0));
    EXPECT_FALSE(PortalColor(0.0, 0.0, std::nan("")));
}

TEST(Eyedropper, PictureIsDrawnAtTheDevicePixelRatio)
{
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap picture = SpuitPicture(32, ratio);
        // The size counts device pixels: 32 at ratio 1 and 64 at ratio 2. The sample points are
        // scaled the same way, so (24, 7) becomes (48, 14).
        EXPECT_EQ(picture.size(), QSize(32, 32) * ratio);
        const QImage image = picture.toImage();
        // A transparent corner, the bulb drawn.
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        EXPECT_GT(qAlpha(image.pixel(int(24 * ratio), int(7 * ratio))), 0);
    }
}

// ---- Import and export ---------------------------------------------------

TEST_F(AppearanceTest, ImportOfOnlyTheMoonSetsEverythingElseToDefaults)
{
    // The window starts with colours that are not the defaults, otherwise the test could not tell
    // resetting the missing keys from leaving them alone.
    StartWith(QStringLiteral("BackGr=8388608\nForeGr=16777215\nMemoBgX=255"));
    ShowOptionPage(0);
    const QString file = Path(QStringLiteral("moon.ini"));
    WriteBytes(file, "[Color]\r\nMoon=255\r\n");
    TKalvoranForm::ColorFileRequest asked;
    // The replacement keeps a copy of the request, so the title, filter and folder the real dialog
    // would get can be checked. It refers to local variables, which is fine while the test body
    // runs.
    form->ColorFileDialog = [&](const TKalvoranForm::ColorFileRequest &request) {
        asked = request;
        return file;
    };
    form->InpColBtn->click();
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.title, QStringLiteral("配色のインポート"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("INI"));
    EXPECT_EQ(asked.folder, TKalvoranForm::DocumentsFolder());
    EXPECT_EQ(asked.fileName, QStringLiteral("*.INI"));
    EXPECT_TRUE(asked.filter.contains(QStringLiteral("*.INI")));
    ColorSlotArray expected = DefaultColors();
    expected[ColorSlot::Moon] = Red;
    EXPECT_EQ(form->ColorSlots, expected);
    // Applied at once: the window is back to the platform's colours.
    EXPECT_EQ(form->palette().color(QPalette::Window).rgb(),
              SlotColor(SysColorBtnFace).rgb());
    EXPECT_EQ(form->ToDoMemo1->palette().color(QPalette::Base).rgb(),
              SlotColor(SysColorWindow).rgb());
    EXPECT_TRUE(recorder.messages.isEmpty());

    // Cancelled: nothing changes.
    form->ColorSlots[ColorSlot::Moon] = Navy;
    form->ColorFileDialog = [](const TKalvoranForm::ColorFileRequest &) { return QString(); };
    form->InpColBtn->click();
    EXPECT_EQ(form->ColorSlots[ColorSlot::Moon], Navy);
}

TEST_F(AppearanceTest, ImportOfBadFilesGivesDefaultsWithoutAWord)
{
    StartWith(QStringLiteral("BackGr=8388608"));
    ShowOptionPage(0);
    QByteArray noise(2048, '\0');
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator generator(15);
    for (char &byte : noise)
        byte = static_cast<char>(generator.bounded(256));
    struct Row {
        const char *name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"noise.ini", noise},
        {"nocolor.ini", "[General]\r\nBackGr=255\r\n"},
        {"values.ini", "[Color]\r\nBackGr=red\r\nForeGr=-1\r\nMoon=0x1000000\r\n"
                       "Shadow=99999999999\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Set anew in every round. After the first import the slots already hold the defaults, and
        // the later files would pass without having done anything.
        form->ColorSlots[ColorSlot::BackGr] = Navy;
        const QString file = Path(QString::fromLatin1(row.name));
        WriteBytes(file, row.bytes);
        form->ColorFileDialog = [file](const TKalvoranForm::ColorFileRequest &) { return file; };
        form->InpColBtn->click();
        EXPECT_EQ(form->ColorSlots, DefaultColors());
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(AppearanceTest, ExportKeepsTheFilesOtherSections)
{
    StartWith(QStringLiteral("BackGr=8388608\nMoon=255"));
    ShowOptionPage(0);
    const QString file = Path(QStringLiteral("Colors.INI"));
    // The file already holds a different moon colour and two sections unrelated to colours. The
    // export must replace the first and leave the others as they are.
    WriteBytes(file, Utf8Bom() + "[General]\r\nWinWidth=800\r\n[Color]\r\nMoon=1\r\n"
                                 "[Mine]\r\nKey=value\r\n");
    TKalvoranForm::ColorFileRequest asked;
    form->ColorFileDialog = [&](const TKalvoranForm::ColorFileRequest &request) {
        asked = request;
        return file;
    };
    form->ExpColBtn->click();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.title, QStringLiteral("配色のエクスポート"));
    EXPECT_EQ(asked.fileName, QStringLiteral("Colors.INI"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("INI"));
    EXPECT_EQ(asked.folder, TKalvoranForm::DocumentsFolder());
    // The file is read back through the settings class after the export, so the checks cover what
    // was written and not what the window holds. The moon must be the window's 255, no longer the
    // 1 from before.
    const UsrIniFile back(file);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("General"), QStringLiteral("WinWidth"), 0), 800);
    EXPECT_EQ(back.ReadString(QStringLiteral("Mine"), QStringLiteral("Key"), QString()),
              QStringLiteral("value"));
    EXPECT_EQ(LoadColors(back), form->ColorSlots);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("Color"), QStringLiteral("Moon"), 0), 255);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AppearanceTest, ExportThatFailsSaysSoAndChangesNothing)
{
    StartWith(QStringLiteral("BackGr=8388608"));
    ShowOptionPage(0);
    const ColorSlotArray before = form->ColorSlots;
    // A file where the folder should be: not even the superuser writes there.
    const QString blocker = Path(QStringLiteral("blocker"));
    WriteBytes(blocker, "x");
    // The path goes through a plain file as if it were a folder, so opening it for writing fails
    // whatever rights the test runs with.
    form->ColorFileDialog = [blocker](const TKalvoranForm::ColorFileRequest &) {
        return blocker + QStringLiteral("/Colors.INI");
    };
    form->ExpColBtn->click();
    // The size is asserted first because the lines below index the first message.
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(recorder.messages[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(recorder.messages[0].text, QStringLiteral("保存に失敗しました"));
    EXPECT_EQ(form->ColorSlots, before);
    EXPECT_EQ(form->palette().color(QPalette::Window).rgb(), Rgb(Navy).rgb());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- Fonts ---------------------------------------------------------------

TEST_F(AppearanceTest, OptionFontIsLimitedToTenPointsInWindowText)
{
    StartWith();
    ShowOptionPage(1);
    form->OptFontListBox->setCurrentRow(FontSlot::OptionFont);
    // Keeps the record the dialog was preset with; its charset is needed again at the end of the
    // test.
    FontRecord offered;
    form->FontChooser = [&offered](const FontRecord &current) {
        offered = current;
        FontRecord chosen = current;
        chosen.name = QStringLiteral("DejaVu Sans");
        chosen.size = 14;
        chosen.color = Red;
        return std::optional<FontRecord>(chosen);
    };
    form->RefFontBtn->click();
    const FontRecord &slot = form->FontSlots[FontSlot::OptionFont];
    // The slot itself holds the limited values, 10 instead of 14 and the window text colour
    // instead of red, so the limit applies to what is saved as well as to what is shown. The
    // chosen face is kept.
    EXPECT_EQ(slot.size, 10);
    EXPECT_EQ(slot.color, SysColorWindowText);
    EXPECT_EQ(slot.name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(form->RzPageControl2->font().pointSize(), 10);
    EXPECT_EQ(form->RzPageControl2->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(form->RzPageControl2->palette().color(QPalette::WindowText).rgb(),
              SlotColor(SysColorWindowText).rgb());
    EXPECT_EQ(form->OptColListBox->font().pointSize(), 10);

    // The rule and the dialog's record, by themselves.
    struct Row {
        int size, limited;
    };
    // The limit works downwards only: 14 and 72 become 10, while 10 and 9 stay as they are. The
    // colour is replaced in every case.
    for (const Row row : {Row{14, 10}, Row{10, 10}, Row{9, 9}, Row{72, 10}}) {
        FontRecord font;
        font.size = row.size;
        font.color = Red;
        EXPECT_EQ(LimitOptionFont(font).size, row.limited);
        EXPECT_EQ(LimitOptionFont(font).color, SysColorWindowText);
    }
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(13);
    chosen.setBold(true);
    // Face, size and bold come from the font the dialog returned, the charset from the record that
    // was there before.
    const FontRecord record = ChosenFontRecord(chosen, offered);
    EXPECT_EQ(record.name, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(record.size, 13);
    EXPECT_TRUE(record.bold);
    EXPECT_EQ(record.charset, offered.charset);
}

TEST_F(AppearanceTest, FontsGoToTheirControlsAndSurviveARestart)
{
    StartWith(QStringLiteral("MemoBgX=4194304\nMemoFgX=65535"));
    ShowOptionPage(1);
    // Changes one font through a double click on its row and leaves the other fields of the record
    // as they were. The signal runs the change at once, so the controls can be checked right after
    // the call.
    const auto choose = [this](int row, const QString &name, int size) {
        form->OptFontListBox->setCurrentRow(row);
        form->FontChooser = [name, size](const FontRecord &current) {
            FontRecord chosen = current;
            chosen.name = name;
            chosen.size = size;
            return std::optional<FontRecord>(chosen);
        };
        emit form->OptFontListBox->itemDoubleClicked(form->OptFontListBox->item(row));
    };
    // Both sizes are taken before any font changes, as the measure for the growth checked below.
    const int barHeight = form->RzStatusBar1->height();
    const QSize glyph = form->TodayBtn->iconSize();

    choose(FontSlot::MemoFont, QStringLiteral("DejaVu Serif"), 20);
    for (QPlainTextEdit *editor : {form->WeekEditors[0], form->WeekEditors[6], form->ToDoMemo1}) {
        EXPECT_EQ(editor->font().family(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(editor->font().pointSize(), 20);
    }
    // The memo page keeps its colours.
    EXPECT_EQ(form->ToDoMemo1->palette().color(QPalette::Base).rgb(), Rgb(0x00400000).rgb());
    EXPECT_EQ(form->ToDoMemo1->palette().color(QPalette::Text).rgb(), Rgb(0x0000FFFF).rgb());

    choose(FontSlot::FindFont, QStringLiteral("DejaVu Sans Mono"), 15);
    EXPECT_EQ(form->FindListBox->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(form->FindListBox->font().pointSize(), 15);

    choose(FontSlot::SttBarFont, QStringLiteral("DejaVu Sans"), 24);
    EXPECT_EQ(form->RzStatusBar1->font().pointSize(), 24);
    // The bar has to grow with its font, or text of 24 points would be cut off.
    EXPECT_GT(form->RzStatusBar1->height(), barHeight);

    choose(FontSlot::BaseFont, QStringLiteral("DejaVu Sans"), 22);
    EXPECT_EQ(form->font().pointSize(), 22);
    EXPECT_GT(form->TodayBtn->iconSize().height(), glyph.height()); // glyphs made again

    // After the restart the slots are checked as well as a control, which shows that the fonts
    // were both read back and applied.
    form->close();
    form.reset();
    form = Start();
    EXPECT_EQ(form->FontSlots[FontSlot::MemoFont].name, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(form->FontSlots[FontSlot::MemoFont].size, 20);
    EXPECT_EQ(form->ToDoMemo1->font().pointSize(), 20);
    EXPECT_EQ(form->FontSlots[FontSlot::BaseFont].size, 22);
}

TEST_F(AppearanceTest, CancelledFontDialogChangesNothing)
{
    StartWith();
    ShowOptionPage(1);
    // The whole array is compared, so a cancel that altered the current slot or another one would
    // be found.
    const FontSlotArray before = form->FontSlots;
    form->OptFontListBox->setCurrentRow(FontSlot::MemoFont);
    form->FontChooser = [](const FontRecord &) { return std::optional<FontRecord>(); };
    form->RefFontBtn->click();
    EXPECT_EQ(form->FontSlots, before);
}

} // namespace
