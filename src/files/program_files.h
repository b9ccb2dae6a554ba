#pragma once

// Where the program finds its files. The portable layout keeps the settings and the language
// files beside the executable, and comes first. Then the settings are the user's, in
// kesta9-uc/ of the user's settings folder, else the system's, in kesta9-uc/ of each system
// settings folder (Platform::UserSettingsFolder and SystemSettingsFolders: ~/.config and
// /etc/xdg on Linux, %APPDATA% and %PROGRAMDATA% on Windows). The language files lie beside the
// executable, else in <prefix>/share/kesta9-uc/ for one in <prefix>/bin. Installed (by the
// package under /usr, by the Windows installer), nothing beside the executable counts as
// settings. Nothing is ever written beside the executable: the write log and what the window
// remembers go to kesta9-uc/ of the user's state folder.

#include "settings.h"

#include <QList>
#include <QString>
#include <QStringList>

// The settings files looked for, in order: kesta9_uc.ini beside the executable (`exeDir`, ending
// with a separator) unless that is where the program was installed, then
// kesta9-uc/kesta9_uc.ini in the user's settings folder, then in each system settings folder.
QStringList SettingsCandidates(const QString &exeDir);

// A settings file that exists but cannot be used (unreadable, too large, not a regular file), and
// why: the next one in the lookup order is used instead, and the programs say so.
struct PassedOverFile {
    QString file;
    QString reason;
};

// The settings file to read: the first of SettingsCandidates() that exists and can be read
// (those before it that exist but cannot be used in `passedOver`), else the user's (which need
// not exist).
struct SettingsLookup {
    QString file;
    QList<PassedOverFile> passedOver;
};
SettingsLookup FindSettingsFile(const QString &exeDir);

// The laboratory's rules for changes, gathered from every settings file of the lookup that can
// be read, not only the one in use, so that a rule of the system-wide file holds whichever file
// the user's settings come from: a rule any file turns on stays on (a later file cannot turn it
// off). The approvers' file is the one the last file of the lookup names (the system-wide
// files come last), relative to that file's folder.
struct ChangeRules {
    bool reasonRequired = false;
    bool approvalRequired = false;
    QString approvers;          // absolute; empty when no file names one
    QString reasonRequiredBy;   // the first file that requires a reason
    QString approvalRequiredBy; // the first file that requires approval
};
ChangeRules ReadChangeRules(const QString &exeDir);

// The folder of a file, ending with a separator: where the relative paths in a settings file
// start from.
QString FolderOf(const QString &file);

// The language file `name`: beside the executable when it is a file there, else in
// <prefix>/share/kesta9-uc/ for an executable in <prefix>/bin (which need not exist).
QString FindLanguageFile(const QString &exeDir, const QString &name);

// The files a program started from `exeDir` uses, found as above: its settings file (which need
// not exist) and folder, those passed over, the settings read from it, its language file and its
// write log (empty when the settings turn the log off).
struct ProgramFiles {
    QString settingsFile;
    QList<PassedOverFile> passedOver; // settings files that exist but could not be used
    QString settingsDir; // ending with a separator: relative paths in the settings start here
    Settings settings;
    QString languageFile;
    QString writeLog;
    // Why there is no write log although the settings keep one (no folder for it); empty else.
    QString writeLogProblem;
    ChangeRules rules;
};
ProgramFiles LocateProgramFiles(const QString &exeDir);
