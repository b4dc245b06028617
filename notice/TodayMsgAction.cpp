// The main window's side of today's notice: the command, the start-up path,
// the test button and the choice of the notice sound.
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "app/Unit1.h"
#include "calendar/ProgramClock.h"
#include "notice/ModalScr.h"
#include "notice/NoticeSound.h"
#include "notice/Unit2.h"
#include "options/ActionList1.h"
#include "settings/InstallLayout.h"

void TKalvoranForm::ConnectNotice()
{
    Sound = new NoticeSound(ProgramLibraryPath(ExeDir, QStringLiteral("libkalvoran_sound.so")), this);
    TAction *action = ActionList1->Find(QStringLiteral("TodayMsgAction"));
    connect(action, &QAction::triggered, this, [this, action] { TodayMsgActionExecute(action); });
    connect(TestMsgBtn, &QPushButton::clicked, this, &TKalvoranForm::TestMsgBtnClick);
    connect(RefSndBtn, &QPushButton::clicked, this, &TKalvoranForm::RefSndBtnClick);
    // A window closed from outside (a termination signal) takes the open
    // notice with it, or its modal loop would keep the program alive.
    connect(this, &TKalvoranForm::Closed, this, [this] {
        if (TodayMsgForm && TodayMsgForm->isVisible())
            TodayMsgForm->reject();
    });
}

NoticeTexts TKalvoranForm::NoticeFieldTexts() const
{
    return TodayNoticeTexts(CalDate{Model.TodayYear, Model.TodayMonth, Model.TodayDay},
                            Data.DataList, Model.Sources);
}

NoticeOptions TKalvoranForm::NoticeOptionsOf() const
{
    NoticeOptions options;
    options.once = OnceCheckBox->isChecked();
    options.check = {Chk1CheckBox->isChecked(), Chk2CheckBox->isChecked(),
                     Chk3CheckBox->isChecked(), Chk4CheckBox->isChecked()};
    options.noCheck = NoChkCheckBox->isChecked();
    return options;
}

void TKalvoranForm::TodayMsgActionExecute(QObject *sender)
{
    FinishNotesLoad(); // the notice reads today's notes among all
    if (!TodayMsgForm)
        return;
    const NoticeTexts fields = NoticeFieldTexts();
    if (sender) {
        TodayMsgForm->SetNoteTexts(fields);
        ShowTodayNotice(false);
        return;
    }
    const QString info = InfoList.Lookup(Model.TodayYear, Model.TodayMonth, Model.TodayDay);
    const AutoNotice decision = DecideAutoNotice(NoticeOptionsOf(), fields, info,
                                                 ReadNoticeLog(*IniFile), CurrentDateTime());
    if (decision != AutoNotice::Show)
        return;
    // Only a notice that shows needs its fields: a note of megabytes costs
    // seconds in them.
    TodayMsgForm->SetNoteTexts(fields);
    ShowTodayNotice(true);
    WriteNoticeLog(*IniFile, CurrentDateTime());
}

void TKalvoranForm::ShowTodayNotice(bool withSound)
{
    // One notice at a time: a second request while it is open adds nothing.
    if (!TodayMsgForm || TodayMsgForm->isVisible())
        return;
    const QString soundPath = MsgSoundEdit->text();
    if (withSound && !soundPath.isEmpty()) {
        if (NoticeSoundPlayer)
            NoticeSoundPlayer(soundPath);
        else
            Sound->Play(soundPath);
    }
    const bool dimmed
        = MainShown && ModalScrCheckBox->isChecked() && ModalScrForm && ModalScrForm->Dimmable();
    if (dimmed) {
        ModalScrForm->SetOpacity(DimmingOpacity(ModalAlphaEdit->text()));
        ModalScrForm->show();
    }
    TodayMsgForm->exec();
    if (dimmed)
        ModalScrForm->hide();
}

void TKalvoranForm::TestMsgBtnClick()
{
    ShowTodayNotice(true);
}

void TKalvoranForm::RefSndBtnClick()
{
    const QString title = QStringLiteral("お知らせ音の指定");
    const QString filter = QStringLiteral("サウンド (*.wav *.WAV)");
    QString chosen;
    if (SoundFileDialog) {
        chosen = SoundFileDialog(title, ExeDir, filter);
    } else {
        QFileDialog dialog(this, title, ExeDir, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("WAV"));
        dialog.selectFile(QStringLiteral("*.WAV"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    MsgSoundEdit->setText(chosen);
    // A preview of the chosen sound.
    if (NoticeSoundPlayer)
        NoticeSoundPlayer(chosen);
    else
        Sound->Play(chosen);
}
