#pragma once

#include <QApplication>

#include <functional>

// The application object: an exception that escapes an event handler is shown in an error box
// captioned "KESTA-9 UC", and the program carries on with the next event.
class KestaApplication : public QApplication {
public:
    KestaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error box; tests put their own reporter in its place.
    static void ShowError(const QString &text);
    static std::function<void(const QString &)> errorReporter;
};
