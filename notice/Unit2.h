#pragma once
// The window "本日のお知らせ": today's notes, the moon and an OK button.
// Created once at program start after the main window, shown modally; every
// showing takes placement, colours, texts and the moon afresh.
#include <array>
#include <functional>

#include <QDialog>
#include <QMargins>

#include "calendar/Moonage.h"
#include "model/TodayNotice.h"

class PaintBox;
class QAction;
class QFrame;
class QPainter;
class QPlainTextEdit;
class QToolButton;
class TKalvoranForm;

class TTodayMsgForm : public QDialog {
    Q_OBJECT
public:
    // mainForm: the window whose options, today, fonts and colours the
    // notice shows; it must outlive this window.
    explicit TTodayMsgForm(TKalvoranForm *mainForm = nullptr);

    // Handlers, as the window's events call them.
    void FormShow();
    void FormClose();
    void FormResize();
    void HaderPaintBoxPaint(QPainter &canvas);
    void MoonPaintBoxPaint(QPainter &canvas);
    void CloseExecute();

    // Field k shows entry kind k; the texts keep CR LF line breaks.
    void SetNoteTexts(const NoticeTexts &texts);

    // Height of MoonPanel: its design height, or more when the four moon
    // lines of the window's font need it.
    int MoonPanelHeight() const;
    // Height one line of a note field takes in the note font.
    int NoteLineHeight() const;

    // Tests put their own closer here. It is called once the window is up
    // inside its modal loop and must close the window.
    std::function<void(TTodayMsgForm &)> ModalCloser;

    TKalvoranForm *MainForm = nullptr;

    PaintBox *HaderPaintBox = nullptr;
    QWidget *InfoPanel = nullptr;
    std::array<QFrame *, 4> MemPanels{};       // MemPanel1 .. MemPanel4
    std::array<QPlainTextEdit *, 4> InfMemos{}; // Inf1Memo .. Inf4Memo
    QWidget *MoonPanel = nullptr;
    PaintBox *MoonPaintBox = nullptr;
    QPlainTextEdit *MoonTextMemo = nullptr;
    QWidget *BottomPanel = nullptr;
    QFrame *LeftBevel = nullptr;
    QWidget *OkBtnPanel = nullptr;
    QToolButton *OkSpeedButton = nullptr;
    QFrame *RightBevel = nullptr;
    QAction *CloseAction = nullptr;
    QAction *EscAction = nullptr;

    // The moon at the moment of the current showing (the system clock).
    MoonInfo MoonNow;

    static constexpr int kHeaderHeight = 41;
    static constexpr int kInfoBorder = 6;
    static constexpr int kMemoBorder = 4;
    static constexpr int kMemoSpacer = 4;
    static constexpr int kMoonPanelHeight = 82;
    static constexpr int kMoonBorder = 8;
    static constexpr int kMoonBoxWidth = 73;
    static constexpr int kBottomHeight = 48;

    // The show handler runs before the window appears; done runs the close
    // handler however the window is closed.
    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ApplyPlacement();
    void ApplyColors();
    void FillMoonText();
    void FitMoonText();

    // The window frame as the desktop last drew it, so that stored outer
    // bounds come back as they were.
    QMargins FrameMargins;
    bool FrameKnown = false;
    // The stored outer bounds of this showing, applied with GuessedMargins
    // until the real frame is known.
    QRect StoredOuter;
    QMargins GuessedMargins;
    bool FramePending = false;
    void FitPlacementToFrame();
};
