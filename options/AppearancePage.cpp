// The pages "配色" and "フォント": the two owner-drawn lists, the colour
// and font dialogs, and the colour import and export.
#include "options/AppearancePage.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QWidget>

#include "app/Unit1.h"
#include "options/Eyedropper.h"
#include "views/FindResultList.h"
#include "views/Glyphs.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

namespace {

const QString kWidestFontCaption = QStringLiteral("予定／メモのテキスト");
const QString kColorFileFilter = QStringLiteral("設定ファイル (*.ini *.INI)");

// Hands the painting of each row to the window's draw handler, as an
// owner-drawn list box does; the rows keep the heights set at the first show.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    using Handler = void (TKalvoranForm::*)(QPainter &, int, bool, const QRect &);
    OwnerDrawDelegate(TKalvoranForm *form, Handler handler, QObject *parent)
        : QStyledItemDelegate(parent), form(form), handler(handler)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        (form->*handler)(*painter, index.row(), option.state.testFlag(QStyle::State_Selected),
                         option.rect);
        painter->restore();
    }

private:
    TKalvoranForm *form;
    Handler handler;
};

// Step 1 of both draw handlers: the row's colours, fill and font.
QColor FillRow(QPainter &canvas, const QListWidget *list, bool selected, const QRect &rect)
{
    const QPalette platform = QGuiApplication::palette();
    const QColor background
        = platform.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor text
        = platform.color(selected ? QPalette::HighlightedText : QPalette::Text);
    canvas.setFont(list->font());
    canvas.fillRect(rect, background);
    canvas.setPen(text);
    return text;
}

} // namespace

ColorListRow ParseColorListRow(const QString &rowText)
{
    ColorListRow row;
    row.text = rowText;
    if (row.text.startsWith(QLatin1Char('|'))) {
        row.text.remove(0, 1);
        row.groupStart = true;
    }
    return row;
}

QRect ColorSwatchRect(const QRect &row)
{
    return QRect(row.left(), row.top(), 30, row.height());
}

QPoint ColorRowTextPos(const QRect &row)
{
    return QPoint(row.left() + 34, row.top() + 2);
}

FontListRowLayout FontListRow(const QRect &row, const QFont &listFont, const QFont &slotFont)
{
    const QFontMetrics metrics(listFont);
    FontListRowLayout layout;
    layout.captionPos = QPoint(row.left() + 2, row.top() + 2);
    const int x = row.left() + metrics.horizontalAdvance(kWidestFontCaption) + 22;
    layout.sizePos = QPoint(x, row.top() + 2);
    const int g = metrics.horizontalAdvance(QStringLiteral("口"));
    layout.facePos = QPoint(x + 2 * g, row.top() + 2);
    layout.faceFont = slotFont;
    if (listFont.pixelSize() > 0)
        layout.faceFont.setPixelSize(listFont.pixelSize());
    else
        layout.faceFont.setPointSizeF(listFont.pointSizeF());
    return layout;
}

FontRecord LimitOptionFont(FontRecord font)
{
    if (font.size > 10)
        font.size = 10;
    font.color = SysColorWindowText;
    return font;
}

FontRecord ChosenFontRecord(const QFont &chosen, const FontRecord &current)
{
    FontRecord record = current;
    record.name = chosen.family();
    // A font given in pixels has no point size of its own.
    record.size = chosen.pointSize() > 0 ? chosen.pointSize() : QFontInfo(chosen).pointSize();
    record.bold = chosen.bold();
    record.italic = chosen.italic();
    return record;
}

void TKalvoranForm::ConnectAppearancePage()
{
    OptColListBox->setItemDelegate(
        new OwnerDrawDelegate(this, &TKalvoranForm::OptColListBoxDrawItem, OptColListBox));
    OptFontListBox->setItemDelegate(
        new OwnerDrawDelegate(this, &TKalvoranForm::OptFontListBoxDrawItem, OptFontListBox));
    for (QListWidget *list : {OptColListBox, OptFontListBox}) {
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // A screen reader reads the rows as they are drawn: without the group
    // mark, and a font with its size and face.
    for (int row = 0; row < OptColListBox->count(); ++row) {
        QListWidgetItem *item = OptColListBox->item(row);
        item->setData(Qt::AccessibleTextRole, ParseColorListRow(item->text()).text);
    }
    UpdateFontListNames();
    connect(OptColListBox, &QListWidget::itemDoubleClicked, this, [this] { RefColBtnClick(); });
    connect(RefColBtn, &QPushButton::clicked, this, [this] { RefColBtnClick(); });
    connect(OptFontListBox, &QListWidget::itemDoubleClicked, this, [this] { RefFontBtnClick(); });
    connect(RefFontBtn, &QPushButton::clicked, this, [this] { RefFontBtnClick(); });
    connect(InpColBtn, &QPushButton::clicked, this, [this] { InpColBtnClick(); });
    connect(ExpColBtn, &QPushButton::clicked, this, [this] { ExpColBtnClick(); });
    ConnectEyedropper(this);
}

void TKalvoranForm::OptColListBoxDrawItem(QPainter &canvas, int row, bool selected,
                                          const QRect &rect)
{
    FillRow(canvas, OptColListBox, selected, rect);
    if (row >= 0 && row < ColorSlotCount) {
        const QRect swatch = ColorSwatchRect(rect);
        canvas.fillRect(swatch, SlotColor(ColorSlots[row]));
        // A frame, so that a swatch in the row's own colour (white on white)
        // still shows.
        canvas.setPen(QPen(QGuiApplication::palette().color(QPalette::Active, QPalette::Mid), 1));
        canvas.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    const QListWidgetItem *item = OptColListBox->item(row);
    const ColorListRow text = ParseColorListRow(item ? item->text() : QString());
    const QPoint at = ColorRowTextPos(rect);
    DrawTextTop(canvas, at.x(), at.y(), text.text);
    if (text.groupStart) {
        const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        canvas.setPen(QPen(grey, 1));
        canvas.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    }
}

void TKalvoranForm::OptFontListBoxDrawItem(QPainter &canvas, int row, bool selected,
                                           const QRect &rect)
{
    const QColor text = FillRow(canvas, OptFontListBox, selected, rect);
    if (row < 0 || row >= FontSlotCount)
        return;
    const FontRecord &slot = FontSlots[row];
    const FontListRowLayout layout
        = FontListRow(rect, OptFontListBox->font(), SlotFont(slot, font()));
    DrawTextTop(canvas, layout.captionPos.x(), layout.captionPos.y(),
                QString::fromUtf16(FontSlotTable[row].caption));
    DrawTextTop(canvas, layout.sizePos.x(), layout.sizePos.y(), QString::number(slot.size));
    canvas.setFont(layout.faceFont);
    canvas.setPen(text);
    DrawTextTop(canvas, layout.facePos.x(), layout.facePos.y(), layout.faceFont.family());
}

void TKalvoranForm::UpdateFontListNames()
{
    for (int row = 0; row < OptFontListBox->count() && row < FontSlotCount; ++row) {
        const FontRecord &slot = FontSlots[row];
        OptFontListBox->item(row)->setData(
            Qt::AccessibleTextRole,
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromUtf16(FontSlotTable[row].caption))
                .arg(slot.size)
                .arg(SlotFont(slot, font()).family()));
    }
}

void TKalvoranForm::RefColBtnClick()
{
    const int i = OptColListBox->currentRow();
    if (i < 0 || i >= ColorSlotCount)
        return;
    std::optional<TColor> chosen;
    if (ColorChooser) {
        chosen = ColorChooser(ColorSlots[i]);
    } else {
        const QColor color = QColorDialog::getColor(SlotColor(ColorSlots[i]), this);
        if (color.isValid())
            chosen = ArgbToTColor(color.rgb());
    }
    if (!chosen)
        return;
    ApplyColor(i, *chosen);
    OptionChanged();
}

QString TKalvoranForm::ChooseColorFile(const ColorFileRequest &request)
{
    if (ColorFileDialog)
        return ColorFileDialog(request);
    QFileDialog dialog(this, request.title, request.folder, request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(request.fileName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().constFirst();
    return QString();
}

void TKalvoranForm::InpColBtnClick()
{
    ColorFileRequest request;
    request.save = false;
    request.title = QStringLiteral("配色のインポート");
    request.filter = kColorFileFilter;
    request.defaultSuffix = QStringLiteral("INI");
    request.folder = DocumentsFolder();
    request.fileName = QStringLiteral("*.INI");
    const QString path = ChooseColorFile(request);
    if (path.isEmpty())
        return;
    ColorSlots = ImportColors(path);
    ApplyColor(-1, 0);
    // The swatches show the imported colours at once.
    OptColListBox->viewport()->update();
    OptionChanged();
}

void TKalvoranForm::ExpColBtnClick()
{
    ColorFileRequest request;
    request.save = true;
    request.title = QStringLiteral("配色のエクスポート");
    request.filter = kColorFileFilter;
    request.defaultSuffix = QStringLiteral("INI");
    request.folder = DocumentsFolder();
    request.fileName = QStringLiteral("Colors.INI");
    const QString path = ChooseColorFile(request);
    if (path.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = ExportColors(path, ColorSlots);
    QGuiApplication::restoreOverrideCursor();
    if (!saved)
        ErrorMessage(QStringLiteral("保存に失敗しました"));
}

void TKalvoranForm::RefFontBtnClick()
{
    const int i = OptFontListBox->currentRow();
    if (i < 0 || i >= FontSlotCount)
        return;
    std::optional<FontRecord> chosen;
    if (FontChooser) {
        chosen = FontChooser(FontSlots[i]);
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, SlotFont(FontSlots[i], this->font()), this);
        if (ok)
            chosen = ChosenFontRecord(font, FontSlots[i]);
    }
    if (!chosen)
        return;
    FontSlots[i] = *chosen;
    if (i == FontSlot::OptionFont)
        FontSlots[i] = LimitOptionFont(FontSlots[i]);

    setFont(SlotFont(FontSlots[FontSlot::BaseFont], font()));
    OptFontListBox->viewport()->update();
    UpdateFontListNames();
    if (i == FontSlot::BaseFont)
        MakeNavGlyphs(this, SlotColor(ColorSlots[ColorSlot::BackGr]),
                      SlotColor(ColorSlots[ColorSlot::ForeGr]));

    const QFont memoFont = SlotFont(FontSlots[FontSlot::MemoFont], font());
    for (QPlainTextEdit *editor : WeekEditors)
        editor->setFont(memoFont);
    for (QPlainTextEdit *editor : MemoEditors)
        editor->setFont(memoFont);
    // A font leaves a control's colours as they are: the memo pages and the
    // result list keep theirs.
    FindListBox->setFont(SlotFont(FontSlots[FontSlot::FindFont], font()));
    ApplyOptionPagesFont();

    LayoutStatusBar();
    WekMemPanelResize();
    CalBottomPanel->update();
    WekBottomPanel->update();
    OptionChanged();
}
