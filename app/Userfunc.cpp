/*
 * Shows the program's messages and picks its default font. The public message functions pass a
 * kind, a caption and a text to ShowBox, which asks the installed answerer or, without one, runs a
 * box from MakeMessageBox. The answerer is one program-wide value without a lock, so use it from
 * the GUI thread. The real boxes and the font need a running QApplication.
 */
#include "app/Userfunc.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

namespace {

// Created empty on first use, so real boxes are the default. Returned by reference so that
// SetMessageAnswerer can replace it.
MessageAnswerer &CurrentAnswerer()
{
    static MessageAnswerer answerer;
    return answerer;
}

bool ShowBox(MessageKind kind, const QString &caption, const QString &text)
{
    // An empty function tests false. A set one has its answer passed on unchanged, whatever the
    // kind.
    if (const MessageAnswerer &answerer = CurrentAnswerer())
        return answerer(kind, caption, text);
    const std::unique_ptr<QMessageBox> box
        = MakeMessageBox(kind, caption, text, QApplication::activeWindow());
    // exec() runs its own event loop: timers and other events still reach the program while the
    // box is open.
    const int answer = box->exec();
    // Error closed with OK gives true; Confirm gives true for Yes and false for No, Esc or
    // closing.
    return kind != MessageKind::Confirm || answer == QMessageBox::Yes;
}

// fixed must end in a zero, as fromUtf16 reads up to it.
QString CaptionOr(const QString &caption, const char16_t *fixed)
{
    return caption.isEmpty() ? QString::fromUtf16(fixed) : caption;
}

} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString &caption,
                                            const QString &text, QWidget *parent)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (kind) {
    case MessageKind::Error:
    case MessageKind::Exception:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Info:
        break;
    case MessageKind::Confirm:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    }
    auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons, parent);
    // Paths and notes are shown as they are: a folder named like markup is
    // no markup.
    box->setTextFormat(Qt::PlainText);
    // Every question asked may lose notes when answered Yes: Enter keeps them.
    if (kind == MessageKind::Confirm)
        box->setDefaultButton(QMessageBox::No);
    // Wide enough for the caption in the title bar, with room for the
    // frame's buttons.
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    // For example, a caption of 100 pixels, buttons of 16 and a title bar of 24 give 100 + 48 + 96
    // = 244.
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(caption)
                             + 3 * box->style()->pixelMetric(QStyle::PM_TitleBarButtonSize)
                             + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // QMessageBox sizes itself from its layout, so the width goes in as a spacer of no height in a
    // new last row across the columns. If the layout is no grid, the box keeps its natural width.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer)
{
    // Taken out before the new one is stored. Passing the result back in restores the earlier
    // state.
    MessageAnswerer previous = std::move(CurrentAnswerer());
    CurrentAnswerer() = std::move(answerer);
    return previous;
}

void ErrorMessage(const QString &text, const QString &caption)
{
    ShowBox(MessageKind::Error, CaptionOr(caption, u"エラー"), text);
}

void WarningMessage(const QString &text, const QString &caption)
{
    ShowBox(MessageKind::Warning, CaptionOr(caption, u"警告"), text);
}

void InfoMessage(const QString &text, const QString &caption)
{
    ShowBox(MessageKind::Info, CaptionOr(caption, u"確認"), text);
}

bool ConfirmMessage(const QString &text, const QString &caption)
{
    return ShowBox(MessageKind::Confirm, CaptionOr(caption, u"確認"), text);
}

void ShowException(const QString &text)
{
    ShowBox(MessageKind::Exception, QStringLiteral("Kalvoran"), text);
}

QFont DefaultUiFont()
{
    QFont font = QApplication::font();
    const QString cjk = QStringLiteral("Noto Sans CJK JP");
    // Only the family changes; size and weight stay the application's.
    if (QFontDatabase::families().contains(cjk))
        font.setFamily(cjk);
    return font;
}

