#include "cli.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QString appDir = QCoreApplication::applicationDirPath() + u'/';
    return RunCli(QCoreApplication::arguments().mid(1), appDir, stdout, stderr);
}
