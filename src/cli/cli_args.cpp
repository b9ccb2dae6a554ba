/*
 * Turns the raw arguments into a CliArgs and answers lookups on it. ParseCliArgs walks the list
 * once, sorting each argument into the command, the positionals or the options, and throws
 * UsageError at the first one it cannot place. The lookups then read the map it filled.
 */
#include "cli_args.h"

std::optional<QString> CliArgs::value(const QString &name) const {
    const auto it = options.find(name);
    // The parser creates an entry only together with its first value, so back() has an element. A
    // bare flag gives nullopt just as an absent option does; has() tells them apart.
    return it == options.end() ? std::nullopt : it->second.back();
}

QStringList CliArgs::values(const QString &name) const {
    QStringList all;
    const auto it = options.find(name);
    if (it != options.end()) {
        for (const std::optional<QString> &value : it->second) {
            if (value)
                all << *value;
        }
    }
    return all;
}

namespace {
const CliOption *optionNamed(const CliOptions &options, const QString &name) {
    for (const CliOption *option : options) {
        if (name == QLatin1String(option->name))
            return option;
    }
    return nullptr;
}
} // namespace

CliArgs ParseCliArgs(const QStringList &arguments, const CliOptions &options) {
    CliArgs args;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool isLong = argument.startsWith(QLatin1String("--")) && argument.size() > 2;
        const bool isShort = !isLong && argument.size() == 2 && argument[0] == u'-';
        if (!isLong && !isShort) {
            if (args.command.isEmpty())
                args.command = argument;
            else
                args.positional << argument;
            continue;
        }
        const qsizetype equals = isLong ? argument.indexOf(u'=') : -1;
        // For "--max=5" equals is 5, so mid(2, 3) gives "max" and the value is "5".
        const QString name =
            isLong ? argument.mid(2, equals < 0 ? -1 : equals - 2) : argument.mid(1);
        const QString shown = (isLong ? QStringLiteral("--") : QStringLiteral("-")) + name;
        std::optional<QString> value;
        if (equals >= 0)
            value = argument.mid(equals + 1);
        const CliOption *option = optionNamed(options, name);
        if (!option)
            throw UsageError("unknown option " + shown.toStdString());
        if (option->takesValue() && !value) {
            if (i + 1 >= arguments.size())
                throw UsageError("option " + shown.toStdString() + " needs a value");
            // Taken whatever it looks like, so "-o -" works and "--reason --verify" makes
            // "--verify" the reason.
            value = arguments[++i];
        }
        args.options[name].push_back(value);
    }
    return args;
}
