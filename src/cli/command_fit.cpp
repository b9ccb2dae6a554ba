// fit TABLE: f(rho) fitted to measurements with coefficients the instrument can hold, optionally
// put into a cell of a file.

#include "base/number_text.h"
#include "cell_files.h"
#include "cli_commands.h"
#include "files/measurement_table.h"
#include "model/polynomial_fit.h"

namespace {
// A number the user reads back: the shortest text of the same double.
QString shortest(double value) {
    return QString::fromLatin1(ShortestNumber(value));
}

// The report: the coefficient texts, each point with its fitted value and residual, the largest.
QString fitReport(const std::vector<FitPoint> &points, const PolynomialFit &fit) {
    QString report;
    for (int k = 0; k < Measurand::kCoefCount; ++k)
        report += QStringLiteral("coef%1 %2\n")
                      .arg(k)
                      .arg(FormatCoef(fit.coefficients[static_cast<size_t>(k)]));
    for (size_t i = 0; i < points.size(); ++i) {
        report += shortest(points[i].density) + u'\t' + shortest(points[i].value) + u'\t' +
                  shortest(fit.fitted[i]) + u'\t' + shortest(fit.residuals[i]) + u'\n';
    }
    return report + QStringLiteral("max |residual| %1\n").arg(shortest(fit.maxResidual));
}

// Tells when rounding to what the instrument holds spoils the fit, and which degree fits best.
void warnOfRounding(const CliContext &context, const std::vector<FitPoint> &points,
                    const PolynomialFit &fit, int degree) {
    const Result<FitsByDegree> all = FitEveryDegree(points);
    QString best;
    if (all && all->bestDegree == degree) {
        best = QStringLiteral("; no other degree fits better once rounded");
    } else if (all) {
        const PolynomialFit &bestFit = *all->fits[static_cast<size_t>(all->bestDegree)];
        best = QStringLiteral("; degree %1 fits best once rounded (max |residual| %2)")
                   .arg(all->bestDegree)
                   .arg(shortest(bestFit.maxResidual));
    }
    context.tell("warning",
                 QStringLiteral("rounded to what the instrument holds, the "
                                "coefficients of degree %1 fit much worse (max "
                                "|residual| %2) than the exact fit (%3)%4")
                     .arg(degree)
                     .arg(shortest(fit.maxResidual), shortest(fit.exactMaxResidual), best));
}

Result<void> run(const CliContext &context) {
    using namespace cli_option;
    const QString table = context.files()[0];
    int degree = PolynomialFit::kMaxDegree;
    if (const auto text = context.args.value(kDegree)) {
        const std::optional<int32_t> value = ParseInteger(*text);
        if (!value || *value < 0 || *value > PolynomialFit::kMaxDegree)
            throw UsageError("--degree takes a whole number from 0 to 4");
        degree = *value;
    }
    const std::optional<QString> into = context.args.value(kInto);
    const std::optional<QString> cellText = context.args.value(kCell);
    if (into.has_value() != cellText.has_value())
        throw UsageError("--into FILE and --cell K go together");
    std::optional<int32_t> cellNumber;
    if (cellText) {
        cellNumber = ParseInteger(*cellText);
        if (!cellNumber || *cellNumber < 1)
            throw UsageError("--cell takes a cell number from 1");
    }

    const Result<QByteArray> bytes = ReadInputFile(table);
    if (!bytes)
        return Error{bytes.error()};
    const Result<std::vector<FitPoint>> points = ParseMeasurements(QString::fromUtf8(*bytes));
    if (!points)
        return Error{table + QStringLiteral(": ") + points.error()};
    const Result<PolynomialFit> fit = FitPolynomial(*points, degree);
    if (!fit)
        return Error{table + QStringLiteral(": ") + fit.error()};

    // FILE is read before anything is told (a cell it lacks is an error with nothing written)
    // and written last, once the report is out: a failure before leaves FILE as it was.
    std::optional<Measurand_list> intoCells;
    if (into) {
        Measurand_list loaded = context.cells(*into);
        if (static_cast<size_t>(*cellNumber) > loaded.count()) {
            return Error{QStringLiteral("%1 holds %2 cells; there is no cell %3")
                             .arg(*into)
                             .arg(loaded.count())
                             .arg(*cellNumber)};
        }
        intoCells = std::move(loaded);
        Measurand &cell = intoCells->item(static_cast<size_t>(*cellNumber - 1));
        cell.setCoefs(fit->coefficients);
    }

    const QString report = fitReport(*points, *fit);
    if (fit->roundingHurts)
        warnOfRounding(context, *points, *fit, degree);
    if (const Result<void> shown = context.show(report.toUtf8()); !shown)
        return shown;
    // FILE as "-" is standard output in .ucd whatever --format says.
    if (intoCells)
        return SaveCellFile(*into, *intoCells, context.page, false, context.out);
    return {};
}
} // namespace

const CliCommand &FitCommand() {
    using namespace cli_option;
    static const CliCommand command{
        "fit",
        {QStringLiteral("TABLE")},
        "fit f(rho) of degree N to the lines 'RHO VALUE' of TABLE; with --into, into cell K "
        "of FILE",
        {&kDegree, &kInto, &kCell},
        {},
        run};
    return command;
}
