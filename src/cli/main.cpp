#include "cli.h"
#include "files/file_io.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    InstallSaveCleanup(); // an interrupted save leaves no temporary file
    const QString appDir = QCoreApplication::applicationDirPath() + u'/';
    return RunCli(QCoreApplication::arguments().mid(1), appDir, stdout, stderr);
}
