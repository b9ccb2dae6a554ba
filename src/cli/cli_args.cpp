#include "cli_args.h"

std::optional<QString> CliArgs::value(const QString &name) const {
    const auto it = options.find(name);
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

CliArgs ParseCliArgs(const QStringList &arguments, const QStringList &valued,
                     const QStringList &flags) {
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
        const QString name =
            isLong ? argument.mid(2, equals < 0 ? -1 : equals - 2) : argument.mid(1);
        const QString shown = (isLong ? QStringLiteral("--") : QStringLiteral("-")) + name;
        std::optional<QString> value;
        if (equals >= 0)
            value = argument.mid(equals + 1);
        if (valued.contains(name)) {
            if (!value) {
                if (i + 1 >= arguments.size())
                    throw UsageError("option " + shown.toStdString() + " needs a value");
                value = arguments[++i];
            }
        } else if (!flags.contains(name)) {
            throw UsageError("unknown option " + shown.toStdString());
        }
        args.options[name].push_back(value);
    }
    return args;
}
