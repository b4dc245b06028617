// The search page: searching the stored notes, the history of search words,
// opening a hit and copying result lines.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QSet>
#include <QTabWidget>

#include "UiTestUtil.h"
#include "options/ActionList1.h"
#include "model/Search.h"
#include "views/FindResultList.h"

namespace {

// UTF-8 with a byte-order mark; lines in key order as a save leaves them.
const QByteArray kNotes = QByteArray("\xEF\xBB\xBF"
                                     "0020240305=会議\\n資料を準備\r\n"
                                     "0020261214=ABC meeting\r\n"
                                     "0120240306=会議室の予約\r\n"
                                     "0200000229=うるう日の会議\r\n"
                                     "0200000707=七夕\r\n");

class FindUiTest : public WindowTest {
protected:
    std::unique_ptr<TKalvoranForm> StartWithNotes()
    {
        WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), kNotes);
        WriteIni(QStringLiteral("[Test]\nDebugTime=2026/12/14 09:36\n"));
        auto form = Start();
        form->RzPageControl1->setCurrentWidget(form->FindSheet);
        return form;
    }

    static void Search(TKalvoranForm &form, const QString &text)
    {
        form.FindStrComboBox->setEditText(text);
        QTest::mouseClick(form.FindBtn, Qt::LeftButton);
    }

    static QStringList Results(const TKalvoranForm &form)
    {
        QStringList lines;
        for (int i = 0; i < form.FindListBox->count(); ++i)
            lines.append(form.FindListBox->text(i));
        return lines;
    }

    static QStringList History(const TKalvoranForm &form)
    {
        QStringList items;
        for (int i = 0; i < form.FindStrComboBox->count(); ++i)
            items.append(form.FindStrComboBox->itemText(i));
        return items;
    }
};

TEST_F(FindUiTest, TrimmedWordFindsWholeLinesAndEntersTheHistory)
{
    auto form = StartWithNotes();
    Search(*form, QStringLiteral("　会議 "));
    EXPECT_EQ(Results(*form), (QStringList{QStringLiteral("00 2024/03/05 会議／資料を準備"),
                                           QStringLiteral("01 2024/03/06 会議室の予約"),
                                           QStringLiteral("02 0000/02/29 うるう日の会議")}));
    EXPECT_EQ(History(*form), QStringList{QStringLiteral("会議")});
    EXPECT_EQ(form->FindStrComboBox->currentText(), QStringLiteral("会議"));
    EXPECT_TRUE(recorder.messages.isEmpty());

    // Digits find notes by their key: every note of March 2024.
    Search(*form, QStringLiteral("202403"));
    EXPECT_EQ(Results(*form).size(), 2);
}

TEST_F(FindUiTest, NothingFoundTellsSoAndLeavesTheHistoryAlone)
{
    auto form = StartWithNotes();
    Search(*form, QStringLiteral("会議"));
    Search(*form, QStringLiteral("abc"));
    // Case-sensitive: ABC is not abc.
    EXPECT_TRUE(Results(*form).isEmpty());
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::Info);
    EXPECT_EQ(recorder.messages[0].text, QStringLiteral("見つかりませんでした"));
    EXPECT_EQ(History(*form), QStringList{QStringLiteral("会議")});
    EXPECT_EQ(form->FindStrComboBox->currentText(), QStringLiteral("abc"));

    // The history treats abc and ABC as one entry.
    Search(*form, QStringLiteral("ABC"));
    Search(*form, QStringLiteral("七夕"));
    Search(*form, QStringLiteral("ABC"));
    EXPECT_EQ(History(*form),
              (QStringList{QStringLiteral("ABC"), QStringLiteral("七夕"), QStringLiteral("会議")}));
}

TEST_F(FindUiTest, EnterSearchesFromTheBoxEvenWhenItIsEmpty)
{
    auto form = StartWithNotes();
    form->FindStrComboBox->setEditText(QStringLiteral("七夕"));
    form->FindStrComboBox->lineEdit()->setFocus();
    QTest::keyClick(form->FindStrComboBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Results(*form), QStringList{QStringLiteral("02 0000/07/07 七夕")});

    form->FindStrComboBox->setEditText(QString());
    EXPECT_FALSE(form->ActionList1->Find(QStringLiteral("StartFindAction"))->isEnabled());
    EXPECT_FALSE(form->FindBtn->isEnabled());
    QTest::keyClick(form->FindStrComboBox->lineEdit(), Qt::Key_Enter);
    EXPECT_TRUE(Results(*form).isEmpty());
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("見つかりませんでした")});
    EXPECT_EQ(History(*form), QStringList{QStringLiteral("七夕")});
}

TEST_F(FindUiTest, ReturnOnTheFocusedSearchBoxRunsTheSearchOnce)
{
    auto form = StartWithNotes();
    // Clicking or tabbing into the box gives the focus to what holds it then.
    form->FindStrComboBox->setFocus();
    QWidget *focused = form->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, QStringLiteral("ABC"));
    ASSERT_EQ(form->FindStrComboBox->currentText(), QStringLiteral("ABC"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        form->FindListBox->clear();
        QTest::keyClick(form->focusWidget(), key);
        EXPECT_EQ(Results(*form), QStringList{QStringLiteral("00 2026/12/14 ABC meeting")})
            << key;
    }
    // The box adds nothing of its own to the history.
    EXPECT_EQ(History(*form), QStringList{QStringLiteral("ABC")});
}

TEST_F(FindUiTest, OpeningAHitSwitchesKindAndDateWhileTheSearchPageStays)
{
    auto form = StartWithNotes();
    Search(*form, QStringLiteral("会議"));
    ASSERT_EQ(form->FindListBox->count(), 3);

    // A schedule note of kind 1 on its own date, by double click.
    form->FindListBox->setCurrentRow(1);
    const QRect rect = form->FindListBox->visualRect(form->FindListBox->model()->index(1, 0));
    // A real double click: the first press, then the second as a double click.
    QTest::mouseClick(form->FindListBox->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(form->FindListBox->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(form->MemRzTabControl->currentIndex(), 1);
    EXPECT_EQ(form->Model.CurrentKind, 1);
    EXPECT_EQ(form->Model.SelYear, 2024);
    EXPECT_EQ(form->Model.SelMonth, 3);
    EXPECT_EQ(form->Model.SelDay, 6);
    EXPECT_EQ(form->WeekEditors[form->Model.SelectedWeekIndex()]->toPlainText(),
              QStringLiteral("会議室の予約"));
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->FindSheet);

    // An anniversary of 29 February opens in the selected year, a common
    // year, on the 28th; by the Enter key.
    form->SelectDate(*EncodeDate(2025, 6, 1));
    form->FindListBox->setCurrentRow(2);
    form->FindListBox->setFocus();
    QTest::keyClick(form->FindListBox, Qt::Key_Return);
    EXPECT_EQ(form->Model.CurrentKind, 2);
    EXPECT_EQ(form->Model.SelYear, 2025);
    EXPECT_EQ(form->Model.SelMonth, 2);
    EXPECT_EQ(form->Model.SelDay, 28);
    EXPECT_EQ(form->RzPageControl1->currentWidget(), form->FindSheet);
}

TEST_F(FindUiTest, AnniversaryOpensInTheSelectedYearAndNoSelectionOpensNothing)
{
    auto form = StartWithNotes();
    Search(*form, QStringLiteral("七夕"));
    form->FindListBox->clearSelection();
    form->FindListBoxDblClick();
    EXPECT_EQ(form->Model.SelDay, 14);

    form->FindListBox->setCurrentRow(0);
    form->FindListBoxDblClick();
    EXPECT_EQ(form->Model.SelYear, 2026);
    EXPECT_EQ(form->Model.SelMonth, 7);
    EXPECT_EQ(form->Model.SelDay, 7);
    EXPECT_EQ(form->Model.CurrentKind, 2);
}

TEST_F(FindUiTest, NoteTypedButNotYetStoredIsFound)
{
    auto form = StartWithNotes();
    form->RzPageControl1->setCurrentWidget(form->WeekSheet);
    QPlainTextEdit *editor = form->WeekEditors[form->Model.SelectedWeekIndex()];
    ASSERT_EQ(form->focusWidget(), editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("dentist"));
    // Searching without leaving the page, as a shortcut key would.
    form->FindStrComboBox->setEditText(QStringLiteral("dentist"));
    form->StartFindActionExecute();
    EXPECT_EQ(Results(*form), QStringList{QStringLiteral("00 2026/12/14 dentist")});
}

TEST_F(FindUiTest, CopiesTheSelectedLineOrAllLines)
{
    auto form = StartWithNotes();
    TAction *copySel = form->ActionList1->Find(QStringLiteral("FindCopySelAction"));
    TAction *copyAll = form->ActionList1->Find(QStringLiteral("FindCopyAllAction"));
    EXPECT_FALSE(copySel->isEnabled());
    EXPECT_FALSE(copyAll->isEnabled());
    EXPECT_FALSE(form->FindCopySelItem->isEnabled());
    EXPECT_FALSE(form->FindCopyAllItem->isEnabled());

    Search(*form, QStringLiteral("会議"));
    EXPECT_TRUE(copyAll->isEnabled());
    EXPECT_FALSE(copySel->isEnabled());
    copyAll->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("00 2024/03/05 会議／資料を準備\r\n01 2024/03/06 会議室の予約\r\n"
                             "02 0000/02/29 うるう日の会議\r\n"));

    EXPECT_TRUE(form->FindCopyAllItem->isEnabled());
    form->FindListBox->setCurrentRow(1);
    EXPECT_TRUE(copySel->isEnabled());
    EXPECT_TRUE(form->FindCopySelItem->isEnabled());
    form->FindCopySelItem->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("01 2024/03/06 会議室の予約"));
}

TEST_F(FindUiTest, TwentyfiveSearchesKeepTwentyAfterARestart)
{
    // One note holding the 25 search words x1x .. x25x.
    QByteArray line("0020240306=");
    for (int i = 1; i <= 25; ++i)
        line += "x" + QByteArray::number(i) + "x ";
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), line + "\r\n");
    QStringList expected;
    {
        auto form = Start();
        for (int i = 1; i <= 25; ++i) {
            const QString word = QStringLiteral("x%1x").arg(i);
            Search(*form, word);
            expected.prepend(word);
        }
        EXPECT_EQ(History(*form), expected);
        EXPECT_TRUE(recorder.messages.isEmpty());
        ASSERT_TRUE(form->close());
    }
    auto again = Start();
    EXPECT_EQ(History(*again), expected.mid(0, 20));
    EXPECT_TRUE(again->FindStrComboBox->currentText().isEmpty());
}

} // namespace

namespace {

TEST_F(FindUiTest, HitsAreShownInTheList)
{
    auto form = StartWithNotes();
    form->resize(900, 700);
    Search(*form, QStringLiteral("会議"));
    ASSERT_EQ(form->FindListBox->count(), 3);
    QCoreApplication::processEvents();
    // Each hit has a row of its own on screen, one below the other.
    const QAbstractItemModel *model = form->FindListBox->model();
    ASSERT_EQ(model->rowCount(), 3);
    int previousBottom = -1;
    for (int row = 0; row < 3; ++row) {
        const QRect rect = form->FindListBox->visualRect(model->index(row, 0));
        EXPECT_FALSE(rect.isEmpty()) << row;
        EXPECT_GT(rect.top(), previousBottom) << row;
        previousBottom = rect.bottom();
        EXPECT_EQ(model->index(row, 0).data().toString(), form->FindListBox->text(row));
    }
    // The rows are painted: the first row's area is not one plain colour.
    const QImage shot = form->FindListBox->viewport()->grab().toImage();
    const QRect first = form->FindListBox->visualRect(model->index(0, 0));
    QSet<QRgb> colours;
    for (int y = first.top(); y <= first.bottom(); ++y)
        for (int x = first.left(); x <= std::min(first.right(), 200); ++x)
            colours.insert(shot.pixel(x * shot.width() / form->FindListBox->viewport()->width(),
                                      y * shot.height() / form->FindListBox->viewport()->height()));
    EXPECT_GT(colours.size(), 1);
}

} // namespace

namespace {

// Enough notes that one word finds more than a thousand of them, so that the
// list lets go of its previous hits after the new ones are shown.
QByteArray ManyNotes(QStringList &lines)
{
    const QString texts[] = {
        u"会議\\n資料を準備"_qs, u"ABC meeting"_qs, u"abc Ｍｅｅｔｉｎｇ"_qs,
        u"通院 10:30"_qs, u"ｶｲｷﾞ 半角"_qs, u"買い物"_qs,
    };
    for (int i = 0; i < 7'000; ++i) {
        const int day = i % 28 + 1;
        const int month = i / 28 % 12 + 1;
        lines.append(QStringLiteral("00%1%2%3=%4")
                         .arg(2000 + i / 336)
                         .arg(month, 2, 10, QLatin1Char('0'))
                         .arg(day, 2, 10, QLatin1Char('0'))
                         .arg(texts[i % std::size(texts)]));
    }
    lines.sort();
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

TEST_F(FindUiTest, EverySearchInARowShowsExactlyTheLinesHoldingTheWord)
{
    QStringList lines;
    WriteBytes(Path(QStringLiteral("KV_DATA.TXT")), ManyNotes(lines));
    WriteIni(QStringLiteral("[Test]\nDebugTime=2026/12/14 09:36\n"));
    auto form = Start();
    form->RzPageControl1->setCurrentWidget(form->FindSheet);
    form->resize(900, 700);

    // Searched one after the other, each replacing the list before it:
    // common and rare words, letter case, full- and half-width forms (never
    // folded together), the stored line break, digits of the key.
    const QString words[] = {
        u"会議"_qs, u"meeting"_qs, u"Ｍｅｅｔｉｎｇ"_qs, u"ｶｲｷﾞ"_qs,
        u"通院"_qs, u"ABC"_qs, u"abc"_qs, u"\\n資"_qs, u"200503"_qs, u"=通院 10"_qs,
        u"会議"_qs,
    };
    const QAbstractItemModel *model = form->FindListBox->model();
    for (const QString &word : words) {
        SCOPED_TRACE(word.toStdString());
        Search(*form, word);
        QCoreApplication::processEvents();
        QStringList expected;
        for (const QString &line : lines)
            if (line.contains(word))
                expected.append(FindResultLine(line));
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_EQ(Results(*form), expected);
        // What the rows show is the same text, row for row, and no index
        // leads outside the list.
        ASSERT_EQ(model->rowCount(), expected.size());
        for (int row : {0, int(expected.size()) / 2, int(expected.size()) - 1})
            EXPECT_EQ(model->index(row, 0).data().toString(), expected.at(row)) << row;
        EXPECT_FALSE(model->index(int(expected.size()), 0).isValid());
        EXPECT_FALSE(model->index(-1, 0).isValid());
        EXPECT_FALSE(model->index(0, 1).isValid());
        EXPECT_FALSE(model->index(0, 0, model->index(0, 0)).isValid());
    }
}

} // namespace
