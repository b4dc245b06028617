#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include "app/Unit1Ui.h"
#include "app/Userfunc.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setFont(DefaultUiFont());
    QMainWindow w;
    TKalvoranFormUi ui;
    ui.setupUi(&w);
    w.resize(720, 540);
    ui.RzPageControl1->setCurrentIndex(5);
    ui.RzPageControl2->setCurrentIndex(qEnvironmentVariableIntValue("PAGE"));
    w.show();
    return app.exec();
}
