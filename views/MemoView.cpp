// The memo pages of the main window: titles, kind-tab captions and the
// choice of another memo file.
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include "app/Unit1.h"

void TKalvoranForm::OptMemTitEditChange(int page)
{
    const QString title = OptMemTitEdits[page]->text();
    if (title == Memo.MemoTitles[page])
        return;
    // A page shown for the first time reads its file now, so that what is
    // typed there cannot replace a file the user never saw.
    if (SetMemoTitle(Memo, page, title, *this)) {
        ShowMemoPage(page);
        return;
    }
    QWidget *sheets[kMemoPageCount] = {Memo1Sheet, Memo2Sheet, Memo3Sheet};
    const int tab = RzPageControl1->indexOf(sheets[page]);
    const bool shown = MemoPageShown(Memo, page);
    if (shown)
        RzPageControl1->setTabText(tab, Padded(title));
    RzPageControl1->setTabVisible(tab, shown);
    MemoEditors[page]->setReadOnly(shown && !Memo.Pages[page].loaded);
}

void TKalvoranForm::TabStrEditChange(int kind)
{
    Memo.KindTabTitles[kind] = TabStrEdits[kind]->text();
    MemRzTabControl->setTabText(kind, Padded(Memo.KindTabTitles[kind]));
    LayoutWeekBottom();
}

void TKalvoranForm::RefMemo1BtnClick(int page)
{
    const QString title = QStringLiteral("メモファイルの選択");
    const QString filter = QStringLiteral("テキスト (*.txt *.TXT)");
    QString chosen;
    if (MemoFileDialog) {
        chosen = MemoFileDialog(title, DataDirPath, filter);
    } else {
        // Not only existing files: a new name starts an empty memo.
        QFileDialog dialog(this, title, DataDirPath, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("TXT"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return;
    const MemoFileChoice choice = ChooseMemoFile(Memo, page, chosen, SaveOptions(), *this);
    if (!choice.switched)
        return;
    OptMemFileEdits[page]->setText(Memo.MemoFilePaths[page]);
    ShowMemoPage(page);
}
