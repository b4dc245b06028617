#pragma once
// Shortcut keys as the settings file and the shortcut page write them:
// "Shift+", "Ctrl+", "Alt+" (in this order) followed by one key name.
// A shortcut value is a Qt key code or-ed with Qt::SHIFT, Qt::CTRL and
// Qt::ALT, the int form of a QKeyCombination; 0 means no shortcut.
#include <QString>
#include <QStringList>

using ShortCutValue = int;

// The 63 key names in the order of the shortcut page's key list: A..Z,
// 0..9, F1..F12, Del, Ins, BkSp, PgUp, PgDn, Home, End, Left, Up, Right,
// Down, Tab, Esc, Enter, Space.
QStringList KeyNames();

// Qt key code of a key name (letter case ignored); 0 for no such name.
int KeyOfName(const QString &name);
// Key name of a Qt key code; empty for a key outside the list.
QString NameOfKey(int key);

// Prefixes are taken off the front in any order and letter case, "^"
// counting as "Ctrl+"; the rest must be one key name. Anything else,
// the empty text included, gives 0.
ShortCutValue TextToShortCut(const QString &text);
// Empty for 0 and for a key outside the list.
QString ShortCutToText(ShortCutValue shortCut);
