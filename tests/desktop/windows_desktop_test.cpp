// The program's windows as the window manager shows them: message box
// captions without the program's name, a dimming screen only where the
// desktop composites, and a second start bringing back a minimised notice.
#include <cstdlib>

#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include "DesktopTestUtil.h"
#include "app/AppEntry.h"
#include "app/SingleInstance.h"
#include "notice/ModalScr.h"
#include "notice/Unit2.h"

namespace {

using WindowsDesktopTest = DesktopTest;

// The title the window manager shows, as the window carries it.
QString WindowTitleOnDisplay(WId window)
{
    QByteArray output;
    if (!RunTool(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_NAME")},
                 &output))
        return QStringLiteral("<xprop failed>");
    const QString text = QString::fromUtf8(output).trimmed();
    const qsizetype quote = text.indexOf(QLatin1Char('"'));
    return quote < 0 ? text : text.mid(quote + 1).chopped(1);
}

TEST_F(WindowsDesktopTest, MessageBoxCaptionsAreTheFixedOnesAlone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "xprop is not installed";
    SetApplicationNames();
    for (const char *caption : {"エラー", "警告", "確認"}) {
        const auto box = MakeMessageBox(MessageKind::Error, QString::fromUtf8(caption),
                                        QStringLiteral("x"));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        EXPECT_EQ(WindowTitleOnDisplay(box->winId()), QString::fromUtf8(caption));
        box->hide();
    }
}

// Takes the compositing manager's selection of screen 0 while it lives, as
// a compositor does.
class FakeCompositor {
public:
    FakeCompositor()
    {
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray name("_NET_WM_CM_S0");
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
            nullptr);
        selection = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    ~FakeCompositor()
    {
        if (!connection)
            return;
        xcb_set_selection_owner(connection, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
    }

private:
    xcb_connection_t *connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t selection = XCB_ATOM_NONE;
};

TEST_F(WindowsDesktopTest, DimmingScreenOnlyWhereTheDesktopComposites)
{
    // openbox composites nothing: a translucent window would be solid black.
    ASSERT_FALSE(TModalScrForm::DesktopComposites());
    WriteIni(QStringLiteral("[Option]\nMsgModalScr=1\nMsgModalAlpha=128\n"));
    auto form = StartOnDesktop();
    TTodayMsgForm notice(form.get());
    TModalScrForm screen(form.get());
    form->TodayMsgForm = &notice;
    form->ModalScrForm = &screen;
    QList<bool> dimmed;
    notice.ModalCloser = [&](TTodayMsgForm &window) {
        dimmed.append(screen.isVisible());
        window.close();
    };
    form->TestMsgBtn->click();
    {
        const FakeCompositor compositor;
        ASSERT_TRUE(TModalScrForm::DesktopComposites());
        form->TestMsgBtn->click();
    }
    EXPECT_FALSE(TModalScrForm::DesktopComposites());
    EXPECT_EQ(dimmed, (QList<bool>{false, true}));
    form->TodayMsgForm = nullptr;
    form->ModalScrForm = nullptr;
    ASSERT_TRUE(form->close());
}

TEST_F(WindowsDesktopTest, SecondStartBringsBackAMinimisedNotice)
{
    auto form = StartOnDesktop();
    TTodayMsgForm notice(form.get());
    form->TodayMsgForm = &notice;
    notice.open(); // modal, as at start-up, without a loop of its own here
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
    notice.showMinimized();
    ASSERT_TRUE(WaitFor([&notice] { return notice.isMinimized(); }));
    BringToFront(form.get());
    EXPECT_TRUE(WaitFor([&notice] { return !notice.isMinimized() && notice.isActiveWindow(); }));
    notice.reject();
    form->TodayMsgForm = nullptr;
    ASSERT_TRUE(form->close());
}

} // namespace
