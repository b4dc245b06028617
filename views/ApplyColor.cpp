// The user's colours on the controls: the window and its panels, both tab
// controls, the navigation glyphs, the memo pages, the result list and the
// status bar. The painted views read ColorSlots themselves when they paint.
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include "app/Unit1.h"
#include "views/FindResultList.h"
#include "views/Glyphs.h"
#include "views/Painting.h"

namespace {

// Background and text of a control that shows text on its base colour.
void SetBaseColors(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text, text);
    }
    // Disabled text keeps its own dimmed colour, but on the chosen background.
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    widget->setPalette(palette);
}

QString CssColor(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

} // namespace

void TKalvoranForm::ApplyColor(int32_t index, TColor value)
{
    if (index != -1) {
        if (index < 0 || index >= ColorSlotCount)
            return;
        ColorSlots[index] = value;
    }
    const QColor background = SlotColor(ColorSlots[ColorSlot::BackGr]);
    const QColor text = SlotColor(ColorSlots[ColorSlot::ForeGr]);
    bool glyphs = false;
    if (index == -1 || index == ColorSlot::BackGr || index == ColorSlot::ForeGr) {
        // The window's own colours reach every panel, the pages of
        // RzPageControl1 and both tab controls, as a form's colour and font
        // reach the controls that take their parent's. Buttons and tabs draw
        // on the same background, so they take the same pair.
        QPalette palette = this->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Window, background);
            palette.setColor(group, QPalette::Button, background);
            palette.setColor(group, QPalette::WindowText, text);
            palette.setColor(group, QPalette::ButtonText, text);
        }
        palette.setColor(QPalette::Disabled, QPalette::Window, background);
        palette.setColor(QPalette::Disabled, QPalette::Button, background);
        setPalette(palette);
        // The painted tabs of both tab controls and the style previews: the
        // unselected and the selected tabs on BackGr, captions in ForeGr.
        ApplyTabColors();
        glyphs = true;
    }
    if (glyphs)
        MakeNavGlyphs(this, background, text);

    SetBaseColors(ToDoMemo1, SlotColor(ColorSlots[ColorSlot::MemoBgX]),
                  SlotColor(ColorSlots[ColorSlot::MemoFgX]));
    SetBaseColors(ToDoMemo2, SlotColor(ColorSlots[ColorSlot::MemoBgY]),
                  SlotColor(ColorSlots[ColorSlot::MemoFgY]));
    SetBaseColors(ToDoMemo3, SlotColor(ColorSlots[ColorSlot::MemoBgZ]),
                  SlotColor(ColorSlots[ColorSlot::MemoFgZ]));
    SetBaseColors(FindListBox, SlotColor(ColorSlots[ColorSlot::FindBg]),
                  SlotColor(ColorSlots[ColorSlot::FindFg]));
    ApplyStatusBarColors();
    // Calendars without a colour of their own show the mark's slot colour.
    if (index == -1 || index == ColorSlot::Mark4)
        FillOtherCalendarList();
    // The option pages stay in the platform's colours, with their own font.
    ApplyOptionPagesFont();

    if (index != -1)
        OptColListBox->viewport()->update();
}

void TKalvoranForm::ApplyStatusBarColors()
{
    // A style sheet overrides the palette of the bar and of its labels, so
    // the colours go into the sheet itself: the gradient from BackGr to
    // BackGr is a plain fill.
    const QString background = CssColor(SlotColor(ColorSlots[ColorSlot::BackGr]));
    const QString text = CssColor(SlotColor(ColorSlots[ColorSlot::ForeGr]));
    RzStatusBar1->setAutoFillBackground(true);
    RzStatusBar1->setStyleSheet(
        QStringLiteral("QStatusBar { background-color: %1; color: %2; }"
                       " QStatusBar QLabel { background: transparent; color: %2; }"
                       " QStatusBar::item { border: none; }")
            .arg(background, text));
}

void TKalvoranForm::ApplyOptionPagesFont()
{
    const FontRecord &record = FontSlots[FontSlot::OptionFont];
    RzPageControl2->setFont(SlotFont(record, font()));
    // Every role is set, so that nothing of the window's colours leaks in.
    QPalette palette = QGuiApplication::palette();
    const QColor text = SlotColor(record.color);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    palette.setResolveMask(~QPalette::ResolveMask(0));
    RzPageControl2->setPalette(palette);
}
