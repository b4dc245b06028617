#include "app/Unit1.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include "app/FirstPaintReport.h"
#include "app/Userfunc.h"
#include "calendar/DateUtil.h"
#include "calendar/Koyomi.h"
#include "calendar/ProgramClock.h"
#include "data/DataMaintenance.h"
#include "data/EntryKey.h"
#include "model/CountDateEntry.h"
#include "model/Search.h"
#include "options/ActionList1.h"
#include "settings/InstallLayout.h"
#include "settings/MemoSettings.h"
#include "settings/OtherCalendarSettings.h"
#include "settings/ShortCutText.h"
#include "settings/UsrIniFile.h"
#include "settings/WindowSettings.h"
#include "sync/PasswordStore.h"
#include "views/FindResultList.h"
#include "views/NoteEditor.h"
#include "views/MonthView.h"
#include "views/PaintBox.h"
#include "views/Painting.h"

namespace {

const QString General = QStringLiteral("General");
const QString Option = QStringLiteral("Option");
const QString ShortCutSection = QStringLiteral("ShortCut");

const char16_t *const kWeekdayNames[7] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

FontRecord FontRecordOf(const QFont &font)
{
    FontRecord record;
    record.name = font.family();
    // A font set in pixels has no point size of its own.
    record.size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    record.bold = font.bold();
    record.italic = font.italic();
    return record;
}

// The path with the extension of its file name replaced, or appended when
// the name has none.
QString ChangeExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return QDir(info.path()).filePath(stem + extension);
}

QString ReadFailureText(const QString &path)
{
    return QStringLiteral(" [%1] の読み込みに失敗しました").arg(path);
}

} // namespace

TKalvoranForm::TKalvoranForm(const QString &executablePath, QWidget *parent)
    : QMainWindow(parent)
{
    ExecutablePath = executablePath.isEmpty() ? QCoreApplication::applicationFilePath()
                                              : QFileInfo(executablePath).absoluteFilePath();
    setupUi(this);
    setFont(DefaultUiFont());
    MemoEditors = {ToDoMemo1, ToDoMemo2, ToDoMemo3};
    for (int page = 0; page < kMemoPageCount; ++page) {
        connect(MemoEditors[page], &QPlainTextEdit::textChanged, this, [this, page] {
            if (!LoadingEditors)
                EditMemoText(Memo, page, MemoEditors[page]->toPlainText());
        });
    }
    connect(ActionList1->Find(QStringLiteral("CloseAction")), &QAction::triggered, this,
            &TKalvoranForm::CloseActionExecute);
    connect(WekSplitter, &QSplitter::splitterMoved, this, &TKalvoranForm::WekSplitterMoved);
    connect(MemRzTabControl, &QTabBar::currentChanged, this,
            &TKalvoranForm::MemRzTabControlChange);
    WekMemPanel->installEventFilter(this);
    WekBottomPanel->installEventFilter(this);
    FormCreate();
    // Work the first window does not show waits for its first pixels.
    AfterFirstPaint(this, [this] {
        FinishNotesLoad();
        SeparateKnownOrder(Data);
    });
    ConnectWeekView();
    ConnectSaveGuard();
    ConnectNotice();
    ConnectOptionPages();
    ConnectDataPage();
    ConnectICalendarButtons();
    ConnectSync();
    ConnectOtherCalendarsPage();
    ConnectHelp();
    ConnectKeyboard();
}

TKalvoranForm::~TKalvoranForm()
{
    // The editors outlive the members their handlers use.
    DisconnectWeekView();
    DisconnectOptionPages();
    for (QPlainTextEdit *editor : WeekEditors)
        editor->disconnect(this);
    for (QPlainTextEdit *editor : MemoEditors)
        editor->disconnect(this);
    FormDestroy();
}

QString TKalvoranForm::IniPathOf(const QString &executablePath)
{
    return ChangeExtension(executablePath, QStringLiteral(".INI"));
}

void TKalvoranForm::ErrorMessage(const QString &text)
{
    CommitComposition();
    ::ErrorMessage(text);
}

void TKalvoranForm::WarningMessage(const QString &text)
{
    CommitComposition();
    ::WarningMessage(text);
}

void TKalvoranForm::InfoMessage(const QString &text)
{
    CommitComposition();
    ::InfoMessage(text);
}

bool TKalvoranForm::ConfirmMessage(const QString &text)
{
    CommitComposition();
    return ::ConfirmMessage(text);
}

QString TKalvoranForm::Padded(const QString &caption) const
{
    const QFontMetrics metrics(font());
    return PadCaption(caption, [&metrics](const QString &text) {
        return metrics.horizontalAdvance(text);
    });
}

void TKalvoranForm::ShowMemoPage(int page)
{
    QWidget *sheets[kMemoPageCount] = {Memo1Sheet, Memo2Sheet, Memo3Sheet};
    const int tab = RzPageControl1->indexOf(sheets[page]);
    const bool shown = MemoPageShown(Memo, page);
    if (shown)
        RzPageControl1->setTabText(tab, Padded(Memo.MemoTitles[page]));
    RzPageControl1->setTabVisible(tab, shown);
    QPlainTextEdit *editor = MemoEditors[page];
    LoadingEditors = true;
    editor->setPlainText(Memo.Pages[page].text);
    LoadingEditors = false;
    // A shown page whose file could not be read takes no typing that could
    // later replace the file.
    editor->setReadOnly(shown && !Memo.Pages[page].loaded);
}

TextSaveOptions TKalvoranForm::SaveOptions() const
{
    TextSaveOptions options;
    options.SaveUtf8 = SaveUtf8CheckBox->isChecked();
    options.BackupDirPath = BackupDirPath;
    return options;
}

void TKalvoranForm::FormCreate()
{
    MainShown = false;
    VersionNumber = ProgramVersionNumber();

    ExeDir = QFileInfo(ExecutablePath).absolutePath();
    QDir::setCurrent(ExeDir);
    // An installed program never writes beside itself: its settings and
    // default files go to the user's folders instead.
    const QString iniName = QFileInfo(IniPathOf(ExecutablePath)).fileName();
    const FileLocations locations
        = LocateFiles(ExeDir, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), iniName);
    SettingsDir = locations.settingsDir;
    UserDataDir = locations.dataDir;

    Data = ScheduleData();
    InfoList.Clear();
    SpuitCursorIndex = 7;

    const QString iniPath = QDir(SettingsDir).filePath(iniName);
    // A new installation; one carried over keeps its choices.
    const bool firstRun = !QFileInfo::exists(iniPath);
    IniFile = std::make_unique<UsrIniFile>(iniPath);
    UsrIniFile &ini = *IniFile;

    FontSlots = ReadFontSlots(ini, FontRecordOf(font()));
    setFont(SlotFont(FontSlots[FontSlot::BaseFont], font()));

    // New notes are written as today's Linux programs read them best; a
    // settings file from before keeps what it says (the old default CP932).
    SaveUtf8CheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("SaveUTF8"), firstRun));
    SetDebugTime(ini.ReadString(QStringLiteral("Test"), QStringLiteral("DebugTime"), QString()));

    DataFilePath = ini.ReadString(General, QStringLiteral("DataFile"),
                                  QDir(UserDataDir).filePath(QStringLiteral("KV_DATA.TXT")));
    DataDirPath
        = ini.ReadString(General, QStringLiteral("DataDir"), QFileInfo(DataFilePath).path());
    BackupDirPath = ini.ReadString(General, QStringLiteral("BackupDir"), QString());
    OpenDataFile();
    SyncDataFileLoaded();
    Model.NotesChanged();

    InfoFilePath = ini.ReadString(General, QStringLiteral("ExtInfFile"), QString());
    if (!InfoFilePath.isEmpty() && QFileInfo::exists(InfoFilePath)) {
        QString error;
        if (!LoadInfoFile(InfoList, InfoFilePath, &error) && !error.isEmpty())
            ErrorMessage(ReadFailureText(InfoFilePath));
    }

    OtherCalendarsDir = OtherCalendarsFolder(SettingsDir);
    Others = ReadOtherCalendars(ini, OtherCalendarsDir);
    LoadCalendarCopies(Others);

    ReadMemoSettings(Memo, ini, UserDataDir);
    for (int kind = 0; kind < kEntryKindCount; ++kind)
        MemRzTabControl->setTabText(kind, Padded(Memo.KindTabTitles[kind]));
    Memo.OtherRoles = MemoOtherRoles();
    LoadShownMemoPages(Memo, *this);
    for (int page = 0; page < kMemoPageCount; ++page)
        ShowMemoPage(page);

    RzPageControl1->setTabText(RzPageControl1->indexOf(FindSheet), Padded(QStringLiteral("検索")));
    RzPageControl1->setTabText(RzPageControl1->indexOf(OptSheet), Padded(QStringLiteral("設定")));

    HelpFilePath = HelpContentsAddress().toString();

    ReadShortCuts();

    for (int tag = 0; tag <= 20; ++tag) {
        QAction *item = JumpPopupMenu->addAction(QString());
        item->setData(tag);
    }

    // Beside the executable or in the installed library folder; failing
    // that, where the loader looks.
    KoyomiObj = std::make_unique<KoyomiUnit>(KoyomiLibraryPath(ExeDir));
    if (!KoyomiObj->ErrorText.isEmpty())
        ErrorMessage(KoyomiObj->ErrorText);

    Holidays = std::make_unique<HolidayTable>();

    Clock.Start(CurrentDateTime());
    const CalDate today = Clock.Today();

    // Today in a grid that starts on Sunday; the first selection at the first
    // show applies the chosen week start.
    Model.WeekStart = 0;
    Model.Init(today);
    Model.DataList = &Data.DataList;
    Model.Sources.holidays = Holidays.get();
    Model.Sources.koyomi = KoyomiObj.get();
    Model.Sources.info = &InfoList;
    Model.Sources.others = &Others;
    Model.TakeInHeldEdits = [this] { TakeInHeldEditorTexts(); };

    UpdateSaveYearList();

    const int32_t moonHour = ini.ReadInteger(Option, QStringLiteral("CalMoonTime"), 21);
    Model.MoonHour = static_cast<uint16_t>(moonHour >= 0 && moonHour <= 23 ? moonHour : 21);

    Clock.NowMoon = MoonInfo();
    Clock.NowMoon.time = CurrentDateTime();
    ComputeMoonInfo(Clock.NowMoon);
    Clock.SelMoon = Clock.NowMoon;

    Holidays->BuildYear(Model.TodayYear);

    CellWidth = 0;
    CellHeight = 0;

    const QFont memoFont = SlotFont(FontSlots[FontSlot::MemoFont], font());
    for (int i = 0; i < 7; ++i) {
        auto *editor = new NoteEditor(WekMemPanel);
        editor->setObjectName(QStringLiteral("WeekEditor%1").arg(i));
        editor->setProperty("Tag", i);
        editor->setFont(memoFont);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        connect(editor, &QPlainTextEdit::textChanged, this, [this, i] { WekMemoChange(i); });
        WeekEditors[i] = editor;
    }

    for (QPlainTextEdit *editor : MemoEditors)
        editor->setFont(memoFont);
    FindListBox->setFont(SlotFont(FontSlots[FontSlot::FindFont], font()));
    RzPageControl2->setFont(SlotFont(FontSlots[FontSlot::OptionFont], font()));

    Data.DataModified = false;
    WeekZoomed = false;
}

void TKalvoranForm::ReadShortCuts()
{
    for (TAction *action : ActionList1->Actions) {
        QString text = IniFile->ReadString(ShortCutSection, action->objectName(), QString());
        if (text.isEmpty())
            text = ShortCutToText(action->ShortCut());
        action->SetShortCut(TextToShortCut(text));
    }
}

void TKalvoranForm::setVisible(bool visible)
{
    const bool firstShow = visible && !ShowHandled;
    if (firstShow) {
        ShowHandled = true;
        EditorTextsDeferred = true;
        FormShow();
    }
    QMainWindow::setVisible(visible);
    WatchPlacement();
    if (firstShow) {
        // Where the frame is known by now, the window takes its final size
        // before the editors get their texts.
        FitPlacementToFrame();
        ApplyDeferredEditorTexts();
    }
}

void TKalvoranForm::ReadCountDate(const QString &key, CountDateRec &date, QLineEdit *yearEdit,
                                  QLineEdit *monthEdit, QLineEdit *dayEdit, QAction *menuItem,
                                  const char *actionName)
{
    date = CountDateRec();
    const QString text = IniFile->ReadString(Option, key, QString());
    if (text.isEmpty())
        return;
    // A text that reads as no date leaves the counter unset.
    const std::optional<DateSerial> serial = ParseDateTimeText(text);
    if (!serial)
        return;
    const CalDate d = DecodeDate(*serial);
    date = MakeCountDate(d.year, d.month, d.day);
    yearEdit->setText(QString::number(d.year));
    monthEdit->setText(QString::number(d.month));
    dayEdit->setText(QString::number(d.day));
    menuItem->setText(FormatDateTime(QStringLiteral("yy/mm/dd"), date.serial));
    ActionList1->Find(QLatin1String(actionName))->Tag = static_cast<int>(date.serial);
}

QString TKalvoranForm::CountDateText(const CountDateRec &date) const
{
    return date.day == 0 ? QString() : FormatDateTime(QStringLiteral("c"), date.serial);
}

void TKalvoranForm::FormShow()
{
    UsrIniFile &ini = *IniFile;

    ApplyPlacement();

    // The calendar panel's width alone: Qt makes the options page's controls
    // with the window, and showing that page for a moment would lay out all
    // its labels before the first paint for nothing.
    const int calWidth = ini.ReadInteger(General, QStringLiteral("CalWidth"), 240);
    MainSplitter->setSizes({calWidth, std::max(1, width() - calWidth)});

    const int wekBtnWidth = ini.ReadInteger(General, QStringLiteral("WekBtnWidth"), 120);
    WekSplitter->setSizes({wekBtnWidth, std::max(1, WekSplitter->width() - wekBtnWidth)});
    WekSplitterMoved();

    ShowVersionPage();

    MsgShowCheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("MsgShow"), false));
    OnceCheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("MsgOnce"), false));
    QCheckBox *conditions[4] = {Chk1CheckBox, Chk2CheckBox, Chk3CheckBox, Chk4CheckBox};
    for (int i = 0; i < 4; ++i)
        conditions[i]->setChecked(
            ini.ReadBool(Option, QStringLiteral("MsgCheck%1").arg(i + 1), true));
    NoChkCheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("MsgNoCheck"), false));
    MsgSoundEdit->setText(ini.ReadString(Option, QStringLiteral("MsgSound"), QString()));
    FitMsgCheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("FitMsgToCal"), false));
    ModalScrCheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("MsgModalScr"), false));
    ModalAlphaEdit->setText(
        ini.ReadString(Option, QStringLiteral("MsgModalAlpha"), QStringLiteral("128")));

    for (int kind = 0; kind < kEntryKindCount; ++kind)
        TabStrEdits[kind]->setText(Memo.KindTabTitles[kind]);

    for (const char16_t *name : kWeekdayNames)
        StrWkComboBox->addItem(QString::fromUtf16(name));
    // A week start outside Sunday..Saturday would leave the calendar without
    // a first column: it reads as Sunday.
    const int weekStart = ini.ReadInteger(Option, QStringLiteral("WeekStart"), 1) - 1;
    StrWkComboBox->setCurrentIndex(weekStart >= 0 && weekStart <= 6 ? weekStart : 0);

    SttMoonInfCheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("SttMoonInf"), false));
    KoyomiCheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("ShowKoyomi"), true));
    IMECheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("IME_AutoOn"), false));

    ReadCountDate(QStringLiteral("CountDate"), CountDate1, CntYear1Edit, CntMon1Edit, CntDay1Edit,
                  MovCntDay1Item, "CntDay1Action");
    ReadCountDate(QStringLiteral("CountDate2"), CountDate2, CntYear2Edit, CntMon2Edit, CntDay2Edit,
                  MovCntDay2Item, "CntDay2Action");
    CntCurPosCheckBox->setChecked(ini.ReadBool(Option, QStringLiteral("CountCurPos"), false));

    Mark1Edit->setText(ini.ReadString(Option, QStringLiteral("MarkStr1"), QStringLiteral("●")));
    Mark2Edit->setText(ini.ReadString(Option, QStringLiteral("MarkStr2"), QStringLiteral("●")));
    Mark3Edit->setText(ini.ReadString(Option, QStringLiteral("MarkStr3"), QStringLiteral("★")));
    Mark4Edit->setText(ini.ReadString(Option, QStringLiteral("MarkStr4"), QStringLiteral("◆")));

    ColorSlots = LoadColors(ini);
    ApplyColor(-1, 0);

    FindStrComboBox->clear();
    FindStrComboBox->addItems(ReadFindHistory(ini));
    FindStrComboBox->setEditText(QString());

    OptDatFileEdit->setText(DataFilePath);
    OptInfFileEdit->setText(InfoFilePath);
    for (int page = 0; page < kMemoPageCount; ++page) {
        OptMemFileEdits[page]->setText(Memo.MemoFilePaths[page]);
        OptMemTitEdits[page]->setText(Memo.MemoTitles[page]);
    }
    OptBackupDirEdit->setText(BackupDirPath);

    const int colorRowHeight = OptColListBox->fontMetrics().height() * 3 / 2;
    for (const ColorSlotInfo &slot : ColorSlotTable) {
        auto *item = new QListWidgetItem(QString::fromUtf16(slot.listText), OptColListBox);
        item->setSizeHint(QSize(0, colorRowHeight));
    }
    OptColListBox->setCurrentRow(0);
    const int fontRowHeight = OptFontListBox->fontMetrics().height() + 6;
    for (const FontSlotInfo &slot : FontSlotTable) {
        auto *item = new QListWidgetItem(QString::fromUtf16(slot.caption), OptFontListBox);
        item->setSizeHint(QSize(0, fontRowHeight));
    }
    OptFontListBox->setCurrentRow(0);
    ConnectAppearancePage();

    for (int hour = 0; hour < 24; ++hour)
        MonTimComboBox->addItem(QString::number(hour));
    MonTimComboBox->setCurrentIndex(Model.MoonHour);

    FillTabStyleBoxes();
    FillSyncPage();

    FillShortCutPage();

    Model.WeekStart = StrWkComboBox->currentIndex();
    Model.Sources.showKoyomi = KoyomiCheckBox->isChecked();
    MemRzTabControlChange(MemRzTabControl->currentIndex());
    WekMemPanelResize();

    ConnectMonthView();
    Model.ForceRebuild = true;
    SelectDate(CurrentDateTime());

    Timer1->start();

    // Laid over the calendar, the notice waits until the window is on screen.
    NoticePending = false;
    if (MsgShowCheckBox->isChecked()) {
        if (FitMsgCheckBox->isChecked())
            NoticePending = true;
        else
            TodayMsgActionExecute();
    }

    QMetaObject::invokeMethod(this, "DeferredStartup", Qt::QueuedConnection);
}

void TKalvoranForm::DeferredStartup()
{
    FitPlacementToFrame();
    repaint();
    RzStatusBar1->repaint();
    MainShown = true;
    if (NoticePending)
        TodayMsgActionExecute();
    StartSyncAtShow();
}

bool TKalvoranForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == WekMemPanel && event->type() == QEvent::Resize)
        WekMemPanelResize();
    if (watched == WekBottomPanel && event->type() == QEvent::Resize)
        LayoutWeekBottom();
    if (watched == SyncStatusPane && event->type() == QEvent::MouseButtonDblClick) {
        SyncNowBtnClick();
        return true;
    }
    if (watched == static_cast<QObject *>(windowHandle()))
        PlacementEvent(event);
    if (WeekViewEvent(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TKalvoranForm::SelectDate(DateSerial serial)
{
    // Text still being composed belongs to the day it was typed on.
    CommitComposition();
    const DayChanges changes = Model.SelectDate(serial);
    if (changes.weekRebuilt)
        LoadWeekEditors();
    CalendarViewsChanged();
    // The typing follows the day; a keyboard user moving through the days
    // stays where the keys are.
    QPlainTextEdit *selected = WeekEditors[Model.SelectedWeekIndex()];
    if (RzPageControl1->currentWidget() == WeekSheet && selected->isVisibleTo(this)
        && !DateNavigationHasFocus())
        selected->setFocus();
    Timer1Timer();
}

void TKalvoranForm::WekSplitterMoved()
{
    WekNavPanel->setFixedWidth(std::max(0, WekMemPanel->x()));
    LayoutWeekBottom();
}

void TKalvoranForm::LayoutWeekBottom()
{
    auto *row = qobject_cast<QBoxLayout *>(WekBottomPanel->layout());
    if (!row)
        return;
    // The kind tabs beside the week buttons where they fit whole, otherwise
    // on a line of their own below them; never behind scroll arrows.
    const bool beside = WekNavPanel->width() + MemRzTabControl->sizeHint().width()
                        <= WekBottomPanel->width();
    const QBoxLayout::Direction direction
        = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (row->direction() != direction)
        row->setDirection(direction);
}

void TKalvoranForm::WriteSettings()
{
    UsrIniFile &ini = *IniFile;

    Placement placement;
    const QRect outer = OuterNormalBounds();
    placement.left = outer.left();
    placement.top = outer.top();
    placement.width = outer.width();
    placement.height = outer.height();
    placement.state = isMinimized()   ? WindowState::Minimized
                      : isMaximized() ? WindowState::Maximized
                                      : WindowState::Normal;
    WritePlacement(ini, placement);

    ini.WriteInteger(General, QStringLiteral("CalWidth"), CalPanel->width());
    ini.WriteInteger(General, QStringLiteral("WekBtnWidth"), WekBtnPaintBox->width());
    ini.WriteString(General, QStringLiteral("DataFile"), DataFilePath);
    ini.WriteString(General, QStringLiteral("DataDir"), DataDirPath);
    ini.WriteString(General, QStringLiteral("BackupDir"), BackupDirPath);
    ini.WriteString(General, QStringLiteral("ExtInfFile"), InfoFilePath);
    WriteMemoSettings(Memo, ini);

    SaveColors(ini, ColorSlots);
    WriteFontSlots(ini, FontSlots);

    ini.WriteBool(Option, QStringLiteral("SaveUTF8"), SaveUtf8CheckBox->isChecked());
    ini.WriteBool(Option, QStringLiteral("MsgShow"), MsgShowCheckBox->isChecked());
    ini.WriteBool(Option, QStringLiteral("MsgOnce"), OnceCheckBox->isChecked());
    const QCheckBox *conditions[4] = {Chk1CheckBox, Chk2CheckBox, Chk3CheckBox, Chk4CheckBox};
    for (int i = 0; i < 4; ++i)
        ini.WriteBool(Option, QStringLiteral("MsgCheck%1").arg(i + 1), conditions[i]->isChecked());
    ini.WriteBool(Option, QStringLiteral("MsgNoCheck"), NoChkCheckBox->isChecked());
    ini.WriteString(Option, QStringLiteral("MsgSound"), MsgSoundEdit->text());
    ini.WriteBool(Option, QStringLiteral("FitMsgToCal"), FitMsgCheckBox->isChecked());
    ini.WriteBool(Option, QStringLiteral("MsgModalScr"), ModalScrCheckBox->isChecked());
    ini.WriteString(Option, QStringLiteral("MsgModalAlpha"), ModalAlphaEdit->text());
    ini.WriteInteger(Option, QStringLiteral("WeekStart"), StrWkComboBox->currentIndex() + 1);
    ini.WriteBool(Option, QStringLiteral("SttMoonInf"), SttMoonInfCheckBox->isChecked());
    ini.WriteBool(Option, QStringLiteral("ShowKoyomi"), KoyomiCheckBox->isChecked());
    ini.WriteBool(Option, QStringLiteral("IME_AutoOn"), IMECheckBox->isChecked());
    // What the edits show, even a change made while the options page was not
    // in front.
    ini.WriteString(Option, QStringLiteral("CountDate"),
                    CountDateText(ReadCountDateEntry(CntYear1Edit->text(), CntMon1Edit->text(),
                                                     CntDay1Edit->text(), CountDate1)
                                      .date));
    ini.WriteString(Option, QStringLiteral("CountDate2"),
                    CountDateText(ReadCountDateEntry(CntYear2Edit->text(), CntMon2Edit->text(),
                                                     CntDay2Edit->text(), CountDate2)
                                      .date));
    ini.WriteBool(Option, QStringLiteral("CountCurPos"), CntCurPosCheckBox->isChecked());
    ini.WriteInteger(Option, QStringLiteral("CalMoonTime"),
                     MonTimComboBox->currentIndex() >= 0 ? MonTimComboBox->currentIndex()
                                                         : Model.MoonHour);
    ini.WriteString(Option, QStringLiteral("MarkStr1"), Mark1Edit->text());
    ini.WriteString(Option, QStringLiteral("MarkStr2"), Mark2Edit->text());
    ini.WriteString(Option, QStringLiteral("MarkStr3"), Mark3Edit->text());
    ini.WriteString(Option, QStringLiteral("MarkStr4"), Mark4Edit->text());
    ini.WriteInteger(Option, QStringLiteral("TabStyle1"), TabStyle1ComboBox->currentIndex());
    ini.WriteInteger(Option, QStringLiteral("TabStyle2"), TabStyle2ComboBox->currentIndex());

    for (const TAction *action : ActionList1->Actions)
        ini.WriteString(ShortCutSection, action->objectName(), ShortCutToText(action->ShortCut()));

    if (HelpForm && HelpForm->isVisible())
        WriteHelpPlacement(ini, HelpForm->frameGeometry());

    QStringList history;
    for (int i = 0; i < FindStrComboBox->count(); ++i)
        history.append(FindStrComboBox->itemText(i));
    WriteFindHistory(ini, history);
    WriteSyncSettings(ini, SyncSettingsOfPage());
    // Only once the sync has shown a calendar does the section appear.
    if (const QList<SyncedLook> looks = SyncedLooksOf(Others, SyncLooks); !looks.isEmpty())
        WriteSyncedLooks(ini, looks);
    // A settings file that never had other calendars does not get the section.
    if (!Others.list.empty()
        || !ini.ReadString(QStringLiteral("OtherCalendars"), QStringLiteral("Count"), QString()).isEmpty())
        WriteOtherCalendars(ini, Others);
}

void TKalvoranForm::FormCloseQuery(bool &canClose)
{
    CommitComposition();
    canClose = true;
    KeepRefusedNotes(); // before the settings: the notes' file may become the data file
    WriteSettings();
    if (!IniFile->Save(false))
        ErrorMessage(QStringLiteral("INIファイルの保存に失敗しました"));
    if (!SaveNotes(*this) && !ConfirmQuitWithoutSaving(*this))
        canClose = false;
}

void TKalvoranForm::FormClose()
{
    Timer1->stop();
    Syncer->Cancel();
    // Closed for good: the data file is free for another copy.
    DataLock.Release();
}

void TKalvoranForm::FormDestroy()
{
    Data = ScheduleData();
    InfoList.Clear();
    KoyomiObj.reset();
    Holidays.reset();
    IniFile.reset();
}

void TKalvoranForm::LeaveNotesToProcessEnd()
{
    new QStringList(std::move(Data.DataList)); // never deleted
    new QStringList(std::move(Data.InOrder));
    Data.DataList.clear();
    Data.InOrder.clear();
    FindListBox->SetHitLines(QStringList());
}

void TKalvoranForm::closeEvent(QCloseEvent *event)
{
    // An import being worked out is cancelled first; the close comes again
    // once it has stopped.
    if (ICalImportProgress) {
        ICalImportProgress->cancel = true;
        event->ignore();
        QTimer::singleShot(50, this, &QWidget::close);
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    emit Closed();
}

void TKalvoranForm::CloseActionExecute()
{
    close();
}
