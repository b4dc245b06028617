#pragma once
// Opening and closing the desktop's input method from the program. Qt has no
// portable call for it; where the desktop offers a way (fcitx5 through its
// remote-control program), it is used, elsewhere nothing happens. Typing
// through the input method works in every editor regardless, by Qt's own
// input-method support.
#include <functional>

// Asks the desktop's input method to open (true) or close (false) for the
// focused editor. Returns false when no way to do so is known; then nothing
// changes. The request is sent without waiting for an answer.
bool SetInputMethodOpen(bool open);

// Replaces the way SetInputMethodOpen works (tests); returns the previous one.
// An empty function restores the desktop's way.
using InputMethodSwitcher = std::function<bool(bool open)>;
InputMethodSwitcher SetInputMethodSwitcher(InputMethodSwitcher switcher);
