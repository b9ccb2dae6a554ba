#include "cli_usage.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr qsizetype kWidth = 100;
constexpr qsizetype kCommandColumn = 38; // a command's summary starts after this column
constexpr qsizetype kOptionColumn = 23;  // an option's help starts after this column

// `words` filled into lines of at most kWidth columns: the first after `first`, the others after
// `indent` blanks.
QString filled(const QStringList &words, const QString &first, qsizetype indent) {
    QString text = first;
    qsizetype lineStart = 0;
    bool lineEmpty = true;
    for (const QString &word : words) {
        if (!lineEmpty && text.size() - lineStart + 1 + word.size() > kWidth) {
            text += u'\n';
            lineStart = text.size();
            text += QString(indent, u' ');
            lineEmpty = true;
        }
        if (!lineEmpty)
            text += u' ';
        text += word;
        lineEmpty = false;
    }
    return text + u'\n';
}

QStringList wordsOf(const char *text) {
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

bool contains(const CliOptions &options, const CliOption *option) {
    return std::find(options.begin(), options.end(), option) != options.end();
}

// A synopsis (its words filled into lines), then its help from `column` on: on the same line
// when there is room, else below.
QString entry(const QStringList &synopsis, const char *help, qsizetype column) {
    const QString lead = filled(synopsis, QStringLiteral("  "), 6).chopped(1);
    if (!lead.contains(u'\n') && lead.size() + 1 < column)
        return filled(wordsOf(help), lead.leftJustified(column, u' ') + u' ', column + 1);
    return lead + u'\n' + filled(wordsOf(help), QString(column + 1, u' '), column + 1);
}

QStringList synopsisWords(const CliCommand &command) {
    QStringList words = {QString::fromLatin1(command.name)};
    words += command.files;
    for (const CliOption *option : command.options) {
        const QString shown = option->synopsis();
        words << (contains(command.required, option) ? shown : u'[' + shown + u']');
    }
    return words;
}

// The options of single commands, once each, in the order the commands name them: all but
// `shared`.
CliOptions ownOptions(const CliOptions &shared) {
    CliOptions own;
    for (const CliCommand *command : CliCommands()) {
        for (const CliOption *option : command->options) {
            if (!contains(own, option) && !contains(shared, option))
                own.push_back(option);
        }
    }
    return own;
}

// "read, write and verify": the commands that take every option of `options`.
QString commandsTaking(const CliOptions &options) {
    QStringList names;
    for (const CliCommand *command : CliCommands()) {
        if (std::all_of(options.begin(), options.end(), [command](const CliOption *option) {
                return contains(command->options, option);
            }))
            names << QString::fromLatin1(command->name);
    }
    const QString last = names.isEmpty() ? QString() : names.takeLast();
    return names.isEmpty() ? last
                           : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString optionEntries(const QString &heading, const CliOptions &options) {
    QString text = heading + QStringLiteral(":\n");
    for (const CliOption *option : options)
        text += entry({option->synopsis()}, option->help, kOptionColumn);
    return text;
}
} // namespace

QString UsageText() {
    QString text = QStringLiteral("usage: kesta9-uc-cli COMMAND [ARGS] [--codepage NAME] "
                                  "[--format ucd|json]\n");
    for (const CliCommand *command : CliCommands())
        text += entry(synopsisWords(*command), command->summary, kCommandColumn);
    text += optionEntries(QStringLiteral("options"), ownOptions(TransferOptions()));
    text += optionEntries(
        QStringLiteral("the instrument's options (%1)").arg(commandsTaking(TransferOptions())),
        TransferOptions());
    text += optionEntries(QStringLiteral("options of every command"),
                          Joined(CommonOptions(), ProgramOptions()));
    text += QStringLiteral("IN or OUT '-': standard input or output, .ucd unless --format json\n");
    return text;
}
