// The option pages of the main window. Every control holds one option
// (there is no separate options record); start-up fills them, shutdown
// writes them back.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QProxyStyle>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Unit1Ui.h"
#include "options/ActionList1.h"
#include "options/TabStyle.h"

namespace {

// Sets the object name and hands the same pointer back in its concrete type, so one expression can
// create a control, name it and assign it to a member. The name matters beyond lookup: the style
// sheet of the version panel selects its frame by it.
template <class Widget>
Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Reads up to the terminating zero, so it takes u"..." literals and needs no length.
QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Like the other small factories here, it returns a control owned by its Qt parent; the member
// that receives the pointer must not delete it.
QCheckBox *Check(const char *name, const char16_t *caption, QWidget *parent)
{
    return Named(new QCheckBox(Text(caption), parent), name);
}

// maxLength limits what the user types; a longer text from the settings
// file is shown and kept as it is.
QLineEdit *Edit(const char *name, QWidget *parent, int maxLength = 0)
{
    // With maxLength left at 0 the edit gets neither a validator nor a width limit, and the caller
    // is free to set its own, as the digits-only alpha edit does.
    auto *edit = Named(new QLineEdit(parent), name);
    if (maxLength > 0) {
        // A validator only filters typing, whereas setMaxLength would also cut a text set by the
        // program. For maxLength 4 the pattern is ^.{0,4}$, so an empty edit is valid too. The
        // edit is passed as parent because setValidator takes no ownership.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^.{0,%1}$").arg(maxLength)), edit));
        // Room for the allowed characters, two more and 12 pixels for the frame: maxLength 4 gives
        // six zeros' width plus 12. It is measured once, with the font the edit has while the page
        // is built.
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0'))
                                  * (maxLength + 2)
                              + 12);
    }
    return edit;
}

QLineEdit *PathEdit(const char *name, QWidget *parent)
{
    // Read-only stops typing but not setText, so a path can still be put in by code, and the user
    // can still select and copy it.
    auto *edit = Named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    return edit;
}

QPushButton *Button(const char *name, const char16_t *caption, QWidget *parent)
{
    return Named(new QPushButton(Text(caption), parent), name);
}

QPushButton *EllipsisButton(const char *name, QWidget *parent)
{
    QPushButton *button = Button(name, u"...", parent);
    // One fixed width lines the buttons up at the right edge and leaves the remaining width of a
    // row to the edit beside it.
    button->setFixedWidth(32);
    return button;
}

QComboBox *DropDownList(const char *name, QWidget *parent)
{
    auto *box = Named(new QComboBox(parent), name);
    box->setEditable(false);
    return box;
}

QGroupBox *Group(const char *name, const char16_t *caption, QWidget *parent)
{
    return Named(new QGroupBox(Text(caption), parent), name);
}

// The scroll area of an option page. Its preferred size does not ask its
// content: Qt would lay out every label of every page for it before the
// window's first paint. A page is laid out when it is first shown.
class PageScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        // What QScrollArea gives at most.
        const int height = fontMetrics().height();
        // A font 15 pixels high gives 540 by 360, whatever the page holds. Asking the base class
        // instead would bring back the layout of the content that this override avoids.
        return QSize(36 * height, 24 * height);
    }
};

// The option pages' tabs with less room beside their captions, so that all
// seven fit in one row of the default window without scroll arrows.
class CompactTabStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the horizontal padding of a tab is changed; each other metric goes on to the wrapped
    // style, so the tabs keep the look of the platform.
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// A page whose content scrolls up and down when the window is small; returns
// the content. Its layout must fit the width of the default window's page.
QWidget *AddPage(QTabWidget *pages, QWidget *&sheet, const char *name, const char16_t *caption)
{
    // The sheet goes back through the reference into the caller's member, while the return value
    // is the inner content widget. Controls and layouts belong on the content; put on the sheet,
    // they would not scroll.
    sheet = Named(new QWidget(pages), name);
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new PageScrollArea(sheet);
    // The caller gives the content its layout only after this function returns. A resizable widget
    // is then fitted to the viewport and grows with its layout; without this line it would keep
    // its own size and not follow the page's width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    // The scroll area takes ownership of the content here, and the sheet's zero margins let it
    // fill the whole tab.
    scroll->setWidget(content);
    sheetLayout->addWidget(scroll);
    // Tabs are appended, so the order of the blocks in setupOptionPages is the order of the tabs
    // on screen.
    pages->addTab(sheet, Text(caption));
    return content;
}

// A row of a path: read-only edit and its "..." button.
QHBoxLayout *PathRow(QLineEdit *edit, QPushButton *button)
{
    // The row has no parent yet; it gets its owner when the caller passes it to addLayout. The
    // stretch of 1 gives the spare width to the path and none to the button.
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

} // namespace

// Builds the seven tabs and sets the control members. It needs RzPageControl2 and ActionList1 to
// exist already, and it must run once only, since a second call would append seven more tabs and
// overwrite the members. The form itself serves only as parent of the timer.
void TKalvoranFormUi::setupOptionPages(QWidget *form)
{
    QTabWidget *pages = RzPageControl2;
    TActionList &actions = *ActionList1;
    // Every tab stays in view: no scroll arrows; a caption too long for an
    // unusually large option font is shortened rather than pushed out.
    if (QTabBar *tabs = pages->findChild<QTabBar *>()) {
        // QProxyStyle takes ownership of the style it wraps, so it gets a fresh instance of the
        // same name; wrapping the page control's own style object would hand over a style that is
        // shared with other widgets.
        auto *style = new CompactTabStyle(QStyleFactory::create(pages->style()->name()));
        // QWidget::setStyle does not take ownership, so the tab bar is made the parent and the
        // style goes away with it.
        style->setParent(tabs);
        tabs->setStyle(style);
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideRight);
        // Tabs keep the width of their captions instead of stretching over the whole bar.
        tabs->setExpanding(false);
    }

    // データ (the sync's group joins it below)
    QWidget *dataContent = nullptr;
    // Both pointers are set at the end of the data block and used by the sync block further down,
    // which adds its group to this page. They live out here because each page's locals end with
    // its braces.
    QVBoxLayout *dataPageLayout = nullptr;
    {
        QWidget *page = AddPage(pages, Opt1TabSheet, "Opt1TabSheet", u"データ");
        auto *layout = new QVBoxLayout(page);

        DatFilGroupBox = Group("DatFilGroupBox", u"基本データファイル", page);
        auto *dataLayout = new QVBoxLayout(DatFilGroupBox);
        OptDatFileEdit = PathEdit("OptDatFileEdit", DatFilGroupBox);
        RefDataBtn = EllipsisButton("RefDataBtn", DatFilGroupBox);
        dataLayout->addLayout(PathRow(OptDatFileEdit, RefDataBtn));
        SaveUtf8CheckBox
            = Check("SaveUtf8CheckBox", u"データファイルをUnicode(UTF-8)で保存", DatFilGroupBox);
        dataLayout->addWidget(SaveUtf8CheckBox);
        auto *archiveRow = new QHBoxLayout;
        SavYearComboBox = DropDownList("SavYearComboBox", DatFilGroupBox);
        // The action must already be in the list, because its text is read at once for the
        // caption. The click is passed on to the action, so the button and any other user of the
        // action run the same code.
        TAction *datSav = actions.Find("DatSavAction");
        DatSavBtn = Named(new QPushButton(datSav->text(), DatFilGroupBox), "DatSavBtn");
        QObject::connect(DatSavBtn, &QPushButton::clicked, datSav, &QAction::trigger);
        MergeBtn = Button("MergeBtn", u"マージ...", DatFilGroupBox);
        archiveRow->addWidget(SavYearComboBox);
        archiveRow->addWidget(DatSavBtn);
        // The stretch keeps the year list and its button at the left and pushes the merge button
        // to the right edge.
        archiveRow->addStretch(1);
        archiveRow->addWidget(MergeBtn);
        dataLayout->addLayout(archiveRow);
        // iCalendar export and import, right under the merge: one row would
        // not fit the page.
        ICalExportBtn = Button("ICalExportBtn", u"iCalendar書き出し...", DatFilGroupBox);
        ICalImportBtn = Button("ICalImportBtn", u"iCalendar取り込み...", DatFilGroupBox);
        auto *iCalendarRow = new QHBoxLayout;
        iCalendarRow->addStretch(1);
        iCalendarRow->addWidget(ICalExportBtn);
        iCalendarRow->addWidget(ICalImportBtn);
        dataLayout->addLayout(iCalendarRow);
        layout->addWidget(DatFilGroupBox);

        InfFilBox3 = Group("InfFilBox3", u"暦情報データファイル", page);
        auto *infoLayout = new QVBoxLayout(InfFilBox3);
        OptInfFileEdit = PathEdit("OptInfFileEdit", InfFilBox3);
        RefInfoBtn = EllipsisButton("RefInfoBtn", InfFilBox3);
        infoLayout->addLayout(PathRow(OptInfFileEdit, RefInfoBtn));
        layout->addWidget(InfFilBox3);

        BackupGroupBox = Group("BackupGroupBox", u"バックアップ先", page);
        auto *backupLayout = new QVBoxLayout(BackupGroupBox);
        OptBackupDirEdit = PathEdit("OptBackupDirEdit", BackupGroupBox);
        RefBackupBtn = EllipsisButton("RefBackupBtn", BackupGroupBox);
        backupLayout->addLayout(PathRow(OptBackupDirEdit, RefBackupBtn));
        layout->addWidget(BackupGroupBox);

        MemFilGroupBox = Group("MemFilGroupBox", u"メモテキストファイル", page);
        auto *memoLayout = new QGridLayout(MemFilGroupBox);
        const char *titleNames[] = {"OptMemTit1Edit", "OptMemTit2Edit", "OptMemTit3Edit"};
        const char *fileNames[] = {"OptMemFile1Edit", "OptMemFile2Edit", "OptMemFile3Edit"};
        const char *buttonNames[] = {"RefMemo1Btn", "RefMemo2Btn", "RefMemo3Btn"};
        // Each row stores its zero-based index in the Tag property of the title edit and the
        // button, so either can be traced back to its place in the member arrays. The label counts
        // from one: row 0 shows 1 and has Tag 0.
        for (int row = 0; row < 3; ++row) {
            auto *number = new QLabel(QString::number(row + 1), MemFilGroupBox);
            OptMemTitEdits[row] = Edit(titleNames[row], MemFilGroupBox);
            OptMemTitEdits[row]->setProperty("Tag", row);
            // The cap on the title, together with the stretch on column 2, leaves the spare width
            // to the file path.
            OptMemTitEdits[row]->setMaximumWidth(100);
            OptMemFileEdits[row] = PathEdit(fileNames[row], MemFilGroupBox);
            RefMemoBtns[row] = EllipsisButton(buttonNames[row], MemFilGroupBox);
            RefMemoBtns[row]->setProperty("Tag", row);
            memoLayout->addWidget(number, row, 0);
            memoLayout->addWidget(OptMemTitEdits[row], row, 1);
            memoLayout->addWidget(OptMemFileEdits[row], row, 2);
            memoLayout->addWidget(RefMemoBtns[row], row, 3);
        }
        memoLayout->setColumnStretch(2, 1);
        layout->addWidget(MemFilGroupBox);

        OtherCalGroupBox = Group("OtherCalGroupBox", u"他のカレンダー（読み取り専用、暦情報に表示）", page);
        auto *otherLayout = new QHBoxLayout(OtherCalGroupBox);
        OtherCalListBox = Named(new QListWidget(OtherCalGroupBox), "OtherCalListBox");
        // Room for about four lines of text, 60 pixels with a font 15 high, so the list stays
        // usable when the page is short of height and scrolls.
        OtherCalListBox->setMinimumHeight(OtherCalListBox->fontMetrics().height() * 4);
        otherLayout->addWidget(OtherCalListBox, 1);
        auto *otherButtons = new QVBoxLayout;
        AddOtherCalBtn = Button("AddOtherCalBtn", u"追加...", OtherCalGroupBox);
        OtherCalColorBtn = Button("OtherCalColorBtn", u"色...", OtherCalGroupBox);
        DelOtherCalBtn = Button("DelOtherCalBtn", u"削除", OtherCalGroupBox);
        otherButtons->addWidget(AddOtherCalBtn);
        otherButtons->addWidget(OtherCalColorBtn);
        otherButtons->addWidget(DelOtherCalBtn);
        otherButtons->addStretch(1);
        otherLayout->addLayout(otherButtons);
        layout->addWidget(OtherCalGroupBox);
        // No closing stretch is added here, unlike on the other pages built as a column, because
        // the sync group still has to follow; the stretch comes after it.
        dataContent = page;
        dataPageLayout = layout;
    }

    // 配色
    {
        QWidget *page = AddPage(pages, Opt2TabSheet, "Opt2TabSheet", u"配色");
        auto *layout = new QGridLayout(page);
        OptColListBox = Named(new QListWidget(page), "OptColListBox");
        RefColBtn = EllipsisButton("RefColBtn", page);
        SpuitPanel = Named(new QFrame(page), "SpuitPanel");
        SpuitPanel->setFrameShape(QFrame::Panel);
        SpuitPanel->setFrameShadow(QFrame::Sunken);
        SpuitPanel->setFixedSize(40, 40);
        // Makes the panel paint its palette's background by itself, so a colour set through the
        // palette is seen. The layout margins of 2 pixels below leave a rim of it around the
        // image.
        SpuitPanel->setAutoFillBackground(true);
        auto *spuitLayout = new QVBoxLayout(SpuitPanel);
        spuitLayout->setContentsMargins(2, 2, 2, 2);
        SpuitImage = Named(new QLabel(SpuitPanel), "SpuitImage");
        spuitLayout->addWidget(SpuitImage);
        // The timer belongs to the form, not to the page. It is only configured here: nothing
        // ticks until start is called, and then it does so every 100 milliseconds, ten times a
        // second.
        SpuitTimer = Named(new QTimer(form), "SpuitTimer");
        SpuitTimer->setInterval(100);
        InpColBtn = Button("InpColBtn", u"インポート...", page);
        ExpColBtn = Button("ExpColBtn", u"エクスポート...", page);
        auto *side = new QVBoxLayout;
        side->addWidget(RefColBtn);
        side->addWidget(SpuitPanel);
        // The stretch splits the column: the picking controls stay at the top beside the list,
        // import and export sink to the bottom.
        side->addStretch(1);
        side->addWidget(InpColBtn);
        side->addWidget(ExpColBtn);
        layout->addWidget(OptColListBox, 0, 0);
        layout->addLayout(side, 0, 1);
        layout->setColumnStretch(0, 1);
    }

    // フォント
    {
        QWidget *page = AddPage(pages, Opt3TabSheet, "Opt3TabSheet", u"フォント");
        auto *layout = new QHBoxLayout(page);
        OptFontListBox = Named(new QListWidget(page), "OptFontListBox");
        RefFontBtn = EllipsisButton("RefFontBtn", page);
        auto *side = new QVBoxLayout;
        side->addWidget(RefFontBtn);
        side->addStretch(1);
        // The list takes all spare width; the side column stays as wide as its button.
        layout->addWidget(OptFontListBox, 1);
        layout->addLayout(side);
    }

    // お知らせ
    {
        QWidget *page = AddPage(pages, Opt4TabSheet, "Opt4TabSheet", u"お知らせ");
        auto *layout = new QVBoxLayout(page);
        auto *showRow = new QHBoxLayout;
        MsgShowCheckBox = Check("MsgShowCheckBox", u"表示する", page);
        OnceCheckBox = Check("OnceCheckBox", u"1日1回のみ", page);
        showRow->addWidget(MsgShowCheckBox);
        showRow->addWidget(OnceCheckBox);
        showRow->addStretch(1);
        layout->addLayout(showRow);
        // The group box is a local because nothing else needs it; the page owns it. Only the check
        // boxes in it are kept as members, since they hold the options.
        auto *conditions = Group("MsgCondGroupBox", u"表示する条件", page);
        auto *conditionLayout = new QHBoxLayout(conditions);
        Chk1CheckBox = Check("Chk1CheckBox", u"予定1", conditions);
        Chk2CheckBox = Check("Chk2CheckBox", u"予定2", conditions);
        Chk3CheckBox = Check("Chk3CheckBox", u"記念日", conditions);
        Chk4CheckBox = Check("Chk4CheckBox", u"暦情報", conditions);
        NoChkCheckBox = Check("NoChkCheckBox", u"無条件", conditions);
        for (QCheckBox *box : {Chk1CheckBox, Chk2CheckBox, Chk3CheckBox, Chk4CheckBox, NoChkCheckBox})
            conditionLayout->addWidget(box);
        conditionLayout->addStretch(1);
        layout->addWidget(conditions);
        auto *soundRow = new QHBoxLayout;
        // Made with Edit rather than PathEdit, so the sound can be typed in as well as chosen with
        // the button, unlike the read-only paths on the data page.
        MsgSoundEdit = Edit("MsgSoundEdit", page);
        RefSndBtn = EllipsisButton("RefSndBtn", page);
        soundRow->addWidget(new QLabel(Text(u"お知らせ音"), page));
        soundRow->addWidget(MsgSoundEdit, 1);
        soundRow->addWidget(RefSndBtn);
        layout->addLayout(soundRow);
        FitMsgCheckBox = Check("FitMsgCheckBox", u"カレンダー部分に重ねて表示", page);
        layout->addWidget(FitMsgCheckBox);
        ModalScrCheckBox = Check("ModalScrCheckBox", u"半透明スクリーンでメイン画面を覆う", page);
        layout->addWidget(ModalScrCheckBox);
        auto *alphaRow = new QHBoxLayout;
        ModalAlphaEdit = Edit("ModalAlphaEdit", page);
        ModalAlphaEdit->setMaximumWidth(60);
        // The pattern admits digits only, but any number of them, including none. Code that reads
        // the value has to expect an empty text and numbers of any size.
        ModalAlphaEdit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")),
                                            ModalAlphaEdit));
        // The indent sets the row under the check box above it, to show that the value belongs to
        // the screen that box switches on.
        alphaRow->addSpacing(20);
        alphaRow->addWidget(new QLabel(Text(u"透明度"), page));
        alphaRow->addWidget(ModalAlphaEdit);
        alphaRow->addStretch(1);
        layout->addLayout(alphaRow);
        auto *testRow = new QHBoxLayout;
        TestMsgBtn = Button("TestMsgBtn", u"テスト表示", page);
        testRow->addStretch(1);
        testRow->addWidget(TestMsgBtn);
        layout->addLayout(testRow);
        layout->addStretch(1);
    }

    // その他
    {
        QWidget *page = AddPage(pages, Opt5TabSheet, "Opt5TabSheet", u"その他");
        // One column: two side by side are wider than the default window's
        // page.
        auto *layout = new QGridLayout(page);

        auto *marks = Group("MarkGroupBox", u"マーク", page);
        auto *markLayout = new QGridLayout(marks);
        // The limit of 2 applies to typing and also makes these edits narrow, which the two pairs
        // a row rely on.
        Mark1Edit = Edit("Mark1Edit", marks, 2);
        Mark2Edit = Edit("Mark2Edit", marks, 2);
        Mark3Edit = Edit("Mark3Edit", marks, 2);
        Mark4Edit = Edit("Mark4Edit", marks, 2);
        // The labels and the edits are matched by index, so both arrays must keep the same order
        // and length as the loop's four turns.
        const char16_t *markLabels[] = {u"予定1", u"予定2", u"記念日", u"他のカレンダー"};
        QLineEdit *markEdits[] = {Mark1Edit, Mark2Edit, Mark3Edit, Mark4Edit};
        // Two pairs a row keep the page narrow.
        for (int i = 0; i < 4; ++i) {
            // Each pair takes two columns. For i = 3 the label goes to row 1, column 2 and its
            // edit to row 1, column 3.
            markLayout->addWidget(new QLabel(Text(markLabels[i]), marks), i / 2, 2 * (i % 2));
            markLayout->addWidget(markEdits[i], i / 2, 2 * (i % 2) + 1);
        }
        // The pairs use columns 0 to 3; the empty column 4 takes the spare width and keeps them
        // together at the left.
        markLayout->setColumnStretch(4, 1);
        layout->addWidget(marks, 0, 0);

        WebTabGroupBox = Group("WebTabGroupBox", u"切り替えタブ", page);
        auto *tabLayout = new QGridLayout(WebTabGroupBox);
        const char *tabNames[] = {"TabStr1Edit", "TabStr2Edit", "TabStr3Edit", "TabStr4Edit"};
        // Fills a grid of two by two, row by row: i = 2 lands in row 1, column 0 and carries Tag
        // 2, its index in TabStrEdits.
        for (int i = 0; i < 4; ++i) {
            TabStrEdits[i] = Edit(tabNames[i], WebTabGroupBox);
            TabStrEdits[i]->setProperty("Tag", i);
            tabLayout->addWidget(TabStrEdits[i], i / 2, i % 2);
        }
        layout->addWidget(WebTabGroupBox, 1, 0);

        auto *styles = Group("TabStyleGroupBox", u"タブの表示スタイル", page);
        auto *styleLayout = new QGridLayout(styles);
        // The two boxes differ by Tag: 0 for the page tabs, 1 for the switching tabs, in the order
        // of their rows.
        TabStyle1ComboBox = Named(new TabStyleComboBox(styles), "TabStyle1ComboBox");
        TabStyle1ComboBox->setProperty("Tag", 0);
        TabStyle2ComboBox = Named(new TabStyleComboBox(styles), "TabStyle2ComboBox");
        TabStyle2ComboBox->setProperty("Tag", 1);
        for (QComboBox *box : {TabStyle1ComboBox, TabStyle2ComboBox})
            box->setMinimumContentsLength(12);
        styleLayout->addWidget(new QLabel(Text(u"ページタブ"), styles), 0, 0);
        styleLayout->addWidget(TabStyle1ComboBox, 0, 1);
        styleLayout->addWidget(new QLabel(Text(u"切り替えタブ"), styles), 1, 0);
        styleLayout->addWidget(TabStyle2ComboBox, 1, 1);
        layout->addWidget(styles, 2, 0);

        auto *counts = Group("CntDayGroupBox", u"まで(から)何日", page);
        auto *countLayout = new QGridLayout(counts);
        // The limits follow the parts of a date: four characters for a year, two each for month
        // and day. They bound the length only; letters or a month of 13 can still be typed.
        CntYear1Edit = Edit("CntYear1Edit", counts, 4);
        CntMon1Edit = Edit("CntMon1Edit", counts, 2);
        CntDay1Edit = Edit("CntDay1Edit", counts, 2);
        CntYear2Edit = Edit("CntYear2Edit", counts, 4);
        CntMon2Edit = Edit("CntMon2Edit", counts, 2);
        CntDay2Edit = Edit("CntDay2Edit", counts, 2);
        // One line of the array per date, in the order of the units array, so that a single double
        // loop can place both dates.
        QLineEdit *countEdits[2][3] = {{CntYear1Edit, CntMon1Edit, CntDay1Edit},
                                       {CntYear2Edit, CntMon2Edit, CntDay2Edit}};
        const char16_t *units[] = {u"年", u"月", u"日"};
        for (int row = 0; row < 2; ++row) {
            countLayout->addWidget(
                new QLabel(row == 0 ? Text(u"指定1") : Text(u"指定2"), counts), row, 0);
            for (int part = 0; part < 3; ++part) {
                // Column 0 holds the row's label, then each part takes an edit and its unit. In
                // row 1 the day (part 2) goes to column 5 and its unit to column 6.
                countLayout->addWidget(countEdits[row][part], row, 1 + 2 * part);
                countLayout->addWidget(new QLabel(Text(units[part]), counts), row, 2 + 2 * part);
            }
        }
        CntCurPosCheckBox = Check("CntCurPosCheckBox", u"現在位置から ", counts);
        // Spans columns 0 to 6, the full width of the rows above; in column 0 alone the long
        // caption would push the edits to the right.
        countLayout->addWidget(CntCurPosCheckBox, 2, 0, 1, 7);
        layout->addWidget(counts, 3, 0);

        // Created without a parent; the page's grid takes it over in addLayout. Its empty column 4
        // keeps the two pairs at the left.
        auto *general = new QGridLayout;
        StrWkComboBox = DropDownList("StrWkComboBox", page);
        MonTimComboBox = DropDownList("MonTimComboBox", page);
        general->addWidget(new QLabel(Text(u"週の始まり"), page), 0, 0);
        general->addWidget(StrWkComboBox, 0, 1);
        general->addWidget(new QLabel(Text(u"月の形の時刻"), page), 0, 2);
        general->addWidget(MonTimComboBox, 0, 3);
        general->setColumnStretch(4, 1);
        layout->addLayout(general, 4, 0);
        SttMoonInfCheckBox
            = Check("SttMoonInfCheckBox", u"ステータスバーに選択日付の月齢情報を表示", page);
        KoyomiCheckBox = Check("KoyomiCheckBox", u"旧暦、干支、六曜、節気・雑節を表示", page);
        IMECheckBox = Check("IMECheckBox", u"入力欄でIMEオン", page);
        layout->addWidget(SttMoonInfCheckBox, 5, 0);
        layout->addWidget(KoyomiCheckBox, 6, 0);
        layout->addWidget(IMECheckBox, 7, 0);
        // Rows 0 to 7 are in use, so the empty row 8 takes the spare height and the groups stay
        // packed at the top. A new row must move this index along.
        layout->setRowStretch(8, 1);
    }

    // ショートカット
    {
        QWidget *page = AddPage(pages, Opt6TabSheet, "Opt6TabSheet", u"ショートカット");
        auto *layout = new QVBoxLayout(page);
        CategoryComboBox = DropDownList("CategoryComboBox", page);
        ShortCutList = Named(new QListWidget(page), "ShortCutList");
        auto *keyRow = new QHBoxLayout;
        ShiftCheckBox = Check("ShiftCheckBox", u"Shift", page);
        CtrlCheckBox = Check("CtrlCheckBox", u"Ctrl", page);
        AltCheckBox = Check("AltCheckBox", u"Alt", page);
        KeyComboBox = DropDownList("KeyComboBox", page);
        // Lets the drop-down show up to 20 keys before it scrolls; Qt's default is 10.
        KeyComboBox->setMaxVisibleItems(20);
        SKChgBtn = Button("SKChgBtn", u"変更", page);
        ClrBtn = Button("ClrBtn", u"解除", page);
        // The list type is spelled out because check boxes and a combo box have different pointer
        // types, from which a bare braced list cannot deduce a common one.
        for (QWidget *w : std::initializer_list<QWidget *>{ShiftCheckBox, CtrlCheckBox,
                                                           AltCheckBox, KeyComboBox})
            keyRow->addWidget(w);
        keyRow->addStretch(1);
        keyRow->addWidget(SKChgBtn);
        keyRow->addWidget(ClrBtn);
        layout->addWidget(CategoryComboBox);
        // The list takes the spare height, so this page needs no closing stretch.
        layout->addWidget(ShortCutList, 1);
        layout->addLayout(keyRow);
    }

    // 同期, a group of the data page: a page of its own would widen the tab
    // bar beyond the window.
    {
        // Relies on the data block having run first: dataContent is null until then, and so is
        // dataPageLayout, which is used at the end of this block. Moving this block above the data
        // page would crash on that layout.
        SyncGroupBox = Group("SyncGroupBox", u"同期", dataContent);
        // The group stands in for the page, so the lines below read like those of the other
        // blocks.
        QWidget *page = SyncGroupBox;
        auto *layout = new QVBoxLayout(page);
        SyncEnabledCheckBox = Check("SyncEnabledCheckBox", u"CalDAVサーバーとメモを同期する", page);
        layout->addWidget(SyncEnabledCheckBox);

        auto *server = Group("SyncServerGroupBox", u"サーバー", page);
        auto *serverLayout = new QGridLayout(server);
        SyncUrlEdit = Edit("SyncUrlEdit", server);
        // A placeholder is only drawn while the edit is empty and is not part of text(), so the
        // sample cannot be taken for an entered address.
        SyncUrlEdit->setPlaceholderText(Text(u"https://example.org/dav/calendars/user/personal/"));
        SyncFindBtn = Button("SyncFindBtn", u"カレンダーを探す", server);
        SyncCalendarComboBox = DropDownList("SyncCalendarComboBox", server);
        SyncUserEdit = Edit("SyncUserEdit", server);
        SyncPasswordEdit = Edit("SyncPasswordEdit", server);
        // Changes only what is drawn; text() still returns the typed characters.
        SyncPasswordEdit->setEchoMode(QLineEdit::Password);
        SyncIntervalSpinBox = Named(new QSpinBox(server), "SyncIntervalSpinBox");
        // The interval is in minutes, from 0 up to 1440, which is one day.
        SyncIntervalSpinBox->setRange(0, 24 * 60);
        SyncIntervalSpinBox->setSuffix(Text(u" 分"));
        // Qt shows this text in place of the number when the value is the minimum, so 0 reads as
        // manual only, not as "0 分". If the lower bound changes, the text moves to the new
        // minimum.
        SyncIntervalSpinBox->setSpecialValueText(Text(u"手動のみ"));
        serverLayout->addWidget(new QLabel(Text(u"アドレス"), server), 0, 0);
        serverLayout->addWidget(SyncUrlEdit, 0, 1);
        serverLayout->addWidget(SyncFindBtn, 0, 2);
        serverLayout->addWidget(new QLabel(Text(u"カレンダー"), server), 1, 0);
        // Column 2 is taken by the find button in row 0 only, so the controls in the lower rows
        // span columns 1 and 2 to end at the same right edge.
        serverLayout->addWidget(SyncCalendarComboBox, 1, 1, 1, 2);
        serverLayout->addWidget(new QLabel(Text(u"ユーザー名"), server), 2, 0);
        serverLayout->addWidget(SyncUserEdit, 2, 1, 1, 2);
        serverLayout->addWidget(new QLabel(Text(u"パスワード"), server), 3, 0);
        serverLayout->addWidget(SyncPasswordEdit, 3, 1, 1, 2);
        serverLayout->addWidget(new QLabel(Text(u"同期の間隔"), server), 4, 0);
        // Without the alignment the spin box would be stretched over the whole of column 1.
        serverLayout->addWidget(SyncIntervalSpinBox, 4, 1, Qt::AlignLeft);
        serverLayout->setColumnStretch(1, 1);
        layout->addWidget(server);

        auto *others = Group("SyncOtherGroupBox", u"表示する他のカレンダー（読み取り専用）", page);
        auto *othersLayout = new QVBoxLayout(others);
        SyncOtherList = Named(new QListWidget(others), "SyncOtherList");
        // Capped at about five lines, so a long list scrolls within itself instead of making the
        // whole data page longer.
        SyncOtherList->setMaximumHeight(SyncOtherList->fontMetrics().height() * 5);
        othersLayout->addWidget(SyncOtherList);
        layout->addWidget(others);

        auto *subscriptions = Group("SyncSubscriptionGroupBox", u"購読するカレンダー（.ics / webcal）", page);
        auto *subscriptionLayout = new QHBoxLayout(subscriptions);
        SyncSubscriptionList = Named(new QListWidget(subscriptions), "SyncSubscriptionList");
        SyncSubscriptionList->setMaximumHeight(SyncSubscriptionList->fontMetrics().height() * 4);
        SyncSubAddBtn = Button("SyncSubAddBtn", u"追加...", subscriptions);
        SyncSubDelBtn = Button("SyncSubDelBtn", u"削除", subscriptions);
        auto *subscriptionButtons = new QVBoxLayout;
        subscriptionButtons->addWidget(SyncSubAddBtn);
        subscriptionButtons->addWidget(SyncSubDelBtn);
        subscriptionButtons->addStretch(1);
        subscriptionLayout->addWidget(SyncSubscriptionList, 1);
        subscriptionLayout->addLayout(subscriptionButtons);
        layout->addWidget(subscriptions);

        auto *nowRow = new QHBoxLayout;
        SyncNowBtn = Button("SyncNowBtn", u"今すぐ同期", page);
        SyncResultLabel = Named(new QLabel(page), "SyncResultLabel");
        // A long result wraps and grows downwards; unwrapped, it would ask for more width than the
        // page has. The text can be selected with the mouse, so a message can be copied.
        SyncResultLabel->setWordWrap(true);
        SyncResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Keeps the button level with the first line when the label beside it wraps to several.
        nowRow->addWidget(SyncNowBtn, 0, Qt::AlignTop);
        nowRow->addWidget(SyncResultLabel, 1);
        layout->addLayout(nowRow);
        dataPageLayout->addWidget(SyncGroupBox);
        // This stretch has to be the last item of the data page, so that spare height gathers
        // below all its groups.
        dataPageLayout->addStretch(1);
    }

    // バージョン情報
    {
        QWidget *page = AddPage(pages, VersionTabSheet, "VersionTabSheet", u"バージョン情報");
        auto *layout = new QVBoxLayout(page);
        VersionPanel = Named(new QFrame(page), "VersionPanel");
        VersionPanel->setFixedSize(280, 180);
        VersionPanel->setFrameShape(QFrame::Panel);
        VersionPanel->setFrameShadow(QFrame::Sunken);
        // The frame is selected by its object name, so renaming the panel without changing this
        // text loses the navy background. The second rule reaches all labels inside the panel.
        VersionPanel->setStyleSheet(QStringLiteral(
            "QFrame#VersionPanel { background: navy; } QLabel { color: white; }"));
        auto *panelLayout = new QVBoxLayout(VersionPanel);
        TitleLabel = Named(new QLabel(QStringLiteral("Kalvoran"), VersionPanel), "TitleLabel");
        // font() gives a copy, so the changes take effect only with setFont below. The size is set
        // in pixels because the panel's size is fixed in pixels too.
        QFont titleFont = TitleLabel->font();
        titleFont.setBold(true);
        titleFont.setPixelSize(27);
        TitleLabel->setFont(titleFont);
        TitleLabel->setAlignment(Qt::AlignCenter);
        IconImage = Named(new QLabel(VersionPanel), "IconImage");
        IconImage->setFixedSize(32, 32);
        VersionLabel = Named(new QLabel(VersionPanel), "VersionLabel");
        VersionLabel->setAlignment(Qt::AlignCenter);
        UrlLabel = Named(new QLabel(VersionPanel), "UrlLabel");
        UrlLabel->setAlignment(Qt::AlignCenter);
        // A label's own style sheet wins over the one of its ancestor, so this line stands out in
        // aqua among the white ones.
        UrlLabel->setStyleSheet(QStringLiteral("color: aqua;"));
        UrlLabel->setCursor(Qt::PointingHandCursor);
        panelLayout->addWidget(TitleLabel);
        panelLayout->addWidget(IconImage, 0, Qt::AlignHCenter);
        panelLayout->addWidget(VersionLabel);
        panelLayout->addWidget(UrlLabel);
        layout->addWidget(VersionPanel, 0, Qt::AlignCenter);
        layout->addStretch(1);
    }
}
