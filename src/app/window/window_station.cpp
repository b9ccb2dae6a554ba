/*
 * Opens the station's dialog and starts a run from it. The dialog is made at the first show and
 * kept; its callback leads back to start, which puts the working list through the checks and the
 * operator's question before handing it to the instrument part. The callback returns the sentence
 * describing the run, or an empty string when none began.
 */
#include "window_station.h"

#include "app/dialogs/station_dialog.h"
#include "model/message_texts.h"
#include "window_instrument.h"
#include "write_question.h"

#include <QFileInfo>

WindowStation::WindowStation(const WindowContext &window, WindowInstrument &instrument)
    : QObject(window.widget), window(window), instrument(instrument) {}

void WindowStation::show() {
    if (!stationDialog) {
        stationDialog =
            new StationDialog(window.widget, texts, window.dialogs, instrument.station(),
                              instrument.transfers(), [this] { return start(); });
    }
    stationDialog->show();
    stationDialog->raise();
    stationDialog->activateWindow();
}

QString WindowStation::start() {
    // Edits not yet applied would not be written, as with Write; the run writes a copy of the
    // list as it stands once the operator agrees, so later edits reach no instrument.
    if (instrument.isTransferRunning() || !window.mayDropEdits())
        return QString();
    auto text = [this](const char *key) { return texts.control(QString::fromLatin1(key)); };
    const Measurand_list &cells = window.list.cells();
    const QString cellCount =
        texts.count(QStringLiteral("Cells"), static_cast<qint64>(cells.count()));
    const WindowInstrument::Setup &setup = instrument.setup();
    const QString question = WriteQuestion(texts, window.editor, cells, setup.maxCells,
                                           setup.codePage, text("StationConfirm").arg(cellCount));
    // A refusal here ends the start before the operator is asked anything.
    if (!instrument.changeAllowed(cells, stationDialog))
        return QString();
    const std::optional<QString> reason = window.dialogs.askReason(
        stationDialog, question, text("WriteBtn"), setup.rules.reasonRequired);
    // No value ends the start; an empty reason would still be a value and go on.
    if (!reason)
        return QString();
    const QString &file = window.list.file();
    if (!instrument.startStation(cells, file, *reason))
        return QString();
    const QString shown = file.isEmpty() ? Messages().rsUntitled : QFileInfo(file).fileName();
    return text("StationWrites").arg(shown).arg(cellCount);
}

WindowStation::~WindowStation() {
    // The dialog's callback captures this object, so the dialog must not outlive it. Deleting null
    // does nothing if it was never shown.
    delete stationDialog;
}
