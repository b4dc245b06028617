#include "views/SlotStyle.h"

QFont FontOf(const FontRecord &record, const QFont &base)
{
    QFont font = base;
    if (!record.name.isEmpty())
        font.setFamily(record.name);
    if (record.size > 0)
        font.setPointSize(record.size);
    font.setBold(record.bold);
    font.setItalic(record.italic);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

QColor ColorOf(TColor color, const QPalette &palette)
{
    if (const std::optional<std::uint32_t> argb = TColorToArgb(color))
        return QColor::fromRgb(*argb);
    switch (SystemColorIndex(color)) {
    case SystemColorIndex(SysColorWindow):
        return palette.color(QPalette::Base);
    case SystemColorIndex(SysColorWindowText):
        return palette.color(QPalette::Text);
    case SystemColorIndex(SysColorBtnFace):
        return palette.color(QPalette::Button);
    default:
        return palette.color(QPalette::Window);
    }
}
