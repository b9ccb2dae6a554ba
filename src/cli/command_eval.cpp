// eval IN --cell K: what the display preview shows for a cell at a density.

#include "base/number_text.h"
#include "base/text_rules.h"
#include "cli_commands.h"
#include "model/display_view.h"

namespace {
Result<void> run(const CliContext &context) {
    const std::optional<QString> cellText = context.args.value(cli_option::kCell);
    const std::optional<int32_t> number = cellText ? ParseInteger(*cellText) : std::nullopt;
    // A missing --cell, text that is no integer and a number below 1 all end here, so from this
    // line on `number` holds a value of at least 1.
    if (!number || *number < 1)
        throw UsageError("'eval' needs --cell K, a cell number from 1");
    // The value at another density than the one asked for would be a wrong answer.
    const std::optional<QString> density = context.args.value(cli_option::kDensity);
    if (density && !DensityOf(*density)) {
        throw UsageError("--density takes a number, with a decimal point or comma (not '" +
                         EscapeControls(*density).toStdString() + "')");
    }
    const QString in = context.files()[0];
    const Measurand_list cells = context.cells(in);
    // Cells are numbered from 1 for the user and from 0 in the list: with three cells, K = 3 reads
    // item 2 and K = 4 is refused. The cast cannot wrap, as K is at least 1.
    if (static_cast<size_t>(*number) > cells.count()) {
        return Error{QStringLiteral("%1 holds %2 cells; there is no cell %3")
                         .arg(in)
                         .arg(cells.count())
                         .arg(*number)};
    }
    // The density goes in as text, the default too, so both take the same way through the preview.
    const DisplayTexts shown = ComputeDisplayView(cells.item(static_cast<size_t>(*number - 1)),
                                                  density.value_or(QStringLiteral("0.86670")));
    // The unit is text from the file, so its control characters are escaped to keep the output at
    // one line for each part.
    return context.show(
        (shown.densityText + u'\n' + shown.value + u'\n' + EscapeControls(shown.unit) + u'\n')
            .toUtf8());
}
} // namespace

const CliCommand &EvalCommand() {
    static const CliCommand command{
        "eval",
        {QStringLiteral("IN")},
        "the display preview of cell K at density TEXT: the density edit's text, the value, "
        "the unit",
        {&cli_option::kCell, &cli_option::kDensity},
        {&cli_option::kCell},
        run};
    return command;
}
