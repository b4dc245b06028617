#pragma once
// The process entry: one copy per user, then the three windows in their
// order and the message loop.
#include <functional>

class QTranslator;

// The application's name, display name, desktop file name (Kalvoran.desktop)
// and window class; the menu entry's StartupWMClass names it too.
inline constexpr const char *kApplicationName = "Kalvoran";

// The application's name and desktop file name, set before any window.
void SetApplicationNames();

// Returns 0 after a normal run and -1 when another copy was already running
// (that copy has been asked to bring its window forward).
int KalvoranMain(int argc, char **argv);

// Runs body; an exception escaping it is shown in a message box and gives
// the exit code 0.
int RunGuarded(const std::function<int()> &body);

// Loads Qt's own Japanese texts (standard buttons, context menus, dialogs);
// false when the translation is not installed.
bool LoadQtTranslation(QTranslator &translator);
