/*
 * Keeps a checkable menu action and the controller's choice of instrument in step. A toggle passes
 * the choice to the controller, then follow() reads back what is in use and sets the item and the
 * window's title from it, so a refused toggle undoes itself.
 */
#include "simulator_switch.h"

#include "app/widgets/status_line.h"
#include "backends/stand_in_controller.h"
#include "window_files.h"
#include "window_instrument.h"

#include <QAction>
#include <QSignalBlocker>

SimulatorSwitch::SimulatorSwitch(QAction *item, WindowInstrument &instrument, WindowFiles &files,
                                 StatusLine &status)
    : QObject(item), item(item), instrument(instrument), files(files), status(status) {
    item->setCheckable(true);
    connect(item, &QAction::toggled, this, &SimulatorSwitch::toggled);
    // Usable whenever no job runs: the job keeps the instrument it began with.
    auto usable = [this] { this->item->setEnabled(!this->instrument.isTransferRunning()); };
    // Whatever the two signals carry is ignored: the slot asks isTransferRunning() afresh each
    // time.
    connect(&instrument, &WindowInstrument::transferRunning, this, usable);
    connect(&instrument, &WindowInstrument::transfersEnabled, this, usable);
}

void SimulatorSwitch::follow() {
    // Without the blocker, setChecked() changing the mark would emit toggled and run the switch
    // again from here.
    const QSignalBlocker quiet(item);
    item->setChecked(instrument.isSimulated());
    item->setEnabled(!instrument.isTransferRunning());
    files.setTitleNote(instrument.isSimulated() ? texts.control(QStringLiteral("SimulatedMark"))
                                                : QString());
}

void SimulatorSwitch::toggled(bool simulated) {
    // Null when the controller is of another type; the toggle is then refused.
    auto *controller = dynamic_cast<StandInController *>(&instrument.transfers().controller());
    if (!controller || instrument.isTransferRunning()) {
        follow(); // the item shows what is in use again
        return;
    }
    // Comes before follow(), which reads isSimulated().
    controller->UseSimulator(simulated);
    follow();
    status.set(StatusLine::Outcome, texts.control(simulated ? QStringLiteral("SimulatorOn")
                                                            : QStringLiteral("SimulatorOff")));
}
