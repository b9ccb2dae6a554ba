#pragma once

// Where the program finds its files. The portable layout keeps the settings and the language
// files beside the executable, and comes first. Installed under a prefix (the executables in
// <prefix>/bin), the settings are the user's, in $XDG_CONFIG_HOME/kesta9-uc/, and the language
// files lie in <prefix>/share/kesta9-uc/. Nothing is ever written beside the executable: the
// write log goes to the user's state folder.

#include "settings.h"

#include <QString>

// The user's folder named by the XDG variable `variable` (such as XDG_CONFIG_HOME), else
// `fallback` under the home folder (such as ".config"); a relative value counts as unset.
QString XdgFolder(const char *variable, const char *fallback);

// The settings file to read: kesta9_uc.ini beside the executable (`exeDir`, ending with a
// separator) when it is a file there, else $XDG_CONFIG_HOME/kesta9-uc/kesta9_uc.ini (which need
// not exist).
QString FindSettingsFile(const QString &exeDir);

// The folder of a file, ending with a separator: where the relative paths in a settings file
// start from.
QString FolderOf(const QString &file);

// The language file `name`: beside the executable when it is a file there, else in
// <prefix>/share/kesta9-uc/ for an executable in <prefix>/bin (which need not exist).
QString FindLanguageFile(const QString &exeDir, const QString &name);

// The files a program started from `exeDir` uses, found as above: its settings file (which need
// not exist) and folder, the settings read from it, its language file and its write log (empty
// when the settings turn the log off).
struct ProgramFiles {
    QString settingsFile;
    QString settingsDir; // ending with a separator: relative paths in the settings start here
    Settings settings;
    QString languageFile;
    QString writeLog;
};
ProgramFiles LocateProgramFiles(const QString &exeDir);
