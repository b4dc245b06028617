#include "views/MonthView.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QTimer>
#include <QToolButton>

#include "app/Unit1.h"
#include "options/ActionList1.h"
#include "views/Glyphs.h"
#include "views/Contrast.h"
#include "views/KeyboardNavigation.h"
#include "views/MoonImage.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

MonthGridGeometry MonthGridGeometry::FromClient(int width, int height)
{
    return FromCells(std::max(0, width) / 7, std::max(0, height) / 6);
}

MonthGridGeometry MonthGridGeometry::FromCells(int cellWidth, int cellHeight)
{
    MonthGridGeometry g;
    g.CellWidth = std::max(0, cellWidth);
    g.CellHeight = std::max(0, cellHeight);
    const auto sizedBy = [&g](int unit) {
        g.Unit = unit;
        g.CellHalf = unit / 2;
        g.CellQuarter = unit / 4;
    };
    sizedBy(g.CellWidth);
    if (g.MoonFits() || g.MoonSize() < kSmallestMoon)
        return g;
    for (int unit = g.CellWidth - 1; unit * 3 / 4 >= kSmallestMoon; --unit) {
        sizedBy(unit);
        if (g.MoonFits())
            return g;
    }
    // Not even the smallest moon fits: the width decides, and no moon.
    sizedBy(g.CellWidth);
    return g;
}

QRect MonthGridGeometry::CellRect(int n) const
{
    const int row = n / 7;
    const int column = n % 7;
    return QRect(column * CellWidth, row * CellHeight, CellWidth, CellHeight);
}

int MonthGridGeometry::CellAt(int x, int y) const
{
    if (CellWidth <= 0 || CellHeight <= 0 || x < 0 || y < 0)
        return -1;
    const int column = x / CellWidth;
    const int row = y / CellHeight;
    if (column > 6 || row > 5)
        return -1;
    return row * 7 + column;
}

void PaintMonthHeader(QPainter &canvas, int width, int height, const MonthGridGeometry &geometry,
                      const MonthHeaderInput &input)
{
    const QColor back = SlotColor(input.colors[ColorSlot::BackGr]);
    canvas.fillRect(QRect(0, 0, width, height), back);

    QFont baseFont = input.baseFont;
    baseFont.setBold(true);
    canvas.setFont(baseFont);
    canvas.setPen(SlotColor(input.colors[ColorSlot::ForeGr]));
    canvas.setBackground(back);
    DrawDateHeader(canvas, width, height / 8, input.selYear, input.selMonth, 0, 0,
                   geometry.HeaderSmall(), geometry.HeaderLarge(), input.colors, nullptr);

    QFont stripFont = input.dateFont;
    stripFont.setBold(false);
    stripFont = FontWithHeight(stripFont, geometry.WeekdayHeight());
    canvas.setFont(stripFont);
    const QFontMetrics metrics(stripFont);
    const int y = height - geometry.WeekdayHeight() - 4;
    int widest = 0;
    for (const QString &name : WeekdayNames)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    const QColor stripBack = SlotColor(input.colors[ColorSlot::WeekBg]);
    const int cw = geometry.CellWidth;
    for (int c = 0; c < 7; ++c) {
        canvas.fillRect(QRect(QPoint(c * cw + 1, y), QPoint((c + 1) * cw - 2, height - 2)),
                        stripBack);
        const int i = (input.weekStart + c) % 7;
        canvas.setPen(ReadableOn(SlotColor(input.colors[ColorSlot::Week0 + i]), stripBack));
        DrawTextTop(canvas, c * cw + (cw - widest) / 2, y, WeekdayNames[i]);
    }
}

MonthGridInput MonthGridInputOf(const DayModel &model)
{
    MonthGridInput input;
    input.monthCells = &model.MonthCells;
    input.weekCells = &model.WeekCells;
    input.weekRow = model.WeekRow;
    input.selYear = model.SelYear;
    input.selMonth = model.SelMonth;
    input.selDay = model.SelDay;
    input.todayYear = model.TodayYear;
    input.todayMonth = model.TodayMonth;
    input.todayDay = model.TodayDay;
    return input;
}

int CellBackgroundSlot(const MonthGridInput &input, const calinf_rec &cell)
{
    if (cell.day == 0)
        return ColorSlot::BlankBtn;
    if (input.selYear == input.todayYear && input.selMonth == input.todayMonth
        && cell.day == input.todayDay)
        return ColorSlot::TodayBtn;
    if (cell.day == input.selDay)
        return ColorSlot::SelectBtn;
    return ColorSlot::NormalBtn;
}

namespace {

// The platform's single-line raised border: light on the top and left, shadow
// on the bottom and right.
void DrawRaisedEdge(QPainter &canvas, const QRect &r)
{
    const QColor light(255, 255, 255);
    const QColor shadow(160, 160, 160);
    canvas.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    canvas.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
    canvas.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow);
    canvas.fillRect(QRect(r.right(), r.top(), 1, r.height()), shadow);
}

} // namespace

void PaintMonthGrid(QPainter &canvas, int width, int height, const MonthGridGeometry &geometry,
                    const MonthGridInput &input)
{
    const ColorSlotArray &colors = input.colors;
    if (!input.monthCells || geometry.CellWidth <= 0 || geometry.CellHeight <= 0) {
        canvas.fillRect(QRect(0, 0, width, height), SlotColor(colors[ColorSlot::BackGr]));
        return;
    }
    // The background shows only between and around the cells, which paint
    // all of themselves: filling it under them too doubled the cost of a
    // large grid.
    QRegion background(0, 0, width, height);
    for (int n = 0; n < kMonthCellCount; ++n)
        background -= geometry.CellRect(n).adjusted(1, 1, -1, -1);
    for (const QRect &rect : background)
        canvas.fillRect(rect, SlotColor(colors[ColorSlot::BackGr]));

    std::array<QString, 4> marks;
    for (int k = 0; k < 4; ++k)
        marks[k] = input.marks[k].left(2);

    const QFont dateFont = FontWithHeight(input.dateFont, geometry.CellHalf);
    QFont dateBold = dateFont;
    dateBold.setBold(true);
    QFont dateNormal = dateFont;
    dateNormal.setBold(false);
    const QFontMetrics boldMetrics(dateBold);
    const QFontMetrics normalMetrics(dateNormal);
    const QFont markFont = FontWithHeight(input.markFont, geometry.CellQuarter);
    const int markSlot = QFontMetrics(markFont).horizontalAdvance(QStringLiteral("●")) + 1;

    std::array<QColor, ColorSlotCount> palette;
    for (int i = 0; i < ColorSlotCount; ++i)
        palette[i] = SlotColor(colors[i]);

    if (geometry.MoonFits()) {
        std::vector<MoonRequest> moons;
        moons.reserve(kMonthCellCount);
        for (int n = 0; n < kMonthCellCount; ++n) {
            const calinf_rec &cell = (*input.monthCells)[n];
            if (cell.day != 0)
                moons.push_back({geometry.MoonSize(), cell.moon_phase, palette[ColorSlot::Moon],
                                 palette[ColorSlot::Shadow], palette[CellBackgroundSlot(input, cell)]});
        }
        PrepareMoonImages(canvas, moons);
    }

    const int cw = geometry.CellWidth;
    for (int n = 0; n < kMonthCellCount; ++n) {
        const calinf_rec &cell = (*input.monthCells)[n];
        const QRect cellRect = geometry.CellRect(n);
        const QRect r = cellRect.adjusted(1, 1, -1, -1);
        const QColor &back = palette[CellBackgroundSlot(input, cell)];
        canvas.fillRect(r, back);
        if (cell.day == 0)
            continue;
        const bool selected = cell.day == input.selDay;
        const int left = cellRect.left();
        const int top = cellRect.top();

        QString number = QString::number(cell.day);
        if (number.size() == 1)
            number.prepend(QLatin1Char(' '));
        canvas.setFont(selected ? dateBold : dateNormal);
        const QFontMetrics &metrics = selected ? boldMetrics : normalMetrics;
        canvas.setPen(ReadableOn(palette[DayNumberColorSlot(cell.holiday, cell.wday)], back));
        DrawTextTop(canvas, left + (cw - metrics.horizontalAdvance(number)) / 2,
                    top + geometry.DayNumberTop(), number);

        const int row = n / 7;
        const calinf_rec &notes = (row == input.weekRow && input.weekCells)
                                      ? (*input.weekCells)[n % 7]
                                      : cell;
        canvas.setFont(markFont);
        for (int k = 0; k < 3; ++k) {
            if (notes.text[k].isEmpty() || marks[k].isEmpty())
                continue;
            canvas.setPen(ReadableOn(palette[MarkColorSlot(k)], back));
            DrawTextTop(canvas, left + k * markSlot + geometry.CellQuarter / 2,
                        top + geometry.MarkTop(), marks[k]);
        }
        // The other calendars' mark in the top right corner (the three
        // slots fill a narrow cell), in the colour of the first calendar
        // with an event that day.
        if (cell.other_calendar >= 0 && !marks[3].isEmpty()) {
            canvas.setPen(size_t(cell.other_calendar) < input.otherColors.size()
                              ? input.otherColors[size_t(cell.other_calendar)]
                              : palette[MarkColorSlot(3)]);
            DrawTextTop(canvas, r.right() - canvas.fontMetrics().horizontalAdvance(marks[3]),
                        r.top() + 1, marks[3]);
        }

        if (geometry.MoonFits()) {
            DrawMoonImage(canvas, left + geometry.MoonLeft(selected), top + geometry.MoonTop(),
                          geometry.MoonSize(), cell.moon_phase, palette[ColorSlot::Moon],
                          palette[ColorSlot::Shadow], back);
        }
        if (selected)
            DrawRaisedEdge(canvas, r);
    }
}

// ---- The main window's month view --------------------------------------------

namespace {

// Forwards the events the month view handles and that have no signal.
class MonthViewEvents : public QObject {
public:
    explicit MonthViewEvents(TKalvoranForm *form) : QObject(form), Form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize
            && (watched == Form->CalPanel || watched == Form->CalPaintBox)) {
            Form->CalPanelResize();
        } else if (event->type() == QEvent::MouseButtonDblClick
                   && watched == Form->RzStatusPane3) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                Form->RzStatusPane3DblClick(mouse->position().toPoint().x());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TKalvoranForm *Form;
};

} // namespace

MonthGridGeometry TKalvoranForm::CalGeometry() const
{
    return MonthGridGeometry::FromCells(CellWidth, CellHeight);
}

void TKalvoranForm::ConnectMonthView()
{
    if (MonthViewConnected)
        return;
    MonthViewConnected = true;

    auto *events = new MonthViewEvents(this);
    CalPanel->installEventFilter(events);
    CalPaintBox->installEventFilter(events);
    RzStatusPane3->installEventFilter(events);

    connect(HeaderPaintBox, &PaintBox::Paint, this, &TKalvoranForm::HeaderPaintBoxPaint);
    connect(CalPaintBox, &PaintBox::Paint, this, &TKalvoranForm::CalPaintBoxPaint);
    connect(CalPaintBox, &PaintBox::MouseDown, this, &TKalvoranForm::CalPaintBoxMouseDown);
    // A change of the mark texts shows at once.
    for (QLineEdit *edit : {Mark1Edit, Mark2Edit, Mark3Edit})
        connect(edit, &QLineEdit::textChanged, CalPaintBox, qOverload<>(&QWidget::update));

    ConnectNavigation();
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });

    MakeNavGlyphs(this, SlotColor(ColorSlots[ColorSlot::BackGr]),
                  SlotColor(ColorSlots[ColorSlot::ForeGr]));
    CalPanelResize();
    LayoutStatusBar();
}

void TKalvoranForm::CalPanelResize()
{
    const int headerHeight = HeaderHeightFor(HeaderPaintBox->width());
    if (HeaderPaintBox->height() != headerHeight)
        HeaderPaintBox->setFixedHeight(headerHeight);

    const MonthGridGeometry g
        = MonthGridGeometry::FromClient(CalPaintBox->width(), CalPaintBox->height());
    CellWidth = g.CellWidth;
    CellHeight = g.CellHeight;
    CellHalf = g.CellHalf;
    CellQuarter = g.CellQuarter;

    // HelpButton sits on the left, the navigation buttons on the right of the
    // panel: the help button goes when the two would meet.
    const QMargins margins = CalBottomPanel->layout() ? CalBottomPanel->layout()->contentsMargins()
                                                      : QMargins();
    const int panelWidth = CalPanel->width();
    const int helpRight = margins.left() + HelpButton->width();
    int navigationWidth = 0;
    for (const QToolButton *button : {BefYearBtn, BefMonBtn, TodayBtn, NxtMonBtn, NxtYearBtn})
        navigationWidth += button->width();
    const int befYearLeft = panelWidth - margins.right() - navigationWidth;
    HelpButton->setVisible(helpRight < befYearLeft);
    HeaderPaintBox->update();
    CalPaintBox->update();
}

MonthHeaderInput TKalvoranForm::MonthHeader() const
{
    MonthHeaderInput input;
    input.selYear = Model.SelYear;
    input.selMonth = Model.SelMonth;
    input.weekStart = Model.WeekStart;
    input.colors = ColorSlots;
    input.baseFont = SlotFont(FontSlots[FontSlot::BaseFont], font());
    input.dateFont = SlotFont(FontSlots[FontSlot::DateFont], font());
    return input;
}

MonthGridInput TKalvoranForm::MonthGrid() const
{
    MonthGridInput input = MonthGridInputOf(Model);
    input.colors = ColorSlots;
    input.dateFont = SlotFont(FontSlots[FontSlot::DateFont], font());
    input.markFont = SlotFont(FontSlots[FontSlot::MarkFont], font());
    input.marks = {Mark1Edit->text(), Mark2Edit->text(), Mark3Edit->text(), Mark4Edit->text()};
    for (const OtherCalendar &calendar : Others.list)
        input.otherColors.push_back(OtherCalendarColor(calendar));
    return input;
}

void TKalvoranForm::HeaderPaintBoxPaint(QPainter &canvas)
{
    PaintMonthHeader(canvas, HeaderPaintBox->width(), HeaderPaintBox->height(), CalGeometry(),
                     MonthHeader());
}

void TKalvoranForm::CalPaintBoxPaint(QPainter &canvas)
{
    PaintMonthGrid(canvas, CalPaintBox->width(), CalPaintBox->height(), CalGeometry(),
                   MonthGrid());
    if (CalPaintBox->hasFocus() && SelectedCellIndex() >= 0)
        DrawFocusFrame(canvas, CalGeometry().CellRect(SelectedCellIndex()));
}

void TKalvoranForm::CalPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers,
                                         int x, int y, bool doubleClick)
{
    const int n = CalGeometry().CellAt(x, y);
    if (n < 0)
        return;
    if (Model.MonthCells[n].day != 0) {
        if (!doubleClick)
            SelectMonthCell(n);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    ActionList1->Find(n <= 6 ? QStringLiteral("BefMonAction") : QStringLiteral("NxtMonAction"))
        ->trigger();
}
