#pragma once
// A desktop logout or `kill` sends SIGTERM (a closed terminal SIGHUP, Ctrl+C
// SIGINT). Ending the process there would drop every note typed since start,
// so these signals close the window the normal way, with its save.
class QWidget;

// Call once, after the main window exists.
void CloseOnTerminationSignals(QWidget *window);
