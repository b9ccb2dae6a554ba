#pragma once

// A command of kesta9-uc-cli as the dispatcher, the usage text and the packaging checks see it:
// its name, its files, its options and what it runs, with the context a run gets.

#include "base/codepage.h"
#include "base/result.h"
#include "cli_args.h"
#include "cli_options.h"
#include "files/program_files.h"
#include "files/settings.h"
#include "model/mlist.h"

#include <QString>
#include <QStringList>

#include <cstdio>

struct CliCommand;

// What a command runs with: its command line, the settings and the streams to report on.
struct CliContext {
    const CliCommand &command;
    CliArgs args;
    Settings settings;
    CodePage page;
    std::FILE *out;
    std::FILE *err;
    QString settingsDir;     // the settings file's folder: relative paths in it start here
    QString writeLog;        // the settings' write log; empty when they turn it off
    QString writeLogProblem; // why there is none although the settings keep one
    // The format of "-" (standard input or output): JSON, else .ucd.
    bool standardJson = false;
    // --format as given, else the command's default (one of its `formats`).
    QString format;
    // The language file the settings choose (empty: the English built in).
    QString languageFile;
    // The laboratory's rules for changes, from every settings file of the lookup.
    ChangeRules rules;

    // The command's files (its positional arguments); bad usage unless there are as many as the
    // command takes.
    const QStringList &files() const;
    // A cell file of the command line, in the code page and the format of "-" chosen; each field
    // not kept as the file writes it is told on the error stream. A file that cannot be read
    // ends the command (CommandFailure), naming it and why.
    Measurand_list cells(const QString &path) const;
    Result<void> saveCells(const QString &path, const Measurand_list &cells) const;
    // Bytes for standard output.
    Result<void> show(const QByteArray &bytes) const;
    // The write log of this run: --log FILE, else the settings' one; empty when the settings turn
    // it off. An empty --log is bad usage (a script's unset variable must not turn the log off);
    // fails when the settings keep a log that has no folder.
    Result<QString> writeLogFile() const;
    // "kesta9-uc-cli: KIND: TEXT" on the error stream, control characters escaped.
    void tell(const char *kind, const QString &text) const;
};

struct CliCommand {
    const char *name;
    QStringList files; // the positional arguments' names: "IN", "OUT"
    const char *summary;
    // The options of this command; those of every command (CommonOptions) come on top.
    CliOptions options;
    // Those of `options` it cannot do without (the usage shows them without brackets).
    CliOptions required;
    // The outcome of the command; bad usage is thrown as UsageError.
    Result<void> (*run)(const CliContext &context);
    // What --format takes for this command, the default first: the format of '-' for commands
    // that read or write cells, the form of the output for the log.
    QStringList formats = {QStringLiteral("ucd"), QStringLiteral("json")};
};

// Every command, in the order the usage shows them.
const std::vector<const CliCommand *> &CliCommands();
