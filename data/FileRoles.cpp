#include "data/FileRoles.h"

#include "data/FileGuard.h"

QString FileRoleName(FileRole role)
{
    switch (role) {
    case FileRole::Data:
        return QStringLiteral("データファイル");
    case FileRole::Memo1:
        return QStringLiteral("メモファイル1");
    case FileRole::Memo2:
        return QStringLiteral("メモファイル2");
    case FileRole::Memo3:
        return QStringLiteral("メモファイル3");
    case FileRole::Info:
        return QStringLiteral("暦情報ファイル");
    case FileRole::Archive:
        return QStringLiteral("保存先ファイル");
    case FileRole::Settings:
        return QStringLiteral("設定ファイル");
    case FileRole::Backup:
        return QStringLiteral("バックアップ");
    case FileRole::Companion:
        return QStringLiteral("データファイルの付属ファイル");
    case FileRole::Calendar:
        return QStringLiteral("他のカレンダー");
    case FileRole::Export:
        return QStringLiteral("書き出し先ファイル");
    }
    return QString();
}

FileRole MemoFileRole(int page)
{
    return page == 0 ? FileRole::Memo1 : page == 1 ? FileRole::Memo2 : FileRole::Memo3;
}

std::optional<FileRole> RoleClash(const QString &path, FileRole role,
                                  const std::vector<RoleFile> &others)
{
    if (path.isEmpty())
        return std::nullopt;
    for (const RoleFile &other : others)
        if (other.role != role && IsSameFile(path, other.path))
            return other.role;
    return std::nullopt;
}

QString RoleClashText(const QString &path, FileRole other)
{
    return QStringLiteral("[%1] は%2として使われています\n別のファイルを選択してください")
        .arg(path, FileRoleName(other));
}
