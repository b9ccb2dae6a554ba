#pragma once

// The window program's command line: a .ucd file to open at start, or an option that prints
// something and ends the program before any window (and any display) is needed.

#include <QString>
#include <QStringList>

struct LanguageTexts;

struct StartOptions {
    enum class Action { Window, Version, Help, Paths, BadUsage };
    Action action = Action::Window;
    QString file;    // the file to open at start; empty for none
    QString problem; // what was wrong with the command line (BadUsage)
};

// Reads the arguments after the program's name.
StartOptions ParseStartOptions(const QStringList &arguments);

// The texts the options print.
QString StartUsage();
QString VersionText(const char *program);
// Where the program looks for its files, from the folder of its executable (ending with a
// separator): the settings file, the language files and the write log, each marked when missing,
// with the names `texts` give them (--paths prints them in English, the About box in the
// language chosen).
QString PathsText(const QString &exeDir, const LanguageTexts &texts);
