// The yardstick of the start-up figures: the least a Qt Widgets program
// does before its first pixels (the application object, the platform and
// font plugins, one window with one label of Japanese text), at the size of
// Kalvoran's window. startup_bench and scripts/outside_timing.sh start it
// beside the program and report the program's start as a ratio to it, so
// that the figure means the same on any machine and under any load.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "app/FirstPaintReport.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kalvoran"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("週間予定　今日の予定はありません"), &window));
    window.resize(720, 540);
    ReportFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
