#include "notice/Unit2.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "app/Unit1.h"
#include "calendar/ProgramClock.h"
#include "settings/UsrIniFile.h"
#include "views/MoonImage.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

namespace {

QPlainTextEdit *ReadOnlyField(const QString &name, QWidget *parent)
{
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFrameShape(QFrame::NoFrame);
    // Reachable by the mouse, passed over by Tab.
    field->setFocusPolicy(Qt::ClickFocus);
    field->setTabChangesFocus(true);
    // One line fits in a font height + 4, as an empty field is laid out.
    field->document()->setDocumentMargin(2);
    return field;
}

void SetColors(QWidget *widget, const QColor &back, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The stored CR LF as the widget's own line breaks.
QString FieldText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

} // namespace

TTodayMsgForm::TTodayMsgForm(TKalvoranForm *mainForm)
    // A close box only: no minimise or maximise button.
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::WindowStaysOnTopHint),
      MainForm(mainForm)
{
    setObjectName(QStringLiteral("TodayMsgForm"));
    setWindowTitle(QStringLiteral("本日のお知らせ"));
    setSizeGripEnabled(false);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    HaderPaintBox = new PaintBox(QStringLiteral("HaderPaintBox"), this);
    HaderPaintBox->setFixedHeight(kHeaderHeight);
    connect(HaderPaintBox, &PaintBox::Paint, this, &TTodayMsgForm::HaderPaintBoxPaint);
    layout->addWidget(HaderPaintBox);

    // The four panels are placed by FormResize.
    InfoPanel = new QWidget(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setContentsMargins(kInfoBorder, kInfoBorder, kInfoBorder, kInfoBorder);
    InfoPanel->installEventFilter(this);
    for (int k = 0; k < kNoticeFieldCount; ++k) {
        auto *panel = new QFrame(InfoPanel);
        panel->setObjectName(QStringLiteral("MemPanel%1").arg(k + 1));
        auto *panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(kMemoBorder, kMemoBorder, kMemoBorder, kMemoBorder);
        InfMemos[k] = ReadOnlyField(QStringLiteral("Inf%1Memo").arg(k + 1), panel);
        panelLayout->addWidget(InfMemos[k]);
        MemPanels[k] = panel;
    }
    layout->addWidget(InfoPanel, 1);

    MoonPanel = new QWidget(this);
    MoonPanel->setObjectName(QStringLiteral("MoonPanel"));
    auto *moonLayout = new QHBoxLayout(MoonPanel);
    moonLayout->setContentsMargins(kMoonBorder, kMoonBorder, kMoonBorder, kMoonBorder);
    moonLayout->setSpacing(0);
    MoonPaintBox = new PaintBox(QStringLiteral("MoonPaintBox"), MoonPanel);
    MoonPaintBox->setFixedWidth(kMoonBoxWidth);
    connect(MoonPaintBox, &PaintBox::Paint, this, &TTodayMsgForm::MoonPaintBoxPaint);
    moonLayout->addWidget(MoonPaintBox);
    MoonTextMemo = ReadOnlyField(QStringLiteral("MoonTextMemo"), MoonPanel);
    MoonTextMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    MoonTextMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MoonTextMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    moonLayout->addWidget(MoonTextMemo, 1);
    MoonPanel->setFixedHeight(kMoonPanelHeight);
    layout->addWidget(MoonPanel);

    // LeftBevel | OkBtnPanel | RightBevel, placed by FormResize.
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setFixedHeight(kBottomHeight);
    BottomPanel->installEventFilter(this);
    LeftBevel = new QFrame(BottomPanel);
    LeftBevel->setObjectName(QStringLiteral("LeftBevel"));
    OkBtnPanel = new QWidget(BottomPanel);
    OkBtnPanel->setObjectName(QStringLiteral("OkBtnPanel"));
    OkSpeedButton = new QToolButton(OkBtnPanel);
    OkSpeedButton->setObjectName(QStringLiteral("OkSpeedButton"));
    OkSpeedButton->setAutoRaise(true);
    OkSpeedButton->setFixedSize(60, 34);
    OkSpeedButton->move(0, 0);
    OkBtnPanel->resize(OkSpeedButton->size());
    RightBevel = new QFrame(BottomPanel);
    RightBevel->setObjectName(QStringLiteral("RightBevel"));
    layout->addWidget(BottomPanel);

    CloseAction = new QAction(QStringLiteral("OK"), this);
    CloseAction->setObjectName(QStringLiteral("CloseAction"));
    CloseAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    EscAction = new QAction(QStringLiteral("EscAction"), this);
    EscAction->setObjectName(QStringLiteral("EscAction"));
    EscAction->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *action : {CloseAction, EscAction}) {
        addAction(action);
        connect(action, &QAction::triggered, this, &TTodayMsgForm::CloseExecute);
    }
    OkSpeedButton->setDefaultAction(CloseAction);

    resize(256, 344);
    setMinimumSize(160, 200);
}

int TTodayMsgForm::NoteLineHeight() const
{
    // The font's cell, the field's margins above and below, and two pixels
    // for the text layout's rounding, without which a field of one line
    // would show a scroll bar.
    return QFontMetrics(InfMemos[0]->font()).lineSpacing()
           + 2 * int(InfMemos[0]->document()->documentMargin()) + 2;
}

void TTodayMsgForm::FitMoonText()
{
    // The window's font, made smaller where the moon lines would not fit the
    // design height of the panel or the room beside the picture (a notice
    // laid over a narrow calendar).
    QFont font = this->font();
    MoonTextMemo->setFont(font);
    const int availableWidth
        = std::max(1, width() - 2 * kMoonBorder - kMoonBoxWidth
                          - 2 * int(MoonTextMemo->document()->documentMargin()) - 4);
    const int availableHeight = kMoonPanelHeight - 2 * kMoonBorder
                                - 2 * int(MoonTextMemo->document()->documentMargin()) - 2;
    const QStringList lines = MoonTextMemo->toPlainText().split(QLatin1Char('\n'));
    for (int step = 0; step < 8; ++step) {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest <= availableWidth && lines.size() * metrics.lineSpacing() <= availableHeight)
            break;
        const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
        if (size <= 6)
            break;
        font.setPointSizeF(std::max<qreal>(6, size - 0.5));
    }
    MoonTextMemo->setFont(font);
}

int TTodayMsgForm::MoonPanelHeight() const
{
    // The moon lines as laid out, with the field's margins; at least four
    // lines of the font, whatever the text.
    const QTextDocument *document = MoonTextMemo->document();
    qreal lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += document->documentLayout()->blockBoundingRect(block).height();
    lines = std::max(lines, qreal(4 * QFontMetrics(MoonTextMemo->font()).lineSpacing()));
    const int text = int(std::ceil(lines + 2 * document->documentMargin())) + 2;
    return std::max(kMoonPanelHeight, text + 2 * kMoonBorder);
}

void TTodayMsgForm::setVisible(bool visible)
{
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
    if (visible && ModalCloser) {
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && ModalCloser)
                ModalCloser(*this);
        });
    }
}

void TTodayMsgForm::done(int result)
{
    if (isVisible())
        FormClose();
    QDialog::done(result);
}

void TTodayMsgForm::CloseExecute()
{
    close();
}

void TTodayMsgForm::ApplyPlacement()
{
    TKalvoranForm &main = *MainForm;
    FramePending = false;
    const QRect mainFrame = main.frameGeometry();
    if (main.FitMsgCheckBox->isChecked()) {
        move(mainFrame.topLeft());
        resize(main.CalPanel->width(), main.CalPanel->height() - 2);
        return;
    }
    const QRect outer = ReadNoticePlacement(*main.IniFile, mainFrame.left(), mainFrame.top());
    // Before its first showing the window's frame is unknown; the main
    // window's is the best guess, both being decorated by the same desktop.
    QMargins margins = FrameMargins;
    if (!FrameKnown) {
        const QRect client = main.geometry();
        margins = QMargins(client.left() - mainFrame.left(), client.top() - mainFrame.top(),
                           mainFrame.right() - client.right(),
                           mainFrame.bottom() - client.bottom());
    }
    move(outer.topLeft());
    resize(std::max(1, outer.width() - margins.left() - margins.right()),
           std::max(1, outer.height() - margins.top() - margins.bottom()));
    StoredOuter = outer;
    GuessedMargins = margins;
    FramePending = true;
}

void TTodayMsgForm::FitPlacementToFrame()
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (margins.isNull())
        return;
    FramePending = false;
    FrameMargins = margins;
    FrameKnown = true;
    if (margins == GuessedMargins)
        return;
    move(StoredOuter.topLeft());
    resize(std::max(1, StoredOuter.width() - margins.left() - margins.right()),
           std::max(1, StoredOuter.height() - margins.top() - margins.bottom()));
}

bool TTodayMsgForm::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    // The frame becomes known only after the desktop has put one around
    // the window: then the stored outer size is made good.
    if (FramePending && isVisible()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::Expose:
            FitPlacementToFrame();
            break;
        default:
            break;
        }
    }
    return result;
}

void TTodayMsgForm::ApplyColors()
{
    const ColorSlotArray &colors = MainForm->ColorSlots;
    SetColors(this, SlotColor(colors[ColorSlot::BackGr]), SlotColor(colors[ColorSlot::ForeGr]));
    QFont okFont = OkSpeedButton->font();
    okFont.setBold(true);
    OkSpeedButton->setFont(okFont);

    const QFont memoFont = SlotFont(MainForm->FontSlots[FontSlot::MemoFont], MainForm->font());
    for (int k = 0; k < kNoticeFieldCount; ++k) {
        const QColor back = SlotColor(colors[ColorSlot::MemoBg1 + 2 * k]);
        const QColor text = SlotColor(colors[ColorSlot::MemoFg1 + 2 * k]);
        SetColors(MemPanels[k], back, text);
        SetColors(InfMemos[k], back, text);
        InfMemos[k]->setFont(memoFont);
    }

    // The moon lines follow the window's text colour unless that is too dark
    // to read on the black field (black is the default); then the moon's own
    // colour, or white.
    QColor moonText = SlotColor(colors[ColorSlot::ForeGr]);
    if (moonText.lightness() < 128)
        moonText = SlotColor(colors[ColorSlot::Moon]);
    if (moonText.lightness() < 128)
        moonText = Qt::white;
    SetColors(MoonTextMemo, Qt::black, moonText);
    SetColors(MoonPaintBox, Qt::black, moonText);
}

void TTodayMsgForm::SetNoteTexts(const NoticeTexts &texts)
{
    for (int k = 0; k < kNoticeFieldCount; ++k)
        InfMemos[k]->setPlainText(FieldText(texts[k]));
}

void TTodayMsgForm::FillMoonText()
{
    MoonNow = MoonInfo();
    MoonNow.time = SystemNow();
    ComputeMoonInfo(MoonNow);
    const DayModel &model = MainForm->Model;
    const QStringList lines
        = NoticeMoonLines(MoonNow, CalDate{model.TodayYear, model.TodayMonth, model.TodayDay});
    MoonTextMemo->clear();
    MoonTextMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TTodayMsgForm::FormShow()
{
    if (!MainForm)
        return;
    ApplyPlacement();
    ApplyColors();
    FillMoonText();
    FitMoonText();
    MoonPanel->setFixedHeight(MoonPanelHeight());

    // The minimum keeps a resized window usable, but never makes the window
    // larger than it was placed: 320 x 320 at first, the calendar's height
    // when laid over it (a taller notice would cover the status bar).
    setMinimumHeight(std::min(NoticeMinimumClientHeight(NoteLineHeight(), MoonPanel->height(),
                                                        kBottomHeight),
                              height()));

    SetNoteTexts(MainForm->NoticeFieldTexts());
    layout()->activate();
    FormResize();

    // Owned by the main window once that is on screen, so that the desktop
    // keeps the notice above it.
    if (!windowHandle())
        create();
    if (QWindow *own = windowHandle())
        own->setTransientParent(MainForm->isVisible() ? MainForm->windowHandle() : nullptr);
    HaderPaintBox->update();
    MoonPaintBox->update();
}

void TTodayMsgForm::FormResize()
{
    const QRect area = InfoPanel->contentsRect();
    NoticeTexts texts;
    for (int k = 0; k < kNoticeFieldCount; ++k) {
        texts[k] = InfMemos[k]->toPlainText();
        // An empty field squeezed to a strip has nothing to scroll to.
        InfMemos[k]->setVerticalScrollBarPolicy(texts[k].isEmpty() ? Qt::ScrollBarAlwaysOff
                                                                   : Qt::ScrollBarAsNeeded);
    }
    const std::array<int, 4> heights
        = NoticePanelHeights(area.height(), NoteLineHeight(), kMemoBorder, kMemoSpacer, texts);
    int top = area.top();
    for (int k = 0; k < kNoticeFieldCount; ++k) {
        MemPanels[k]->setGeometry(area.left(), top, area.width(), heights[k]);
        top += heights[k] + kMemoSpacer;
    }

    const int okWidth = OkBtnPanel->width();
    const int leftWidth = (BottomPanel->width() - okWidth) / 2;
    LeftBevel->setGeometry(0, 0, leftWidth, kBottomHeight);
    OkBtnPanel->move(leftWidth, (kBottomHeight - OkBtnPanel->height()) / 2);
    RightBevel->setGeometry(leftWidth + okWidth, 0,
                            std::max(0, BottomPanel->width() - leftWidth - okWidth),
                            kBottomHeight);
}

bool TTodayMsgForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == InfoPanel || watched == BottomPanel) && event->type() == QEvent::Resize)
        FormResize();
    return QDialog::eventFilter(watched, event);
}

void TTodayMsgForm::FormClose()
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    FrameMargins = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
    FrameKnown = true;
    if (!MainForm || MainForm->FitMsgCheckBox->isChecked())
        return;
    WriteNoticePlacement(*MainForm->IniFile, frame);
}

void TTodayMsgForm::HaderPaintBoxPaint(QPainter &canvas)
{
    if (!MainForm)
        return;
    const ColorSlotArray &colors = MainForm->ColorSlots;
    const int width = HaderPaintBox->width();
    const int height = HaderPaintBox->height();
    const QColor back = SlotColor(colors[ColorSlot::BackGr]);
    canvas.fillRect(QRect(0, 0, width, height), back);
    QFont font = SlotFont(MainForm->FontSlots[FontSlot::BaseFont], MainForm->font());
    font.setBold(true);
    canvas.setFont(font);
    canvas.setPen(SlotColor(colors[ColorSlot::ForeGr]));
    canvas.setBackground(back);
    const int a = std::min(width / 12, height / 2);
    const DayModel &model = MainForm->Model;
    DrawDateHeader(canvas, width, (height - a) / 2, model.TodayYear, model.TodayMonth,
                   model.TodayDay, model.TodayWday, a * 4 / 5, a, colors,
                   MainForm->Holidays.get());
}

void TTodayMsgForm::MoonPaintBoxPaint(QPainter &canvas)
{
    const int width = MoonPaintBox->width();
    const int height = MoonPaintBox->height();
    canvas.fillRect(QRect(0, 0, width, height), Qt::black);
    if (!MainForm)
        return;
    const ColorSlotArray &colors = MainForm->ColorSlots;
    const int s = std::min(width, height) * 4 / 5;
    DrawMoonImage(canvas, (width - s) / 2, (height - s) / 2, s, MoonNow.phase,
                  SlotColor(colors[ColorSlot::Moon]), SlotColor(colors[ColorSlot::Shadow]),
                  Qt::black);
}
