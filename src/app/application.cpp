#include "application.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>

std::function<void(const QString &)> KestaApplication::errorReporter;

KestaApplication::KestaApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("kesta9-uc"));
    setApplicationDisplayName(QStringLiteral("KESTA-9 UC"));
    setApplicationVersion(QStringLiteral(KESTA_VERSION));
    // The desktop entry and the icon an installed program has.
    setDesktopFileName(QStringLiteral("kesta9-uc"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("kesta9-uc")));
}

bool KestaApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowError(QString());
    }
    return false;
}

void KestaApplication::ShowError(const QString &text) {
    if (errorReporter)
        errorReporter(text);
    else
        QMessageBox::critical(nullptr, QStringLiteral("KESTA-9 UC"), text);
}
