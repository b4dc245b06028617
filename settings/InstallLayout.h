#pragma once
// Where the program keeps its settings and default files, and where it finds
// its old-calendar library, for a portable copy and for an installed program.
#include <QString>

// true when a file can be created in folder (tried, not guessed from the
// mode bits: a read-only mount or an access list says no as well).
bool FolderWritable(const QString &folder);

// The folder of the settings file and of the default data, memo and backup
// locations: the executable's folder when it is writable (a portable copy),
// otherwise userFolder (an installed program; e.g. ~/.local/share/Kalvoran),
// which is created when missing. Paths already stored in a settings file are
// used as they are and do not depend on this.
QString SettingsFolder(const QString &exeDir, const QString &userFolder);

// A library of the program's own (fileName) beside the executable, else in
// <prefix>/lib/kalvoran for an executable in <prefix>/bin; empty when
// neither exists.
QString ProgramLibraryPath(const QString &exeDir, const QString &fileName);

// libkoyomi.so where ProgramLibraryPath finds it; empty when it is in
// neither place (the loader's own search path is then tried).
QString KoyomiLibraryPath(const QString &exeDir);
