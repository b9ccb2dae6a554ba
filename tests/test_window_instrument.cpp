// The real window with the simulated instrument, run offscreen: the instrument's arrival and
// removal, Read and Write with their progress, through the real worker, link and report framing.

#include "files/ucd_file.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Drives a real window against a simulated instrument and checks what the operator sees, which
// command lines the instrument received, what it stored and what the write log says. Most cases
// build an Instrumented, adjust the device's settings before the event loop first turns, wait with
// attached() or surveyed(), click, wait with transferEnded() and compare. The fixture's dialogs
// record questions and tables and give preset answers. Expected line counts share one sum: six
// lines to read a cell, one refused read past the last cell held if fewer than five are, seven to
// write a cell, one for each cleared cell and one for the store.
const QByteArray kSimulated = "[Simulator]\nEnabled=1\n";

// A window whose settings enable the simulated instrument, which holds `held` and answers after
// `latencyMs`; `maxCells` cell buttons; with `languageFiles`, both language files beside it.
struct Instrumented : Program {
    // Builds the settings text in order: the [UC] group with max, then moreSettings, then the
    // simulator's group. A bare key such as "Verify=0" or "Lang=ru" therefore lands in [UC], while
    // a text starting with "[Log]" opens a group of its own. The line break added after
    // moreSettings keeps the [Simulator] header at the start of a line.
    explicit Instrumented(const Measurand_list &held = Measurand_list(), int latencyMs = 0,
                          int maxCells = 5, const QByteArray &moreSettings = QByteArray(),
                          bool languageFiles = false)
        : Program("[UC]\nmax=" + QByteArray::number(maxCells) + "\n" + moreSettings + "\n" +
                      kSimulated,
                  languageFiles, languageFiles) {
        // The base has already built the window, but the device is not taken up until the event
        // loop runs. Latency and held cells set here are thus in place before the first command,
        // and a test may still change vendor, access or faults after construction.
        instrument().settings.latencyMs = latencyMs;
        instrument().instrument().Load(held);
    }

    // The simulator's own device, the one Unplug() and PlugIn() without an argument act on. Tests
    // go on reading its received lines and stored cells through this reference after it was
    // unplugged.
    SimDevice &instrument() const { return *simulator().device(); }
    // Runs the event loop until the window has an instrument in use, at most 2 s, and returns
    // false on timeout. It suits only devices the window accepts; for one that is refused, wait
    // with surveyed() instead.
    bool attached() const {
        return QTest::qWaitFor(
            [this] { return window->instrument().transfers().device() != nullptr; }, 2000);
    }
    // The first survey has run: the devices there at the start have arrived, or been refused.
    bool surveyed() const {
        // Unlike attached(), this also succeeds when no device was accepted, so a case that
        // expects "No device" or the access notice can tell a finished survey from one that has
        // not run yet.
        return QTest::qWaitFor([this] { return simulator().hasSurveyed(); }, 2000);
    }
    // Returns true at once if no transfer is running, so it does not prove that a click started
    // one. Cases pair it with a status text or a count of received lines. It asks the window's own
    // state; transfers().isRunning() is a separate question that several cases check as well.
    bool transferEnded(int ms = 10000) const {
        return QTest::qWaitFor([this] { return !window->instrument().isTransferRunning(); }, ms);
    }
    // The toolbar shows and hides the bar when it lays itself out again.
    bool progressShown() const {
        // Delivers the pending layout requests of all widgets now. Without this the bar's
        // visibility could still be that of the layout before the click, since the cases ask right
        // after it without running the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return find<QProgressBar>("ProgressBar")->isVisible();
    }
    bool timerOn() const {
        return window->findChild<QTimer *>(QStringLiteral("Timer"))->isActive();
    }
    // True only with both buttons enabled. A negated check therefore passes as soon as either one
    // is disabled.
    bool canTransfer() const {
        return find("ReadBtn")->isEnabled() && find("WriteBtn")->isEnabled();
    }
    // A working list of three cells with cell 2 selected in the editor.
    void selectSecondOfThree() const {
        // These cells are added through the window and have nothing to do with what the instrument
        // holds. They give a transfer a list and a selection to replace, or to leave alone when it
        // fails.
        for (int i = 0; i < 3; ++i)
            click("AddBtn");
        clickCell(2);
    }
};

// SIM00001 is the serial of the simulator's own device. Cases that add a further device give it
// another serial, so the status text tells which of them is in use.
const QString kInstrumentStatus = QStringLiteral("KESTA-9. Serial num: SIM00001");
} // namespace

// Qt Test runs each private slot as a case, once for each row of the slot with the same name and
// the suffix _data. The class is declared in a .cpp file, so its generated moc source has to be
// included at the end of this file.
class WindowInstrumentTest : public QObject {
    Q_OBJECT

private slots:
    // The window must come up without waiting for the instrument, then take it up from the loop.
    // After Unplug() and PlugIn() the checks follow with no wait, so the window has to have
    // handled both by the time those calls return.
    void instrumentPresentBeforeStartIsTakenUpOnceTheLoopRuns() {
        Instrumented program;
        // Start-up has ended, the event loop has not run yet.
        QCOMPARE(StatusText(*program.window, 0), QStringLiteral("No device"));
        QVERIFY(!program.canTransfer());
        QVERIFY(program.attached());
        QCOMPARE(StatusText(*program.window, 0), kInstrumentStatus);
        QVERIFY(program.canTransfer());

        // Unplugged and plugged in again: released, then taken up anew.
        program.simulator().Unplug();
        QCOMPARE(StatusText(*program.window, 0), QStringLiteral("No device"));
        QVERIFY(!program.canTransfer());
        program.simulator().PlugIn();
        QCOMPARE(StatusText(*program.window, 0), kInstrumentStatus);
        QVERIFY(program.canTransfer());
    }

    // Each row names the makers of one or two devices and which of them is pulled out, then the
    // panel text and whether a transfer is possible. The last two go together: a row is usable
    // exactly when its status names a serial.
    void arrivalAndRemoval_data() {
        QTest::addColumn<QString>("firstVendor");
        QTest::addColumn<QString>("secondVendor"); // empty: no second device
        QTest::addColumn<QString>("unplug");       // "first", "second" or nothing
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("usable");
        const QString second = QStringLiteral("KESTA-9. Serial num: 00418");
        const QString none = QStringLiteral("No device");
        QTest::addRow("instrument") << "KALDOR"
                                    << ""
                                    << "" << kInstrumentStatus << true;
        // The vendor is matched without regard to case, but letter for letter: this row is
        // accepted, while the next one, whose second letter is U+0410 and only looks like a Latin
        // A, is refused.
        QTest::addRow("vendor in small letters") << "kaldor"
                                                 << ""
                                                 << "" << kInstrumentStatus << true;
        QTest::addRow("vendor with a Cyrillic A") << QStringLiteral("K\u0410LDOR") << ""
                                                  << "" << none << false;
        QTest::addRow("other maker") << "ACME"
                                     << ""
                                     << "" << none << false;
        // The first instrument stays in use when a second arrives, so the panel keeps SIM00001.
        // Had the window switched over, it would show 00418.
        QTest::addRow("second instrument ignored") << "KALDOR"
                                                   << "KALDOR"
                                                   << "" << kInstrumentStatus << true;
        QTest::addRow("second instrument removed") << "KALDOR"
                                                   << "KALDOR"
                                                   << "second" << kInstrumentStatus << true;
        QTest::addRow("instrument removed") << "KALDOR"
                                            << ""
                                            << "first" << none << false;
        // A refused device does not block the place: the instrument that arrives after it is taken
        // up, hence the status with serial 00418, which is the second device's.
        QTest::addRow("other maker first, then the instrument") << "ACME"
                                                                << "KALDOR"
                                                                << "" << second << true;
        QTest::addRow("other maker's device removed") << "ACME"
                                                      << "KALDOR"
                                                      << "first" << second << true;
    }

    void arrivalAndRemoval() {
        QFETCH(QString, firstVendor);
        QFETCH(QString, secondVendor);
        QFETCH(QString, unplug);
        QFETCH(QString, status);
        QFETCH(bool, usable);
        Instrumented program;
        // Has to come before surveyed(), because the first survey is what looks at the vendor.
        // Here the simulator's own device becomes the row's first device.
        program.instrument().settings.vendor = firstVendor;
        QVERIFY(program.surveyed());
        SimDevice *added = nullptr;
        if (!secondVendor.isEmpty()) {
            SimSettings settings;
            settings.vendor = secondVendor;
            settings.serial = QStringLiteral("00418");
            // Added after the survey, so it comes in as an arrival and not as a device found at
            // the start. The pointer is kept for the rows that unplug the second device.
            added = program.simulator().AddDevice(settings);
        }
        if (unplug == QLatin1String("first"))
            program.simulator().Unplug();
        else if (unplug == QLatin1String("second"))
            program.simulator().Unplug(added);
        // No waiting between the arrival or removal and these checks: panel, buttons and the
        // device in use must already agree. A window that showed a serial with its buttons
        // disabled, or the reverse, would fail here.
        QCOMPARE(StatusText(*program.window, 0), status);
        QCOMPARE(program.canTransfer(), usable);
        QCOMPARE(program.window->instrument().transfers().device() != nullptr, usable);
    }

    // A device that is present but cannot be opened gets a notice of its own in place of "No
    // device", with the system's reason in the tooltip. It does not count as an instrument, so
    // surveyed() is waited for and the buttons stay disabled.
    void deviceWithoutAccessRightsIsReported() {
        Instrumented program;
        program.instrument().settings.accessDenied = true;
        QVERIFY(program.surveyed());
        QCOMPARE(StatusText(*program.window, 0),
                 QStringLiteral("No access: install 60-kesta9-uc.rules"));
        QVERIFY(
            program.find("StatusPanel0")->toolTip().contains(QStringLiteral("Permission denied")));
        QVERIFY(!program.canTransfer());
        // An instrument that can be used replaces the notice.
        SimSettings settings;
        settings.serial = QStringLiteral("00418");
        program.simulator().AddDevice(settings);
        QCOMPARE(StatusText(*program.window, 0), QStringLiteral("KESTA-9. Serial num: 00418"));
        QCOMPARE(program.find("StatusPanel0")->toolTip(), QString());
        QVERIFY(program.canTransfer());
    }

    // Follows the notice through a chain of arrivals and removals: it lasts while at least one
    // locked device is present, goes with the last one, comes back with a new arrival and gives
    // way to a usable instrument. The order of the steps matters, as each starts from the state
    // the one before left.
    void accessNoticeGoesWithItsDevices() {
        Instrumented program;
        program.instrument().settings.accessDenied = true;
        QVERIFY(program.surveyed());
        QCOMPARE(StatusText(*program.window, 0), Messages().rsNoAccess);
        // A second device that cannot be opened: the notice stays until both have gone.
        SimSettings locked;
        locked.serial = QStringLiteral("00418");
        locked.accessDenied = true;
        SimDevice *second = program.simulator().AddDevice(locked);
        // Without an argument this removes the simulator's own device. The second locked one is
        // still there, so the notice must not go yet.
        program.simulator().Unplug();
        QCOMPARE(StatusText(*program.window, 0), Messages().rsNoAccess);
        program.simulator().Unplug(second);
        QCOMPARE(StatusText(*program.window, 0), QStringLiteral("No device"));
        QCOMPARE(program.find("StatusPanel0")->toolTip(), QString());
        // Plugged in again, it is told of again.
        program.simulator().PlugIn();
        QCOMPARE(StatusText(*program.window, 0), Messages().rsNoAccess);
        // While an instrument is in use, the locked device going leaves the panel as it is.
        SimSettings usable;
        usable.serial = QStringLiteral("00419");
        program.simulator().AddDevice(usable);
        QCOMPARE(StatusText(*program.window, 0), QStringLiteral("KESTA-9. Serial num: 00419"));
        // Removes the locked device again, not the usable one with serial 00419. The panel must
        // not fall back to "No device" on a removal that does not concern the instrument in use.
        program.simulator().Unplug();
        QCOMPARE(StatusText(*program.window, 0), QStringLiteral("KESTA-9. Serial num: 00419"));
        QVERIFY(program.canTransfer());
    }

    // The rows cover a partly filled, a full and an empty instrument. With the limit of five
    // cells, reading five leaves no room, so adding is disabled in that row only.
    void read_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("addEnabled");
        const QString empty = QStringLiteral("Empty");
        QTest::addRow("2 of 5") << 2 << QStringList{"1", "2", empty, empty, empty} << true;
        QTest::addRow("5 of 5") << 5 << QStringList{"1", "2", "3", "4", "5"} << false;
        QTest::addRow("none") << 0 << QStringList(5, empty) << true;
    }

    // Reads into a window that already has three other cells with cell 2 selected, so that a list
    // or selection left over from before would show. Progress bar and timer are checked both while
    // the transfer runs and after it.
    void read() {
        QFETCH(int, held);
        QFETCH(QStringList, captions);
        QFETCH(bool, addEnabled);
        Instrumented program(distinctCells(held));
        QVERIFY(program.attached());
        program.selectSecondOfThree();
        program.click("ReadBtn");
        // Asked before the event loop turns again: the click itself must have shown the bar and
        // started the timer, not some later event of the transfer.
        QVERIFY(program.progressShown());
        QVERIFY(program.timerOn());
        QVERIFY(program.transferEnded());
        QVERIFY(!program.progressShown());
        QVERIFY(!program.timerOn());
        QCOMPARE(program.window->document().cells(), distinctCells(held));
        QCOMPARE(program.cellCaptions(), captions);
        // The first cell read is selected, in the editor; none when the instrument holds none.
        const bool any = held > 0;
        QCOMPARE(program.downButton(), any ? 1 : 0);
        QCOMPARE(program.find("AddBtn")->isEnabled(), addEnabled);
        QCOMPARE(program.find("DelBtn")->isEnabled(), any);
        QVERIFY(editorEnabled(program, any));
        // Ten dashes stand in the value label exactly when no cell is selected. Comparing the two
        // truths covers both directions: dashes with an empty list, something else with a cell in
        // the editor.
        QCOMPARE(program.text("ValueLbl") == QString(10, u'-'), !any);
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("Read user cell: %1 (SIM00001)").arg(held));
        // Two cells held: 6 * 2 reads and the refused read of cell 3, 13 lines. Five held: 30
        // lines and no further one, since there is no cell 6 to ask for. None held: the one
        // refused read of cell 1.
        QCOMPARE(program.instrument().received.size(), 6 * held + (held < 5 ? 1 : 0));
    }

    void writeIsConfirmedFirst_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("status");
        // Cancel must keep even the read that comes before a write from going out, hence 0 lines.
        // The status is still the one left by the apply before the click.
        QTest::addRow("Cancel") << false << 0 << QStringLiteral("Cell 1 applied");
        // What the empty instrument holds read first (its refusal of cell 1), two cells written,
        // the store, then read back (two cells and the empty third).
        QTest::addRow("OK") << true << 1 + 7 * 2 + 3 + 1 + 6 * 2 + 1
                            << QStringLiteral("Writing is done (SIM00001)");
    }

    // Checks the whole path of a write: the question with its exact text, the lines sent, the
    // final status and the cells stored. The same checks run for Cancel, where the window and the
    // instrument must stay as they were.
    void writeIsConfirmedFirst() {
        QFETCH(bool, answer);
        QFETCH(int, lines);
        QFETCH(QString, status);
        Instrumented program;
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("AddBtn");
        program.clickCell(1);
        program.apply({{"edCaption", QStringLiteral("first")}});
        const Measurand_list cells = program.window->document().cells();
        // The answer has to be set before the click, because the question is asked, recorded and
        // answered inside it. The bar is then visible at once if the write was agreed to.
        program.dialogs->confirmAnswer = answer;
        program.click("WriteBtn");
        QCOMPARE(program.dialogs->questions,
                 QStringList{QStringLiteral(
                     "User cells in the device will be rewritten.\rProceed?\r\rThe instrument "
                     "with serial SIM00001 gets the list's 2 cells. Its further cells, 3 to 5, "
                     "are cleared.")});
        QCOMPARE(program.progressShown(), answer);
        QVERIFY(program.transferEnded());
        QVERIFY(!program.window->instrument()
                     .transfers()
                     .isRunning()); // no job follows: nothing more goes out
        // For OK the sum is 1 + 14 + 3 + 1 + 12 + 1 = 32: the refused first read, two cells of
        // seven lines, cells 3 to 5 cleared, the store, the read-back of two cells and the refused
        // read of cell 3.
        QCOMPARE(program.instrument().received.size(), lines);
        QCOMPARE(StatusText(*program.window, 1), status);
        QVERIFY(!program.progressShown());
        // A write changes nothing in the window.
        QCOMPARE(program.window->document().cells(), cells);
        QCOMPARE(program.downButton(), 1);
        QVERIFY(editorEnabled(program, true));
        if (answer)
            QCOMPARE(program.instrument().instrument().StoredCells(), cells);
    }

    // One refused field ends the write before the store command, so the instrument keeps what it
    // had stored. The message quotes the refused command as it was sent.
    void refusedFieldMeansWritingIsNotDone() {
        Instrumented program;
        // Picks the command by its text and not by its position, so the read that goes before the
        // write does not shift the fault. A default SimReply leaves the other commands to their
        // ordinary answer.
        program.instrument().settings.fault = [](int, const QByteArray &line) {
            return line.contains(".1.3 WR") ? SimReply{SimReply::Error, {}} : SimReply{};
        };
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("WriteBtn");
        QVERIFY(program.transferEnded());
        // It says why, in the words the log, History and the CLI use.
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("Writing is not done (SIM00001): instrument KALDOR KESTA-9 refused "
                                "':00000000 USERDATA.1.3 WR user'; nothing was stored"));
        QCOMPARE(program.instrument().instrument().storeCount(), 0);
    }

    // A write works on the list as it was when agreed to. The edit made meanwhile stays in the
    // window, and the read-back is not held against it: the status reports success although the
    // two lists now differ.
    void editAppliedDuringAWriteDoesNotReachTheInstrument() {
        Instrumented program(Measurand_list(), 10);
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("AddBtn");
        // Taken before the click and compared with the stored cells at the end. Comparing with the
        // window's list there would fail, as cell 1 has been changed by then.
        const Measurand_list atOk = program.window->document().cells();
        program.click("WriteBtn");
        program.clickCell(1);
        program.apply({{"edCaption", QStringLiteral("changed")}});
        // Guards the case itself. If the transfer had ended before the edit, which the 10 ms for
        // each answer are there to prevent, the checks below would prove nothing.
        QVERIFY(program.window->instrument().transfers().isRunning());
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Writing is done (SIM00001)"));
        QCOMPARE(program.instrument().instrument().StoredCells(), atOk);
        QCOMPARE(program.window->document().cells().item(0).getCaption(),
                 QStringLiteral("changed"));
    }

    // Breaks a transfer at one fixed point, either by removing the instrument or by losing a
    // reply, and gives both panel texts. After a removal panel 0 says "No device"; after a lost
    // reply the instrument is still there and stays usable.
    void transferCutShort_data() {
        QTest::addColumn<bool>("writing");
        QTest::addColumn<bool>("removed"); // else the reply to the ninth command is lost
        // Commands before the job's ninth: a write first reads the three cells the instrument
        // holds (six fields each, then the refusal of cell 4).
        QTest::addColumn<int>("heldLines");
        QTest::addColumn<QString>("status0");
        QTest::addColumn<QString>("status1");
        const QString none = QStringLiteral("No device");
        // 3 * 6 + 1 = 19 lines. Added to a position within the write, it gives the position in all
        // the lines the instrument receives.
        const int held = 3 * 6 + 1;
        QTest::addRow("read, instrument removed")
            << false << true << 0 << none << QStringLiteral("Reading is not done (SIM00001)");
        QTest::addRow("write, instrument removed")
            << true << true << held << none
            << QStringLiteral("Writing is not done (SIM00001): instrument KALDOR KESTA-9 went "
                              "away; nothing was stored");
        // With 0 lines skipped the ninth command falls inside the read that precedes the write.
        // The message therefore says "nothing was sent", unlike the row above, where part of the
        // write had gone out and only the store was missing.
        QTest::addRow("write, removed while what it held is read")
            << true << true << 0 << none
            << QStringLiteral("Writing is not done (SIM00001): reading what the instrument held "
                              "before the write is not done: instrument KALDOR KESTA-9 went "
                              "away; nothing was sent");
        QTest::addRow("read, reply lost inside cell 2")
            << false << false << 0 << kInstrumentStatus
            << QStringLiteral("Reading is not done (SIM00001)");
        // The quoted command follows from the count: seven lines write cell 1, the eighth is field
        // 1 of cell 2 and the ninth its field 2. A change in the order or number of lines for a
        // cell changes this text.
        QTest::addRow("write, reply lost")
            << true << false << held << kInstrumentStatus
            << QStringLiteral("Writing is not done (SIM00001): instrument KALDOR KESTA-9 did not "
                              "answer ':00000000 USERDATA.2.2 WR 20 20' within 500 ms; nothing "
                              "was stored");
    }

    // Whatever cuts the transfer short, the window must look as before the click and the
    // instrument must not have stored anything. A read does not hand over the cells it got before
    // the break.
    void transferCutShort() {
        QFETCH(bool, writing);
        QFETCH(bool, removed);
        QFETCH(int, heldLines);
        QFETCH(QString, status0);
        QFETCH(QString, status1);
        Instrumented program(distinctCells(3));
        // Both branches aim at the same command. Positions in FaultsAt count from 0, so 8 is the
        // ninth command; for a write that got through its first read it is 19 + 8 = 27, the 28th
        // line received.
        if (removed)
            program.instrument().settings.removeAfterCommands = heldLines + 8;
        else
            program.instrument().settings.fault =
                FaultsAt({{heldLines + 8, SimReply{SimReply::None, {}}}});
        QVERIFY(program.attached());
        program.selectSecondOfThree();
        const Measurand_list before = program.window->document().cells();
        program.click(writing ? "WriteBtn" : "ReadBtn");
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(*program.window, 0), status0);
        QCOMPARE(program.canTransfer(), !removed);
        QCOMPARE(StatusText(*program.window, 1), status1);
        QVERIFY(!program.progressShown());
        QVERIFY(!program.timerOn());
        // The window is as it was: the list, the bar and the editor.
        QCOMPARE(program.window->document().cells(), before);
        QCOMPARE(program.downButton(), 2);
        QVERIFY(editorEnabled(program, true));
        QCOMPARE(program.instrument().instrument().storeCount(), 0);
        if (removed) {
            QVERIFY(!program.window->instrument().transfers().isRunning());
            // The command during which the instrument goes is still received, hence 9 and not 8: 9
            // lines for the rows with 0 skipped, 28 for the write removed after its first read.
            QCOMPARE(program.instrument().received.size(), heldLines + 9); // none after removal
        }
    }

    // Rows for what follows the writing itself: the read-back, its verdict in the status, and the
    // log entry. Fault codes 3 and 4, used by two rows below, are a garbled reply to the store and
    // a lost reply to the first read of cell 3.
    void verifiedWrite_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("fault"); // 1: cell 1's caption stored otherwise; 2: read-back
                                        // unanswered
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QJsonValue>("equal"); // the log's verification; null: none
        QTest::addColumn<QString>("outcome");  // the log's
        // The empty instrument's refusal of cell 1, read first; the write; its read-back.
        const int write = 1 + 7 * 2 + 3 + 1;
        // The two sums are 19 and 13, so a write that is verified to the end takes 32 lines.
        const int readBack = 6 * 2 + 1;
        const QString done = QStringLiteral("done");
        QTest::addRow("matching") << QByteArray() << 0
                                  << QStringLiteral("Writing is done (SIM00001)")
                                  << write + readBack << QJsonValue(true) << done;
        // Only two lines of the read-back are sent: cell 1's first field is answered, its second
        // is not, and the read gives up there. The write itself stays "done", with null as its
        // verification, since the store had been acknowledged.
        QTest::addRow("read-back unanswered")
            << QByteArray() << 2
            << QStringLiteral("Writing is done, but reading the cells back is not done "
                              "(SIM00001): instrument KALDOR KESTA-9 did not answer "
                              "':00000000 USERDATA.1.2 RD' within 500 ms")
            << write + 2 << QJsonValue(QJsonValue::Null) << done;
        // The count is the same as in the matching row because the silent read of cell 3 takes the
        // place of the refused one. A refusal proves the end of the list and silence does not, so
        // no verdict of equal is given.
        QTest::addRow("read-back ended in silence at cell 3")
            << QByteArray() << 4
            << QStringLiteral("Writing is done, but reading the cells back is not done "
                              "(SIM00001): the list ends at cell 3: instrument KALDOR KESTA-9 did "
                              "not answer ':00000000 USERDATA.3.1 RD' within 500 ms (it may only "
                              "be slow), so it may hold further cells")
            << write + readBack << QJsonValue(QJsonValue::Null) << done;
        QTest::addRow("stored otherwise")
            << QByteArray() << 1
            << QStringLiteral("Writing is done, but the instrument holds other cells (SIM00001)")
            << write + readBack << QJsonValue(false) << done;
        // No usable answer to the store means it is unknown whether the cells were kept. The
        // outcome says so, and no read-back is sent: 19 lines.
        QTest::addRow("noise in reply to the store")
            << QByteArray() << 3
            << QStringLiteral("Writing is not done (SIM00001): instrument KALDOR KESTA-9 did not "
                              "answer ':00000000 USERDATA ST' within 500 ms; the instrument may "
                              "have stored the cells all the same; read them back to see")
            << write << QJsonValue(QJsonValue::Null) << QStringLiteral("may have stored");
        // The same wrong storing as in the "stored otherwise" row, but with checking off nobody
        // sees it: no read-back lines, a null verification and the plain success text.
        QTest::addRow("verify off")
            << QByteArray("Verify=0\n") << 1 << QStringLiteral("Writing is done (SIM00001)")
            << write << QJsonValue(QJsonValue::Null) << done;
    }

    // Runs one write under the chosen fault and checks status, line count, table of differences,
    // modified mark and log entry together. The mark clears if the write is "done" and no
    // difference was found, which includes the rows where the read-back failed or was switched
    // off; it stays when other cells were found or the store is in doubt.
    void verifiedWrite() {
        QFETCH(QByteArray, settings);
        QFETCH(int, fault);
        QFETCH(QString, status);
        QFETCH(int, lines);
        QFETCH(QJsonValue, equal);
        QFETCH(QString, outcome);
        Instrumented program(Measurand_list(), 0, 5, settings);
        if (fault == 1)
            program.instrument().settings.fault =
                FaultsOfWrite({}, {{3, SimReply{SimReply::StoreOther, {}}}});
        if (fault == 2)
            program.instrument().settings.fault =
                FaultsOfWrite({}, {{19, SimReply{SimReply::None, {}}}});
        if (fault == 3)
            program.instrument().settings.fault =
                FaultsOfWrite({}, {{17, SimReply{SimReply::Garbage, {}}}});
        if (fault == 4) // the first read of cell 3: its answer (a refusal) is lost
            program.instrument().settings.fault =
                FaultsOfWrite({}, {{30, SimReply{SimReply::None, {}}}});
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("AddBtn");
        program.clickCell(1);
        program.apply({{"edCaption", QStringLiteral("first")}});
        program.click("WriteBtn");
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(*program.window, 1), status);
        QCOMPARE(program.instrument().received.size(), lines);
        // A null verification does not compare equal to false, so rows without a verdict do not
        // count as differing and must not open a table.
        const bool differs = equal == QJsonValue(false);
        QCOMPARE(program.dialogs->tables.size(), differs ? 1u : 0u);
        if (differs) {
            const auto &[text, table] = program.dialogs->tables.front();
            QCOMPARE(text, status);
            QCOMPARE(table.headers, QStringList({"Cell", "Field", "Cell list", "Instrument"}));
            // Only the field that differs is listed, with the list's text before the instrument's.
            // Cell 2 matches and has no row.
            QCOMPARE(table.rows, QList<QStringList>({{"1", "Caption", "first", "firs"}}));
        }
        // The list is the instrument's only when the instrument was seen to hold it.
        QCOMPARE(program.window->document().isModified(),
                 differs || outcome != QStringLiteral("done"));

        // One entry in the write log, in the program's state folder.
        const QList<QByteArray> log = program.logLines();
        QCOMPARE(log.size(), 1);
        const QJsonObject entry = QJsonDocument::fromJson(log.front()).object();
        QCOMPARE(entry[QStringLiteral("outcome")].toString(), outcome);
        QCOMPARE(entry[QStringLiteral("serial")].toString(), QStringLiteral("SIM00001"));
        // toString() also gives an empty string for a key that is absent, so this accepts an entry
        // with an empty source as well as one without any.
        QCOMPARE(entry[QStringLiteral("source")].toString(), QString());
        QCOMPARE(entry[QStringLiteral("cells")].toArray().size(), 2);
        // An absent key reads as undefined, which is not null. The entry must therefore carry the
        // verification key even when there was no verdict.
        QCOMPARE(entry[QStringLiteral("verification")].isNull(), equal.isNull());
        if (!equal.isNull())
            QCOMPARE(entry[QStringLiteral("verification")][QStringLiteral("equal")], equal);
    }

    // Compares twice: right after a read, when both sides agree, and again after editing cell 2
    // and adding a third. A comparison is a read whose result goes into a table, so list,
    // selection, modified mark, instrument and write log must all be as before.
    void compareLeavesTheListAsItIs() {
        Instrumented program(distinctCells(2));
        QVERIFY(program.attached());
        program.click("ReadBtn");
        QVERIFY(program.transferEnded());
        QAction *compare = program.window->findChild<QAction *>(QStringLiteral("CompareAct"));
        QCOMPARE(compare->text(), QStringLiteral("&Compare with the instrument"));

        Choose(compare);
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("The instrument holds the same cells (SIM00001)"));
        QVERIFY(program.dialogs->tables.empty());

        // Makes two kinds of difference: a changed unit in cell 2, which is reported as one field,
        // and a cell the instrument does not have, which is reported as a whole and not field by
        // field.
        program.clickCell(2);
        program.apply({{"edUnit", QStringLiteral("g/l")}});
        program.click("AddBtn");
        const Measurand_list edited = program.window->document().cells();
        const int selected = program.downButton();
        Choose(compare);
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("The instrument holds other cells (SIM00001)"));
        // One table after two comparisons: the first found no difference and opened none.
        QCOMPARE(program.dialogs->tables.size(), 1u);
        QCOMPARE(program.dialogs->tables.front().second.rows,
                 QList<QStringList>({{"2", "Dimension (ex., kg/m^3)", "g/l", "%"},
                                     {"3", "the whole cell", "present", "absent"}}));
        // Nothing of the window changed: the list, its selection, its history, the instrument.
        QCOMPARE(program.window->document().cells(), edited);
        QCOMPARE(program.downButton(), selected);
        QVERIFY(program.window->document().isModified());
        QCOMPARE(program.instrument().instrument().storeCount(), 0);
        QVERIFY(program.logLines().isEmpty());
    }

    // Compare says what the instrument holds: the same cells, other ones, or none at all.
    void compareTellsWhatTheInstrumentHolds_data() {
        QTest::addColumn<int>("held");   // the cells the instrument holds
        QTest::addColumn<int>("listed"); // the cells of the working list
        QTest::addColumn<QString>("status");
        QTest::addRow("none held, some listed")
            << 0 << 2 << "The instrument holds no cells (SIM00001)";
        QTest::addRow("none held, none listed")
            << 0 << 0 << "The instrument holds the same cells (SIM00001)";
        QTest::addRow("some held, others listed")
            << 1 << 2 << "The instrument holds other cells (SIM00001)";
    }

    // The status depends on both sides. With nothing held the text says "no cells" only if the
    // list has some; when both are empty they are the same, and no table is opened.
    void compareTellsWhatTheInstrumentHolds() {
        QFETCH(int, held);
        QFETCH(int, listed);
        QFETCH(QString, status);
        Instrumented program(distinctCells(held));
        for (int cell = 0; cell < listed; ++cell)
            program.click("AddBtn");
        QVERIFY(program.attached());
        Choose(program.window->findChild<QAction *>(QStringLiteral("CompareAct")));
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(*program.window, 1), status);
        // The differences are listed under the same words.
        const bool differs = held != listed;
        // The row's two counts are enough to tell whether a table is due, since the only row with
        // equal counts has 0 on both sides.
        QCOMPARE(program.dialogs->tables.size(), differs ? 1u : 0u);
        if (differs)
            QCOMPARE(program.dialogs->tables.front().first, status);
    }

    void differencesNameFieldsAsTheEditorDoes_data() {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("fields"); // ρ¹, min T, large, digits, a cell on one side
        QTest::addColumn<QStringList>("sides");  // the list's and the instrument's for that cell
        QTest::addRow("en") << false << QStringList{"Cell", "Field", "Cell list", "Instrument"}
                            << QStringList{QStringLiteral("\u03C1\u00B9"), "Min. T", "Large",
                                           "Fractional digits", "the whole cell"}
                            << QStringList{"absent", "present"};
        QTest::addRow("ru") << true
                            << QStringList{QStringLiteral("Ячейка"), QStringLiteral("Поле"),
                                           QStringLiteral("Список ячеек"), QStringLiteral("Прибор")}
                            << QStringList{QStringLiteral("\u03C1\u00B9"), QStringLiteral("Мин. Т"),
                                           QStringLiteral("Крупно"),
                                           QStringLiteral("Кол-во цифр после запятой"),
                                           QStringLiteral("вся ячейка")}
                            << QStringList{QStringLiteral("нет"), QStringLiteral("есть")};
    }

    // Reads three cells, changes four fields of one and deletes another, then checks the table's
    // wording in both languages. The last constructor argument puts the language files in place,
    // and "Lang=ru" selects the Russian one.
    void differencesNameFieldsAsTheEditorDoes() {
        QFETCH(bool, russian);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, sides);
        Instrumented program(distinctCells(3), 0, 5,
                             russian ? QByteArray("Lang=ru\n") : QByteArray(), true);
        QVERIFY(program.attached());
        program.click("ReadBtn");
        QVERIFY(program.transferEnded());
        // Four fields of cell 2 changed, and cell 3 deleted: the instrument holds a cell the
        // list does not.
        program.clickCell(2);
        // The check box and the spin box are set first and taken over by the apply that follows.
        // The edits are not made in the order of the expected names: rows come in a fixed field
        // order, coefficient, minimum temperature, large, digits.
        program.find<QCheckBox>("cbLarge")->setChecked(false);
        program.find<QSpinBox>("edPrec")->setValue(3);
        program.apply({{"edX1", QStringLiteral("7")}, {"edMinT", QStringLiteral("20")}});
        program.clickCell(3);
        program.click("DelBtn");
        QCOMPARE(program.window->document().cells().count(), 2u);

        Choose(program.window->findChild<QAction *>(QStringLiteral("CompareAct")));
        QVERIFY(program.transferEnded());
        QCOMPARE(program.dialogs->tables.size(), 1u);
        const WindowDialogs::Table &table = program.dialogs->tables.front().second;
        QCOMPARE(table.headers, headers);
        QStringList cells;
        QStringList names;
        for (const QStringList &row : table.rows) {
            // Checked before the row is indexed. The columns are cell, field, the list's text and
            // the instrument's text, so mid(2) below gives the two sides.
            QCOMPARE(row.size(), 4);
            cells << row[0];
            names << row[1];
        }
        QCOMPARE(cells, QStringList({"2", "2", "2", "2", "3"}));
        QCOMPARE(names, fields);
        // A field's texts are those a write sends, whatever the language.
        QCOMPARE(table.rows.front().mid(2), QStringList({"7E+00", "1.25E+00"}));
        // The last row is the deleted cell 3: absent on the list's side, present on the
        // instrument's.
        QCOMPARE(table.rows.back().mid(2), sides);
    }

    // A failure to log comes after the cells are stored, so it must not turn a good write into a
    // failed one. The status adds the reason to the success text, and the modified mark is cleared
    // all the same.
    void writeLogThatCannotBeWrittenIsToldNotFatal() {
        // The log's folder would have to be inside a file.
        Instrumented program(Measurand_list(), 0, 5, "[Log]\nFile=settings/writes.jsonl\n");
        // Puts a plain file where the log's folder would go. No folder can be made there whatever
        // rights the test runs with, which a folder without write permission would not ensure for
        // root.
        writeFile(program.dir.filePath(QStringLiteral("settings")), "a file");
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("WriteBtn");
        QVERIFY(program.transferEnded());
        // Only the start is compared, as the reason that follows the colon is not fixed here. On
        // failure the whole text is printed.
        QVERIFY2(StatusText(*program.window, 1)
                     .startsWith(QStringLiteral(
                         "Writing is done (SIM00001). The write log cannot be written: ")),
                 qPrintable(StatusText(*program.window, 1)));
        QVERIFY(!program.window->document().isModified());
        QCOMPARE(program.instrument().instrument().StoredCells(),
                 program.window->document().cells());
    }

    // The question names SIM00001; it goes away while the question is open. The write goes into
    // that instrument or nowhere: not into another one attached, which the window takes up in its
    // place meanwhile.
    void instrumentGoneWhileTheQuestionIsOpen_data() {
        QTest::addColumn<bool>("otherAttached");
        QTest::addRow("none left") << false;
        QTest::addRow("another attached") << true;
    }

    // The window may already have moved to another instrument when the question is answered, but
    // the agreement was given for SIM00001. The write has to be tied to the instrument the
    // question named and not to the one in use at the answer.
    void instrumentGoneWhileTheQuestionIsOpen() {
        QFETCH(bool, otherAttached);
        Instrumented program;
        QVERIFY(program.attached());
        SimDevice *other = nullptr;
        if (otherAttached) {
            SimSettings settings;
            settings.serial = QStringLiteral("00417");
            settings.latencyMs = 0;
            other = program.simulator().AddDevice(settings);
            // Waits until the window knows both devices. Otherwise the second might not be there
            // to take over, and the case would be no different from the row with none left.
            QTRY_COMPARE(program.window->instrument().transfers().instruments().size(), 2);
        }
        program.click("AddBtn");
        // Runs while the question is open, that is inside the click below, after the text with the
        // serial was made and before the answer is returned.
        program.dialogs->whileAsking = [&] { program.simulator().Unplug(); };
        program.click("WriteBtn");
        QCOMPARE(program.dialogs->questions.size(), 1);
        QVERIFY(program.dialogs->questions.front().contains(QStringLiteral("serial SIM00001")));
        if (other) {
            QCOMPARE(program.window->instrument().transfers().device(), other);
        }
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("Writing is not done (SIM00001): instrument KALDOR KESTA-9 went "
                                "away; nothing was stored"));
        QVERIFY(!program.progressShown());
        QVERIFY(!program.window->instrument().transfers().isRunning());
        // Not even the read that goes before a write was sent to the instrument that left, and the
        // other one, if attached, received and stored nothing either.
        QVERIFY(program.instrument().received.isEmpty());
        if (other) {
            QVERIFY(other->received.isEmpty());
            QCOMPARE(other->instrument().storeCount(), 0);
        }
        // Nothing was sent: nothing is logged.
        QVERIFY(program.logLines().isEmpty());
    }

    void secondClickDuringATransferSendsNothing_data() {
        QTest::addColumn<bool>("firstWrites");
        QTest::addColumn<bool>("secondWrites");
        QTest::addRow("Read during Read") << false << false;
        QTest::addRow("Write during Read") << false << true;
        QTest::addRow("Read during Write") << true << false;
        QTest::addRow("Write during Write") << true << true;
    }

    // While one transfer runs, further clicks on Read or Write must have no effect at all: no line
    // sent, no question asked, nothing queued to start when the first one ends.
    void secondClickDuringATransferSendsNothing() {
        QFETCH(bool, firstWrites);
        QFETCH(bool, secondWrites);
        Instrumented program(distinctCells(3), 5);
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("AddBtn");
        program.click(firstWrites ? "WriteBtn" : "ReadBtn");
        // Two lines received show that the first job is really under way. With 5 ms for each
        // answer and at least 19 lines to go through, it is still running when the next clicks
        // come.
        QVERIFY(QTest::qWaitFor([&] { return program.instrument().received.size() >= 2; }));
        program.click(secondWrites ? "WriteBtn" : "ReadBtn");
        program.click(secondWrites ? "WriteBtn" : "ReadBtn");
        QVERIFY(program.transferEnded());
        QVERIFY(!program.window->instrument().transfers().isRunning());
        // Only the first job's lines: a read of the 3 cells held that ends at cell 4, then for a
        // write 2 cells written and their read-back (the second click came during that read).
        QCOMPARE(program.instrument().received.size(),
                 6 * 3 + 1 + (firstWrites ? 7 * 2 + 3 + 1 + 6 * 2 + 1 : 0));
        // For a write the only question is that of the first click. The line count above is 19
        // when Read came first and 19 + 31 = 50 when Write did.
        QCOMPARE(program.dialogs->questions.size(), firstWrites ? 1 : 0);
        QCOMPARE(StatusText(*program.window, 1),
                 firstWrites ? QStringLiteral("Writing is done (SIM00001)")
                             : QStringLiteral("Read user cell: 3 (SIM00001)"));
    }

    // The read-back must be compared in the form the instrument keeps, not with the characters
    // typed. Otherwise harmless rounding and trimmed blanks would be reported as other cells after
    // a good write.
    void writtenAsTheInstrumentHoldsItIsTheSame() {
        // A coefficient sent as 1E-04 is held as the single that text gives (9.9999997E-05);
        // blanks at the end of a caption, and a tab (a blank once applied), do not come back.
        Instrumented program;
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.clickCell(1);
        // The coefficient has more digits than the editor keeps and is shown as 1E-04 once
        // applied. The tab and the trailing blanks are the two endings that are lost on the way to
        // the instrument and back.
        program.apply({{"edX2", QStringLiteral("1.00000005E-04")},
                       {"edMenuCap", QStringLiteral("Brix\t")},
                       {"edCaption", QStringLiteral("Sugar  ")}});
        QCOMPARE(program.edit("edX2")->text(), QStringLiteral("1E-04"));
        program.click("WriteBtn");
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Writing is done (SIM00001)"));
        QVERIFY(program.dialogs->tables.empty());
        QVERIFY(!program.window->document().isModified());
        // value(0) gives an empty line if nothing was logged, so a missing entry shows up as a
        // failed comparison below and not as an access past the end.
        const QJsonObject entry = QJsonDocument::fromJson(program.logLines().value(0)).object();
        QCOMPARE(entry[QStringLiteral("verification")][QStringLiteral("equal")], QJsonValue(true));
    }

    void logHeldUpElsewhereNeverHoldsUpTheWindow_data() {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("reason");
        QTest::addRow("a FIFO") << true << QStringLiteral("it is not a regular file");
        QTest::addRow("a lock another program holds")
            << false << QStringLiteral("another program has held it locked for 2 s");
    }

    // Two ways in which opening or locking the log could block: a FIFO nobody reads, and a file
    // locked elsewhere. The write must end as done, the window must go on serving events, and the
    // status must name the reason.
    void logHeldUpElsewhereNeverHoldsUpTheWindow() {
        QFETCH(bool, fifo);
        QFETCH(QString, reason);
        Instrumented program(Measurand_list(), 0, 5, "[Log]\nFile=writes.jsonl\n");
        const QString log = program.dir.filePath(QStringLiteral("writes.jsonl"));
        int held = -1;
        if (fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
        } else {
            writeFile(log, QByteArray());
            // A flock lock belongs to the open file and not to the process, so this second opening
            // in the same process conflicts with the program's own just as another program's
            // would. The lock has to be held before the write begins.
            held = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_CLOEXEC);
            QCOMPARE(::flock(held, LOCK_EX), 0);
        }
        QVERIFY(program.attached());
        program.click("AddBtn");
        // The window's thread keeps serving events while the log is waited for elsewhere.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // In 2 s a 50 ms timer could fire about 40 times. At least 20 are asked for below, which
        // leaves room for a slow machine but not for a window thread that waits for the lock
        // itself.
        ticker.start(50);
        program.click("WriteBtn");
        QVERIFY(program.transferEnded());
        ticker.stop();
        if (!fifo)
            QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks))); // 2 s of waiting, served
        const QString status = StatusText(*program.window, 1);
        QVERIFY2(
            status.startsWith(QStringLiteral("Writing is done (SIM00001). The write log cannot be "
                                             "written: ")) &&
                status.contains(reason),
            qPrintable(status));
        QCOMPARE(program.instrument().instrument().StoredCells(),
                 program.window->document().cells());
        // Closing the descriptor releases the lock. In the FIFO row nothing was opened and held is
        // still -1.
        if (held >= 0)
            ::close(held);
    }

    void closingDuringAWriteAsksToWaitOrStop_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes"); // at once
        QTest::addColumn<QString>("outcome");
        using Answer = WindowDialogs::TransferAnswer;
        QTest::addRow("stop") << static_cast<int>(Answer::Stop) << true << "interrupted";
        QTest::addRow("wait") << static_cast<int>(Answer::Wait) << false << "done";
        QTest::addRow("cancel") << static_cast<int>(Answer::Cancel) << false << "done";
    }

    // Closes the window in the middle of a write under each of the three answers. Stop closes at
    // once and logs the write as interrupted; the other two let it run to its end, so it is logged
    // as done.
    void closingDuringAWriteAsksToWaitOrStop() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, outcome);
        // 18 lines answered after 40 ms each: the window is closed in the middle of the write.
        Instrumented program(Measurand_list(), 40);
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("AddBtn");
        program.dialogs->transferAnswer = static_cast<WindowDialogs::TransferAnswer>(answer);
        program.click("WriteBtn");
        // The first line received is the read of the empty instrument, so with four the write
        // itself has begun. Closing earlier would interrupt the read before it, when nothing had
        // been sent yet.
        QVERIFY(QTest::qWaitFor([&] { return program.instrument().received.size() >= 4; }, 5000));
        program.window->close();
        QCOMPARE(program.dialogs->transferQuestions.size(), 1);
        QCOMPARE(program.window->isVisible(), !closes);
        // The log entry carries the verification and so comes after the read-back. Without a stop
        // that is 32 lines of 40 ms, about 1.3 s, well within the 5 s allowed.
        QVERIFY(QTest::qWaitFor([&] { return program.logLines().size() == 1; }, 5000));
        const QJsonObject entry = QJsonDocument::fromJson(program.logLines().front()).object();
        QCOMPARE(entry[QStringLiteral("outcome")].toString(), outcome);
        QCOMPARE(entry[QStringLiteral("serial")].toString(), QStringLiteral("SIM00001"));
        QCOMPARE(entry[QStringLiteral("cells")].toArray().size(), 2);
        if (closes) {
            QVERIFY(entry[QStringLiteral("verification")].isNull());
            // The worker was joined as the window closed: nothing more can go out.
            QVERIFY(!program.window->instrument().transfers().isRunning());
            // It is not enough that no transfer is reported: the thread itself must have ended,
            // since a live one could still send to the instrument after the window has gone.
            QVERIFY(program.window->instrument().transfers().worker().isFinished());
            return;
        }
        // Wait closes the window once the write has ended and its outcome is shown; Cancel
        // leaves it open.
        const bool waits = static_cast<WindowDialogs::TransferAnswer>(answer) ==
                           WindowDialogs::TransferAnswer::Wait;
        // The window is expected to close only after the transfer has ended, perhaps some turns of
        // the loop later, so its visibility is waited for. Its status can still be read then, as
        // closing hides the window and does not delete it.
        QVERIFY(program.transferEnded());
        QTRY_COMPARE(program.window->isVisible(), !waits);
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Writing is done (SIM00001)"));
    }

    // SIGTERM (a shutdown, kill) and SIGHUP (a closed terminal) end the window as a close answered
    // "Wait" would, asking nothing about the changed list: the write under way ends and is logged,
    // then the window closes. A second signal cuts the write short at its next command boundary:
    // logged interrupted, nothing stored, and the program's exit status is 128 + the signal.
    void signalsEndTheWindowOnceTheWriteIsLogged_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("outcome");
        for (const auto &[signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}) {
            QTest::addRow("%s", name) << signal << 1 << "done";
            QTest::addRow("%s twice", name) << signal << 2 << "interrupted";
        }
    }

    // Sends real signals to the test's own process while a write runs. One lets the write finish
    // and closes with exit status 0; two cut it and give 128 + 15 = 143 for SIGTERM or 128 + 1 =
    // 129 for SIGHUP.
    void signalsEndTheWindowOnceTheWriteIsLogged() {
        QFETCH(int, signal);
        QFETCH(int, count);
        QFETCH(QString, outcome);
        Instrumented program(Measurand_list(), 20);
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("AddBtn");
        // Without unsaved changes there would be nothing to ask about, and the check below that no
        // save question came up would prove nothing.
        QVERIFY(program.window->document().isModified());
        program.click("WriteBtn");
        QVERIFY(program.window->instrument().isTransferRunning());
        // Both arrive before the window's loop turns: the first asks to end, the second cuts.
        for (int i = 0; i < count; ++i)
            ::raise(signal);
        QVERIFY(QTest::qWaitFor([&] { return !program.window->isVisible(); }, 10000));
        QVERIFY(program.dialogs->saveQuestions.isEmpty());
        QVERIFY(program.dialogs->transferQuestions.isEmpty());
        QCOMPARE(program.logLines().size(), 1);
        const QJsonObject entry = QJsonDocument::fromJson(program.logLines().front()).object();
        QCOMPARE(entry[QStringLiteral("outcome")].toString(), outcome);
        const bool cut = count == 2;
        // A write that was cut did not reach the store command, so the instrument still holds its
        // empty list and not a part of the new one.
        QCOMPARE(program.instrument().instrument().StoredCells().count(), cut ? 0U : 2U);
        QCOMPARE(program.window->exitStatus(), cut ? 128 + signal : 0);
    }

    void compareOfAListThatEndedInSilenceIsNotTheSame() {
        // The instrument holds three cells; the list the first two. The read of cell 3 gets no
        // answer: the instrument may hold more, so the lists are not said to be the same.
        Instrumented program(distinctCells(3));
        program.instrument().settings.fault = FaultsAt({{12, SimReply{SimReply::None, {}}}});
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("AddBtn");
        // Makes the list equal to the part the instrument does answer. If silence were taken for
        // the end of the list, the comparison would find both sides the same, which is just the
        // wrong verdict this case is about.
        program.window->document().restore({distinctCells(2), -1, QString()});
        Choose(program.window->findChild<QAction *>(QStringLiteral("CompareAct")));
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Reading is not done (SIM00001)"));
        QVERIFY(program.dialogs->tables.empty());
    }

    // The bar moves with time and not with the lines received. Five cells of six fields at 60 ms
    // take about 1.8 s, and the bar is full before that, while the transfer is still running.
    void progressAdvancesWhileTheTransferRuns() {
        // 30 lines answered after 60 ms each: the read lasts well over the second the bar needs.
        Instrumented program(distinctCells(5), 60);
        QVERIFY(program.attached());
        auto *bar = program.find<QProgressBar>("ProgressBar");
        program.click("ReadBtn");
        QCOMPARE(bar->value(), 0);
        QVERIFY(QTest::qWaitFor([&] { return bar->value() == 10; }, 5000));
        // Proves that the full bar was reached during the transfer and not set by its end.
        QVERIFY(program.window->instrument().transfers().isRunning());
        QVERIFY(program.progressShown());
        QVERIFY(program.transferEnded());
        QCOMPARE(bar->value(), 10); // it stays full; the tick stops with the transfer
        QVERIFY(!program.timerOn());
        QCOMPARE(program.window->document().cells(), distinctCells(5));
    }

    // Uses Program directly, because the File key has to stand in the [Simulator] group. The
    // instrument starts from the cells in the file, and a write from the window must end up in
    // that file.
    void simulatorKeepsItsMemoryInAFile() {
        QTemporaryDir folder;
        const QString memory = folder.filePath(QStringLiteral("memory.ucd"));
        QFile::copy(QStringLiteral(KESTA_TEST_DATA "/two_cells.ucd"), memory);
        Program program("[Simulator]\nEnabled=1\nFile=" + memory.toUtf8() + "\n");
        QVERIFY(QTest::qWaitFor(
            [&] { return program.window->instrument().transfers().device() != nullptr; }));
        // Marked as simulated where the operator looks; no hint to try the simulator.
        QCOMPARE(program.window->windowTitle(),
                 QStringLiteral("untitled[*] \u2014 Simulated instrument"));
        QVERIFY(!StatusText(*program.window, 1).contains(QStringLiteral("[Simulator]")));
        program.click("ReadBtn");
        QVERIFY(QTest::qWaitFor([&] { return !program.window->instrument().isTransferRunning(); },
                                5000));
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Read user cell: 2 (SIM00001)"));
        program.clickCell(2);
        program.apply({{"edCaption", QStringLiteral("written back")}});
        program.click("WriteBtn");
        QVERIFY(QTest::qWaitFor([&] { return !program.window->instrument().isTransferRunning(); },
                                5000));
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Writing is done (SIM00001)"));
        // Loads the file again from disk, so this shows that the store reached it and not just the
        // simulator's memory. The list in the window includes the caption changed above.
        QCOMPARE(*LoadUcdFile(memory, CodePage::defaultPage(), 5),
                 program.window->document().cells());

        // A memory file that cannot be read is reported; the instrument starts empty.
        Program broken("[Simulator]\nEnabled=1\nFile=" + folder.path().toUtf8() + "\n");
        // Here the folder's own path was given as the memory file, which cannot be read as a file.
        // The status names the path as soon as the window exists.
        QVERIFY(StatusText(*broken.window, 1).contains(folder.path()));
    }

    // Texts from the instrument may look like markup. Qt labels guess the format by default and
    // would render the tags, so each label of the window must be set to plain text.
    void textsAreShownAsTheyAre() {
        Measurand_list held;
        Measurand cell;
        cell.setCaption(QStringLiteral("Brix <b>20</b>"));
        cell.setMenuCap(QStringLiteral("<i>menu</i>"));
        cell.setUnit(QStringLiteral("kg/m<sup>3"));
        held.append(cell);
        Instrumented program(held);
        QVERIFY(program.attached());
        program.click("ReadBtn");
        QVERIFY(program.transferEnded());
        program.clickCell(1);
        QCOMPARE(program.text("CaptionLbl"), QStringLiteral("Brix <b>20</b>"));
        QCOMPARE(program.text("UnitLbl"), QStringLiteral("kg/m<sup>3"));
        const QList<QLabel *> labels = program.window->findChildren<QLabel *>();
        // Makes sure the search found the window's labels. With an empty list the loop below would
        // pass without checking anything.
        QVERIFY(labels.size() > 20);
        for (const QLabel *label : labels)
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }

    // Number fields must accept and show "1.5" and "4" even when the default locale uses other
    // digits and another decimal sign. The value is checked both in the cell and in the text of
    // the widgets.
    void numbersStayInTheCLocaleUnderAnyOther() {
        // Widgets built under a locale of other digits would show and read those.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        // Has to be built after the default locale is set, since widgets take it over when they
        // are created.
        Program program;
        program.click("AddBtn");
        program.clickCell(1);
        program.find<QSpinBox>("edPrec")->setValue(4);
        program.apply({{"edX0", QStringLiteral("1.5")}});
        QCOMPARE(program.window->document().cells().item(0).getPrec(), 4u);
        QCOMPARE(program.find<QSpinBox>("edPrec")->text(), QStringLiteral("4"));
        QCOMPARE(program.text("edX0"), QStringLiteral("1.5E+00"));
        // The default locale belongs to the whole process, so it is set to C for the cases that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    void windowStandsInTheMiddleOfTheScreen() {
        Program program;
        // At its designed size, which this screen has room for.
        QCOMPARE(program.window->size(), program.window->sizeHint());
        // Within the frame the platform draws around it once shown.
        const QPoint offset = program.window->geometry().center() -
                              program.window->screen()->availableGeometry().center();
        // geometry() leaves out the frame, so a window whose frame is centred has its inner area
        // slightly off the middle. Up to 3 pixels each way are allowed for that and for rounding.
        QVERIFY2(std::abs(offset.x()) <= 3 && std::abs(offset.y()) <= 3,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    // The range of cleared cells starts after the last one written and ends at the limit of five:
    // none written clears 1 to 5, one clears 2 to 5, four clear the single cell 5, five clear
    // none. Seven are more than the limit, so the text says that the write cannot succeed.
    void writeQuestionTellsWhatTheWriteDoes_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("what");
        QTest::addRow("all cleared")
            << 0
            << "The instrument with serial SIM00001 gets the list's 0 cells. Its further cells, 1 "
               "to 5, are cleared.";
        QTest::addRow("one written")
            << 1
            << "The instrument with serial SIM00001 gets the list's 1 cell. Its further cells, 2 "
               "to 5, are cleared.";
        QTest::addRow("one cleared") << 4
                                     << "The instrument with serial SIM00001 gets the list's 4 "
                                        "cells. Its cell 5 is cleared.";
        QTest::addRow("none cleared")
            << 5 << "The instrument with serial SIM00001 gets the list's 5 cells.";
        QTest::addRow("too many") << 7
                                  << "The instrument with serial SIM00001 gets the list's 7 "
                                     "cells. It holds at most 5 cells: the write cannot "
                                     "succeed.";
    }

    void writeQuestionTellsWhatTheWriteDoes() {
        QFETCH(int, count);
        QFETCH(QString, what);
        Instrumented program;
        QVERIFY(program.attached());
        // The cells come from a file because the Add button is disabled at five, so the row with
        // seven could not be made by clicking. Opening the file accepts the longer list although
        // max is 5.
        const QString file = program.dir.filePath(QStringLiteral("cells.ucd"));
        QVERIFY(SaveUcdFile(file, distinctCells(count), CodePage::defaultPage()).ok());
        program.window->files().openFile(file);
        // Only the question is of interest here, so it is declined and no transfer begins.
        program.dialogs->confirmAnswer = false;
        program.click("WriteBtn");
        QCOMPARE(program.dialogs->questions,
                 QStringList{QStringLiteral("User cells in the device will be rewritten.\rProceed?"
                                            "\r\r") +
                             what});
        // Its button says what it does.
        QCOMPARE(program.dialogs->confirmButtons, QStringList{QStringLiteral("Write")});
    }

    // A letter the code page lacks travels as '?': the question names each text that changes,
    // by the editor's names of its fields, before anything is sent.
    void writeQuestionNamesTextsTheCodePageChanges() {
        Instrumented program;
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.apply({{"edMenuCap", QStringLiteral("Süße")},
                       {"edCaption", QStringLiteral("Zuckergehalt ä")}});
        program.dialogs->confirmAnswer = false;
        program.click("WriteBtn");
        QCOMPARE(program.dialogs->questions.size(), 1);
        QVERIFY2(program.dialogs->questions.first().endsWith(
                     QStringLiteral("\rCell 1, Menu: “Süße” will be stored as “S??e” "
                                    "(windows-1251).\rCell 1, Caption: “Zuckergehalt ä” will be "
                                    "stored as “Zuckergehalt ?” (windows-1251).")),
                 qPrintable(program.dialogs->questions.first()));
        QVERIFY(program.instrument().received.isEmpty());
    }

    // Tests the real message box, not the preset answers the other cases use: the carriage return
    // must become a line break, markup must stay as text, and Cancel must give false.
    void confirmationBoxAsksOnTwoLines() {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        // Set up before the box is opened, because confirm() does not return until it is answered.
        // The timer fires in the box's own event loop, notes text and format, and presses Cancel
        // to let confirm() return.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            format = box->textFormat();
            box->button(QMessageBox::Cancel)->click();
        });
        WindowDialogs dialogs;
        QVERIFY(!dialogs.confirm(nullptr, QStringLiteral("First <b>line</b>.\rProceed?")));
        QCOMPARE(shown, QStringLiteral("First <b>line</b>.\nProceed?"));
        QCOMPARE(format, Qt::PlainText);
    }

    // Follows the chooser from one instrument to two and back. An arrival does not take over from
    // the instrument in use, a choice does, and when the chosen one leaves, the window returns to
    // the other and says so.
    void severalInstrumentsAreChosenFrom() {
        Measurand_list first;
        first.append(SugarCell());
        Instrumented program(first);
        QVERIFY(program.attached());
        auto *chooser = program.find<QComboBox>("InstrumentBox");
        QVERIFY(!chooser->isVisible()); // one instrument: nothing to choose

        // A second instrument arrives: it waits, and the chooser names both.
        SimSettings other;
        other.serial = QStringLiteral("00417");
        other.latencyMs = 0;
        SimDevice *second = program.simulator().AddDevice(other);
        // Three cells here against a single other one in the first instrument, so count and menu
        // caption after the read tell which of the two was read.
        second->instrument().Load(distinctCells(3, 1));
        QTRY_VERIFY(chooser->isVisible());
        QCOMPARE(chooser->count(), 2);
        QCOMPARE(chooser->itemText(1), QStringLiteral("KESTA-9 \u00B7 00417"));
        QCOMPARE(chooser->currentIndex(), 0);
        QCOMPARE(program.window->instrument().transfers().device()->SerialNumber(),
                 QStringLiteral("SIM00001"));

        // Chosen, it is the one Read reads.
        chooser->activated(1);
        // Emitting activated stands for the operator's choice in the list; setting the index from
        // code would not emit it. The switch is checked at once, without a wait.
        QCOMPARE(program.window->instrument().transfers().device()->SerialNumber(),
                 QStringLiteral("00417"));
        QVERIFY(StatusText(*program.window, 0).endsWith(QStringLiteral("00417")));
        program.click("ReadBtn");
        QVERIFY(program.transferEnded());
        QCOMPARE(program.window->document().cells().count(), 3u);
        QCOMPARE(program.window->document().cells().item(0).getMenuCap(),
                 distinctCells(3, 1).item(0).getMenuCap());

        // Unplugged, the one in use before takes its place, and the status bar says so.
        program.simulator().Unplug(second);
        QTRY_COMPARE(program.window->instrument().transfers().device()->SerialNumber(),
                     QStringLiteral("SIM00001"));
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("The instrument 00417 went away; SIM00001 is used now"));
        // With one instrument left there is nothing to choose from, so the box goes again. The
        // transfer buttons stay enabled, since the remaining instrument is in use.
        QTRY_VERIFY(!chooser->isVisible());
        QVERIFY(program.canTransfer());
    }
};

KESTA_WINDOW_TEST_MAIN(WindowInstrumentTest)

#include "test_window_instrument.moc"
