#pragma once
// What waits for a window's first paint. The program's start is timed up to
// its first pixels, so work the first window does not show is done after
// them (AfterFirstPaint). For the start-up benchmark: with
// KALVORAN_REPORT_FIRST_PAINT set in the environment, the program writes
// "first-paint" and a line break to its standard output once the main
// window has painted for the first time; without the variable nothing is
// watched or written.
#include <functional>

class QWidget;

// Runs action from the event loop once window has painted for the first
// time (at once from there when it already has).
void AfterFirstPaint(QWidget *window, std::function<void()> action);

void ReportFirstPaint(QWidget *window);
