#pragma once

// What poppler-utils (installed by tools/install-deps) read from a PDF: its text as laid out
// (pdftotext -layout, pages split by form feeds), its fonts (pdffonts) or its metadata (pdfinfo).
// Empty when the tool is missing or fails.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// What `tool` prints run with `arguments`.
inline QString Poppler(const QString &tool, const QStringList &arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
inline QString Poppler(const QString &tool, const QString &pdf) {
    return Poppler(tool, tool == QLatin1String("pdftotext")
                             ? QStringList{QStringLiteral("-layout"), pdf, QStringLiteral("-")}
                             : QStringList{pdf});
}

inline QString PdfText(const QString &pdf) {
    return Poppler(QStringLiteral("pdftotext"), pdf);
}
inline QString PdfFonts(const QString &pdf) {
    return Poppler(QStringLiteral("pdffonts"), pdf);
}
