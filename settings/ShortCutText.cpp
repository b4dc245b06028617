#include "settings/ShortCutText.h"

#include <array>

#include <QtCore/qnamespace.h>

namespace {

struct NamedKey {
    const char *name;
    int key;
};

// Names beyond the letters, digits and function keys, in list order.
constexpr std::array<NamedKey, 15> kOtherKeys{{
    {"Del", Qt::Key_Delete},
    {"Ins", Qt::Key_Insert},
    {"BkSp", Qt::Key_Backspace},
    {"PgUp", Qt::Key_PageUp},
    {"PgDn", Qt::Key_PageDown},
    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},
    {"Left", Qt::Key_Left},
    {"Up", Qt::Key_Up},
    {"Right", Qt::Key_Right},
    {"Down", Qt::Key_Down},
    {"Tab", Qt::Key_Tab},
    {"Esc", Qt::Key_Escape},
    {"Enter", Qt::Key_Return},
    {"Space", Qt::Key_Space},
}};

constexpr int kModifierMask = Qt::SHIFT | Qt::CTRL | Qt::ALT;

bool TakePrefix(QString &text, QLatin1String prefix)
{
    if (!text.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    text.remove(0, prefix.size());
    return true;
}

} // namespace

QStringList KeyNames()
{
    QStringList names;
    names.reserve(63);
    for (char c = 'A'; c <= 'Z'; ++c)
        names.append(QString(QLatin1Char(c)));
    for (char c = '0'; c <= '9'; ++c)
        names.append(QString(QLatin1Char(c)));
    for (int n = 1; n <= 12; ++n)
        names.append(QStringLiteral("F%1").arg(n));
    for (const NamedKey &k : kOtherKeys)
        names.append(QLatin1String(k.name));
    return names;
}

int KeyOfName(const QString &name)
{
    if (name.size() == 1) {
        const char16_t c = QChar(name.at(0)).toUpper().unicode();
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return c; // Qt::Key_A.. and Qt::Key_0.. are the character codes
        return 0;
    }
    for (int n = 1; n <= 12; ++n) {
        if (name.compare(QStringLiteral("F%1").arg(n), Qt::CaseInsensitive) == 0)
            return Qt::Key_F1 + n - 1;
    }
    for (const NamedKey &k : kOtherKeys) {
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.key;
    }
    return 0;
}

QString NameOfKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QLatin1Char(static_cast<char>(key)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    for (const NamedKey &k : kOtherKeys) {
        if (k.key == key)
            return QLatin1String(k.name);
    }
    return QString();
}

ShortCutValue TextToShortCut(const QString &text)
{
    QString rest = text;
    int modifiers = 0;
    for (;;) {
        if (TakePrefix(rest, QLatin1String("Shift+")))
            modifiers |= Qt::SHIFT;
        else if (TakePrefix(rest, QLatin1String("Ctrl+")) || TakePrefix(rest, QLatin1String("^")))
            modifiers |= Qt::CTRL;
        else if (TakePrefix(rest, QLatin1String("Alt+")))
            modifiers |= Qt::ALT;
        else
            break;
    }
    const int key = KeyOfName(rest);
    return key == 0 ? 0 : (key | modifiers);
}

QString ShortCutToText(ShortCutValue shortCut)
{
    const QString name = NameOfKey(shortCut & ~kModifierMask);
    if (name.isEmpty())
        return QString();
    QString text;
    if (shortCut & Qt::SHIFT)
        text += QLatin1String("Shift+");
    if (shortCut & Qt::CTRL)
        text += QLatin1String("Ctrl+");
    if (shortCut & Qt::ALT)
        text += QLatin1String("Alt+");
    return text + name;
}
