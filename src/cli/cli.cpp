// The dispatcher: the program's own options, the command looked up in the table, its options
// parsed by the table, the context made, the outcome told as an exit status.

#include "cli.h"

#include "base/text_rules.h"
#include "cli_command.h"
#include "cli_usage.h"
#include "files/language_texts.h"
#include "files/program_files.h"

namespace {
// The name must match exactly, letter case included. An unknown one throws, which RunCli turns
// into the usage text and status 2.
const CliCommand &commandNamed(const QString &name) {
    for (const CliCommand *command : CliCommands()) {
        if (name == QLatin1String(command->name))
            return *command;
    }
    throw UsageError("unknown command '" + name.toStdString() + "'");
}

// Looks through the raw arguments before they are parsed, so the option counts wherever it stands,
// also after a command.
bool given(const QStringList &arguments, const CliOption &option) {
    return arguments.contains(option.spelled());
}

// Settles what a command runs with, in an order that matters: the settings give the default code
// page, and the language file is read in the page chosen. An unknown page or format throws
// UsageError before the command has started.
CliContext makeContext(const CliCommand &command, CliArgs args, const QString &appDir,
                       std::FILE *out, std::FILE *err) {
    // Every message is English, also those made while the settings and the language file are
    // looked for. New cells take their default texts from the language file, as in the window;
    // the messages stay English whatever the language: scripts read them.
    MessageTexts texts = EnglishTexts().messages;
    SetMessages(texts);
    ProgramFiles files = LocateProgramFiles(appDir);
    // A settings file that cannot be used is passed over, and said so: the next one counts.
    for (const PassedOverFile &passed : files.passedOver) {
        // The filled-in message is escaped as a whole, because the file name in it may hold
        // control characters.
        std::fprintf(err, "kesta9-uc-cli: warning: %s\n",
                     EscapeControls(Messages().rsSettingsPassedOver.arg(passed.file, passed.reason))
                         .toUtf8()
                         .constData());
    }
    // The option wins over the settings file.
    const QString pageName = args.value(cli_option::kCodepage).value_or(files.settings.codePage);
    const std::optional<CodePage> page = CodePage::byName(pageName);
    if (!page) {
        throw UsageError("unknown code page '" + pageName.toStdString() + "' (known: " +
                         CodePage::knownNames().join(QStringLiteral(", ")).toStdString() + ")");
    }
    const MessageTexts chosen =
        LoadLanguageTexts(IniFile::load(files.languageFile, *page)).messages;
    texts.rsUserMenuCap = chosen.rsUserMenuCap;
    texts.rsUserCap = chosen.rsUserCap;
    texts.rsUserUnit = chosen.rsUserUnit;
    SetMessages(texts);
    // Without --format the first entry of the command's list is taken, so that list must not be
    // empty and its order sets the default.
    const QString format = args.value(cli_option::kFormat).value_or(command.formats.first());
    if (!command.formats.contains(format)) {
        throw UsageError("--format takes " +
                         command.formats.join(QStringLiteral(" or ")).toStdString());
    }
    // Any format but "json" leaves this false, which makes LoadCellFile and SaveCellFile use .ucd
    // on a standard stream.
    const bool standardJson = format == QLatin1String("json");
    // The values go by position and must keep the order CliContext expects. Parts of `files` and
    // `args` are moved out here, so nothing may read those after this point.
    return CliContext{command,
                      std::move(args),
                      std::move(files.settings),
                      *page,
                      out,
                      err,
                      files.settingsDir,
                      files.writeLog,
                      files.writeLogProblem,
                      standardJson,
                      format,
                      files.languageFile,
                      std::move(files.rules)};
}
} // namespace

// Returns 0 when the work is done or a version or help was asked for, 1 when it failed, 2 for a
// wrong call, and the status the exception carries when a signal ended it. With both --version and
// --help, the version wins.
int RunCli(const QStringList &arguments, const QString &appDir, std::FILE *out, std::FILE *err) {
    if (given(arguments, cli_option::kVersion)) {
        std::fputs("kesta9-uc-cli " KESTA_VERSION "\n", out);
        return 0;
    }
    if (arguments.isEmpty() || given(arguments, cli_option::kHelp) ||
        arguments.contains(QStringLiteral("-h"))) {
        // Help that was asked for is output; a call without arguments is a mistake, so the same
        // text goes to `err` with status 2. Returning here also means that arguments.first() below
        // has something to take.
        std::fputs(UsageText().toUtf8().constData(), arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? 2 : 0;
    }
    try {
        const CliCommand &command = commandNamed(arguments.first());
        const CliArgs args = ParseCliArgs(arguments, Joined(command.options, CommonOptions()));
        // Checked before makeContext, so a missing option is reported without looking for settings
        // or language files.
        for (const CliOption *option : command.required) {
            if (!args.has(*option))
                throw UsageError("'" + std::string(command.name) + "' needs " +
                                 option->synopsis().toStdString());
        }
        // A command can fail in two ways: by the Result it returns, told just below, or by an
        // exception, told in the handlers.
        const Result<void> done = command.run(makeContext(command, args, appDir, out, err));
        if (done)
            return 0;
        std::fprintf(err, "kesta9-uc-cli: %s\n", EscapeControls(done.error()).toUtf8().constData());
        return 1;
    } catch (const CommandFailure &failure) {
        std::fprintf(err, "kesta9-uc-cli: %s\n",
                     EscapeControls(QString::fromUtf8(failure.what())).toUtf8().constData());
        return 1;
    } catch (const EndedBySignal &ended) {
        std::fprintf(err, "kesta9-uc-cli: %s\n",
                     EscapeControls(QString::fromUtf8(ended.what())).toUtf8().constData());
        return ended.status;
    } catch (const UsageError &error) {
        // Only the message is escaped: EscapeControls would turn the line breaks of the usage text
        // into \x0A.
        std::fprintf(err, "kesta9-uc-cli: %s\n%s",
                     EscapeControls(QString::fromUtf8(error.what())).toUtf8().constData(),
                     UsageText().toUtf8().constData());
        return 2;
    } catch (const std::exception &error) {
        // Handlers are tried in order, so this general one has to stay last; further up it would
        // catch those of the types above that derive from std::exception and lose their own
        // status.
        std::fprintf(err, "kesta9-uc-cli: %s\n", error.what());
        return 1;
    }
}
