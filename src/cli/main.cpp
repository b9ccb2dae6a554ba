#include "base/text_rules.h"
#include "cli.h"
#include "files/file_io.h"

#include <QCoreApplication>

#include <cstdio>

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
    QCoreApplication app(argc, argv);
    InstallFileSignalHandling(); // no temporary file left by a signal, no end by a size limit
    const QString appDir = QCoreApplication::applicationDirPath() + u'/';
    return RunCli(QCoreApplication::arguments().mid(1), appDir, stdout, stderr);
}
