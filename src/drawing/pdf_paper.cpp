#include "pdf_paper.h"

#include "base/platform.h"
#include "base/text_rules.h"
#include "files/file_io.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QPdfWriter>

#include <optional>
#include <utility>

namespace {
// DejaVu Sans from its files: those shipped in fonts/ beside the program (Windows), else the
// system's; the platform's font when they are missing.
QString family() {
    static const QString name = [] {
        QString found;
        const QStringList folders = {QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/fonts/"),
                                     QStringLiteral("/usr/share/fonts/truetype/dejavu/")};
        for (const QString &folder : folders) {
            for (const char *file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
                const int id = QFontDatabase::addApplicationFont(folder + QLatin1String(file));
                if (id >= 0 && found.isEmpty())
                    found = QFontDatabase::applicationFontFamilies(id).value(0);
            }
            if (!found.isEmpty())
                break;
        }
        return found.isEmpty() ? QStringLiteral("DejaVu Sans") : found;
    }();
    return name;
}

// The file a name points to, links followed; nothing when there is none.
std::optional<std::pair<uint64_t, uint64_t>> fileOf(const QString &path) {
    if (path.isEmpty())
        return std::nullopt;
    const Platform::FileStatus info = Platform::StatusOf(path);
    if (info.kind == Platform::FileKind::Missing)
        return std::nullopt;
    return std::pair{info.device, info.inode};
}
} // namespace

QPageSize::PageSizeId RecordPageSize() {
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                              : QPageSize::A4;
}

QFont PaperFont(double points, bool bold) {
    QFont font(family());
    font.setPointSizeF(points);
    font.setBold(bold);
    // No ligatures: "fi" stays two letters (none of the record's scripts needs shaping).
    font.setStyleStrategy(QFont::PreferNoShaping);
    // The font's own widths, not ones fitted to a screen's pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString PaperShown(const QString &text) {
    return text.isEmpty() ? QStringLiteral("\u2014") : EscapeControls(text);
}

QByteArray PaperPdfBytes(const QString &title, QPageSize::PageSizeId page,
                         const std::function<void(QPdfWriter &)> &draw) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // For the archive: PDF/A-1b, its fonts embedded and its metadata in XMP.
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(page));
        writer.setPageMargins(QMarginsF());
        writer.setCreator(QStringLiteral("KESTA-9 UC " KESTA_VERSION));
        writer.setTitle(title);
        draw(writer);
    }
    return buffer.data();
}

Result<void> SavePaperPdf(const QString &path, const QStringList &kept,
                          const std::function<QByteArray()> &make) {
    // A record never takes the place of the cells it records or of the write log.
    if (const auto out = fileOf(path); out && !IsStandardOutputName(path)) {
        for (const QString &file : kept) {
            if (fileOf(file) == out) {
                return Error{FileWriteError(
                    path, QStringLiteral("it is the same file as %1, which a record never replaces")
                              .arg(file))};
            }
        }
    }
    const QByteArray pdf = make();
    if (IsStandardOutputName(path))
        return WriteStandardOutput(pdf);
    return SaveFileAtomically(path, pdf);
}
