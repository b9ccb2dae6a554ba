#include "base/platform.h"
#include "base/text_rules.h"
#include "cli.h"
#include "files/file_io.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Qt's messages that are warnings or less are dropped; one that ends the program is still told.
void QuietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "kesta9-uc-cli: %s\n", message.toUtf8().constData());
}
} // namespace

int main(int argc, char *argv[]) {
    // A name that is not UTF-8 would reach the program with its odd bytes replaced, naming
    // another file: it is refused before anything is read or written.
    if (const QString notUtf8 =
            Platform::ArgumentsAreNames() ? NonUtf8Argument(argc, argv) : QString();
        !notUtf8.isEmpty()) {
        std::fprintf(stderr,
                     "kesta9-uc-cli: Cannot use '%s': the name is not UTF-8 text (rename the "
                     "file)\n",
                     notUtf8.toUtf8().constData());
        return 1;
    }
    // Lines, CSV and files written to standard output are the same bytes on every platform.
    Platform::UseBinaryStandardStreams();
    // The CLI speaks for itself: Qt's own messages (a runtime folder not set, a font not found)
    // tell the user nothing the CLI does not, and never reach its standard error.
    qInstallMessageHandler(QuietQtMessages);
    // A report draws its PDF with fonts, which take a GUI application; it needs no display and
    // never opens one: the offscreen platform, whatever the environment says. Every other
    // command stays on Qt Core.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    InstallFileSignalHandling(); // no temporary file left by a signal, no end by a size limit
    const QString appDir = QCoreApplication::applicationDirPath() + u'/';
    return RunCli(QCoreApplication::arguments().mid(1), appDir, stdout, stderr);
}
