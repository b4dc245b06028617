#include "settings/WindowSettings.h"

#include <algorithm>
#include <limits>

namespace {

const QString GeneralSection = QStringLiteral("General");

std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

WindowState StateOf(std::int32_t number)
{
    switch (number) {
    case 1:
        return WindowState::Minimized;
    case 2:
        return WindowState::Maximized;
    default:
        return WindowState::Normal;
    }
}

QString ItemKey(int number)
{
    return QStringLiteral("Item") + QString::number(number);
}

} // namespace

Placement ReadPlacement(const UsrIniFile &ini, const Placement &window, std::int32_t defaultWidth,
                        std::int32_t defaultHeight, const ScreenGeometry &screen)
{
    Placement result = window;
    if (defaultWidth > 0)
        result.width = ini.ReadInteger(GeneralSection, QStringLiteral("WinWidth"), defaultWidth);
    if (defaultHeight > 0)
        result.height = ini.ReadInteger(GeneralSection, QStringLiteral("WinHeight"), defaultHeight);

    // 64 bits: stored sizes may be anything a 32-bit integer holds.
    const std::int64_t screenWidth = screen.width;
    const std::int64_t screenHeight = screen.height;
    const std::int64_t width = result.width;
    const std::int64_t height = result.height;
    std::int64_t left = ini.ReadInteger(GeneralSection, QStringLiteral("WinLeft"),
                                        Saturate((screenWidth - width) / 2));
    std::int64_t top = ini.ReadInteger(GeneralSection, QStringLiteral("WinTop"),
                                       Saturate((screenHeight - height) / 2));
    if (screen.monitorCount == 1) {
        if (left < 0)
            left = 0;
        if (top < 0)
            top = 0;
        if (left + width > screenWidth)
            left = screenWidth - width;
        if (top + height > screenHeight)
            top = screenHeight - height;
    }
    result.left = Saturate(left);
    result.top = Saturate(top);
    result.state = StateOf(ini.ReadInteger(GeneralSection, QStringLiteral("WinState"), 0));
    return result;
}

Placement KeepOnScreen(const Placement &window, const QList<QRect> &screens, QSize minimum)
{
    if (screens.isEmpty())
        return window;
    // 64 bits: the edges of stored bounds may lie far beyond the 32-bit range.
    const std::int64_t left = window.left;
    const std::int64_t top = window.top;
    const std::int64_t right = left + window.width;   // one past the last pixel
    const std::int64_t bottom = top + window.height;
    const auto onAScreen = [&screens](std::int64_t x, std::int64_t y) {
        for (const QRect &screen : screens) {
            if (x >= screen.left() && x <= screen.right() && y >= screen.top()
                && y <= screen.bottom())
                return true;
        }
        return false;
    };
    QRect target = screens.first();
    if (screens.size() > 1) {
        const bool sizesSane = window.width >= minimum.width() && window.height >= minimum.height()
                               && window.width > 0 && window.height > 0;
        if (sizesSane && onAScreen(left, top) && onAScreen(right - 1, top)
            && onAScreen(left, bottom - 1) && onAScreen(right - 1, bottom - 1))
            return window;
        const std::int64_t centreX = left + window.width / 2;
        const std::int64_t centreY = top + window.height / 2;
        for (const QRect &screen : screens) {
            if (centreX >= screen.left() && centreX <= screen.right() && centreY >= screen.top()
                && centreY <= screen.bottom()) {
                target = screen;
                break;
            }
        }
    }
    Placement result = window;
    const auto fit = [](std::int32_t size, int least, int most) {
        return std::clamp<std::int32_t>(size, std::min(std::max(least, 1), most), most);
    };
    result.width = fit(window.width, minimum.width(), target.width());
    result.height = fit(window.height, minimum.height(), target.height());
    std::int64_t x = left;
    std::int64_t y = top;
    if (x + result.width > std::int64_t(target.left()) + target.width())
        x = std::int64_t(target.left()) + target.width() - result.width;
    if (y + result.height > std::int64_t(target.top()) + target.height())
        y = std::int64_t(target.top()) + target.height() - result.height;
    if (x < target.left())
        x = target.left();
    if (y < target.top())
        y = target.top();
    result.left = static_cast<std::int32_t>(x);
    result.top = static_cast<std::int32_t>(y);
    return result;
}

void WritePlacement(UsrIniFile &ini, Placement &window)
{
    if (window.state == WindowState::Minimized)
        window.state = WindowState::Normal;
    ini.WriteInteger(GeneralSection, QStringLiteral("WinState"),
                     static_cast<std::int32_t>(window.state));
    window.state = WindowState::Normal;
    ini.WriteInteger(GeneralSection, QStringLiteral("WinLeft"), window.left);
    ini.WriteInteger(GeneralSection, QStringLiteral("WinTop"), window.top);
    ini.WriteInteger(GeneralSection, QStringLiteral("WinWidth"), window.width);
    ini.WriteInteger(GeneralSection, QStringLiteral("WinHeight"), window.height);
}

QStringList ReadItems(const UsrIniFile &ini, const QString &section, int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i) {
        const QString text = ini.ReadString(section, ItemKey(i), QString());
        if (text.isEmpty())
            break;
        if (!items.contains(text, Qt::CaseInsensitive))
            items.append(text);
    }
    return items;
}

void WriteItems(UsrIniFile &ini, const QString &section, const QStringList &items, int count)
{
    for (int i = 0; i < count; ++i)
        ini.WriteString(section, ItemKey(i + 1), i < items.size() ? items.at(i) : QString());
}

QRect HelpWindowBounds(const QRect &mainFrame, const QRect &workArea, QSize size)
{
    const int width = std::min(size.width(), workArea.width());
    const int height = std::min(size.height(), workArea.height());
    const int top = std::clamp(mainFrame.top(), workArea.top(), workArea.bottom() + 1 - height);
    if (mainFrame.right() + width <= workArea.right())
        return QRect(mainFrame.right() + 1, top, width, height);
    if (mainFrame.left() - width >= workArea.left())
        return QRect(mainFrame.left() - width, top, width, height);
    const int left = std::clamp(mainFrame.left() + (mainFrame.width() - width) / 2,
                                workArea.left(), workArea.right() + 1 - width);
    const int overTop = std::clamp(mainFrame.top() + (mainFrame.height() - height) / 2,
                                   workArea.top(), workArea.bottom() + 1 - height);
    return QRect(left, overTop, width, height);
}

namespace {

const QString kHelpSection = QStringLiteral("Help");

} // namespace

QRect ReadHelpPlacement(const UsrIniFile &ini)
{
    constexpr int kMissing = std::numeric_limits<int>::min();
    const int left = ini.ReadInteger(kHelpSection, QStringLiteral("WinLeft"), kMissing);
    const int top = ini.ReadInteger(kHelpSection, QStringLiteral("WinTop"), kMissing);
    const int width = ini.ReadInteger(kHelpSection, QStringLiteral("WinWidth"), 0);
    const int height = ini.ReadInteger(kHelpSection, QStringLiteral("WinHeight"), 0);
    if (left == kMissing || top == kMissing || width <= 0 || height <= 0)
        return QRect();
    return QRect(left, top, width, height);
}

void WriteHelpPlacement(UsrIniFile &ini, const QRect &outer)
{
    ini.WriteInteger(kHelpSection, QStringLiteral("WinLeft"), outer.left());
    ini.WriteInteger(kHelpSection, QStringLiteral("WinTop"), outer.top());
    ini.WriteInteger(kHelpSection, QStringLiteral("WinWidth"), outer.width());
    ini.WriteInteger(kHelpSection, QStringLiteral("WinHeight"), outer.height());
}

QStringList ReadFindHistory(const UsrIniFile &ini)
{
    return ReadItems(ini, FindHistorySection, FindHistoryCount);
}

void WriteFindHistory(UsrIniFile &ini, const QStringList &history)
{
    WriteItems(ini, FindHistorySection, history, FindHistoryCount);
}
