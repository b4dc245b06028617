#pragma once
// The program's icon, from pictures of its scalable one in the resources.
#include <QIcon>
#include <QPixmap>

// The window icon, rendered at the usual sizes.
QIcon KalvoranIcon();
// size × size device-independent pixels, sharp at the given pixel ratio.
QPixmap KalvoranIconPixmap(int size, qreal devicePixelRatio = 1.0);
