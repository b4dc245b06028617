// The main window synced with a local Radicale: what is typed reaches the
// server, what another device writes appears on its day, the password is
// asked once and never written down, both versions of a note edited on both
// sides are kept and told once, a mass deletion waits for the user, and the
// events of other programs and calendars show read only.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "DavTestServer.h"
#include "SyncDevice.h"
#include "UiTestUtil.h"
#include "sync/PasswordStore.h"
#include "sync/SyncRules.h"
#include "sync/SyncState.h"

namespace {

class SyncWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        server = std::make_unique<DavTestServer>(ServerKind::Radicale, dir.path());
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
        calendar = server->NewCalendar(QStringLiteral("notes"), QStringLiteral("メモ"));
        account = server->Account(calendar);
        // Tuesday 2024-03-05: the week from Sunday 03-03, the day in row 2.
        WriteIni(QStringLiteral("[General]\nDataFile=%1\n[Test]\nDebugTime=2024/03/05 10:00\n"
                                "[Sync]\nEnabled=1\nUrl=%2\nUser=%3\nInterval=15\n")
                     .arg(DataPath(), calendar.toString(), server->User()));
    }

    QString DataPath() const { return Path(QStringLiteral("KV_DATA.TXT")); }

    // The window as the user starts it; the password is typed when asked,
    // and kept in memory (no keyring of the machine's user is touched).
    std::unique_ptr<TKalvoranForm> StartSyncing()
    {
        auto form = std::make_unique<TKalvoranForm>(ExePath());
        form->DataFileDialog = [](TKalvoranForm::FileChoice, const QString &, const QString &,
                                  const QString &) { return QString(); };
        form->Passwords = std::make_unique<MemoryPasswordStore>();
        form->SyncPasswordDialog = [this](const QString &prompt) -> std::optional<QString> {
            prompts.append(prompt);
            return server->Password();
        };
        form->SyncNotice = [this](const QString &text) { notices.append(text); };
        form->show();
        EXPECT_TRUE(WaitFor([&form] { return form->MainShown; }));
        return form;
    }

    // Until the sync that runs (or is about to) has been applied.
    static bool WaitSynced(TKalvoranForm &form)
    {
        return WaitFor(
            [&form] {
                return !form.Syncer->Busy() && !form.SyncWaiting && !form.SyncQueued
                    && form.SyncPaneState != TKalvoranForm::SyncPane::Running
                    && form.SyncPaneState != TKalvoranForm::SyncPane::Off;
            },
            30'000);
    }

    static void SyncNow(TKalvoranForm &form)
    {
        form.SyncNowBtn->click();
        ASSERT_TRUE(WaitSynced(form));
    }

    static QString Pane(const TKalvoranForm &form) { return form.SyncStatusPane->text().trimmed(); }

    static QString KindThreeText(TKalvoranForm &form, int row)
    {
        form.MemRzTabControl->setCurrentIndex(3);
        return form.WeekEditors[row]->toPlainText();
    }

    std::unique_ptr<DavTestServer> server;
    QUrl calendar;
    DavAccount account;
    QStringList prompts;
    QStringList notices;
};

TEST_F(SyncWindowTest, TypedNoteReachesTheServerAndAnotherDevicesNoteAppearsOnItsDay)
{
    auto form = StartSyncing();
    // The first sync follows the window's showing by itself.
    ASSERT_TRUE(WaitSynced(*form));
    EXPECT_TRUE(Pane(*form).startsWith(QStringLiteral("同期済み"))) << Pane(*form).toStdString();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_FALSE(prompts[0].contains(server->Password()));

    QPlainTextEdit *editor = form->WeekEditors[2];
    editor->setFocus();
    editor->insertPlainText(QStringLiteral("歯医者 🦷\n  持ち物: 保険証 ＼"));
    SyncNow(*form);
    EXPECT_TRUE(Pane(*form).startsWith(QStringLiteral("同期済み"))) << Pane(*form).toStdString();
    const QHash<QString, QString> onServer = ServerNotes(account);
    EXPECT_EQ(onServer.value(QStringLiteral("0020240305")),
              QStringLiteral("歯医者 🦷\\n  持ち物: 保険証 ＼"));

    ASSERT_EQ(PutNoteAsPhone(account, QStringLiteral("0020240306"), QStringLiteral("電話で入れた予定")).status, 201);
    SyncNow(*form);
    // On its day in the week at once, the note being typed untouched.
    EXPECT_EQ(form->WeekEditors[3]->toPlainText(), QStringLiteral("電話で入れた予定"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("歯医者 🦷\n  持ち物: 保険証 ＼"));
    EXPECT_TRUE(form->Data.DataList.contains(QStringLiteral("0020240306=電話で入れた予定")));
    // The password was asked once in this run.
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();

    form->close();
    form.reset();
    // The notes and the state beside them on disk; the password nowhere.
    EXPECT_TRUE(Lines(DataPath()).contains(QStringLiteral("0020240306=電話で入れた予定")));
    const QByteArray ini = Bytes(IniPath());
    EXPECT_TRUE(ini.contains(("Url=" + calendar.toString()).toUtf8())) << ini.constData();
    EXPECT_TRUE(ini.contains("Enabled=1")) << ini.constData();
    const QByteArray password = server->Password().toUtf8();
    EXPECT_FALSE(ini.contains(password)) << ini.constData();
    const QByteArray state = Bytes(SyncStatePath(DataPath()));
    EXPECT_TRUE(state.contains("0020240306")) << state.constData();
    EXPECT_FALSE(state.contains(password));
}

TEST_F(SyncWindowTest, BothSidesEditedKeepsBothVersionsAndTellsOnce)
{
    WriteBytes(DataPath(), QByteArray("0020240305=朝の版\r\n"));
    auto form = StartSyncing();
    ASSERT_TRUE(WaitSynced(*form));
    const QString key = QStringLiteral("0020240305");
    ASSERT_EQ(ServerNotes(account).value(key), QStringLiteral("朝の版"));

    const QString href = ServerHrefOf(account, key);
    ASSERT_FALSE(href.isEmpty());
    ASSERT_EQ(PutNoteAsPhone(account, key, QStringLiteral("電話の版"), href).status / 100, 2);
    QPlainTextEdit *editor = form->WeekEditors[2];
    editor->setFocus();
    editor->selectAll();
    editor->insertPlainText(QStringLiteral("こちらの版"));
    SyncNow(*form);

    const QString both = QStringLiteral("こちらの版\n") + kOtherVersionMark + QStringLiteral("\n電話の版");
    EXPECT_EQ(editor->toPlainText(), both);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("2024/03/05"))) << notices[0].toStdString();

    // The kept versions reach the server, and nobody is told again.
    SyncNow(*form);
    EXPECT_EQ(ServerNotes(account).value(key), QString(both).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
    EXPECT_EQ(editor->toPlainText(), both);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(SyncWindowTest, MassDeletionOnTheServerWaitsForTheUser)
{
    QByteArray notes;
    for (int day = 1; day <= 28; ++day)
        for (int kind = 0; kind < 2; ++kind)
            notes += QStringLiteral("%1%2=予定%3\r\n")
                         .arg(kind, 2, 10, QLatin1Char('0'))
                         .arg(20240200 + day)
                         .arg(day * 10 + kind)
                         .toUtf8();
    WriteBytes(DataPath(), notes);
    auto form = StartSyncing();
    ASSERT_TRUE(WaitSynced(*form)) << Pane(*form).toStdString() << ' ' << form->SyncResultLabel->text().toStdString()
                                   << ' ' << form->Syncer->Busy() << form->SyncQueued << bool(form->SyncWaiting);
    const QHash<QString, QString> uploaded = ServerNotes(account);
    ASSERT_EQ(uploaded.size(), 56);
    const QStringList kept = form->Data.DataList;

    // Someone empties the calendar on the server.
    for (const QString &key : uploaded.keys()) {
        const QUrl event = calendar.resolved(QUrl(ServerHrefOf(account, key)));
        ASSERT_EQ(SendTo(account, "DELETE", event).status / 100, 2);
    }
    ASSERT_TRUE(ServerNotes(account).isEmpty());

    // A sync nobody asked for stops, says so and keeps every note.
    form->StartSync(false);
    ASSERT_TRUE(WaitSynced(*form));
    EXPECT_EQ(Pane(*form), QStringLiteral("要確認"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("今すぐ同期"))) << notices[0].toStdString();
    EXPECT_EQ(form->Data.DataList, kept);
    EXPECT_TRUE(recorder.messages.isEmpty());

    // Asked by hand: the user says no, so the notes stay here and go back.
    recorder.confirmAnswers = {false};
    SyncNow(*form);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Confirm);
    EXPECT_EQ(form->Data.DataList, kept);
    EXPECT_EQ(ServerNotes(account), uploaded);
    EXPECT_TRUE(Pane(*form).startsWith(QStringLiteral("同期済み"))) << Pane(*form).toStdString();
}

TEST_F(SyncWindowTest, OtherProgramsEventsShowReadOnlyAndFollowTheServer)
{
    // An event of another program in the notes' calendar, and one in another
    // calendar of the account the user ticked.
    const QUrl work = server->NewCalendar(QStringLiteral("work"), QStringLiteral("仕事"));
    auto event = [](const char *uid, const char *day, const char *summary) {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:")
            + uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:" + day + "\r\nSUMMARY:" + summary
            + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    const QList<QPair<QByteArray, QByteArray>> ics{{"Content-Type", "text/calendar"}};
    const QUrl lunch = calendar.resolved(QUrl(QStringLiteral("lunch.ics")));
    ASSERT_EQ(SendTo(account, "PUT", lunch, event("lunch@phone", "20240306", "ランチ"), ics).status, 201);
    ASSERT_EQ(SendTo(account, "PUT", work.resolved(QUrl(QStringLiteral("trip.ics"))),
                     event("trip@phone", "20240305", "出張"), ics).status, 201);
    WriteIni(QStringLiteral("[General]\nDataFile=%1\n[Test]\nDebugTime=2024/03/05 10:00\n"
                            "[Sync]\nEnabled=1\nUrl=%2\nUser=%3\nInterval=15\n[SyncCalendars]\nCount=1\nItem1=%4\n")
                 .arg(DataPath(), calendar.toString(), server->User(), work.toString()));
    WriteBytes(DataPath(), QByteArray("0020240306=歯医者\r\n"));

    auto form = StartSyncing();
    ASSERT_TRUE(WaitSynced(*form));
    ASSERT_TRUE(Pane(*form).startsWith(QStringLiteral("同期済み"))) << form->SyncResultLabel->text().toStdString();
    // On their days as calendar information, with the mark in the month;
    // the search finds them.
    EXPECT_TRUE(KindThreeText(*form, 2).contains(QStringLiteral("【仕事】出張"))) << KindThreeText(*form, 2).toStdString();
    EXPECT_TRUE(KindThreeText(*form, 3).contains(QStringLiteral("【メモ】ランチ"))) << KindThreeText(*form, 3).toStdString();
    const int first = form->Model.FirstCellOfMonth(2024, 3);
    EXPECT_GE(form->Model.MonthCells[first + 5 - 1].other_calendar, 0);
    EXPECT_GE(form->Model.MonthCells[first + 6 - 1].other_calendar, 0);
    EXPECT_EQ(form->Model.MonthCells[first + 7 - 1].other_calendar, -1);
    EXPECT_EQ(form->Others.FindLines(QStringLiteral("ランチ"), {2024, 3, 5}),
              QStringList{QStringLiteral("0320240306=【メモ】ランチ")});
    // Listed on the data page, but not to be removed there.
    ASSERT_EQ(form->OtherCalListBox->count(), 2);
    for (int row = 0; row < 2; ++row) {
        form->OtherCalListBox->setCurrentRow(row);
        EXPECT_TRUE(form->OtherCalColorBtn->isEnabled());
        EXPECT_FALSE(form->DelOtherCalBtn->isEnabled());
        EXPECT_TRUE(form->OtherCalListBox->item(row)->toolTip().contains(QStringLiteral("同期")));
    }
    form->DelOtherCalBtn->click();
    EXPECT_EQ(form->OtherCalListBox->count(), 2);
    // The note of the day is untouched and none of theirs became one.
    EXPECT_EQ(form->Data.DataList, QStringList{QStringLiteral("0020240306=歯医者")});

    // Deleted on the server: gone after the next sync.
    ASSERT_EQ(SendTo(account, "DELETE", lunch).status / 100, 2);
    SyncNow(*form);
    EXPECT_FALSE(KindThreeText(*form, 3).contains(QStringLiteral("ランチ"))) << KindThreeText(*form, 3).toStdString();
    EXPECT_EQ(form->Model.MonthCells[first + 6 - 1].other_calendar, -1);
    EXPECT_TRUE(KindThreeText(*form, 2).contains(QStringLiteral("【仕事】出張")));

    // Hidden on the data page: its lines go at once.
    ASSERT_EQ(form->OtherCalListBox->item(1)->text(), QStringLiteral("仕事"));
    form->OtherCalListBox->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(KindThreeText(*form, 2).contains(QStringLiteral("出張")));

    // The sync turned off: the server's calendars leave the views.
    form->SyncEnabledCheckBox->setChecked(false);
    EXPECT_EQ(form->OtherCalListBox->count(), 0);
    EXPECT_FALSE(KindThreeText(*form, 2).contains(QStringLiteral("出張")));

    form->close();
    form.reset();
    const QStringList lines = Lines(DataPath());
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("出張")));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("ランチ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("0020240306=歯医者")));
    // Nor are they kept in the settings' list of other calendars.
    EXPECT_FALSE(Bytes(IniPath()).contains("OtherCalendars"));

    // Turned on again in the next run: the hidden calendar stays hidden.
    form = StartSyncing();
    form->SyncEnabledCheckBox->setChecked(true);
    ASSERT_TRUE(WaitSynced(*form));
    ASSERT_EQ(form->OtherCalListBox->count(), 2);
    EXPECT_EQ(form->OtherCalListBox->item(1)->text(), QStringLiteral("仕事"));
    EXPECT_EQ(form->OtherCalListBox->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(KindThreeText(*form, 2).contains(QStringLiteral("出張")));
    form->OtherCalListBox->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(KindThreeText(*form, 2).contains(QStringLiteral("【仕事】出張")));
}

} // namespace
