// The main window's side of the sync with a CalDAV server: the option page
// "同期", the status pane, when a sync starts, and applying its result. All
// network work runs on the sync thread (SyncRunner); what comes back is
// applied here, between keystrokes, never while text is being composed.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>

#include "app/Unit1.h"
#include "data/EntryKey.h"
#include "settings/UsrIniFile.h"
#include "sync/NoteEvent.h"
#include "sync/PasswordStore.h"
#include "sync/RemoteCache.h"
#include "views/PaintBox.h"

namespace {

// A failed sync is tried again after this, doubled each time, at most the
// interval.
constexpr int kRetryFirstMs = 30'000;
// A sync after an autosave waits this long for more typing.
constexpr int kAfterSaveMs = 2'000;
// While text is being composed in an editor, ApplySyncResult leaves the result in SyncWaiting and
// looks again after this time.
constexpr int kComposingRetryMs = 300;

// "2024/03/05 予定1", "毎年 07/07 記念日".
QString NoteKeyText(const QString &key, const std::array<QString, kEntryKindCount> &kinds)
{
    // A key starts with two digits for the kind, then four for the year, two for the month and two
    // for the day. "0020240305" gives 2024/03/05 and the caption kinds[0]. A kind outside the
    // table gives an empty caption, not a read past its end.
    const int kind = key.first(2).toInt();
    const QString caption = kind >= 0 && kind < kEntryKindCount ? kinds[kind] : QString();
    // An anniversary comes round each year, so its text leaves out the year digits of the key.
    if (kind == kAnniversaryKind)
        return QStringLiteral("毎年 %1/%2 %3").arg(key.mid(6, 2), key.mid(8, 2), caption);
    return QStringLiteral("%1/%2/%3 %4").arg(key.mid(2, 4), key.mid(6, 2), key.mid(8, 2), caption);
}

} // namespace

// Makes the password store, the runner and the three timers, and wires the option page to them.
// FillSyncPage and StartSync use these objects, so this has to run before either.
void TKalvoranForm::ConnectSync()
{
    Passwords = MakePasswordStore();
    Syncer = std::make_unique<SyncRunner>();
    SyncTimer = new QTimer(this);
    SyncTimer->setObjectName(QStringLiteral("SyncTimer"));
    // Both timers pass manual as false. A sync they start does not ask for a missing password and
    // reports a failure in the status pane, not in a warning box.
    connect(SyncTimer, &QTimer::timeout, this, [this] { StartSync(false); });
    SyncSoonTimer = new QTimer(this);
    SyncSoonTimer->setObjectName(QStringLiteral("SyncSoonTimer"));
    SyncSoonTimer->setSingleShot(true);
    connect(SyncSoonTimer, &QTimer::timeout, this, [this] { StartSync(false); });
    SyncApplyTimer = new QTimer(this);
    SyncApplyTimer->setSingleShot(true);
    connect(SyncApplyTimer, &QTimer::timeout, this, &TKalvoranForm::ApplySyncResult);

    connect(SyncNowBtn, &QPushButton::clicked, this, &TKalvoranForm::SyncNowBtnClick);
    connect(SyncFindBtn, &QPushButton::clicked, this, &TKalvoranForm::SyncFindBtnClick);
    connect(SyncSubAddBtn, &QPushButton::clicked, this, &TKalvoranForm::SyncSubAddBtnClick);
    connect(SyncSubDelBtn, &QPushButton::clicked, this, &TKalvoranForm::SyncSubDelBtnClick);
    // Also runs when FillSyncPage ticks the box while loading the settings. MainShown keeps that
    // from starting a sync, or a password question, before the window is up.
    connect(SyncEnabledCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        SyncStatusPane->setVisible(on);
        if (on) {
            // An interval of 0 means no periodic sync: the timer then gets a harmless one minute
            // but is not started. 15 gives 900,000 ms.
            SyncTimer->setInterval(std::max(1, SyncIntervalSpinBox->value()) * 60'000);
            if (SyncIntervalSpinBox->value() > 0)
                SyncTimer->start();
            ShowSyncPane(SyncPane::Off);
            if (MainShown)
                StartSyncAtShow();
        } else {
            // Both timers stop before the cancel, so neither can start a new job behind it. The
            // looks are taken from Others before the synced calendars are removed from it, because
            // afterwards there is nothing left to read them from; ticking the box again can then
            // give them back.
            SyncTimer->stop();
            SyncSoonTimer->stop();
            Syncer->Cancel();
            SyncLooks = SyncedLooksOf(Others, SyncLooks);
            if (RemoveSyncedCalendars(Others))
                OtherCalendarsChanged();
        }
    });
    connect(SyncIntervalSpinBox, &QSpinBox::valueChanged, this, [this](int minutes) {
        SyncTimer->stop();
        if (minutes > 0 && SyncEnabledCheckBox->isChecked()) {
            SyncTimer->setInterval(minutes * 60'000);
            SyncTimer->start();
        }
    });
    // Another user or server: the password known so far is not theirs.
    for (QLineEdit *edit : {SyncUserEdit, SyncUrlEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            // textEdited comes from typing only, not from setText. Filling the page or choosing a
            // found calendar therefore keeps the password, while a changed user or address makes
            // the next sync look for one again.
            SyncPasswordKnown = false;
            SyncPassword.clear();
        });
    // An empty field is no new password: the one already known stays in use. A given one is stored
    // under the user and the trimmed address, the same key StartSyncAtShow reads it by.
    connect(SyncPasswordEdit, &QLineEdit::editingFinished, this, [this] {
        const QString password = SyncPasswordEdit->text();
        if (password.isEmpty())
            return;
        SyncPassword = password;
        SyncPasswordKnown = true;
        Passwords->Write(PasswordAccount(SyncUserEdit->text(), SyncUrlEdit->text().trimmed()), password);
    });
    // activated is emitted for a choice by the user only, so setCurrentIndex in ApplySyncResult
    // does not come here. The index fits SyncFound because the combo box is filled from it in the
    // same order.
    connect(SyncCalendarComboBox, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= SyncFound.size())
            return;
        SyncUrlEdit->setText(SyncFound.at(index).url.toString());
        // The calendar of the notes is not also shown as another one.
        for (int row = 0; row < SyncOtherList->count(); ++row) {
            QListWidgetItem *item = SyncOtherList->item(row);
            // Hiding is enough to leave a calendar out: SyncSettingsOfPage skips hidden rows even
            // when they are ticked. The tick itself stays and counts again once another calendar
            // is chosen for the notes.
            item->setHidden(item->data(Qt::UserRole).toString() == SyncUrlEdit->text());
        }
    });
    SyncStatusPane->installEventFilter(this);
    for (QPlainTextEdit *editor : WeekEditors)
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] {
            // Text put in while LoadingEditors is set is not an edit, nor is anything in a
            // read-only editor or the calendar information. Only what remains lets SyncAfterSave
            // start a sync.
            if (!LoadingEditors && !editor->isReadOnly() && Model.CurrentKind != kCalendarInfoKind)
                SyncEditsSince = true;
        });
    // A dialog set before this call is kept. The result tells a cancelled question (nullopt) from
    // an empty password that was confirmed with OK.
    if (!SyncPasswordDialog)
        SyncPasswordDialog = [this](const QString &prompt) -> std::optional<QString> {
            bool ok = false;
            const QString password = QInputDialog::getText(this, QStringLiteral("同期"), prompt,
                                                           QLineEdit::Password, QString(), &ok);
            return ok ? std::optional<QString>(password) : std::nullopt;
        };
    if (!SyncNotice)
        SyncNotice = [this](const QString &text) {
            // Told without taking the focus from the typing.
            auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("同期"), text,
                                        QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setAttribute(Qt::WA_ShowWithoutActivating);
            box->setWindowModality(Qt::NonModal);
            box->show();
        };
}

// Puts the stored settings on the page. The widgets then hold the settings in force:
// SyncSettingsOfPage reads them back from there for each job, and not from the ini file.
void TKalvoranForm::FillSyncPage()
{
    const SyncSettings settings = ReadSyncSettings(*IniFile);
    SyncPins = settings.pins;
    SyncLooks = ReadSyncedLooks(*IniFile);
    SyncUrlEdit->setText(settings.url);
    SyncUserEdit->setText(settings.user);
    SyncIntervalSpinBox->setValue(settings.interval);
    const QString cache = RemoteCacheFolder(SettingsDir);
    for (const QString &url : settings.calendars) {
        const RemoteCalendar copy = LoadRemoteCalendar(cache, url);
        // The name comes from the cached copy of the calendar, with the address in its place while
        // the copy has no name. The address in UserRole is what identifies the row, whatever text
        // it shows.
        auto *item = new QListWidgetItem(copy.name.isEmpty() ? url : copy.name, SyncOtherList);
        item->setData(Qt::UserRole, url);
        item->setToolTip(url);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    for (const QString &url : settings.subscriptions)
        new QListWidgetItem(url, SyncSubscriptionList);
    // Comes after the address, user and interval, since the toggled handler reads the interval.
    // That handler runs only when the state changes, so the pane and the timer are set again below
    // for a box that already had the right state.
    SyncEnabledCheckBox->setChecked(settings.enabled);
    SyncStatusPane->setVisible(settings.enabled);
    if (settings.enabled && settings.interval > 0) {
        SyncTimer->setInterval(settings.interval * 60'000);
        SyncTimer->start();
    }
    ShowSyncPane(SyncPane::Off);
}

SyncSettings TKalvoranForm::SyncSettingsOfPage() const
{
    SyncSettings settings;
    settings.enabled = SyncEnabledCheckBox->isChecked();
    settings.url = SyncUrlEdit->text().trimmed();
    settings.user = SyncUserEdit->text();
    settings.interval = SyncIntervalSpinBox->value();
    for (int row = 0; row < SyncOtherList->count(); ++row) {
        const QListWidgetItem *item = SyncOtherList->item(row);
        // The hidden row is the calendar that holds the notes; listing it here would show its
        // entries a second time as another calendar.
        if (item->checkState() == Qt::Checked && !item->isHidden())
            settings.calendars.append(item->data(Qt::UserRole).toString());
    }
    for (int row = 0; row < SyncSubscriptionList->count(); ++row)
        settings.subscriptions.append(SyncSubscriptionList->item(row)->text());
    settings.pins = SyncPins;
    return settings;
}

// The conditions for any sync of the notes: switched on, an http or https address with a host, and
// a data file that can be written. A read-only or refused file is left out because a sync changes
// the notes and its own state, and both have to be saved. "https:" alone fails for want of a host.
bool TKalvoranForm::SyncPossible() const
{
    const QUrl url(SyncUrlEdit->text().trimmed());
    return SyncEnabledCheckBox->isChecked() && url.isValid()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty() && !DataFilePath.isEmpty() && !Data.ReadOnly
        && !Data.RefusedFilePaths.contains(DataFilePath);
}

DavAccount TKalvoranForm::SyncAccount() const
{
    DavAccount account;
    account.url = QUrl(SyncUrlEdit->text().trimmed());
    account.user = SyncUserEdit->text();
    account.password = SyncPassword;
    account.pins = SyncPins;
    return account;
}

// Without a user name no password is needed, and with a known one none is looked up, so the sync
// starts at once. Otherwise it starts from the callback of the password store, or not at all when
// the question is cancelled.
void TKalvoranForm::StartSyncAtShow()
{
    if (!SyncPossible())
        return;
    if (SyncUserEdit->text().isEmpty() || SyncPasswordKnown) {
        StartSync(false);
        return;
    }
    const QString account = PasswordAccount(SyncUserEdit->text(), SyncUrlEdit->text().trimmed());
    Passwords->Read(account, [this, account](std::optional<QString> password, bool inKeyring) {
        if (password) {
            SyncPassword = *password;
            SyncPasswordKnown = true;
            StartSync(false);
            return;
        }
        // Nothing stored: asked once in this run; kept in the keyring where
        // one answers, in memory otherwise.
        const QString prompt = QStringLiteral("%1 のパスワード%2")
                                   .arg(account, inKeyring ? QString()
                                                           : QStringLiteral("\n（この実行の間だけ覚えます）"));
        const std::optional<QString> given = SyncPasswordDialog ? SyncPasswordDialog(prompt) : std::nullopt;
        if (!given) {
            ShowSyncPane(SyncPane::Attention, QStringLiteral("パスワードが入力されていません"));
            return;
        }
        SyncPassword = *given;
        SyncPasswordKnown = true;
        Passwords->Write(account, *given);
        StartSync(false);
    });
}

// Starts one sync job, or queues it while another runs. manual means the user asked for it and may
// be shown dialogs; policy and confirmed carry the answer to an earlier question about deletions
// into the new job.
void TKalvoranForm::StartSync(bool manual, DeletePolicy policy, bool confirmed)
{
    // A sync compares every note with the server: none may be missing.
    FinishNotesLoad();
    if (!SyncPossible()) {
        if (manual)
            WarningMessage(Data.ReadOnly ? QStringLiteral("データファイルを別のプログラムが使っているため同期できません")
                                         : QStringLiteral("同期の設定（アドレス）を確認してください"));
        return;
    }
    if (Syncer->Busy()) {
        // However many requests come during a running job, they become one more sync, started by
        // SyncFinished. It counts as manual as soon as one of them was.
        SyncQueued = true;
        SyncQueuedManual = SyncQueuedManual || manual;
        return;
    }
    if (!SyncUserEdit->text().isEmpty() && !SyncPasswordKnown) {
        // An automatic sync must not interrupt with a password question; it only marks the pane. A
        // manual one asks, and ends without a message when the question is cancelled.
        if (!manual) {
            ShowSyncPane(SyncPane::Attention, QStringLiteral("パスワードが入力されていません"));
            return;
        }
        const std::optional<QString> given = SyncPasswordDialog
            ? SyncPasswordDialog(PasswordAccount(SyncUserEdit->text(), SyncUrlEdit->text().trimmed()) + QStringLiteral(" のパスワード"))
            : std::nullopt;
        if (!given)
            return;
        SyncPassword = *given;
        SyncPasswordKnown = true;
        Passwords->Write(PasswordAccount(SyncUserEdit->text(), SyncUrlEdit->text().trimmed()), *given);
    }
    // This job does what the waiting one would have done, be it a retry or a sync after a save.
    SyncSoonTimer->stop();
    // What is typed in the week goes along, as an autosave takes it.
    Model.StoreWeekEdits();
    // Cleared once the week's text is stored and goes with this job. Typing from here on sets it
    // again, so that the next save brings another sync.
    SyncEditsSince = false;
    const SyncSettings settings = SyncSettingsOfPage();
    SyncJob job;
    // SyncLeaveDataFile raises the number, and SyncFinished compares it, so a result made for a
    // data file that was left is not applied to the next one.
    job.generation = SyncGeneration;
    job.account = SyncAccount();
    job.stateBytes = SyncStateBytes();
    job.dataList = Data.DataList;
    job.policy = policy;
    job.deletionsConfirmed = confirmed;
    for (const QString &url : settings.calendars)
        job.calendars.append(RemoteCalendar{url, {}, {}, {}, {}, {}, {}});
    for (const QString &url : settings.subscriptions)
        job.subscriptions.append(RemoteCalendar{url, {}, {}, {}, {}, {}, {}});
    job.cacheFolder = RemoteCacheFolder(SettingsDir);
    // Names are asked for by the first job only; the flag set below spares the later ones the
    // extra question.
    job.askNames = !SyncNamesAsked;
    SyncNamesAsked = true;
    // Tells the job which synced calendars already have their source loaded here.
    for (const OtherCalendar &calendar : Others.list)
        if (IsSyncedCalendar(calendar) && calendar.source)
            job.sourcesHeld.append(calendar.origin);
    job.now = QDateTime::currentDateTimeUtc();
    ShowSyncPane(SyncPane::Running);
    Syncer->Start(std::move(job), [this, manual](const SyncJobResult &result) { SyncFinished(result, manual); });
}

// Receives the result of either kind of job. A sync result of an older generation is dropped,
// while a search for calendars has nothing to do with the data file and is taken in any case.
void TKalvoranForm::SyncFinished(const SyncJobResult &result, bool manual)
{
    if (result.kind == SyncJob::Kind::Sync && result.generation == SyncGeneration) {
        SyncWaiting = std::make_pair(result, manual);
        ApplySyncResult();
    } else if (result.kind == SyncJob::Kind::Discover) {
        SyncWaiting = std::make_pair(result, manual);
        ApplySyncResult();
    } else {
        ShowSyncPane(SyncPane::Off);
    }
    // Checked after the result is applied, since applying it can itself start a job, for instance
    // after a certificate is accepted. The queued request then stays queued until that job ends.
    if (SyncQueued && !Syncer->Busy()) {
        const bool queuedManual = SyncQueuedManual;
        SyncQueued = false;
        SyncQueuedManual = false;
        StartSync(queuedManual);
    }
}

void TKalvoranForm::ApplySyncResult()
{
    // The retry timer can fire after SyncLeaveDataFile has thrown the waiting result away.
    if (!SyncWaiting)
        return;
    FinishNotesLoad();
    // Text still being composed stays untouched: the result waits.
    if (ComposingEditor()) {
        SyncApplyTimer->start(kComposingRetryMs);
        return;
    }
    // Taken out and cleared first, so that the result is applied once and SyncWaiting is free for
    // the next one, which can arrive while this one is still being dealt with.
    const auto [result, manual] = std::move(*SyncWaiting);
    SyncWaiting.reset();

    if (result.kind == SyncJob::Kind::Discover) {
        const DiscoveryOutcome &found = result.discovery;
        SyncFindBtn->setEnabled(true);
        if (found.status != SyncStatus::Done) {
            if (!found.certificateSha256.isEmpty()
                && ConfirmMessage(QStringLiteral("サーバーの証明書を確認できません。\n%1\nSHA-256: %2\n\nこの証明書を信頼しますか?")
                                      .arg(found.certificateHost, FingerprintText(found.certificateSha256)))) {
                // SyncAccount puts the pins into each job, so the repeated search already carries
                // the certificate just accepted.
                SyncPins.insert(found.certificateHost, found.certificateSha256);
                SyncFindBtnClick();
                return;
            }
            SyncResultLabel->setText(found.message);
            WarningMessage(found.message);
            return;
        }
        SyncFound = found.calendars;
        SyncCalendarComboBox->clear();
        const QString current = SyncUrlEdit->text().trimmed();
        // The address on the page stays chosen when it is among those found; otherwise the first
        // calendar is taken and its address written to the page.
        int chosen = 0;
        for (int i = 0; i < SyncFound.size(); ++i) {
            SyncCalendarComboBox->addItem(SyncFound.at(i).name, SyncFound.at(i).url.toString());
            if (SyncFound.at(i).url.toString() == current)
                chosen = i;
        }
        SyncCalendarComboBox->setCurrentIndex(chosen);
        SyncUrlEdit->setText(SyncFound.at(chosen).url.toString());
        // The others, to tick for showing; those ticked before stay ticked.
        const QStringList ticked = SyncSettingsOfPage().calendars;
        SyncOtherList->clear();
        for (const CalendarChoice &choice : SyncFound) {
            auto *item = new QListWidgetItem(choice.name, SyncOtherList);
            item->setData(Qt::UserRole, choice.url.toString());
            item->setToolTip(choice.url.toString());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ticked.contains(choice.url.toString()) ? Qt::Checked : Qt::Unchecked);
            item->setHidden(choice.url.toString() == SyncUrlEdit->text());
        }
        SyncResultLabel->setText(QStringLiteral("%1個のカレンダーが見つかりました").arg(SyncFound.size()));
        return;
    }

    if (!result.notes)
        return;
    const SyncOutcome &outcome = *result.notes;
    // The copies as they stand, even after a failure (then as last fetched);
    // not after a cancel, which may come from turning the sync off.
    if (outcome.status != SyncStatus::Canceled && SyncEnabledCheckBox->isChecked()) {
        // The present looks are collected before the calendars are put in anew and handed to that
        // call, so that a choice made since the last sync is not lost.
        SyncLooks = SyncedLooksOf(Others, SyncLooks);
        if (PutSyncedCalendars(Others, result.shown, &SyncLooks))
            OtherCalendarsChanged();
    }
    if (outcome.status == SyncStatus::Canceled) {
        ShowSyncPane(SyncPane::Off);
        return;
    }
    // The job stopped to ask about deletions, so nothing of it is applied to the notes here. An
    // automatic sync only leaves a notice; a manual one asks and runs again, with Apply and the
    // confirmation for yes, or with Undo for no.
    if (outcome.status == SyncStatus::AskDelete) {
        ShowSyncPane(SyncPane::Attention, outcome.message);
        SyncResultLabel->setText(outcome.message + QStringLiteral("。確認のため同期を止めました"));
        if (!manual) {
            SyncNotice(outcome.message + QStringLiteral("。\n確認のため同期を止めました。"
                                                        "「今すぐ同期」（またはステータスバーの「要確認」をダブルクリック）で確かめてください。"));
            return;
        }
        if (ConfirmMessage(outcome.message + QStringLiteral("。\n\n削除してよろしいですか?\n"
                                                            "（「いいえ」で削除を取り消し、どちらにもメモを残します）")))
            StartSync(true, DeletePolicy::Apply, true);
        else
            StartSync(true, DeletePolicy::Undo);
        return;
    }

    // The notes and the state, whatever else the sync had to say: what went
    // through on the server is recorded.
    Model.StoreWeekEdits();
    // The week's edits were stored just before, so text typed while the job ran is already in the
    // list when the server's changes meet it and is not passed over.
    const AppliedChanges applied = ApplyNoteChanges(Data.DataList, outcome.changes);
    bool save = false;
    // Comparing the bytes keeps a sync that changed nothing from marking the data as modified and
    // saving it again.
    if (result.stateBytes != SyncStateBytes()) {
        SetSyncStateBytes(result.stateBytes);
        save = true;
    }
    if (!applied.changedKeys.isEmpty()) {
        save = true;
        Model.NotesChanged();
        Model.ForceRebuild = true;
        Model.DayChanged();
        // Only the editors whose day changed get their text again; the one
        // being typed in keeps its caret.
        for (int row = 0; row < 7; ++row) {
            NoteEditor *editor = WeekNoteEditor(row);
            const QString text = Model.EditorText(row);
            // Texts still waiting for the first show are simply replaced.
            if (!EditorTextsDeferred && editor->NoteText() == text)
                continue;
            // The new text can be shorter than the caret position. characterCount includes the
            // closing paragraph mark, so the last valid position is one less: with the caret at 12
            // and a new text of 5 characters, the count is 6 and the caret goes to 5.
            const int position = editor->textCursor().position();
            FillWeekEditor(row, text, Data.ReadOnly || Model.CurrentKind == kCalendarInfoKind
                                          || Model.WeekCells[row].day == 0);
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(std::min<int>(position, int(editor->document()->characterCount()) - 1));
            editor->setTextCursor(cursor);
            // The editor now shows what the model holds, so there is nothing to store back from
            // it.
            Model.WeekCells[row].edited = false;
        }
        HeaderPaintBox->update();
        CalPaintBox->update();
        WekBtnPaintBox->update();
        UpdateSaveYearList();
    }
    if (save) {
        Data.DataModified = true;
        ScheduleAutoSave();
    }

    // Notes can be merged by the sync job or here, when the changes are applied. Both lists go
    // into one notice, with each key of the second added only if it is not there yet.
    QStringList both = outcome.mergedKeys;
    for (const QString &key : applied.mergedKeys)
        if (!both.contains(key))
            both.append(key);
    if (!both.isEmpty() || !outcome.restoredKeys.isEmpty()) {
        QStringList lines;
        if (!both.isEmpty()) {
            lines.append(QStringLiteral("こちらとサーバーの両方で変更されたメモがあります。"
                                        "両方の版を残しました（「%1」の下がサーバーの版です）:")
                             .arg(kOtherVersionMark));
            for (const QString &key : both)
                lines.append(QStringLiteral("  ") + NoteKeyText(key, Memo.KindTabTitles));
        }
        if (!outcome.restoredKeys.isEmpty()) {
            lines.append(QStringLiteral("片方で削除され、もう片方で変更されたメモを残しました:"));
            for (const QString &key : outcome.restoredKeys)
                lines.append(QStringLiteral("  ") + NoteKeyText(key, Memo.KindTabTitles));
        }
        SyncNotice(lines.join(QLatin1Char('\n')));
    }

    const QString counts = QStringLiteral("送信 %1件、受信 %2件、削除 %3件")
                               .arg(outcome.uploaded)
                               .arg(outcome.downloaded)
                               .arg(outcome.deletedHere + outcome.deletedThere);
    // The message of the notes comes first. Only when there is none does the first failed calendar
    // or subscription supply one, and the sync then counts as needing attention although the notes
    // went through.
    QString message = outcome.message;
    for (const RemoteOutcome &other : result.calendars + result.subscriptions)
        if (other.status != SyncStatus::Done && message.isEmpty())
            message = other.message;
    if (outcome.status == SyncStatus::Done && message.isEmpty()) {
        SyncFailures = 0;
        // Set before the pane is shown, because SyncPaneText builds the time of a finished sync
        // from it.
        SyncLastDone = QDateTime::currentDateTime();
        ShowSyncPane(SyncPane::Done);
        SyncResultLabel->setText(QStringLiteral("%1 同期しました（%2）")
                                     .arg(SyncLastDone.toString(QStringLiteral("yyyy/MM/dd HH:mm")), counts));
        return;
    }
    SyncResultLabel->setText(QStringLiteral("%1 %2（%3）")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")),
                                      message, counts));
    if (outcome.status == SyncStatus::Offline) {
        ShowSyncPane(SyncPane::Offline, message);
        // Again soon, less soon each time.
        const int interval = SyncIntervalSpinBox->value() * 60'000;
        if (interval > 0) {
            // The wait is 30 s after the first failure, then 60, 120 and 240 s. With an interval
            // of 5 minutes the fifth would be 480 s and is cut to 300. Limiting the shift to 8
            // keeps the product at 7,680,000 ms at most, well within an int.
            const int wait = std::min(interval, kRetryFirstMs << std::min(SyncFailures, 8));
            SyncSoonTimer->start(wait);
        }
        ++SyncFailures;
        return;
    }
    ShowSyncPane(SyncPane::Attention, message);
    // Only a manual sync may ask about the certificate. After a yes it is pinned and the sync runs
    // again with it; after a no the usual warning follows.
    if (manual && !outcome.certificateSha256.isEmpty()
        && ConfirmMessage(QStringLiteral("サーバーの証明書を確認できません。\n%1\nSHA-256: %2\n\nこの証明書を信頼しますか?")
                              .arg(outcome.certificateHost, FingerprintText(outcome.certificateSha256)))) {
        SyncPins.insert(outcome.certificateHost, outcome.certificateSha256);
        StartSync(true);
        return;
    }
    if (manual)
        WarningMessage(message);
}

void TKalvoranForm::SyncNowBtnClick()
{
    // A click on the button need not take the focus from the password field. Its handler is run by
    // hand, so that StartSync finds the password just typed.
    if (SyncPasswordEdit->hasFocus())
        emit SyncPasswordEdit->editingFinished();
    StartSync(true);
}

// Looks for the calendars of the server at the typed address. It needs neither the sync switched
// on nor a data file, so it checks the address itself and does not use SyncPossible.
void TKalvoranForm::SyncFindBtnClick()
{
    const QUrl address(SyncUrlEdit->text().trimmed());
    if (!address.isValid() || address.host().isEmpty()
        || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))) {
        WarningMessage(QStringLiteral("サーバーのアドレスを https://… の形で入力してください"));
        return;
    }
    if (Syncer->Busy()) {
        InfoMessage(QStringLiteral("同期中です。終わってからもう一度押してください"));
        return;
    }
    // A typed password that was not yet taken over is used for the search. It is kept in memory
    // here and not written to the store.
    if (!SyncUserEdit->text().isEmpty() && !SyncPasswordKnown && !SyncPasswordEdit->text().isEmpty()) {
        SyncPassword = SyncPasswordEdit->text();
        SyncPasswordKnown = true;
    }
    SyncJob job;
    job.kind = SyncJob::Kind::Discover;
    job.account = SyncAccount();
    // Stays off until ApplySyncResult handles the answer, which keeps a second search from being
    // started meanwhile.
    SyncFindBtn->setEnabled(false);
    SyncResultLabel->setText(QStringLiteral("カレンダーを探しています…"));
    Syncer->Start(std::move(job), [this](const SyncJobResult &result) { SyncFinished(result, true); });
}

void TKalvoranForm::SyncSubAddBtnClick()
{
    QString address;
    if (SyncSubscriptionDialog)
        address = SyncSubscriptionDialog();
    else
        address = QInputDialog::getText(this, QStringLiteral("カレンダーの購読"),
                                        QStringLiteral("購読する .ics のアドレス (https:// または webcal://)"));
    address = address.trimmed();
    if (address.isEmpty())
        return;
    // The address is checked in the form SubscriptionUrl gives it, but the list keeps it as typed.
    // That text is also the key by which SyncSubDelBtnClick finds the cached copy and the calendar
    // shown.
    const QUrl url = SubscriptionUrl(address);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        WarningMessage(QStringLiteral("購読できるアドレスではありません: %1").arg(address));
        return;
    }
    for (int row = 0; row < SyncSubscriptionList->count(); ++row)
        if (SyncSubscriptionList->item(row)->text() == address)
            return;
    new QListWidgetItem(address, SyncSubscriptionList);
    StartSync(false);
}

void TKalvoranForm::SyncSubDelBtnClick()
{
    QListWidgetItem *item = SyncSubscriptionList->currentItem();
    if (!item)
        return;
    // The cached copy and the shown calendar go first, as both are found by the text of the row.
    // Deleting the item at the end also takes it out of the list.
    RemoveRemoteCalendar(RemoteCacheFolder(SettingsDir), item->text());
    if (const int shown = Others.IndexOf(SyncedCalendarId(item->text())); shown >= 0) {
        RemoveCalendar(Others, shown);
        OtherCalendarsChanged();
    }
    delete item;
}

void TKalvoranForm::SyncAfterSave()
{
    // Starting the timer again restarts its wait, so several saves in quick succession lead to one
    // sync.
    if (SyncEditsSince && SyncPossible() && SyncEnabledCheckBox->isChecked())
        SyncSoonTimer->start(kAfterSaveMs);
}

void TKalvoranForm::SyncLeaveDataFile()
{
    // Cancelling can come too late for a job that is about to finish. The new generation makes
    // such a result void, and the reset drops one that had arrived but was still waiting for
    // composed text.
    ++SyncGeneration;
    SyncWaiting.reset();
    Syncer->Cancel();
}

void TKalvoranForm::SyncDataFileLoaded()
{
    // DataFilePath must already name the new file, since the sync state belongs to the data file
    // and is read by its path.
    SyncStateHeld = ReadSyncStateFile(DataFilePath);
    SyncStateSaving.clear();
}

QByteArray TKalvoranForm::SyncStateBytes() const
{
    return SyncStateHeld;
}

void TKalvoranForm::SetSyncStateBytes(const QByteArray &bytes)
{
    // Only the copy in memory changes here. ApplySyncResult marks the data as modified and
    // schedules a save along with it.
    SyncStateHeld = bytes;
}

QString TKalvoranForm::SyncPaneText() const
{
    switch (SyncPaneState) {
    case SyncPane::Off:
        return QStringLiteral("同期");
    case SyncPane::Done:
        return QStringLiteral("同期済み %1").arg(SyncLastDone.toString(QStringLiteral("HH:mm")));
    case SyncPane::Running:
        return QStringLiteral("同期中…");
    case SyncPane::Offline:
        return QStringLiteral("オフライン");
    case SyncPane::Attention:
        return QStringLiteral("要確認");
    }
    return {};
}

void TKalvoranForm::ShowSyncPane(SyncPane state, const QString &detail)
{
    SyncPaneState = state;
    SyncStatusPane->setText(QLatin1Char(' ') + SyncPaneText() + QLatin1Char(' '));
    SyncStatusPane->setToolTip(detail.isEmpty() ? SyncResultLabel->text() : detail);
    // Only a state with something to explain writes its detail to the option page. Running and
    // Done leave the label alone, and so does an empty detail, so the last result stays readable
    // there.
    if (!detail.isEmpty() && state != SyncPane::Running && state != SyncPane::Done)
        SyncResultLabel->setText(detail);
}
