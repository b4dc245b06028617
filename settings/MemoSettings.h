#pragma once
// The memo pages' part of the settings file: their files and titles, and the
// captions of the entry-kind tabs.
#include <QString>

#include "data/MemoPages.h"
#include "settings/UsrIniFile.h"

// Settings keys in [General] and their defaults; page 0..2, kind 0..3.
QString MemoFileKey(int page);   // "MemoFile", "MemoFile2", "MemoFile3"
QString MemoTitleKey(int page);  // "MemoTitle", "MemoTitle2", "MemoTitle3"
QString KindTabKey(int kind);    // "TabStr1" .. "TabStr4"
// exeDir + "/KV_MEMO.TXT" for page 0, exeDir + "/KV_MEMO2.TXT" and
// "/KV_MEMO3.TXT" for pages 1 and 2.
QString DefaultMemoFilePath(const QString &exeDir, int page);
QString DefaultMemoTitle(int page);   // "メモ", then empty
QString DefaultKindTabTitle(int kind); // "予定1", "予定2", "記念日", "暦情報"

// Fills MemoFilePaths, MemoTitles and KindTabTitles from [General]; the
// pages are left unloaded.
void ReadMemoSettings(MemoPages &memo, const UsrIniFile &ini, const QString &exeDir);
// [General] TabStr1 .. TabStr4, MemoFile .. MemoFile3, MemoTitle .. MemoTitle3.
void WriteMemoSettings(const MemoPages &memo, UsrIniFile &ini);
