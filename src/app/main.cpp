// The program: one window, no arguments read, exit status 0 in every case.

#include "main.h"
#include "application.h"
#include "files/file_io.h"

#include <exception>

int main(int argc, char *argv[]) {
    KestaApplication app(argc, argv);
    InstallSaveCleanup(); // a save cut short by a signal leaves no temporary file
    try {
        TMainFrm window; // placed in the middle of the screen
        window.show();
        KestaApplication::exec();
    } catch (const std::exception &error) {
        KestaApplication::ShowError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        KestaApplication::ShowError(QString());
    }
    return 0;
}
