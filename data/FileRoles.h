#pragma once
// A file serves one role only: the data file, each memo file, the calendar
// information file and an archive target must be different files, or a save
// under one role would silently replace what another role holds.
#include <optional>
#include <vector>

#include <QString>

enum class FileRole {
    Data, Memo1, Memo2, Memo3, Info, Archive,
    Settings,  // the settings file
    Backup,    // a copy in the backup folder
    Companion, // a file kept beside the data file (import record, lock)
    Calendar,  // the copy of another calendar
    Export,    // an iCalendar export target
};

// "データファイル", "メモファイル1" .. "メモファイル3", "暦情報ファイル", "保存先ファイル",
// "設定ファイル", "バックアップ", "データファイルの付属ファイル", "他のカレンダー",
// "書き出し先ファイル"
QString FileRoleName(FileRole role);
FileRole MemoFileRole(int page); // page 0..2

struct RoleFile {
    FileRole role;
    QString path; // empty: the role has no file
};

// The first of others, other than role itself, whose file is the same as
// path (IsSameFile: the same file through links and spellings of the path);
// nullopt when path serves no other role.
std::optional<FileRole> RoleClash(const QString &path, FileRole role,
                                  const std::vector<RoleFile> &others);

// The refusal shown when path is already used under other.
QString RoleClashText(const QString &path, FileRole other);
