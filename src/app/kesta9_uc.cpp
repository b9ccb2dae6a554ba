// The program: one window, with the .ucd file given on the command line opened at start.
// --version, --help and --paths print and end before a window (or a display) is needed.

#include "app/window/main.h"
#include "app/window/window_files.h"
#include "application.h"
#include "base/platform.h"
#include "base/text_rules.h"
#include "files/file_io.h"
#include "files/language_texts.h"
#include "start_options.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {
// Prints what an option asks for (an application object exists); the exit status.
int printOption(const StartOptions &options) {
    switch (options.action) {
    case StartOptions::Action::Version:
        std::fputs(VersionText("kesta9-uc").toUtf8().constData(), stdout);
        return 0;
    case StartOptions::Action::Help:
        std::fputs(StartUsage().toUtf8().constData(), stdout);
        return 0;
    case StartOptions::Action::Paths:
        std::fputs(PathsText(QCoreApplication::applicationDirPath() + u'/', EnglishTexts())
                       .toUtf8()
                       .constData(),
                   stdout);
        return 0;
    case StartOptions::Action::BadUsage:
    case StartOptions::Action::Window:
        break;
    }
    std::fprintf(stderr, "kesta9-uc: %s\n%s", options.problem.toUtf8().constData(),
                 StartUsage().toUtf8().constData());
    return 2;
}
} // namespace

int main(int argc, char *argv[]) {
    // The English texts until the window has read its language file: messages made while the
    // program's files are looked for are English, never empty.
    SetMessages(EnglishTexts().messages);
    QStringList arguments;
    // A file name that is not UTF-8 would name another file once read as text: it is told, and
    // nothing is opened.
    const QString notUtf8 = Platform::ArgumentsAreNames() ? NonUtf8Argument(argc, argv) : QString();
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Qt's own options (-platform and the like) are the application's; the rest are ours.
    const StartOptions early = ParseStartOptions(arguments);
    if (early.action == StartOptions::Action::Version ||
        early.action == StartOptions::Action::Help || early.action == StartOptions::Action::Paths) {
        const QCoreApplication core(argc, argv); // for the executable's folder
        return printOption(early);
    }

    KestaApplication app(argc, argv);
    const StartOptions options = ParseStartOptions(QCoreApplication::arguments().mid(1));
    if (options.action != StartOptions::Action::Window)
        return printOption(options);
    InstallFileSignalHandling(); // no temporary file left by a signal, no end by a size limit
    int status = 0;
    try {
        // Placed in the middle of the screen; a signal or the logout closes it once the write
        // under way has ended and is logged.
        TMainFrm window;
        window.show();
        if (!notUtf8.isEmpty()) {
            app.showError(Messages().rsNameNotUtf8.arg(notUtf8));
        } else if (!options.file.isEmpty()) {
            window.files().openFile(options.file);
        }
        KestaApplication::exec();
        status = window.exitStatus();
    } catch (const std::exception &error) {
        app.showError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        app.showError(QString());
    }
    return status;
}
