// The main window's saves outside the option pages: the data file's lock,
// the autosave after typing pauses and the close-time save of every file.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "app/Unit1.h"
#include "calendar/ProgramClock.h"
#include "data/TextFile.h"
#include "settings/UsrIniFile.h"
#include "sync/SyncState.h"

namespace {

// The autosave's messages go to the window's bar, not to boxes.
class AutoSaveBarMessages : public MessageSink {
public:
    explicit AutoSaveBarMessages(TKalvoranForm &form) : Form(form) {}
    void ErrorMessage(const QString &text) override { Form.ShowAutoSaveNotice(MessageKind::Error, text); }
    void WarningMessage(const QString &text) override
    {
        Form.ShowAutoSaveNotice(MessageKind::Warning, text);
    }
    void InfoMessage(const QString &text) override { Form.ShowAutoSaveNotice(MessageKind::Info, text); }
    bool ConfirmMessage(const QString &) override { return false; }

private:
    TKalvoranForm &Form;
};

// Passes every message on and remembers the texts told.
class RememberingSink : public MessageSink {
public:
    explicit RememberingSink(MessageSink &target) : Target(target) {}
    void ErrorMessage(const QString &text) override
    {
        Told.append(text);
        Target.ErrorMessage(text);
    }
    void WarningMessage(const QString &text) override
    {
        Told.append(text);
        Target.WarningMessage(text);
    }
    void InfoMessage(const QString &text) override
    {
        Told.append(text);
        Target.InfoMessage(text);
    }
    bool ConfirmMessage(const QString &text) override { return Target.ConfirmMessage(text); }

    QStringList Told;

private:
    MessageSink &Target;
};

} // namespace

void TKalvoranForm::ShowAutoSaveNotice(MessageKind kind, const QString &text)
{
    AutoSaveNotices.append({kind, text});
    RefreshAutoSaveBar();
}

void TKalvoranForm::ClearAutoSaveNotices(bool failuresOnly)
{
    // A save that succeeded ends the failures told before it; what it had
    // to say itself (notes written beside a file another program changed)
    // stays until the user closes the bar or the window.
    if (failuresOnly)
        AutoSaveNotices.removeIf(
            [](const AutoSaveNotice &notice) { return notice.kind == MessageKind::Error; });
    else
        AutoSaveNotices.clear();
    RefreshAutoSaveBar();
}

void TKalvoranForm::RefreshAutoSaveBar()
{
    QStringList lines;
    for (const AutoSaveNotice &notice : std::as_const(AutoSaveNotices))
        lines.append(QStringLiteral("自動保存: ") + notice.text);
    AutoSaveLabel->setText(lines.join(QLatin1Char('\n')));
    // Shown without being activated: the focus stays where the user types.
    AutoSaveBar->setVisible(!AutoSaveNotices.isEmpty());
}

void TKalvoranForm::LockDataFile()
{
    Data.ReadOnly = false;
    if (DataLock.Acquire(DataFilePath) == DataFileLock::Result::InUse) {
        Data.ReadOnly = true;
        WarningMessage(DataFileInUseText(DataFilePath));
    }
}

namespace {

// Whatever the user does while the notes are loaded in two steps first
// ends the load, so that no key, click or close meets the partial list.
class LoadGate : public QObject {
public:
    explicit LoadGate(TKalvoranForm *form) : QObject(form), Form(form)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::Close:
            Form->FinishNotesLoad();
            break;
        default:
            break;
        }
        return false;
    }

private:
    TKalvoranForm *Form;
};

} // namespace

void TKalvoranForm::OpenDataFile()
{
    LockDataFile();
    // The first window needs the notes of its month only.
    if (QFileInfo(DataFilePath).size() < kLoadInTwoStepsBytes) {
        LoadDataFile(Data, DataFilePath, *this);
        return;
    }
    StartLoadDataFile(Data, DataFilePath, *this, NoteLinePrefixes(DecodeDate(CurrentDateTime())));
    if (Data.Unread)
        NotesLoadGate = new LoadGate(this);
}

void TKalvoranForm::FinishNotesLoad()
{
    if (NotesLoadGate) {
        qApp->removeEventFilter(NotesLoadGate);
        NotesLoadGate->deleteLater();
        NotesLoadGate = nullptr;
    }
    if (!Data.Unread)
        return;
    TakeInHeldEditorTexts();
    std::array<QString, 7> shown;
    for (int i = 0; i < 7; ++i)
        shown[i] = Model.EditorText(i);
    FinishLoadDataFile(Data);
    SeparateKnownOrder(Data);
    Model.NotesChanged();
    // An edit that came without a key or a click (the gate saw none) goes
    // into the notes now all there.
    Model.StoreWeekEdits();
    Model.ForceRebuild = true;
    Model.DayChanged();
    ReloadChangedWeekEditors(shown);
    CalendarViewsChanged();
    UpdateSaveYearList();
}

std::vector<RoleFile> TKalvoranForm::MemoOtherRoles() const
{
    return {{FileRole::Data, DataFilePath}, {FileRole::Info, InfoFilePath}};
}

void TKalvoranForm::ConnectSaveGuard()
{
    // A save killed between its temporary file and the rename leaves a
    // complete copy behind; this run has made none yet, so every one older
    // than now is a stray. Files another copy has open are left to it.
    const QDateTime runStart = QDateTime::currentDateTime();
    QStringList saved = {IniFile->FileName()};
    if (!Data.ReadOnly)
        saved.append(DataFilePath);
    for (const QString &path : Memo.MemoFilePaths)
        saved.append(path);
    const int count = saved.size();
    if (!BackupDirPath.isEmpty())
        for (int i = 0; i < count; ++i)
            saved.append(QDir(BackupDirPath).filePath(QFileInfo(saved.at(i)).fileName()));
    for (const QString &path : saved)
        if (!path.isEmpty())
            RemoveStrayTempFiles(path, runStart);

    AutoSaveBarSink = std::make_unique<AutoSaveBarMessages>(*this);
    AutoSaveSink = std::make_unique<OnceMessageSink>(*AutoSaveBarSink);
    // Closed by the user: seen, not repeated at close.
    connect(AutoSaveCloseBtn, &QToolButton::clicked, this, [this] { ClearAutoSaveNotices(false); });
    AutoSaveTimer = new QTimer(this);
    AutoSaveTimer->setObjectName(QStringLiteral("AutoSaveTimer"));
    AutoSaveTimer->setSingleShot(true);
    AutoSaveTimer->setInterval(kAutoSaveDelayMs);
    connect(AutoSaveTimer, &QTimer::timeout, this, &TKalvoranForm::AutoSave);
    for (QPlainTextEdit *editor : WeekEditors)
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] {
            if (!LoadingEditors && !editor->isReadOnly())
                ScheduleAutoSave();
        });
    for (QPlainTextEdit *editor : MemoEditors)
        connect(editor, &QPlainTextEdit::textChanged, this, [this] {
            if (!LoadingEditors)
                ScheduleAutoSave();
        });
}

void TKalvoranForm::ScheduleAutoSave()
{
    if (AutoSaveTimer)
        AutoSaveTimer->start(kAutoSaveDelayMs);
}

void TKalvoranForm::AutoSave()
{
    // A save still writing, or one just made, lets this one wait a little.
    if (Data.Pending) {
        AutoSaveTimer->start(kAutoSaveMinIntervalMs);
        return;
    }
    if (LastAutoSave.isValid() && LastAutoSave.elapsed() < kAutoSaveMinIntervalMs) {
        AutoSaveTimer->start(int(kAutoSaveMinIntervalMs - LastAutoSave.elapsed()));
        return;
    }
    LastAutoSave.start();
    // The week cells hold the typing; the editors, their carets and their
    // undo history are not touched.
    Model.StoreWeekEdits();
    const TextSaveOptions options = SaveOptions();
    const bool started = StartAutoSave(Data, DataFilePath, options, *AutoSaveSink, [this] {
        QMetaObject::invokeMethod(this, &TKalvoranForm::AutoSaveDone, Qt::QueuedConnection);
    });
    // The sync state as it goes with the notes of this save.
    if (started)
        SyncStateSaving = SyncStateBytes();
    MemosAutoSaved = SaveMemoPagesAtShutdown(Memo, options, *AutoSaveSink);
    if (!started && MemosAutoSaved) {
        AutoSaveSink->Reset();
        ClearAutoSaveNotices(true);
    }
}

void TKalvoranForm::AutoSaveDone()
{
    // Whatever used the data file meanwhile has taken the outcome over already.
    if (!Data.Pending)
        return;
    const bool saved = FinishAutoSave(Data);
    if (saved && MemosAutoSaved) {
        AutoSaveSink->Reset();
        ClearAutoSaveNotices(true);
    }
    if (saved)
        SyncStateSaved(SyncStateSaving);
    SyncAfterSave();
}

void TKalvoranForm::SyncStateSaved(const QByteArray &state)
{
    // Written only after the notes it goes with are on disk, never ahead
    // of them.
    if (!state.isEmpty())
        SaveSyncState(DataFilePath, state);
}

bool TKalvoranForm::SaveNotes(MessageSink &sink)
{
    if (AutoSaveTimer)
        AutoSaveTimer->stop();
    RememberingSink told(sink);
    // Each file on its own: a failure of one (or of its backup copy) must
    // not leave the others unsaved.
    bool saved = true;
    try {
        Model.StoreWeekEdits();
        const QByteArray state = SyncStateBytes();
        if (SaveDataAtShutdown(Data, DataFilePath, SaveOptions(), told)) {
            Data.DataModified = false;
            SyncStateSaved(state);
        } else {
            saved = false;
        }
    } catch (...) {
        saved = false;
    }
    try {
        if (!SaveMemoPagesAtShutdown(Memo, SaveOptions(), told))
            saved = false;
    } catch (...) {
        saved = false;
    }
    // A failure of the autosave is retold by these saves when it still
    // holds; what else the autosave said (notes written beside a changed
    // file) is told here once more.
    for (const AutoSaveNotice &notice : std::as_const(AutoSaveNotices)) {
        if (notice.kind == MessageKind::Error || told.Told.contains(notice.text))
            continue;
        if (notice.kind == MessageKind::Warning)
            sink.WarningMessage(notice.text);
        else
            sink.InfoMessage(notice.text);
    }
    if (saved) {
        AutoSaveSink->Reset();
        ClearAutoSaveNotices(false);
    }
    return saved;
}
