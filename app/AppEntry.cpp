#include "app/AppEntry.h"

#include <exception>

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/AppIcon.h"
#include "app/FirstPaintReport.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/Unit1.h"
#include "app/Userfunc.h"
#include "notice/ModalScr.h"
#include "notice/Unit2.h"

namespace {

// Shows what a handler let escape and keeps the message loop running, as
// the application object of a form-based program does.
class KalvoranApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            ShowException(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            ShowException(QString());
        }
        return false;
    }
};

} // namespace

int RunGuarded(const std::function<int()> &body)
{
    try {
        return body();
    } catch (const std::exception &error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    return 0;
}

void SetApplicationNames()
{
    // The name is also the window class (WM_CLASS on X11) and, with the
    // desktop file name, what lets the desktop group the window with its
    // menu entry. No display name: Qt would append it to every window
    // title, and the message boxes' captions are "エラー", "警告" and "確認"
    // exactly.
    const QString name = QLatin1String(kApplicationName);
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(name);
}

bool LoadQtTranslation(QTranslator &translator)
{
    // The program speaks Japanese whatever the desktop's language, so Qt's
    // own buttons, menus and dialogs do as well.
    return translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                           QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

int KalvoranMain(int argc, char **argv)
{
    KalvoranApplication app(argc, argv);
    SetApplicationNames();
    QTranslator qtTranslator;
    if (LoadQtTranslation(qtTranslator))
        QCoreApplication::installTranslator(&qtTranslator);

    // Tests run copies side by side, each set with a folder of its own.
    QString lockFolder = qEnvironmentVariable("KALVORAN_LOCK_DIR");
    if (lockFolder.isEmpty())
        lockFolder = InstanceGuard::DefaultFolder();
    // A file named on the command line (the desktop opens .ics files so):
    // the running copy is asked to open it, or this one does once it runs.
    QString openPath;
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        if (!argument.startsWith(QLatin1Char('-'))) {
            openPath = QFileInfo(argument).absoluteFilePath();
            break;
        }
    InstanceGuard guard(lockFolder);
    if (!guard.TryAcquire()) {
        guard.AskRunningCopy(2000, openPath);
        return -1;
    }

    return RunGuarded([&guard, &openPath] {
        QApplication::setFont(DefaultUiFont());
        TKalvoranForm form;
        TTodayMsgForm todayMsgForm(&form);
        TModalScrForm modalScrForm(&form);
        form.TodayMsgForm = &todayMsgForm;
        form.ModalScrForm = &modalScrForm;
        guard.Listen([&form] { BringToFront(&form); },
                     [&form](const QString &path) { form.OpenICalendarFile(path); });
        CloseOnTerminationSignals(&form);
        QObject::connect(&form, &TKalvoranForm::Closed, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        ReportFirstPaint(&form);
        // Its pictures are read after the window's first pixels.
        AfterFirstPaint(&form, [] { QGuiApplication::setWindowIcon(KalvoranIcon()); });
        form.show();
        if (!openPath.isEmpty())
            QTimer::singleShot(0, &form, [&form, openPath] { form.OpenICalendarFile(openPath); });
        QApplication::exec();
        form.LeaveNotesToProcessEnd();
        return 0;
    });
}
