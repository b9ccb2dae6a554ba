#include "base/text_rules.h"
#include "cli.h"
#include "files/file_io.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char *argv[]) {
    // A name that is not UTF-8 would reach the program with its odd bytes replaced, naming
    // another file: it is refused before anything is read or written.
    if (const QString notUtf8 = NonUtf8Argument(argc, argv); !notUtf8.isEmpty()) {
        std::fprintf(stderr,
                     "kesta9-uc-cli: Cannot use '%s': the name is not UTF-8 text (rename the "
                     "file)\n",
                     notUtf8.toUtf8().constData());
        return 1;
    }
    // A report draws its PDF with fonts, which take a GUI application; it needs no display: the
    // offscreen platform serves unless another is chosen. Every other command stays on Qt Core.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    InstallFileSignalHandling(); // no temporary file left by a signal, no end by a size limit
    const QString appDir = QCoreApplication::applicationDirPath() + u'/';
    return RunCli(QCoreApplication::arguments().mid(1), appDir, stdout, stderr);
}
