// The floor under the program's start: the widgets its first window shows,
// in the same font, and nothing else (no settings, no files, no calendar, no
// hidden pages). A month grid and a heading painted with numbers and marks,
// six tool buttons, a tab widget whose week page holds the day buttons with
// the selected day in bold, seven note editors (empty, as at a start without
// notes), three buttons and four kind tabs, and a status bar with three
// panes. The outside timing and startup_bench start it beside the bare
// window: whatever the program does, its start cannot be faster than this.
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FirstPaintReport.h"

namespace {

enum class Shape { Month, Heading, WeekButtons };

class PaintedBox : public QWidget {
public:
    PaintedBox(Shape shape, QWidget *parent) : QWidget(parent), shape_(shape) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont font = this->font();
        const auto sized = [&painter, &font](int pixels, bool bold = false) {
            font.setPixelSize(pixels);
            font.setBold(bold);
            painter.setFont(font);
        };
        switch (shape_) {
        case Shape::Month:
            for (int day = 1; day <= 31; ++day) {
                const int x = 4 + (day + 2) % 7 * 32;
                const int y = 20 + (day + 2) / 7 * 36;
                sized(16);
                painter.drawText(x, y, QString::number(day));
                sized(8);
                painter.drawText(x, y + 12, QStringLiteral("●★"));
            }
            break;
        case Shape::Heading:
            sized(22);
            painter.drawText(8, 30, QStringLiteral("2026年12月"));
            sized(12);
            painter.drawText(8, 52, QStringLiteral("日　月　火　水　木　金　土"));
            break;
        case Shape::WeekButtons: {
            const QString names = QStringLiteral("日月火水木金土");
            for (int row = 0; row < 7; ++row) {
                sized(12, row == 2);
                painter.drawText(8, 24 + row * 56, names.mid(row, 1));
                sized(20, row == 2);
                painter.drawText(40, 24 + row * 56, QString::number(13 + row));
            }
            break;
        }
        }
    }

private:
    Shape shape_;
};

void AddButtons(QBoxLayout *layout, QWidget *parent, std::initializer_list<const char *> texts)
{
    for (const char *text : texts) {
        auto *button = new QToolButton(parent);
        button->setText(QString::fromUtf8(text));
        layout->addWidget(button);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's font, chosen as the program chooses it.
    QFont uiFont = QApplication::font();
    const QString cjk = QStringLiteral("Noto Sans CJK JP");
    if (QFontDatabase::families().contains(cjk))
        uiFont.setFamily(cjk);
    QApplication::setFont(uiFont);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kalvoran"));
    auto *sides = new QSplitter(&window);

    auto *calendar = new QWidget(sides);
    auto *calendarLayout = new QVBoxLayout(calendar);
    auto *heading = new PaintedBox(Shape::Heading, calendar);
    heading->setFixedHeight(60);
    calendarLayout->addWidget(heading);
    calendarLayout->addWidget(new PaintedBox(Shape::Month, calendar), 1);
    auto *navigation = new QWidget(calendar);
    AddButtons(new QHBoxLayout(navigation), navigation, {"?", "<<", "<", "■", ">", ">>"});
    calendarLayout->addWidget(navigation);

    auto *pages = new QTabWidget(sides);
    auto *week = new QWidget(pages);
    auto *weekLayout = new QVBoxLayout(week);
    auto *weekSides = new QSplitter(week);
    new PaintedBox(Shape::WeekButtons, weekSides);
    auto *editors = new QWidget(weekSides);
    auto *editorLayout = new QVBoxLayout(editors);
    for (int day = 0; day < 7; ++day) {
        auto *editor = new QPlainTextEdit(editors);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The window keeps the program's size, whatever the editors' wish.
        editor->setMinimumHeight(1);
        editorLayout->addWidget(editor);
    }
    weekLayout->addWidget(weekSides, 1);
    auto *weekBottom = new QWidget(week);
    auto *weekBottomLayout = new QHBoxLayout(weekBottom);
    AddButtons(weekBottomLayout, weekBottom, {"<", "■", ">"});
    auto *kinds = new QTabBar(weekBottom);
    kinds->setShape(QTabBar::RoundedSouth);
    for (const char *kind : {"予定1", "予定2", "記念日", "暦"})
        kinds->addTab(QString::fromUtf8(kind));
    weekBottomLayout->addWidget(kinds);
    weekLayout->addWidget(weekBottom);
    pages->addTab(week, QStringLiteral("週間予定"));
    for (const char *page : {"メモ", "検索", "設定"})
        pages->addTab(new QWidget, QString::fromUtf8(page));
    window.setCentralWidget(sides);

    auto *status = new QStatusBar(&window);
    for (const char *pane : {"2026/12/18(金)", "旧11月9日 友引", "12:00:00"})
        status->addWidget(new QLabel(QString::fromUtf8(pane)));
    window.setStatusBar(status);

    window.resize(720, 540);
    ReportFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
