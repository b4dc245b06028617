#pragma once
// The dimming screen: a borderless black window laid over the main window
// while today's notice is open. It never takes input.
#include <functional>

#include <QWidget>

class TKalvoranForm;

class TModalScrForm : public QWidget {
    Q_OBJECT
public:
    // mainForm: the window to cover; it must outlive this window.
    explicit TModalScrForm(TKalvoranForm *mainForm = nullptr);

    // 0 (invisible) .. 255 (solid black); set before each showing.
    void SetOpacity(int alpha);

    // A translucent window is only translucent where the desktop composites
    // (a compositing manager owns _NET_WM_CM_S<screen> on X11; Wayland
    // always does). Elsewhere the screen would be solid black and the main
    // window would vanish behind it: it is then not shown at all.
    static bool DesktopComposites();
    // What Dimmable asks; tests put their own answer here.
    std::function<bool()> Composites = &TModalScrForm::DesktopComposites;
    bool Dimmable() const { return Composites && Composites(); }
    int Opacity() const { return Alpha; }

    // Handlers, as the window's events call them.
    void FormShow();
    void FormActivate();

    TKalvoranForm *MainForm = nullptr;

    // Takes its bounds before it appears.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int Alpha = 0;
};
