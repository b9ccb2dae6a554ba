#pragma once

#include <QApplication>

#include <functional>

// The application object: an exception that escapes an event handler is shown in an error box
// captioned "KESTA-9 UC", and the program carries on with the next event.
class KestaApplication : public QApplication {
public:
    KestaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error box, or hands the text to the reporter put in its place (tests hear it so).
    void showError(const QString &text) const;
    void setErrorReporter(std::function<void(const QString &)> reporter);

private:
    std::function<void(const QString &)> errorReporter;
};
