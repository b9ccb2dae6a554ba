// The Windows CLI under Wine against an instrument on an emulated hidraw node: Wine's HID bus
// (winebus.sys, its udev backend) opens the node and gives the device to Windows' HID stack, where
// hidapi's Windows backend and HidapiController meet it as on a laboratory's computer. Run by
// tools/windows/test under umockdev's preload, so that Wine's processes inherit it:
//
//   under-umockdev wine-hidraw-check WINE-RUN KESTA9-UC-CLI.EXE CELLS.ucd FOLDER
//
// Exit 0 when the Windows CLI lists the instrument, writes the cells into it with read-back and
// reads them back the same; else what went wrong.
#include "emulated_hidraw.h"
#include "files/language_texts.h"
#include "model/message_texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {
struct Run {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the Windows CLI with `arguments`, serving the emulated device meanwhile.
Run cli(const QStringList &command, const QStringList &arguments) {
    QProcess process;
    process.start(command.first(), command.mid(1) + arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    QElapsedTimer timer;
    timer.start();
    while (!process.waitForFinished(10) && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    run.exitCode = process.state() == QProcess::NotRunning ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

bool check(bool ok, const char *what, const Run &run) {
    std::printf("%s: %s (exit %d)\n%s%s", ok ? "ok" : "FAILED", what, run.exitCode,
                run.out.constData(), run.err.constData());
    return ok;
}
} // namespace

int main(int argc, char *argv[]) {
    if (!EmulatedHidraw::available() || argc != 5) {
        std::fprintf(stderr, "usage: under-umockdev wine-hidraw-check WINE-RUN CLI.exe "
                             "CELLS.ucd FOLDER\n");
        return 2;
    }
    EmulatedHidraw::instance(); // the testbed, before any thread
    QCoreApplication app(argc, argv);
    SetMessages(EnglishTexts().messages);
    const QStringList command = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    const QString cells = QString::fromLocal8Bit(argv[3]);
    const QString log = QString::fromLocal8Bit(argv[4]) + QStringLiteral("/wine-hidraw.jsonl");
    EmulatedHidraw::instance().plugIn();

    const Run devices = cli(command, {QStringLiteral("devices")});
    bool ok = check(devices.exitCode == 0 && devices.out.contains("KALDOR"),
                    "the Windows CLI lists the instrument", devices);
    const Run write = cli(command, {QStringLiteral("write"), cells, QStringLiteral("--verify"),
                                    QStringLiteral("--log"), log});
    ok = check(write.exitCode == 0, "writes the cells into it, read back the same", write) && ok;
    const Run verify = cli(command, {QStringLiteral("verify"), cells});
    ok = check(verify.exitCode == 0, "finds them there", verify) && ok;
    EmulatedHidraw::instance().clear();
    return ok ? 0 : 1;
}
