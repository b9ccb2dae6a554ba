#include "application.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>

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
        showError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(QString());
    }
    return false;
}

void KestaApplication::setErrorReporter(std::function<void(const QString &)> reporter) {
    errorReporter = std::move(reporter);
}

void KestaApplication::showError(const QString &text) const {
    if (errorReporter)
        errorReporter(text);
    else
        QMessageBox::critical(nullptr, QStringLiteral("KESTA-9 UC"), text);
}
