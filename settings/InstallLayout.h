#pragma once
// Where the program keeps its settings and default files, and where it finds
// its old-calendar library, for a portable copy and for an installed program.
#include <QString>

// true when a file can be created in folder (tried, not guessed from the
// mode bits: a read-only mount or an access list says no as well).
bool FolderWritable(const QString &folder);

// A portable copy (a build folder, an unpacked archive) lives in a folder the
// user owns and may write, outside the system's program folders (/usr,
// /usr/local, /opt, /bin, /sbin, /lib, /snap, /app) and outside an install
// tree under any other prefix (one with share/applications/Kalvoran.desktop
// beside the program's folder). Everything else is an installed program,
// which never writes beside itself: files there would belong to no package
// and outlive its removal.
bool IsPortableFolder(const QString &exeDir);

struct FileLocations {
    QString settingsDir; // the settings file
    QString dataDir;     // the default data and memo files
};

// A portable copy keeps everything beside the executable. An installed
// program keeps its settings in configHome/Kalvoran ($XDG_CONFIG_HOME) and
// its notes and memo files in dataHome/Kalvoran ($XDG_DATA_HOME); both
// folders are made when missing. A settings file named iniName that an
// earlier version kept in dataHome/Kalvoran is moved to the settings folder
// once; should that fail, it is used where it is. Paths already stored in a
// settings file are used as they are and do not depend on this.
FileLocations LocateFiles(const QString &exeDir, const QString &configHome,
                          const QString &dataHome, const QString &iniName);

// A library of the program's own (fileName) beside the executable, else in
// <prefix>/lib/kalvoran for an executable in <prefix>/bin; empty when
// neither exists.
QString ProgramLibraryPath(const QString &exeDir, const QString &fileName);

// libkoyomi.so where ProgramLibraryPath finds it; empty when it is in
// neither place (the loader's own search path is then tried).
QString KoyomiLibraryPath(const QString &exeDir);
