// convert IN OUT: a cell file into another, .ucd or JSON each by its name.

#include "cli_commands.h"

namespace {
Result<void> run(const CliContext &context) {
    const QStringList &files = context.files();
    return context.saveCells(files[1], context.cells(files[0]));
}
} // namespace

const CliCommand &ConvertCommand() {
    static const CliCommand command{"convert",
                                    {QStringLiteral("IN"), QStringLiteral("OUT")},
                                    "read IN, write OUT (.ucd or .json by extension)",
                                    {},
                                    {},
                                    run};
    return command;
}
