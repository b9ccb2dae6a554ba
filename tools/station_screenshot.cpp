// Renders station mode and the history of writes to PNG files, for the guide: four simulated
// instruments holding the cells of a .ucd file arrive one after another; the window opens the
// file, the first cell gets a new caption and the Brix offset a new value, and the station
// writes the list, with its reason, into all four, the third of which stores another text than
// it acknowledges; then the history shows the writes with the first entry's cells, and what that
// write changed.
//
//   QT_QPA_PLATFORM=offscreen station-screenshot STATION.png HISTORY.png CHANGES.png CELLS.ucd

#include "app/dialogs/history_dialog.h"
#include "app/dialogs/station_dialog.h"
#include "app/widgets/cell_bar.h"
#include "app/window/main.h"
#include "app/window/window_files.h"
#include "app/window/window_history.h"
#include "app/window/window_instrument.h"
#include "app/window/window_station.h"
#include "app/window/window_views.h"
#include "backends/stand_in_controller.h"
#include "device/sim/sim_controller.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {
// The operator agrees to the station's question, and hears nothing.
class Agreeing : public WindowDialogs {
public:
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
    std::optional<QString> askReason(QWidget *, const QString &, const QString &, bool) override {
        return QStringLiteral("New labels for the sugar line (change 2026-041)");
    }
    void sound(StationVerdict) override {}
};

constexpr int kInstruments = 4;
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString cellsFile = QString::fromLocal8Bit(argv[4]);
    QTemporaryDir folder;
    if (!MakeProgramFolder(folder,
                           "[Simulator]\nEnabled=1\nCount=" + QByteArray::number(kInstruments) +
                               "\n" + MemoryFileLine(argv[4])))
        return 1;

    TMainFrm window(folder.path() + u'/', std::make_unique<Agreeing>());
    window.show();
    if (!waitFor([&] { return window.instrument().transfers().device() != nullptr; }))
        return 1;
    window.files().openFile(cellsFile);
    // The edit the station writes: a caption and a coefficient of the first cell, applied.
    window.findChild<QLineEdit *>(QStringLiteral("edCaption"))
        ->setText(QStringLiteral("Sugar (Brix)"));
    window.findChild<QLineEdit *>(QStringLiteral("edX0"))->setText(QStringLiteral("-2.45"));
    window.findChild<QPushButton *>(QStringLiteral("ApplyBtn"))->click();
    auto &simulator = dynamic_cast<SimController &>(
        dynamic_cast<StandInController &>(window.instrument().transfers().controller()).inUse());
    // Its write's fourth command (after the reading of what it holds) stores another text.
    simulator.allDevices()[2]->settings.fault =
        FaultsOfWrite({}, {{3, SimReply{SimReply::StoreOther, {}, -1}}});

    window.station().show();
    StationDialog *station = window.station().dialog();
    auto *start = station->findChild<QPushButton *>(QStringLiteral("StationStartBtn"));
    start->click();
    auto *rows = station->findChild<QTableWidget *>(QStringLiteral("StationTable"));
    if (!waitFor([&] {
            return rows->rowCount() == kInstruments &&
                   !rows->item(kInstruments - 1, 0)->text().isEmpty();
        }))
        return 1;
    station->resize(620, 300);
    QApplication::processEvents();
    if (!station->grab().save(QString::fromLocal8Bit(argv[1])))
        return 1;
    station->findChild<QPushButton *>(QStringLiteral("StationStopBtn"))->click();
    station->close();

    window.history().show();
    HistoryDialog *history = window.history().dialog();
    if (!waitFor([&] { return history->hasReadAll(); }))
        return 1;
    history->findChild<QTableView *>(QStringLiteral("HistoryTable"))->selectRow(kInstruments - 1);
    history->resize(1000, 520);
    QApplication::processEvents();
    if (!history->grab().save(QString::fromLocal8Bit(argv[2])))
        return 1;
    history->findChild<QTabWidget *>(QStringLiteral("HistoryEntryPages"))->setCurrentIndex(1);
    QApplication::processEvents();
    if (!history->grab().save(QString::fromLocal8Bit(argv[3])))
        return 1;
    return 0;
}
