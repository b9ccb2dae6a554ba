// The help, the bash completion and the man page of kesta9-uc-cli against its command table: each
// names every command and option of the table, and the packaged files none that the table does
// not have.

#include "cli/cli_command.h"
#include "cli/cli_usage.h"
#include "support.h"

#include <QRegularExpression>
#include <QStringList>

#include <map>
#include <set>

namespace {
using Names = std::set<QString>;

QString packaged(const char *name) {
    return QString::fromUtf8(readAll(QStringLiteral(KESTA_PACKAGING "/") + QLatin1String(name)));
}

Names spelled(const CliOptions &options) {
    Names names;
    for (const CliOption *option : options)
        names.insert(option->spelled());
    return names;
}

Names words(const QString &text) {
    const QStringList list = text.split(u' ', Qt::SkipEmptyParts);
    return Names(list.begin(), list.end());
}

Names tableCommands() {
    Names names;
    for (const CliCommand *command : CliCommands())
        names.insert(QString::fromLatin1(command->name));
    return names;
}

// Every option the program takes: those of the commands, those of every command, its own.
CliOptions tableOptions() {
    CliOptions all = Joined(CommonOptions(), ProgramOptions());
    for (const CliCommand *command : CliCommands())
        all = Joined(all, command->options);
    return all;
}

// The first capture of `pattern` in `text`; fails the test when there is none.
QString captured(const QString &text, const QString &pattern) {
    const QRegularExpressionMatch match =
        QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    EXPECT_TRUE(match.hasMatch()) << pattern.toStdString();
    return match.captured(1);
}

TEST(CliPackagingTest, HelpShowsEveryCommandAndOption) {
    const QString help = UsageText();
    const QStringList lines = help.split(u'\n');
    for (const QString &name : tableCommands()) {
        EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^  ") + name + u' ')).size() ==
                    1)
            << name.toStdString();
    }
    for (const CliOption *option : tableOptions()) {
        // Its help after it on the same line, or on the next for a long synopsis.
        EXPECT_TRUE(help.contains(QStringLiteral("\n  ") + option->synopsis() + u' ') ||
                    help.contains(QStringLiteral("\n  ") + option->synopsis() + u'\n'))
            << option->synopsis().toStdString();
    }
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 100) << line.toStdString();
}

TEST(CliPackagingTest, BashCompletionOffersTheTable) {
    const QString bash = packaged("kesta9-uc-cli.bash");
    EXPECT_EQ(words(captured(bash, QStringLiteral(R"re(local commands="([^"]*)")re"))),
              tableCommands());
    EXPECT_EQ(words(captured(bash, QStringLiteral(R"re(compgen -W "\$commands ([^"]*)")re"))),
              spelled(ProgramOptions()));
    EXPECT_EQ(words(captured(bash, QStringLiteral(R"re(local options="([^"]*)")re"))),
              spelled(CommonOptions()));

    // Each command's own options, offered on top of the common ones.
    std::map<QString, Names> offered;
    QRegularExpressionMatchIterator each =
        QRegularExpression(QStringLiteral(R"re(^\s*([a-z-]+)\) options\+=" ([^"]*)" ;;$)re"),
                           QRegularExpression::MultilineOption)
            .globalMatch(bash);
    while (each.hasNext()) {
        const QRegularExpressionMatch match = each.next();
        offered[match.captured(1)] = words(match.captured(2));
    }
    for (const CliCommand *command : CliCommands()) {
        const QString name = QString::fromLatin1(command->name);
        EXPECT_EQ(offered[name], spelled(command->options)) << name.toStdString();
        offered.erase(name);
    }
    for (const auto &[name, options] : offered)
        ADD_FAILURE() << "options offered for '" << name.toStdString() << "', no such command";

    // After an option that takes a value, no option is offered: the value is completed (or
    // nothing is). These are exactly the options that take a value.
    const QString afterOption =
        captured(bash, QStringLiteral(R"re(case \$prev in\n((?:.*\n)*?)\s*esac)re"));
    Names valued;
    QRegularExpressionMatchIterator patterns =
        QRegularExpression(QStringLiteral(R"re(^\s*(-[^)]*)\)$)re"),
                           QRegularExpression::MultilineOption)
            .globalMatch(afterOption);
    while (patterns.hasNext()) {
        for (const QString &option : patterns.next().captured(1).split(u'|'))
            valued.insert(option);
    }
    CliOptions takingValues;
    for (const CliOption *option : tableOptions()) {
        if (option->takesValue())
            takingValues.push_back(option);
    }
    EXPECT_EQ(valued, spelled(takingValues));
}

TEST(CliPackagingTest, ManPageDescribesTheTable) {
    const QString page = packaged("kesta9-uc-cli.1");

    // The COMMANDS section: one tagged paragraph per command, its tag the command's synopsis on
    // the one line a tag takes: the command, then its options (the simulated instrument's
    // --sim-latency, --sim-split, --sim-fault and --sim-fault-before are told under --sim), none it
    // does not take.
    const QString section =
        captured(page, QStringLiteral(R"re(^\.SH COMMANDS\n((?:.*\n)*?)\.SH )re"));
    std::map<QString, Names> headings;
    QRegularExpressionMatchIterator tags = QRegularExpression(QStringLiteral(R"re(^\.TP\n(.*)$)re"),
                                                              QRegularExpression::MultilineOption)
                                               .globalMatch(section);
    while (tags.hasNext()) {
        QString heading = tags.next().captured(1);
        heading.replace(QLatin1String("\\-"), QLatin1String("-"));
        heading.replace(QLatin1String("\\ "), QLatin1String(" "));
        heading.replace(QRegularExpression(QStringLiteral(R"re(\\f[BIRP])re")), QString());
        Names options;
        QRegularExpressionMatchIterator named =
            QRegularExpression(QStringLiteral(R"re((?<![\w-])(--[a-z][a-z-]*|-[a-z])(?![\w-]))re"))
                .globalMatch(heading);
        while (named.hasNext())
            options.insert(named.next().captured(1));
        headings[heading.section(u' ', 0, 0)] = options;
    }
    Names described;
    for (const auto &[name, options] : headings)
        described.insert(name);
    EXPECT_EQ(described, tableCommands());
    const Names toldUnderSim = spelled({&cli_option::kSimLatency, &cli_option::kSimSplit,
                                        &cli_option::kSimFault, &cli_option::kSimFaultBefore});
    for (const CliCommand *command : CliCommands()) {
        const QString name = QString::fromLatin1(command->name);
        Names expected;
        for (const QString &option : spelled(command->options)) {
            if (!toldUnderSim.count(option))
                expected.insert(option);
        }
        EXPECT_EQ(headings[name], expected) << name.toStdString();
    }

    // Every option named anywhere on the page (synopsis, commands, options), its dashes
    // unescaped.
    // unescaped; the examples (.nf to .fi) also run other programs, with their own options.
    QString text = page;
    text.remove(QRegularExpression(QStringLiteral(R"re(^\.nf\n(?:.*\n)*?\.fi\n)re"),
                                   QRegularExpression::MultilineOption));
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    text.replace(QRegularExpression(QStringLiteral(R"re(\\f[BIRP])re")), QString());
    Names named;
    QRegularExpressionMatchIterator options =
        QRegularExpression(QStringLiteral(R"re((?<![\w-])(--[a-z][a-z-]*|-[a-z])(?![\w-]))re"))
            .globalMatch(text);
    while (options.hasNext())
        named.insert(options.next().captured(1));
    EXPECT_EQ(named, spelled(tableOptions()));
}
} // namespace
