#include "options/ActionList1.h"

#include <QKeySequence>
#include <QWidget>

namespace {

struct ActionRow {
    const char *name;
    const char16_t *category;
    const char16_t *hint;
    const char16_t *caption;
    int tag;
};

// Movement steps are tags ±1 day, ±2 week, ±3 month, ±4 year; kind switches
// carry the entry kind, page switches the page (0 week, 10-12 memo, 20 search).
const ActionRow kActions[] = {
    {"TodayAction", u"移動", u"今日の位置", u"", 0},
    {"NxtDayAction", u"移動", u"次の日に移動", u"", 1},
    {"BefDayAction", u"移動", u"前の日に移動", u"", -1},
    {"NxtWekAction", u"移動", u"次の週に移動", u"", 2},
    {"BefWekAction", u"移動", u"前の週に移動", u"", -2},
    {"NxtMonAction", u"移動", u"次の月に移動", u"", 3},
    {"BefMonAction", u"移動", u"前の月に移動", u"", -3},
    {"NxtYearAction", u"移動", u"次の年に移動", u"", 4},
    {"BefYearAction", u"移動", u"前の年に移動", u"", -4},
    {"NxtFulAction", u"移動", u"次の満月に移動", u"次の満月 (&F)", 0},
    {"NxtNewAction", u"移動", u"次の新月に移動", u"次の新月 (&N)", 0},
    {"InpDateAction", u"移動", u"指定した日付へ", u"指定した日付へ(&J) ...", 0},
    {"CntDay1Action", u"移動", u"まで(から)何日の指定日1へ", u"まで(から)何日の日付1に移動", 0},
    {"CntDay2Action", u"移動", u"まで(から)何日の指定日2へ", u"まで(から)何日の日付2に移動", 0},
    {"ChgMemo1Action", u"切り換え", u"予定1に切り換え", u"", 0},
    {"ChgMemo2Action", u"切り換え", u"予定2に切り換え", u"", 1},
    {"ChgMemo3Action", u"切り換え", u"記念日に切り換え", u"", 2},
    {"ChgMemo4Action", u"切り換え", u"暦情報に切り換え", u"", 3},
    {"ChgWeekAction", u"切り換え", u"週間予定画面に切り換え", u"", 0},
    {"ChgMemoAction", u"切り換え", u"メモ画面1に切り換え", u"", 10},
    {"ChgMemoYAction", u"切り換え", u"メモ画面2に切り換え", u"", 11},
    {"ChgMemoZAction", u"切り換え", u"メモ画面3に切り換え", u"", 12},
    {"ChgFindAction", u"切り換え", u"検索画面に切り換え", u"", 20},
    {"TodayMsgAction", u"その他", u"本日のお知らせを表示", u"本日のお知らせ", 0},
    {"CloseAction", u"その他", u"Kalvoranを終了", u"終了", 0},
    {"HelpAction", u"その他", u"ヘルプ", u"", 0},
    {"StartFindAction", u"内部", u"検索開始", u"開始", 0},
    {"DatSavAction", u"内部", u"", u"年以前のデータを整理", 0},
    {"FindCopySelAction", u"内部", u"", u"選択項目をコピー(&C)", 0},
    {"FindCopyAllAction", u"内部", u"", u"全ての項目をコピー(&A)", 0},
};

} // namespace

TAction::TAction(const QString &name, const QString &category, const QString &hint,
                 const QString &caption, int tag, QObject *parent)
    : QAction(caption, parent), Category(category), Hint(hint), Tag(tag)
{
    setObjectName(name);
    if (!hint.isEmpty())
        setToolTip(hint);
}

void TAction::SetShortCut(ShortCutValue shortCut)
{
    ShortCutKey = shortCut;
    if (shortCut == 0) {
        setShortcuts(QList<QKeySequence>());
        return;
    }
    QList<QKeySequence> keys{QKeySequence(shortCut)};
    const int modifiers = shortCut & (Qt::SHIFT | Qt::CTRL | Qt::ALT);
    if ((shortCut & ~modifiers) == Qt::Key_Return)
        keys.append(QKeySequence(modifiers | Qt::KeypadModifier | Qt::Key_Enter));
    setShortcuts(keys);
}

TActionList::TActionList(QWidget *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("ActionList1"));
    for (const ActionRow &row : kActions) {
        auto *action = new TAction(QLatin1String(row.name), QString::fromUtf16(row.category),
                                   QString::fromUtf16(row.hint), QString::fromUtf16(row.caption),
                                   row.tag, this);
        Actions.append(action);
        owner->addAction(action);
    }
}

TAction *TActionList::Find(const QString &name) const
{
    for (TAction *action : Actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}
