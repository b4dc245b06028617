#pragma once
// The main window TKalvoranForm: start-up, first show and shutdown. It
// composes the controls and the core; the computation lives in the core.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QColor>
#include <QMainWindow>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

#include "app/Help.h"
#include "app/Unit1Ui.h"
#include "app/Userfunc.h"
#include "calendar/Holiday.h"
#include "calendar/Moonage.h"
#include "data/CalendarInfo.h"
#include "data/DataFileLock.h"
#include "data/FileRoles.h"
#include "data/ICalendarEvents.h"
#include "data/OtherCalendars.h"
#include "data/OnceMessageSink.h"
#include "data/MemoPages.h"
#include "data/MessageSink.h"
#include "data/ScheduleData.h"
#include "model/DayModel.h"
#include "model/Navigation.h"
#include "model/StatusBar.h"
#include "model/TodayNotice.h"
#include "model/WeekLayout.h"
#include "model/WheelSteps.h"
#include "options/ICalendarOpenDialog.h"
#include "options/TabStyle.h"
#include "settings/Appearance.h"
#include "sync/SyncRunner.h"
#include "sync/SyncSettings.h"
#include "views/MonthView.h"
#include "views/NoteEditor.h"

class KoyomiUnit;
class NoticeSound;
class PasswordStore;
class PaintBox;
class QPainter;
class TAction;
class QPlainTextEdit;
class QTimer;
class QTabBar;
class TModalScrForm;
class TTodayMsgForm;
class UsrIniFile;

// The text an input method is composing in the editor (not yet part of its
// text); empty when it composes nothing there.
QString ComposingText(const QPlainTextEdit *editor);

class TKalvoranForm : public QMainWindow, public MessageSink, public TKalvoranFormUi {
    Q_OBJECT
public:
    // executablePath: where the program lives; the settings file, the
    // default data and memo files and the old-calendar library are beside
    // it. Empty: the running executable. The create handler runs here.
    explicit TKalvoranForm(const QString &executablePath = QString(), QWidget *parent = nullptr);
    ~TKalvoranForm() override;

    // The settings file of an executable: its extension replaced by ".INI",
    // or ".INI" appended when it has none.
    static QString IniPathOf(const QString &executablePath);

    // Message boxes with the fixed captions (app/Userfunc.h).
    void ErrorMessage(const QString &text) override;
    void WarningMessage(const QString &text) override;
    void InfoMessage(const QString &text) override;
    bool ConfirmMessage(const QString &text) override;

    // Handlers of the window's life, in the order they run.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool &canClose);
    void FormClose();
    void FormDestroy();
    // Only when the process ends right after the window: the notes are left
    // to the system, which takes the memory back whole, instead of being
    // freed a line at a time (a million lines took longer than saving them).
    void LeaveNotesToProcessEnd();

    void CloseActionExecute();
    // Every change of the selected date goes through here: the model
    // rebuilds, the editors reload after a week change, the views repaint.
    void SelectDate(DateSerial serial);
    void WekSplitterMoved();
    // The row under the week: the week buttons and the kind tabs side by
    // side, or the tabs below the buttons when the page is too narrow.
    void LayoutWeekBottom();
    // Typing in a week editor changes its week cell at once and marks the
    // notes as modified; DataList follows at the next write-back.
    void WekMemoChange(int row);
    // The entry-kind tab: edits are stored under the old kind, then the
    // editors show the new one (read-only for the calendar information).
    void MemRzTabControlChange(int kind);
    // The week view's layout values; the seven editors one below the other,
    // a row each.
    void WekMemPanelResize();

    // Set by the process entry once the two windows exist.
    TTodayMsgForm *TodayMsgForm = nullptr;
    TModalScrForm *ModalScrForm = nullptr;

    bool MainShown = false;
    bool NoticePending = false;
    int32_t VersionNumber = 0;
    QString ExecutablePath;
    QString ExeDir; // without a trailing separator
    // The folder of the settings file and that of the default data and memo
    // files: ExeDir for a portable copy; for an installed program the user's
    // settings and data folders (LocateFiles).
    QString SettingsDir;
    QString UserDataDir;
    QString HelpFilePath;
    int16_t SpuitCursorIndex = 0;

    std::unique_ptr<UsrIniFile> IniFile;
    FontSlotArray FontSlots{};
    ColorSlotArray ColorSlots{};

    ScheduleData Data; // DataList and DataModified
    CalendarInfoList InfoList;
    QString DataFilePath;
    QString DataDirPath;
    QString BackupDirPath;
    QString InfoFilePath;
    // KindTabTitles, MemoFilePaths, MemoTitles and the three pages' texts.
    MemoPages Memo;

    std::unique_ptr<KoyomiUnit> KoyomiObj;
    std::unique_ptr<HolidayTable> Holidays;

    // The selected, previous and today's dates, the week row, MoonHour,
    // ForceRebuild and the 42 + 7 day records.
    DayModel Model;
    // NowHour .. NowMsec, LastMoonMinute, NowMoon and SelMoon of the status
    // bar's tick.
    StatusBarClock Clock;
    CountDateRec CountDate1;
    CountDateRec CountDate2;
    int32_t CellWidth = 0, CellHeight = 0;
    // WeekRowHeight, the week view's font heights and widths.
    WeekLayout WekLayout;

    // NoteEditors all (WeekNoteEditor).
    std::array<QPlainTextEdit *, 7> WeekEditors{};
    NoteEditor *WeekNoteEditor(int row) const
    {
        return static_cast<NoteEditor *>(WeekEditors[row]);
    }
    std::array<QPlainTextEdit *, 3> MemoEditors{}; // ToDoMemo1 .. ToDoMemo3
    bool WeekZoomed = false;

    // Month calendar, navigation and status bar
    // The rest of the grid geometry, set with CellWidth and CellHeight by
    // CalPanelResize.
    int32_t CellHalf = 0, CellQuarter = 0;
    MonthGridGeometry CalGeometry() const;
    MonthHeaderInput MonthHeader() const;
    MonthGridInput MonthGrid() const;
    CalDate SelectedDate() const;
    // Wires the calendar, the navigation commands and the status bar; run
    // once at the first show, before the first date selection.
    void ConnectMonthView();
    void ConnectNavigation();
    void CalPanelResize();
    void HeaderPaintBoxPaint(QPainter &canvas);
    void CalPaintBoxPaint(QPainter &canvas);
    void CalPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y,
                              bool doubleClick);
    // The movement actions; the sender's Tag is the step.
    void MoveBtnClick(TAction *sender);
    void NxtFulActionExecute();
    void NxtNewActionExecute();
    void InpDateActionExecute();
    void ChgDateExecute(TAction *sender);
    void CalPopupMenuPopup();
    void JumpPopupMenuPopup();
    void JumpPopupItemClick(QAction *item);
    void LayoutStatusBar();
    // sender null: the call after a date change, which recomputes the moon
    // readings and today at once.
    void Timer1Timer(QObject *sender = nullptr);
    // x in the pane's pixels.
    void RzStatusPane3DblClick(int x);
    bool MonthViewConnected = false;

    // Week view, memo pages and search
    // Signals of the week view, the memo pages and the search page.
    void ConnectWeekView();
    // Before the members go: the pages and the result list still signal
    // while the widgets are taken down.
    void DisconnectWeekView();
    // The seven day buttons, painted from WeekCells only.
    void WekBtnPaintBoxPaint(class QPainter &canvas);
    // Another day: selects it (the zoom follows); the selected day: the left
    // button zooms its editor to the whole panel or back.
    void WekBtnPaintBoxMouseDown(Qt::MouseButton button, int x, int y);
    // Before the kind changes: the edits go under the old kind.
    void MemRzTabControlChanging();
    void ChgMemoActionExecute(int kind);
    // Tag 0 week, 10..12 memo pages, 20 search; a hidden page stays hidden.
    void ChgTabActionExecute(int tag);
    void RzPageControl1Changing();
    void RzPageControl1Change();
    // With IME_AutoOn: entering a writable editor opens the input method,
    // leaving a memo page closes it.
    void WekMemoEnter(QPlainTextEdit *editor);
    void WekMemoExit(QPlainTextEdit *editor);
    // Focus and Enter keys of the editors, the search box and the result
    // list; true when the event was consumed.
    bool WeekViewEvent(QObject *watched, QEvent *event);
    void OptMemTitEditChange(int page);
    void TabStrEditChange(int kind);
    void RefMemo1BtnClick(int page);
    void StartFindActionExecute();
    void FindListBoxDblClick();
    void FindCopySelActionExecute();
    void FindCopyAllActionExecute();
    // Enabled states of StartFindAction, FindCopySelAction, FindCopyAllAction.
    void FindActionUpdate();
    // The memo file dialog: the chosen path, or empty when cancelled. Tests
    // put their own in place of the platform dialog.
    std::function<QString(const QString &title, const QString &folder, const QString &filter)>
        MemoFileDialog;
    int ZoomedRow = -1; // the editor filling WekMemPanel while WeekZoomed
    // Week editor row fills the week panel; the other six are hidden.
    void ShowZoomedEditor(int row);

    // Data files and folders (options page "データ")
    enum class FileChoice { Open, Save, Folder };
    // The dialogs of the data page and of the notes kept from a refused data
    // file: the chosen path, or empty when cancelled. Tests put their own in
    // place of the platform dialogs.
    std::function<QString(FileChoice mode, const QString &title, const QString &folder,
                          const QString &filter)>
        DataFileDialog;
    void ConnectDataPage();
    void RefDataBtnClick();
    void RefInfoBtnClick();
    void RefBackupBtnClick();
    // The Delete key clears the path; true when the key was consumed.
    bool OptInfFileEditKeyDown(int key);
    bool OptBackupDirEditKeyDown(int key);
    void UpdateSaveYearList();
    void DatSavActionUpdate();
    void DatSavExecute();
    void MergeBtnClick();
    // Notes typed over a refused data file: the user picks a file for them,
    // which becomes the data file. False when the user cancelled (the notes
    // then stay in memory only); true when saved or when there was nothing
    // to keep.
    bool KeepRefusedNotes();

    // Autosave, the close sequence and the guards of the files (SaveGuard.cpp)
    // Notes and memo pages are saved this long after typing pauses.
    static constexpr int kAutoSaveDelayMs = 3000;
    // and never sooner than this after the last autosave.
    static constexpr int kAutoSaveMinIntervalMs = 1000;
    QTimer *AutoSaveTimer = nullptr;
    DataFileLock DataLock;
    // Locks DataFilePath; another program holding it makes the notes
    // read-only (Data.ReadOnly), with a warning.
    void LockDataFile();
    // LockDataFile, then loads it; a large file only in part until
    // FinishNotesLoad (StartLoadDataFile).
    void OpenDataFile();
    // Data files from this size on are loaded in two steps at start.
    static constexpr qint64 kLoadInTwoStepsBytes = 1 << 20;
    // Ends a load in two steps and shows the notes it brought. Called after
    // the window's first pixels, and before anything the user does.
    void FinishNotesLoad();
    // Holds the user's first event until FinishNotesLoad (null: none pending).
    QObject *NotesLoadGate = nullptr;
    // The files of the roles other than the memo pages (Memo.OtherRoles).
    std::vector<RoleFile> MemoOtherRoles() const;
    // Every edit restarts the autosave delay.
    void ScheduleAutoSave();
    // The changed notes and memo pages, quietly: a failure is told once.
    // The notes are written on a thread of their own (StartAutoSave).
    void AutoSave();
    // The notes' autosave has ended: its outcome is taken over.
    void AutoSaveDone();
    QElapsedTimer LastAutoSave; // since the last autosave
    bool MemosAutoSaved = true; // the last autosave of the memo pages succeeded
    // What the autosave had to say since its last success: shown in
    // AutoSaveBar, never in a box that would take the keys the user types;
    // at close the saves tell their own failures in the message boxes and
    // the rest (a warning) is repeated there.
    struct AutoSaveNotice {
        MessageKind kind;
        QString text;
    };
    QList<AutoSaveNotice> AutoSaveNotices;
    void ShowAutoSaveNotice(MessageKind kind, const QString &text);
    // failuresOnly: after a save that succeeded, only the errors go.
    void ClearAutoSaveNotices(bool failuresOnly);
    void RefreshAutoSaveBar();

    // Input method composition
    // The note editor (week or memo page) showing text still being composed,
    // the focused one first; null when none is.
    QPlainTextEdit *ComposingEditor() const;
    // Finishes a composition in the editor and the day it was typed in: the
    // input method commits it, or the shown text is taken in as typed and
    // the input method forgets it. Runs before anything moves the editors to
    // other days, another kind or away, and before a modal message box.
    void CommitComposition();

    // Long notes in the week editors (views/WeekEditorFill.cpp)
    // Typing into a note longer than this is taken into its week cell at the
    // next write-back, not at every key.
    static constexpr qsizetype kLongNoteLength = 256 * 1024;
    // Gives week editor row its text and its read-only state. At the first
    // show the texts wait until the editors have their size, so that no note
    // is laid out for a size the editor never shows.
    void FillWeekEditor(int row, QString text, bool readOnly);
    void ApplyDeferredEditorTexts();
    struct EditorFill {
        QString text; // while deferred
        bool readOnly = false;
    };
    std::array<EditorFill, 7> EditorFills;
    // Rows whose typing is not yet in their week cell (a long note): taken
    // in by the model's TakeInHeldEdits before every write-back.
    std::array<bool, 7> HeldEditorTexts{};
    void TakeInHeldEditorTexts();
    bool EditorTextsDeferred = false;

    // Mouse wheel: a notch over the month grid turns a month (as the month
    // commands do), over the day buttons a week; towards the user is forward.
    void ConnectWheel();
    void CalPaintBoxMouseWheel(int angleDelta);
    void WekBtnPaintBoxMouseWheel(int angleDelta);
    WheelSteps CalWheel;
    WheelSteps WekWheel;

    // Keyboard and screen readers (views/KeyboardNavigation.cpp)
    // Focus policies, tab order, the keys of the painted boxes and the names
    // assistive technology reads; run once from the constructor.
    void ConnectKeyboard();
    // The keys the focused month grid or day buttons use, which no shortcut
    // takes from them there.
    bool PaintBoxUsesKey(const PaintBox *box, int key, Qt::KeyboardModifiers modifiers) const;
    // Arrows a day or a week, PageUp/PageDown a month (with Ctrl a year),
    // Home today, Enter into the day's editor, the menu key (Shift+F10) the
    // calendar menu at the selected day; true when the key was used.
    bool CalPaintBoxKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Up/Down/Home/End move WekFocusRow, Enter selects its day (on the
    // selected one: into its editor), Space as a left click, the menu key
    // as a right click and the menu.
    bool WekBtnPaintBoxKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // CalPopupMenu below the middle of an item of box (box pixels).
    void CalPopupMenuAt(QWidget *box, const QRect &item);
    // The selected day's week editor takes the focus, the week page shown.
    void FocusWeekEditor();
    // The focus is on the grid, the day buttons or a navigation button,
    // which keep it when the date changes.
    bool DateNavigationHasFocus() const;
    // The month cell of the selected day; -1 before the first selection.
    int SelectedCellIndex() const;
    // As a click on month cell n: another day is selected, the zoom follows.
    void SelectMonthCell(int n);
    // What a screen reader says for month cell n (model/AccessibleNames.h).
    QString MonthCellName(int n) const;
    // Day button row's rectangle in WekBtnPaintBox.
    QRect WeekButtonRect(int row) const;
    // After the model changed: the heading, the grid and the day buttons
    // repaint, their names follow.
    void CalendarViewsChanged();
    void UpdateAccessibleNames();
    int WekFocusRow = 0; // the day button the keyboard is on, 0..6

    // Window placement
    // The outer bounds (frame included) of the settings file, kept fully
    // visible, applied before the first show. The frame is known only once
    // the desktop has framed the window; then the client area is made the
    // bounds less the frame.
    void ApplyPlacement();
    void WatchPlacement();
    void PlacementEvent(QEvent *event);
    void FitPlacementToFrame();
    // The outer bounds of the normal state, for the settings file.
    QRect OuterNormalBounds() const;
    QRect StoredBounds;      // outer bounds as applied
    QMargins PlacementFrame; // the frame measured when they were fitted
    bool PlacementPending = false; // applied, frame not yet known

    // Today's notice
    // The command, the test button and the sound chooser; run once from the
    // constructor.
    void ConnectNotice();
    // sender null: the start-up path, with the conditions, the once-a-day
    // rule, the sound and the log. With a sender (the command): shown at
    // once, silently, the log untouched.
    void TodayMsgActionExecute(QObject *sender = nullptr);
    // Plays the sound if asked, shows the notice modally (over the dimming
    // screen when enabled, once the window is on screen) and returns when
    // it has closed.
    void ShowTodayNotice(bool withSound);
    void TestMsgBtnClick();
    void RefSndBtnClick();
    // Today's texts of the four kinds, line breaks as CR LF.
    NoticeTexts NoticeFieldTexts() const;
    NoticeOptions NoticeOptionsOf() const;
    // The sound file dialog: the chosen path, or empty when cancelled. Tests
    // put their own in place of the platform dialog.
    std::function<QString(const QString &title, const QString &folder, const QString &filter)>
        SoundFileDialog;
    // Starts a sound and returns at once; tests record the paths instead.
    std::function<void(const QString &path)> NoticeSoundPlayer;
    NoticeSound *Sound = nullptr;

    // Options and shortcuts
    // Applies an option change at once: moon hour, count dates, week start,
    // the old-calendar line, marks; the model rebuilds and the views repaint.
    // Inert unless the window is visible and OptSheet is the active page.
    // sender: the control that changed; null from the other option buttons.
    void OptionChanged(QObject *sender = nullptr);
    // The 22 controls whose change runs OptionChanged.
    QList<QWidget *> OptionChangeControls() const;
    // A count-date field reports a keystroke: a date that cannot be is not
    // yet emptied (judged at Enter or when the field is left).
    bool CountDateTyping = false;
    void ConnectOptionPages();
    void DisconnectOptionPages();
    // Tab styles. The tab bar of RzPageControl1 and MemRzTabControl paint
    // their tabs through these; each is owned by its tab bar.
    TabShapeStyle *PageTabStyle = nullptr;
    TabShapeStyle *KindTabStyle = nullptr;
    QTabBar *PageTabBar() const;
    void CreateTabStyles();
    // Fills both style lists, selects the stored styles (out of range: the
    // defaults) and applies them.
    void FillTabStyleBoxes();
    void TabStyle1ComboBoxChange();
    void TabStyle2ComboBoxChange();
    // Fill, selected and outline colours of the tabs and the previews, from
    // the colour slots and the page control's palette; ApplyColor calls
    // ApplyTabColors after changing them.
    TabColors TabPaintColors() const;
    void ApplyTabColors();
    // The shortcut page. Changes take effect at once and reach [ShortCut]
    // at close.
    void ConnectShortCutPage();
    void DisconnectShortCutPage();
    void FillShortCutPage();
    // The action of the selected row of ShortCutList; null for none.
    TAction *ShortCutRowAction() const;
    void CategoryComboBoxChange();
    void ShortCutListClick();
    void SKChgBtnClick();
    void ClrBtnClick();

    // Where the dialogs of files the user keeps apart from the notes (an
    // iCalendar file, a colour set) open: the user's documents folder, or the
    // home folder when there is none.
    static QString DocumentsFolder();

    // iCalendar export and import (options page データ, and .ics files
    // opened from the desktop)
    void ConnectICalendarButtons();
    // Week edits first, then the notes to the chosen file.
    void ICalExportBtnClick();
    // The file chosen goes to OpenICalendarFile.
    void ICalImportBtnClick();
    // Asks what to do with an iCalendar file (into the notes, up to which
    // day open-ended series go; as another calendar; nothing) and does it.
    void OpenICalendarFile(const QString &path);
    // The import into the notes, worked out on a thread of its own behind a
    // progress dialog that can cancel; the views rebuild whatever page is in
    // front. True when notes changed.
    bool ImportICalendarIntoNotes(const QString &path, const CalDate &horizon);
    // The model rebuilt from the notes and the views repainted (what an
    // option change does, also while another page is in front).
    void RebuildDayModel();
    // The question of OpenICalendarFile: tests put their own in place of the
    // dialog; it may change the horizon.
    std::function<ICalendarChoice(const QString &path, CalDate &horizon)> ICalChoiceDialog;
    // Called when an import's work has started (tests cancel it from here).
    std::function<void(WorkProgress &progress)> ICalImportStarted;
    // The import running now; null when none is.
    std::shared_ptr<WorkProgress> ICalImportProgress;
    // The program's own files by role (data, memo pages, calendar
    // information, settings, the data file's companions and lock, and their
    // copies in the backup folder): never an export target.
    std::vector<RoleFile> OwnFileRoles() const;
    // The iCalendar file dialogs (save: the export's): the chosen path, or
    // empty when cancelled. Tests put their own in place of the platform dialog.
    std::function<QString(bool save, const QString &title, const QString &folder,
                          const QString &filter)>
        ICalFileDialog;

    // Sync with a CalDAV server (app/SyncControl.cpp). Network work runs on
    // the sync thread; its results are applied here between keystrokes.
    // The page, the status pane, the timers and the password store; from
    // the constructor.
    void ConnectSync();
    // Fills the page from the settings file (first show).
    void FillSyncPage();
    // The settings as the page holds them.
    SyncSettings SyncSettingsOfPage() const;
    // Once the window is on screen: the password (keyring, or asked once
    // per run), then the first sync.
    void StartSyncAtShow();
    // Starts a sync unless one runs (then another follows it). manual: the
    // user asked for it, so questions may be asked.
    void StartSync(bool manual, DeletePolicy policy = DeletePolicy::Apply, bool confirmed = false);
    void SyncFinished(const SyncJobResult &result, bool manual);
    // Applies the waiting result unless text is being composed (then a
    // little later).
    void ApplySyncResult();
    void SyncNowBtnClick();
    void SyncFindBtnClick();
    void SyncSubAddBtnClick();
    void SyncSubDelBtnClick();
    // After an autosave: a sync follows when notes changed since the last.
    void SyncAfterSave();
    // Before the data file is switched: a running sync's result is dropped.
    void SyncLeaveDataFile();
    // After a data file was loaded: its state comes with it.
    void SyncDataFileLoaded();
    // After the data file was saved with the notes this state goes with.
    void SyncStateSaved(const QByteArray &state);
    // The sync state that goes with the data file.
    QByteArray SyncStateBytes() const;
    void SetSyncStateBytes(const QByteArray &bytes);
    bool SyncPossible() const;
    DavAccount SyncAccount() const;
    enum class SyncPane { Off, Done, Running, Offline, Attention };
    void ShowSyncPane(SyncPane state, const QString &detail = QString());
    SyncPane SyncPaneState = SyncPane::Off;
    QString SyncPaneText() const;
    std::unique_ptr<SyncRunner> Syncer;
    std::unique_ptr<PasswordStore> Passwords;
    QTimer *SyncTimer = nullptr;      // every Interval minutes
    QTimer *SyncSoonTimer = nullptr;  // after an autosave, or again after a failure
    QTimer *SyncApplyTimer = nullptr; // a result waiting for a composition to end
    quint64 SyncGeneration = 0;       // the data file the state belongs to
    bool SyncQueued = false;          // another sync after the running one
    bool SyncQueuedManual = false;
    std::optional<std::pair<SyncJobResult, bool>> SyncWaiting;
    QString SyncPassword;             // this run's password; memory only
    bool SyncPasswordKnown = false;
    int SyncFailures = 0;             // in a row, for the back-off
    QDateTime SyncLastDone;
    QList<CalendarChoice> SyncFound;  // the last search for calendars
    QList<SyncedLook> SyncLooks;      // as the user chose the sync's calendars to be shown
    bool SyncNamesAsked = false;      // the calendars' names asked again in this run
    QByteArray SyncStateHeld;         // the state of the data file in memory
    QByteArray SyncStateSaving;       // the state taken with the notes of a running autosave
    QHash<QString, QString> SyncPins; // certificates the user accepted: host:port -> SHA-256
    bool SyncEditsSince = false;      // notes edited since the last sync started
    // Dialogs and notices; tests put their own. A notice never takes the
    // focus from the typing.
    std::function<std::optional<QString>(const QString &prompt)> SyncPasswordDialog;
    std::function<QString()> SyncSubscriptionDialog;
    std::function<void(const QString &)> SyncNotice;
    // Other calendars shown beside the notes (data/OtherCalendars.h): their
    // lines join the calendar information, their mark the month cells.
    OtherCalendars Others;
    QString OtherCalendarsDir; // the copies of added files, beside the settings file
    // After the layer changed (a calendar added, updated, removed, shown or
    // hidden, recoloured; or filled by a sync): the list on the data page,
    // the day model and the views anew.
    void OtherCalendarsChanged();
    void ConnectOtherCalendarsPage();
    void FillOtherCalendarList();
    void EnableOtherCalendarButtons(int row);
    // Adds the iCalendar file as another calendar (or updates the one added
    // from it before) and says so; false after a message.
    bool AddOtherCalendarFile(const QString &path);
    void AddOtherCalBtnClick();
    void OtherCalColorBtnClick();
    void DelOtherCalBtnClick();
    // The colour of a calendar's mark.
    QColor OtherCalendarColor(const OtherCalendar &calendar) const;

    // Help and version page
    // Every help request: the contents always may open; the context topic
    // not when a command holds the plain F1 key.
    bool FormHelp(HelpCommand command);
    void HelpActionExecute();
    // The help key: the topic of the focused area or of the nearest
    // enclosing one that has a help context.
    void HelpKeyPressed(QWidget *focused);
    void ShowHelp(const QUrl &address);
    // Icon, version and the maker's page (hidden when the address is empty).
    void ShowVersionPage(const QString &address = MakerPageAddress());
    void UrlLabelClick();
    // Help contexts of the areas, the help command and the help key.
    void ConnectHelp();
    THelpForm *HelpForm = nullptr; // made when help first opens
    // Where it opens: as last closed ([Help] in the settings), else beside
    // the main window or over it.
    void PlaceHelpWindow();
    QString MakerPage;
    // Opens a web address in the desktop's browser; tests put their own.
    std::function<void(const QUrl &)> OpenUrl;

    // Appearance: colours, eyedropper and fonts
    // Stores value in ColorSlots[index] (index -1: stores nothing) and brings
    // the window, both tab controls, the glyphs, the memo pages, the result
    // list and the status bar up to date.
    void ApplyColor(int32_t index, TColor value);
    // The status bar's colours live in its style sheet, which its labels obey.
    void ApplyStatusBarColors();
    // The option pages: OptionFont in its own colour on the platform's
    // background, whatever the window's colours are.
    void ApplyOptionPagesFont();
    // Wires the colour and font pages; run once at the first show.
    void ConnectAppearancePage();
    void OptColListBoxDrawItem(QPainter &canvas, int row, bool selected, const QRect &rect);
    void OptFontListBoxDrawItem(QPainter &canvas, int row, bool selected, const QRect &rect);
    void RefColBtnClick();
    void SpuitImageMouseDown(Qt::MouseButton button);
    void SpuitTimerTimer();
    void SpuitImageMouseUp();
    void InpColBtnClick();
    void ExpColBtnClick();
    void RefFontBtnClick();
    // The font rows' names for assistive technology: caption, size, face.
    void UpdateFontListNames();
    // The dialogs of these pages; tests put their own in place of the
    // platform's. nullopt or an empty path: cancelled.
    std::function<std::optional<TColor>(TColor current)> ColorChooser;
    std::function<std::optional<FontRecord>(const FontRecord &current)> FontChooser;
    struct ColorFileRequest {
        bool save = false; // a save dialog, which asks before replacing a file
        QString title;
        QString filter;
        QString defaultSuffix;
        QString folder;
        QString fileName;
    };
    std::function<QString(const ColorFileRequest &request)> ColorFileDialog;
    // ColorFileDialog when set, else the platform's; empty when cancelled.
    QString ChooseColorFile(const ColorFileRequest &request);
    // On Wayland the desktop portal picks the colour; without it the
    // eyedropper is hidden.
    bool SpuitByPortal = false;
    // The last colour the eyedropper read while held.
    std::optional<QColor> SpuitSample;

signals:
    // The window has closed for good; the message loop may end.
    void Closed();

protected:
    // The show handler runs before the window first appears, as a form's
    // show event does.
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_INVOKABLE void DeferredStartup();

    void ReadShortCuts();
    void WriteSettings();
    // The close-time save of the notes and every memo page, each attempted
    // on its own, telling sink; false when any failed.
    bool SaveNotes(MessageSink &sink);
    // Wires the autosave and removes what killed saves left behind.
    void ConnectSaveGuard();
    std::unique_ptr<MessageSink> AutoSaveBarSink;
    std::unique_ptr<OnceMessageSink> AutoSaveSink;
    void ReadCountDate(const QString &key, CountDateRec &date, QLineEdit *yearEdit,
                       QLineEdit *monthEdit, QLineEdit *dayEdit, QAction *menuItem,
                       const char *actionName);
    QString CountDateText(const CountDateRec &date) const;
    TextSaveOptions SaveOptions() const;
    QString Padded(const QString &caption) const;
    QString ChooseDataPageFile(FileChoice mode, const QString &title, const QString &folder);
    // Asks for a file and saves the notes there until that works or the user
    // cancels (false); the file becomes the data file.
    bool SaveNotesElsewhere();
    // The chosen path serves another role already: told, and true.
    bool RefuseRoleClash(const QString &path, FileRole role);
    // After the notes went to a new data file: the memo pages' role list,
    // the lock, the path field and the archive command follow.
    void DataFilePathChanged();

    void SpuitPortalPick();
    void LoadWeekEditors();
    void FillWeekEditors(std::array<QString, 7> texts);
    bool WeekEditorReadOnly(int row) const;
    // LoadWeekEditors where a text differs from what the editors were given
    // (shown); otherwise only their read-only state follows.
    void ReloadChangedWeekEditors(const std::array<QString, 7> &shown);
    void ShowMemoPage(int page);

    bool ShowHandled = false;
    bool LoadingEditors = false; // text set by the program is no edit
};
