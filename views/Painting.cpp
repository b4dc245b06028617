#include "views/Painting.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "calendar/Holiday.h"
#include "views/Contrast.h"

const std::array<QString, 7> WeekdayNames = {
    QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
    QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
};

QColor SlotColor(TColor color)
{
    if (const std::optional<std::uint32_t> argb = TColorToArgb(color))
        return QColor::fromRgb(*argb);
    const QPalette palette = QGuiApplication::palette();
    switch (SystemColorIndex(color)) {
    case 5: // window
        return palette.color(QPalette::Base);
    case 8: // window text
        return palette.color(QPalette::Text);
    case 15: // button face
        return palette.color(QPalette::Button);
    default:
        return palette.color(QPalette::Window);
    }
}

QFont SlotFont(const FontRecord &record, const QFont &base)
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

QFont FontWithHeight(QFont font, int height)
{
    if (height <= 0) {
        font.setPixelSize(1);
        return font;
    }
    // The line height grows with the pixel size in steps; take the largest
    // size whose line still fits, starting from the proportional guess.
    constexpr int kProbe = 100;
    font.setPixelSize(kProbe);
    const double ratio = std::max(1.0, static_cast<double>(QFontMetrics(font).height())) / kProbe;
    int size = std::max(1, static_cast<int>(std::lround(height / ratio)));
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > height)
        font.setPixelSize(--size);
    return font;
}

void DrawTextTop(QPainter &canvas, int x, int y, const QString &text)
{
    canvas.drawText(QPoint(x, y + canvas.fontMetrics().ascent()), text);
}

void DrawDateHeader(QPainter &canvas, int boxWidth, int top, int year, int month, int day,
                    int weekday, int small, int large, const ColorSlotArray &colors,
                    HolidayTable *holidays)
{
    struct Piece {
        QString text;
        bool number;
    };
    std::array<Piece, 7> pieces;
    int count = 0;
    pieces[count++] = {QString::asprintf("%4u", unsigned(year)), true};
    pieces[count++] = {QStringLiteral("年 "), false};
    pieces[count++] = {QString::asprintf("%2u", unsigned(month)), true};
    pieces[count++] = {QStringLiteral("月"), false};
    const bool withWeekday = day > 0 && weekday >= 1 && weekday <= 7;
    if (day > 0) {
        pieces[count++] = {QString::asprintf("%2u", unsigned(day)), true};
        pieces[count++] = {QStringLiteral("日"), false};
        if (withWeekday)
            pieces[count++] = {QStringLiteral(" (%1)").arg(WeekdayNames[weekday - 1]), false};
    }

    const QFont smallFont = FontWithHeight(canvas.font(), small);
    const QFont largeFont = FontWithHeight(canvas.font(), large);
    const QFontMetrics smallMetrics(smallFont);
    const QFontMetrics largeMetrics(largeFont);
    std::array<int, 7> advances{};
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const QFontMetrics &metrics = pieces[i].number ? largeMetrics : smallMetrics;
        advances[i] = metrics.horizontalAdvance(pieces[i].text) + 2;
        total += advances[i];
    }

    const QColor textColor = canvas.pen().color();
    const QBrush background = canvas.background();
    int x = (boxWidth - total) / 2;
    for (int i = 0; i < count; ++i) {
        const bool number = pieces[i].number;
        const int height = number ? large : small;
        const int y = number ? top : top + large - small;
        canvas.setFont(number ? largeFont : smallFont);
        // Opaque text: the caller's background behind each piece.
        canvas.fillRect(QRect(x, y, advances[i] - 2, height), background);
        QColor color = textColor;
        if (withWeekday && i == count - 1) {
            const bool holiday = holidays && holidays->IsHoliday(year, month, day);
            color = SlotColor(colors[DayNumberColorSlot(holiday, weekday)]);
        }
        canvas.setPen(ReadableOn(color, background.color()));
        DrawTextTop(canvas, x, y, pieces[i].text);
        x += advances[i];
    }
    canvas.setPen(textColor);
}
