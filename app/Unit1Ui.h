#pragma once
// The control tree of the main window, named as the program's documents
// name its controls. setupUi builds it; the window adds the behaviour.
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;
class FindResultList;
class PaintBox;
class TActionList;
class TabStyleComboBox;

class TKalvoranFormUi {
public:
    void setupUi(QMainWindow *form);

    TActionList *ActionList1 = nullptr;
    QTimer *Timer1 = nullptr;

    // Left side: the month calendar.
    QSplitter *MainSplitter = nullptr;
    QWidget *CalPanel = nullptr;
    PaintBox *HeaderPaintBox = nullptr;
    PaintBox *CalPaintBox = nullptr;
    QWidget *CalBottomPanel = nullptr;
    QToolButton *HelpButton = nullptr;
    QToolButton *BefYearBtn = nullptr;
    QToolButton *BefMonBtn = nullptr;
    QToolButton *TodayBtn = nullptr;
    QToolButton *NxtMonBtn = nullptr;
    QToolButton *NxtYearBtn = nullptr;

    // Right side: the pages.
    QTabWidget *RzPageControl1 = nullptr;
    QWidget *WeekSheet = nullptr;
    QWidget *Memo1Sheet = nullptr;
    QWidget *Memo2Sheet = nullptr;
    QWidget *Memo3Sheet = nullptr;
    QWidget *FindSheet = nullptr;
    QWidget *OptSheet = nullptr;

    // Week page.
    QWidget *WekPanel = nullptr;
    QSplitter *WekSplitter = nullptr;
    PaintBox *WekBtnPaintBox = nullptr;
    QWidget *WekMemPanel = nullptr;
    QWidget *WekBottomPanel = nullptr;
    QWidget *WekNavPanel = nullptr;
    QToolButton *BefWekBtn = nullptr;
    QToolButton *TodayBtn2 = nullptr;
    QToolButton *NxtWekBtn = nullptr;
    QWidget *WebTabPanel = nullptr;
    QTabBar *MemRzTabControl = nullptr;

    // Memo pages.
    QPlainTextEdit *ToDoMemo1 = nullptr;
    QPlainTextEdit *ToDoMemo2 = nullptr;
    QPlainTextEdit *ToDoMemo3 = nullptr;

    // Search page.
    QLabel *FindWdLabel = nullptr;
    QComboBox *FindStrComboBox = nullptr;
    QPushButton *FindBtn = nullptr;
    FindResultList *FindListBox = nullptr;
    QMenu *FindPopupMenu = nullptr;
    QAction *FindCopySelItem = nullptr;
    QAction *FindCopyAllItem = nullptr;

    // Option pages.
    QTabWidget *RzPageControl2 = nullptr;
    QWidget *Opt1TabSheet = nullptr; // データ
    QWidget *Opt2TabSheet = nullptr; // 配色
    QWidget *Opt3TabSheet = nullptr; // フォント
    QWidget *Opt4TabSheet = nullptr; // お知らせ
    QWidget *Opt5TabSheet = nullptr; // その他
    QWidget *Opt6TabSheet = nullptr; // ショートカット
    QGroupBox *SyncGroupBox = nullptr; // 同期, on the data page
    QWidget *VersionTabSheet = nullptr;

    // データ
    QGroupBox *DatFilGroupBox = nullptr;
    QLineEdit *OptDatFileEdit = nullptr;
    QPushButton *RefDataBtn = nullptr;
    QCheckBox *SaveUtf8CheckBox = nullptr;
    QComboBox *SavYearComboBox = nullptr;
    QPushButton *DatSavBtn = nullptr;
    QPushButton *MergeBtn = nullptr;
    // iCalendar export and import, beside MergeBtn.
    QPushButton *ICalExportBtn = nullptr;
    QPushButton *ICalImportBtn = nullptr;
    QGroupBox *InfFilBox3 = nullptr;
    QLineEdit *OptInfFileEdit = nullptr;
    QPushButton *RefInfoBtn = nullptr;
    QGroupBox *BackupGroupBox = nullptr;
    QLineEdit *OptBackupDirEdit = nullptr;
    QPushButton *RefBackupBtn = nullptr;
    QGroupBox *MemFilGroupBox = nullptr;
    std::array<QLineEdit *, 3> OptMemTitEdits{};  // OptMemTit1Edit .. OptMemTit3Edit
    std::array<QLineEdit *, 3> OptMemFileEdits{}; // OptMemFile1Edit .. OptMemFile3Edit
    std::array<QPushButton *, 3> RefMemoBtns{};   // RefMemo1Btn .. RefMemo3Btn
    // Other calendars shown beside the notes: name, colour and shown or not.
    QGroupBox *OtherCalGroupBox = nullptr;
    QListWidget *OtherCalListBox = nullptr;
    QPushButton *AddOtherCalBtn = nullptr;
    QPushButton *OtherCalColorBtn = nullptr;
    QPushButton *DelOtherCalBtn = nullptr;

    // 配色
    QListWidget *OptColListBox = nullptr;
    QPushButton *RefColBtn = nullptr;
    QFrame *SpuitPanel = nullptr;
    QLabel *SpuitImage = nullptr;
    QTimer *SpuitTimer = nullptr;
    QPushButton *InpColBtn = nullptr;
    QPushButton *ExpColBtn = nullptr;

    // フォント
    QListWidget *OptFontListBox = nullptr;
    QPushButton *RefFontBtn = nullptr;

    // お知らせ
    QCheckBox *MsgShowCheckBox = nullptr;
    QCheckBox *OnceCheckBox = nullptr;
    QCheckBox *Chk1CheckBox = nullptr;
    QCheckBox *Chk2CheckBox = nullptr;
    QCheckBox *Chk3CheckBox = nullptr;
    QCheckBox *Chk4CheckBox = nullptr;
    QCheckBox *NoChkCheckBox = nullptr;
    QLineEdit *MsgSoundEdit = nullptr;
    QPushButton *RefSndBtn = nullptr;
    QCheckBox *FitMsgCheckBox = nullptr;
    QCheckBox *ModalScrCheckBox = nullptr;
    QLineEdit *ModalAlphaEdit = nullptr;
    QPushButton *TestMsgBtn = nullptr;

    // その他
    QLineEdit *Mark1Edit = nullptr;
    QLineEdit *Mark2Edit = nullptr;
    QLineEdit *Mark3Edit = nullptr;
    QLineEdit *Mark4Edit = nullptr; // the other calendars' mark
    QGroupBox *WebTabGroupBox = nullptr;
    std::array<QLineEdit *, 4> TabStrEdits{}; // TabStr1Edit .. TabStr4Edit
    TabStyleComboBox *TabStyle1ComboBox = nullptr;
    TabStyleComboBox *TabStyle2ComboBox = nullptr;
    QLineEdit *CntYear1Edit = nullptr;
    QLineEdit *CntMon1Edit = nullptr;
    QLineEdit *CntDay1Edit = nullptr;
    QLineEdit *CntYear2Edit = nullptr;
    QLineEdit *CntMon2Edit = nullptr;
    QLineEdit *CntDay2Edit = nullptr;
    QCheckBox *CntCurPosCheckBox = nullptr;
    QComboBox *StrWkComboBox = nullptr;
    QComboBox *MonTimComboBox = nullptr;
    QCheckBox *SttMoonInfCheckBox = nullptr;
    QCheckBox *KoyomiCheckBox = nullptr;
    QCheckBox *IMECheckBox = nullptr;

    // ショートカット
    QComboBox *CategoryComboBox = nullptr;
    QListWidget *ShortCutList = nullptr;
    QComboBox *KeyComboBox = nullptr;
    QCheckBox *ShiftCheckBox = nullptr;
    QCheckBox *CtrlCheckBox = nullptr;
    QCheckBox *AltCheckBox = nullptr;
    QPushButton *SKChgBtn = nullptr;
    QPushButton *ClrBtn = nullptr;

    // 同期
    QCheckBox *SyncEnabledCheckBox = nullptr;
    QLineEdit *SyncUrlEdit = nullptr;          // the calendar (or the server to search)
    QPushButton *SyncFindBtn = nullptr;        // searches the server's calendars
    QComboBox *SyncCalendarComboBox = nullptr; // the calendars found; the chosen one goes to SyncUrlEdit
    QLineEdit *SyncUserEdit = nullptr;
    QLineEdit *SyncPasswordEdit = nullptr;     // never filled from the keyring
    QSpinBox *SyncIntervalSpinBox = nullptr;   // minutes; 0: only by hand
    QListWidget *SyncOtherList = nullptr;      // other calendars; the ticked ones are shown
    QListWidget *SyncSubscriptionList = nullptr;
    QPushButton *SyncSubAddBtn = nullptr;
    QPushButton *SyncSubDelBtn = nullptr;
    QPushButton *SyncNowBtn = nullptr;         // 今すぐ同期
    QLabel *SyncResultLabel = nullptr;         // the last result

    // バージョン情報
    QFrame *VersionPanel = nullptr;
    QLabel *TitleLabel = nullptr;
    QLabel *IconImage = nullptr;
    QLabel *VersionLabel = nullptr;
    QLabel *UrlLabel = nullptr;

    // Status bar.
    QStatusBar *RzStatusBar1 = nullptr;
    QLabel *RzStatusPane1 = nullptr;
    QLabel *RzStatusPane2 = nullptr;
    QLabel *RzStatusPane3 = nullptr;
    QLabel *SyncStatusPane = nullptr; // the sync's state, shown while sync is on
    // Above the status bar: what a failed autosave had to say, shown without
    // taking the keyboard; hidden while all is well.
    QFrame *AutoSaveBar = nullptr;
    QLabel *AutoSaveLabel = nullptr;
    QToolButton *AutoSaveCloseBtn = nullptr;

    // Pop-up menus.
    QMenu *CalPopupMenu = nullptr;
    QAction *NxtFulMonItem = nullptr;
    QAction *NxtNewMonItem = nullptr;
    QAction *MovCntDay1Item = nullptr;
    QAction *MovCntDay2Item = nullptr;
    QAction *TodayItem = nullptr;
    QAction *MovInpDayItem = nullptr;
    QMenu *JumpPopupMenu = nullptr;

private:
    // The pages of RzPageControl2 (options/OptionPagesUi.cpp).
    void setupOptionPages(QWidget *form);
};
