#include "cli.h"
#include "files/file_io.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    InstallFileSignalHandling(); // no temporary file left by a signal, no end by a size limit
    const QString appDir = QCoreApplication::applicationDirPath() + u'/';
    return RunCli(QCoreApplication::arguments().mid(1), appDir, stdout, stderr);
}
