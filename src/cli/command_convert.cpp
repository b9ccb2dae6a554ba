// convert IN OUT: a cell file into another, .ucd or JSON each by its name.

#include "cli_commands.h"

namespace {
Result<void> run(const CliContext &context) {
    const QStringList &files = context.files();
    const Result<Measurand_list> cells = context.loadCells(files[0]);
    if (!cells)
        return Error{cells.error()};
    return context.saveCells(files[1], *cells);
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
