// Makes the PDF record of a list of 255 cells, as `kesta9-uc-cli report` and File > Export PDF...
// do (a page header, a table row and a small plot per cell, DejaVu Sans embedded), on A4 and on
// Letter, and reports the median time of five, the pages and the size.
//
//   bench_report

#include "drawing/pdf_record.h"
#include "files/language_texts.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const LanguageTexts texts = EnglishTexts();
    SetMessages(texts.messages);
    PdfRecord record;
    for (int i = 0; i < 255; ++i) {
        Measurand cell;
        cell.setMenuCap(QStringLiteral("CELL %1").arg(i + 1));
        cell.setCaption(QStringLiteral("Sugar content %1").arg(i + 1));
        cell.setUnit(QStringLiteral("%"));
        cell.setCoef(0, -650.07593f + static_cast<float>(i));
        cell.setCoef(1, 1211.2017f);
        cell.setCoef(2, -729.09155f);
        cell.setCoef(3, 168.42944f);
        record.cells.append(cell);
    }
    record.source = QStringLiteral("/home/lab/cells/sugar.ucd");
    std::printf("%-8s %6s %10s %10s\n", "page", "cells", "time", "size");
    for (const auto &[name, page] :
         {std::pair{"A4", QPageSize::A4}, std::pair{"Letter", QPageSize::Letter}}) {
        std::vector<double> times;
        QByteArray pdf;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            pdf = PdfRecordBytes(record, texts, page);
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%-8s %6lld %8.3f s %7.1f KiB\n", name,
                    static_cast<long long>(record.cells.count()), times[2],
                    static_cast<double>(pdf.size()) / 1024.0);
    }
    return 0;
}
