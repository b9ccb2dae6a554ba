#include "application.h"

#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <exception>

KestaApplication::KestaApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("kesta9-uc"));
    setApplicationDisplayName(QStringLiteral("KESTA-9 UC"));
    setApplicationVersion(QStringLiteral(KESTA_VERSION));
    // The desktop entry an installed program has, and the icon built into the program (looking
    // it up in the icon themes took a tenth of the start). Reading its pictures wakes Qt's
    // image plugins, which the first frame does not need: it comes once the event loop runs.
    setDesktopFileName(QStringLiteral("kesta9-uc"));
    QTimer::singleShot(0, this, [] {
        QIcon icon;
        for (const int size : {16, 24, 32, 48, 64})
            icon.addFile(QStringLiteral(":/icons/%1x%1/kesta9-uc.png").arg(size),
                         QSize(size, size));
        setWindowIcon(icon);
    });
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
