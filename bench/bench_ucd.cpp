// Converts generated .ucd files of 10,000 and 100,000 cells the way `kesta9-uc-cli convert`
// does (read with the program's reader, write with its writer through a temporary file) and
// reports the time per cell. A cost that grows linearly shows the same time per cell for both.
//
//   bench_ucd [CELLS...]      default: 10000 100000

#include "cli/cell_files.h"
#include "files/language_texts.h"
#include "files/ucd_file.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {
// Seeds the generator with the count, so a given size yields the same cells on every run of the
// same build and timings can be compared between runs. The order of the draws is part of that:
// adding, dropping or moving one changes all the values after it.
Measurand_list generateCells(size_t count) {
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_real_distribution<float> coefficient(-2000.0f, 2000.0f);
    std::uniform_real_distribution<float> temperature(10.0f, 60.0f);
    // One caption is Cyrillic, so the code page conversion also handles text outside ASCII.
    const QString captions[] = {
        QStringLiteral("Brix"), QStringLiteral("Density, kg/m3"),
        QStringLiteral("\u041F\u043B\u043E\u0442\u043D\u043E\u0441\u0442\u044C"),
        QStringLiteral("Alcohol %vol")};
    Measurand_list cells(count);
    for (size_t i = 0; i < count; ++i) {
        Measurand cell;
        // About one coefficient in three is exactly zero; the rest are spread between -2000 and
        // 2000.
        for (int c = 0; c < Measurand::kCoefCount; ++c)
            cell.setCoef(c, random() % 3 == 0 ? 0.0f : coefficient(random));
        cell.setMenuCap(captions[random() % 4]);
        // The index makes each caption distinct, as in Brix0 or Brix17, while menu captions repeat
        // among the four texts.
        cell.setCaption(captions[random() % 4] + QString::number(i));
        cell.setMinT(temperature(random));
        cell.setMaxT(temperature(random));
        cell.setLarge(static_cast<uint8_t>(random() % 2));
        cell.setUnit(random() % 2 ? QStringLiteral("kg/m^3") : QStringLiteral("%"));
        // The remainder keeps the precision within 0 to 6.
        cell.setPrec(random() % 7);
        cells.append(cell);
    }
    return cells;
}

// Times one load and one save together, and ends the process if either fails, so a failed run
// never enters the median.
double convertSeconds(const QString &in, const QString &out, const CodePage &page) {
    const auto start = std::chrono::steady_clock::now();
    const Result<Measurand_list> cells = LoadCellFile(in, page);
    // A failed load skips the save and passes its error on, so the one check below covers both
    // steps.
    const Result<void> saved = cells ? SaveCellFile(out, *cells, page) : Error{cells.error()};
    // The clock is read before the result is checked, which keeps error reporting out of the
    // figure.
    const auto stop = std::chrono::steady_clock::now();
    if (!saved) {
        std::fprintf(stderr, "convert failed: %s\n", qPrintable(saved.error()));
        std::exit(1);
    }
    return std::chrono::duration<double>(stop - start).count();
}
} // namespace

int main(int argc, char **argv) {
    SetMessages(EnglishTexts().messages);
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {10000, 100000};

    const CodePage page = CodePage::defaultPage();
    QTemporaryDir dir;
    std::printf("%10s %12s %14s %12s\n", "cells", "file bytes", "median time", "per cell");
    double firstPerCell = 0;
    for (const size_t count : sizes) {
        const QString in = dir.filePath(QStringLiteral("in.ucd"));
        const QString out = dir.filePath(QStringLiteral("out.ucd"));
        // Generating and writing the input happens once per size, outside the timed runs.
        const QByteArray bytes = UcdBytes(generateCells(count), page);
        if (!SaveFileAtomically(in, bytes))
            return 1;
        std::vector<double> runs;
        for (int run = 0; run < 5; ++run)
            runs.push_back(convertSeconds(in, out, page));
        // With five runs sorted, index 5 / 2 = 2 is the middle one, so a single slow run does not
        // shift the result.
        std::sort(runs.begin(), runs.end());
        const double median = runs[runs.size() / 2];
        const double perCell = median / static_cast<double>(count);
        // Zero means no baseline yet: the first size sets it and prints x1.00. If 10,000 cells
        // took 50 ms (5 us each) and 100,000 took 1,000 ms (10 us each), the second row would show
        // x2.00.
        if (firstPerCell == 0)
            firstPerCell = perCell;
        std::printf("%10zu %12lld %12.1f ms %9.2f us   (x%.2f of the first size per cell)\n", count,
                    static_cast<long long>(bytes.size()), median * 1e3, perCell * 1e6,
                    perCell / firstPerCell);
    }
    return 0;
}
