#pragma once
// The font and colour slots of the settings as the widgets use them.
#include <QColor>
#include <QFont>
#include <QPalette>

#include "settings/Appearance.h"

// An empty name or a size below one point keeps that of base.
QFont FontOf(const FontRecord &record, const QFont &base);

// A plain colour as it stands; a system colour through the palette (window,
// window text, button face; any other system colour reads as the window
// background).
QColor ColorOf(TColor color, const QPalette &palette);
