#pragma once

#include "cli_options.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

// The command line of kesta9-uc-cli: a command, its positional arguments and its options
// ("--name value", "--name=value", "-n value" or a bare "--flag"; an option may be repeated). A
// lone "-" is a positional argument (standard input or output).
struct CliArgs {
    QString command;
    QStringList positional;
    // Each option's values in the order given; a bare flag gives one empty entry.
    std::map<QString, std::vector<std::optional<QString>>> options;

    bool has(const QString &name) const { return options.count(name) != 0; }
    // The last value given.
    std::optional<QString> value(const QString &name) const;
    // Every value given.
    QStringList values(const QString &name) const;

    // The same for an option of the table.
    bool has(const CliOption &option) const { return has(QLatin1String(option.name)); }
    std::optional<QString> value(const CliOption &option) const {
        return value(QLatin1String(option.name));
    }
    QStringList values(const CliOption &option) const { return values(QLatin1String(option.name)); }
};

// Bad usage: reported with the usage text and exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The command cannot go on: the dispatcher tells what() (a file that cannot be read, naming it)
// and exits 1, as for a failed Result.
struct CommandFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A signal stopped the command once its work had ended in order (the write under way ended or
// was cut short, and is logged): the dispatcher tells what() and exits with `status`, 128 + the
// signal.
struct EndedBySignal : std::runtime_error {
    EndedBySignal(int status, const std::string &what) : std::runtime_error(what), status(status) {}
    int status;
};

// `options` are those the command takes: one that takes a value takes the next argument unless
// it carries one after '='; a flag may stand alone or carry one after '='. Any other option is
// bad usage.
CliArgs ParseCliArgs(const QStringList &arguments, const CliOptions &options);
