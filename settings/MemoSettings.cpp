#include "settings/MemoSettings.h"

#include <QDir>

namespace {

const QString kGeneralSection = QStringLiteral("General");

QString PageSuffix(int page)
{
    return page == 0 ? QString() : QString::number(page + 1);
}

} // namespace

QString MemoFileKey(int page)
{
    return QStringLiteral("MemoFile") + PageSuffix(page);
}

QString MemoTitleKey(int page)
{
    return QStringLiteral("MemoTitle") + PageSuffix(page);
}

QString KindTabKey(int kind)
{
    return QStringLiteral("TabStr") + QString::number(kind + 1);
}

QString DefaultMemoFilePath(const QString &exeDir, int page)
{
    return QDir(exeDir).filePath(QStringLiteral("KV_MEMO") + PageSuffix(page)
                                 + QStringLiteral(".TXT"));
}

QString DefaultMemoTitle(int page)
{
    return page == 0 ? QStringLiteral("メモ") : QString();
}

QString DefaultKindTabTitle(int kind)
{
    static const QString titles[kEntryKindCount] = {
        QStringLiteral("予定1"), QStringLiteral("予定2"), QStringLiteral("記念日"),
        QStringLiteral("暦情報")};
    return kind >= 0 && kind < kEntryKindCount ? titles[kind] : QString();
}

void ReadMemoSettings(MemoPages &memo, const UsrIniFile &ini, const QString &exeDir)
{
    for (int kind = 0; kind < kEntryKindCount; ++kind)
        memo.KindTabTitles[kind] =
            ini.ReadString(kGeneralSection, KindTabKey(kind), DefaultKindTabTitle(kind));
    for (int page = 0; page < kMemoPageCount; ++page) {
        memo.MemoFilePaths[page] = ini.ReadString(kGeneralSection, MemoFileKey(page),
                                                  DefaultMemoFilePath(exeDir, page));
        memo.MemoTitles[page] =
            ini.ReadString(kGeneralSection, MemoTitleKey(page), DefaultMemoTitle(page));
        memo.Pages[page] = MemoPage();
    }
}

void WriteMemoSettings(const MemoPages &memo, UsrIniFile &ini)
{
    for (int kind = 0; kind < kEntryKindCount; ++kind)
        ini.WriteString(kGeneralSection, KindTabKey(kind), memo.KindTabTitles[kind]);
    for (int page = 0; page < kMemoPageCount; ++page)
        ini.WriteString(kGeneralSection, MemoFileKey(page), memo.MemoFilePaths[page]);
    for (int page = 0; page < kMemoPageCount; ++page)
        ini.WriteString(kGeneralSection, MemoTitleKey(page), memo.MemoTitles[page]);
}
