/*
 * Shows a station run as it goes: clicks are passed to the Station, and the Station's signals come
 * back to fill the table, the lines of text and the buttons. Rows are keyed by serial, so a second
 * write of an instrument reuses its row. A run begins through the `start` callback, and its first
 * signal may arrive before that returns; newRun settles which side clears the old rows. Closing
 * during a run is put off: closeWhenEnded is set, and ended() hides the dialog.
 */
#include "station_dialog.h"

#include "app/widgets/screen_fit.h"
#include "model/message_texts.h"
#include "window_dialogs.h"
#include "write_words.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The order must match the header labels set in the constructor; kColumns comes last and so is the
// number of columns.
enum Column { kTime, kSerial, kOutcome, kVerification, kWhy, kColumns };
} // namespace

// text() is already called in this initialiser list, which works because members are initialised
// in the order the header declares them and `texts` stands first there. The texts, dialogs,
// station and transfers are held by reference, so they must outlive the dialog.
StationDialog::StationDialog(QWidget *parent, const LanguageTexts &texts, WindowDialogs &dialogs,
                             Station &station, const Transfers &transfers,
                             std::function<QString()> start)
    : QDialog(parent), texts(texts), dialogs(dialogs), station(station), transfers(transfers),
      start(std::move(start)), listLabel(new QLabel(this)), attachedLabel(new QLabel(this)),
      table(new QTableWidget(0, kColumns, this)), countLabel(new QLabel(this)),
      noticeLabel(new QLabel(this)), startButton(new QPushButton(text("StationStart"), this)),
      stopButton(new QPushButton(text("StationStop"), this)),
      againButton(new QPushButton(text("StationAgain"), this)),
      closeButton(new QPushButton(text("StationClose"), this)) {
    setObjectName(QStringLiteral("StationDialog"));
    setWindowTitle(text("StationTitle"));

    listLabel->setObjectName(QStringLiteral("StationListLbl"));
    listLabel->setTextFormat(Qt::PlainText);
    listLabel->setWordWrap(true);
    listLabel->setText(text("StationReady"));
    attachedLabel->setObjectName(QStringLiteral("StationAttachedLbl"));
    attachedLabel->setTextFormat(Qt::PlainText);
    attachedLabel->setWordWrap(true);

    table->setObjectName(QStringLiteral("StationTable"));
    table->setAccessibleName(text("StationTitle"));
    table->setHorizontalHeaderLabels({text("StationTime"), text("StationSerial"),
                                      text("StationOutcome"), text("StationVerification"),
                                      text("HistoryWhy")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    connect(table, &QTableWidget::itemSelectionChanged, this, &StationDialog::updateButtons);

    countLabel->setObjectName(QStringLiteral("StationCountLbl"));
    countLabel->setTextFormat(Qt::PlainText);
    noticeLabel->setObjectName(QStringLiteral("StationNoticeLbl"));
    noticeLabel->setTextFormat(Qt::PlainText);
    noticeLabel->setWordWrap(true);

    startButton->setObjectName(QStringLiteral("StationStartBtn"));
    stopButton->setObjectName(QStringLiteral("StationStopBtn"));
    againButton->setObjectName(QStringLiteral("StationAgainBtn"));
    closeButton->setObjectName(QStringLiteral("StationCloseBtn"));
    startButton->setDefault(true);
    connect(startButton, &QPushButton::clicked, this, &StationDialog::startClicked);
    // Stop goes straight to the station; the buttons and the summary line follow when its ended
    // signal comes back.
    connect(stopButton, &QPushButton::clicked, &station, &Station::Stop);
    connect(againButton, &QPushButton::clicked, this, &StationDialog::writeAgain);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    connect(&station, &Station::writeBegins, this, &StationDialog::writeBegins);
    connect(&station, &Station::rowAdded, this, &StationDialog::rowAdded);
    connect(&station, &Station::alreadyWritten, this, &StationDialog::alreadyWritten);
    connect(&station, &Station::ended, this, &StationDialog::ended);
    connect(&transfers, &Transfers::instrumentAttached, this, [this] { updateAttached(); });
    // The device that is going is handed on so that updateAttached() leaves it out, even if the
    // list of instruments still holds it at this moment.
    connect(&transfers, &Transfers::instrumentDetached, this,
            [this](HidDevice *device) { updateAttached(device); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(stopButton);
    buttons->addWidget(againButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(attachedLabel);
    layout->addWidget(table, 1);
    layout->addWidget(countLabel);
    layout->addWidget(noticeLabel);
    layout->addLayout(buttons);
    resize(560, 400);
    KeepOnScreen(this);
    // These three give the dialog its state before any signal has come, so the attached
    // instruments are named before Start too.
    updateCount();
    updateButtons();
    updateAttached();
}

QString StationDialog::text(const char *key) const {
    return texts.control(QString::fromLatin1(key));
}

// Compares the serial cell of each row exactly. The cell can be read without a null check because
// takeRow() gives a new row an item in every column.
int StationDialog::rowOf(const QString &serial) const {
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, kSerial)->text() == serial)
            return row;
    }
    return -1;
}

void StationDialog::startClicked() {
    if (station.isRunning())
        return;
    // Each run has rows of its own; those of the last run stay until this one has begun (its
    // first row may come while it begins).
    newRun = true;
    // newRun has to be set before this call: a write that begins inside start() reaches takeRow(),
    // which then clears the old rows before it adds its own.
    const QString what = start();
    // No run began, so the flag is taken back and the rows of the last run stay on show.
    if (what.isEmpty()) {
        newRun = false;
        return;
    }
    // Still true means that no row came during start(), so the old rows are cleared here. False
    // means that takeRow() has cleared them already, and clearing again would wipe the first row
    // of this run.
    if (std::exchange(newRun, false)) {
        table->setRowCount(0);
        writesEnded.clear();
    }
    noticeLabel->clear();
    listLabel->setText(what);
    updateCount();
    updateButtons();
    updateAttached();
}

// Marks the row as being written. When the instrument is written again, the time, verification,
// reason and colour of its earlier write are blanked, so that they don't pass for the result of
// this one.
void StationDialog::writeBegins(const QString &serial) {
    const int row = takeRow(serial);
    setRow(row, QString(), text("StationWriting"), QString(), QColor());
    table->item(row, kWhy)->setText(QString());
    table->scrollToItem(table->item(row, kSerial));
}

// Turns one finished write into its row, the count, the line of attached instruments and a sound.
// An instrument that could not be opened gets its own outcome word and an empty verification cell,
// since nothing was read back.
void StationDialog::rowAdded(const StationRow &row) {
    // In the words every face uses: the same write reads the same here as in the log and History.
    const QString outcome =
        row.opened ? OutcomeWord(texts, row.result.outcome) : text("StationNotOpened");
    const StationVerdict verdict = VerdictOf(row);
    const int at = takeRow(row.serial);
    setRow(at, row.time.toLocalTime().toString(QStringLiteral("HH:mm:ss")), outcome,
           row.opened ? ReadBackWord(texts, row.result.readBack) : QString(),
           VerdictColour(verdict));
    table->item(at, kWhy)->setText(
        WhyWords(texts, row.result, InstrumentNameOf(row.transfer.vendor, row.transfer.product)));
    table->scrollToItem(table->item(at, kSerial));
    // A failure to log is told beside the result and doesn't change the verdict. The notice stays
    // until another one or the next run replaces it.
    if (!row.logError.isEmpty())
        noticeLabel->setText(row.serial + QStringLiteral(": ") + Messages().rsLogNo + row.logError);
    // This must come before updateAttached(), which asks simulatedAllDone() and so reads this set.
    // Being a set, it counts a serial that was written twice once.
    writesEnded.insert(row.serial);
    updateCount();
    updateButtons();
    updateAttached();
    dialogs.sound(verdict);
}

void StationDialog::alreadyWritten(const QString &serial) {
    // Its row is put before the operator, so that Write again is one click away.
    noticeLabel->setText(text("StationAlready").arg(serial));
    const int row = rowOf(serial);
    // Selecting the row fires itemSelectionChanged, and updateButtons() then enables Write again
    // if the run is still on.
    if (row >= 0)
        table->selectRow(row);
}

void StationDialog::ended() {
    updateButtons();
    updateAttached();
    // What the run did, in one line, in place of what it was doing.
    const StationCounts &counts = station.counts();
    // Each arg() fills the lowest numbered place still open, so a translated text must number them
    // in this order: written, same, failed.
    listLabel->setText(
        text("StationEnded").arg(counts.written).arg(counts.same).arg(counts.failed));
    // The exchange clears the flag as it is read, so that the end of a later run doesn't hide the
    // dialog. hide() doesn't pass through closeEvent(), so no question is asked on this way out.
    if (std::exchange(closeWhenEnded, false))
        hide();
}

// Asks the station for one more write of the selected instrument. A whole row is selected, so
// selectedItems() holds several cells of the same row, and the first is enough to find the serial.
void StationDialog::writeAgain() {
    const QList<QTableWidgetItem *> selected = table->selectedItems();
    if (!station.isRunning() || selected.isEmpty())
        return;
    const QString serial = table->item(selected.first()->row(), kSerial)->text();
    station.WriteAgain(serial);
    noticeLabel->setText(text("StationAgainAsked").arg(serial));
}

// Both writeBegins() and rowAdded() get their row here, so whichever signal comes first in a run
// clears the last run's rows, and the exchange makes that happen once.
int StationDialog::takeRow(const QString &serial) {
    if (std::exchange(newRun, false)) {
        table->setRowCount(0);
        writesEnded.clear();
    }
    const int found = rowOf(serial);
    if (found >= 0)
        return found;
    // Rows count from 0, so the old row count is the index of the new row: with three rows there,
    // the fourth is row 3.
    const int row = table->rowCount();
    table->insertRow(row);
    // Each cell needs an item of its own: setRow(), rowOf() and the handlers use item() without a
    // null check.
    for (int column = 0; column < kColumns; ++column)
        table->setItem(row, column, new QTableWidgetItem);
    table->item(row, kSerial)->setText(serial);
    return row;
}

// Writes the time, outcome and verification, and colours the whole row; the serial and the reason
// are left to the callers.
void StationDialog::setRow(int row, const QString &time, const QString &outcome,
                           const QString &verification, const QColor &colour) {
    table->item(row, kTime)->setText(time);
    table->item(row, kOutcome)->setText(outcome);
    table->item(row, kVerification)->setText(verification);
    for (int column = 0; column < kColumns; ++column) {
        QTableWidgetItem *item = table->item(row, column);
        // An invalid colour gives an empty brush, which puts the cell back to the colours of the
        // desktop's theme.
        item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
        // Black is set along with a row colour because the theme's own text may be light, and then
        // hard to read on it.
        item->setForeground(colour.isValid() ? QBrush(Qt::black) : QBrush());
    }
}

// Start and Stop are enabled in turn, and Write again needs both a run and a selected row. Call
// this after whatever changes either of them.
void StationDialog::updateButtons() {
    const bool running = station.isRunning();
    startButton->setEnabled(!running);
    stopButton->setEnabled(running);
    againButton->setEnabled(running && !table->selectedItems().isEmpty());
}

void StationDialog::updateCount() {
    const StationCounts &counts = station.counts();
    countLabel->setText(
        text("StationCount").arg(counts.written).arg(counts.same).arg(counts.failed));
}

void StationDialog::updateAttached(const HidDevice *gone) {
    // "KESTA-9 · 00417, KESTA-9 · 00418", in the order they came.
    QStringList attached;
    for (const HidDevice *device : transfers.instruments()) {
        // `gone` is only compared as a pointer here; its name and serial are not asked for.
        if (device != gone)
            attached << device->ProductName() + QStringLiteral(" \u00B7 ") + device->SerialNumber();
    }
    QString said = attached.isEmpty()
                       ? text("StationNoneAttached")
                       : text("StationAttached").arg(attached.join(QStringLiteral(", ")));
    if (station.isRunning()) {
        // Above 0 the line names Stop as the next step, otherwise it asks for the next instrument.
        // The '&' is taken out because it marks an Alt key on the button, but would show in this
        // plain text.
        const int simulated = simulatedAllDone();
        // Stop named as its button says it.
        said += u' ' + (simulated > 0 ? text("StationSimulatedDone")
                                            .arg(QString::number(simulated),
                                                 QString(text("StationStop")).remove(u'&'))
                                      : text("StationPlugNext"));
    }
    attachedLabel->setText(said);
}

int StationDialog::simulatedAllDone() const {
    // Simulated instruments are a known few; real ones may always come (no serials known).
    const QStringList known = transfers.controller().KnownSerials();
    // While a write is under way the answer stays 0, also for a Write again after all serials have
    // had their turn.
    if (known.isEmpty() || station.isBusy())
        return 0;
    // With 00417 and 00418 known and only 00417 ended, the loop returns 0 at 00418; once both have
    // ended, the result is 2.
    for (const QString &serial : known) {
        if (!writesEnded.contains(serial))
            return 0;
    }
    return static_cast<int>(known.size());
}

void StationDialog::closeEvent(QCloseEvent *event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    // The base class goes on to reject(), which calls mayClose() again; as no run is left, that
    // asks nothing.
    QDialog::closeEvent(event);
}

void StationDialog::reject() {
    if (mayClose())
        QDialog::reject();
}

// Returns false for each answer, even if the run ends at once: ended() does the hiding, so the
// close event or Escape that led here has to be dropped.
bool StationDialog::mayClose() {
    if (!station.isRunning())
        return true;
    AskToEndStation(this, dialogs, station, closeWhenEnded);
    return false;
}

// The flag is the caller's own, passed by reference, and it is for the caller to act on it when
// the run ends; here ended() does so.
void AskToEndStation(QWidget *parent, WindowDialogs &dialogs, Station &station,
                     bool &closeWhenEnded) {
    // Waiting for an instrument, the run leaves nothing half written: it ends without a word.
    if (!station.isBusy()) {
        closeWhenEnded = true;
        station.Stop();
        return;
    }
    switch (dialogs.askTransfer(parent, Messages().rsTransferRunning, Messages().rsWait,
                                Messages().rsStop)) {
    case WindowDialogs::TransferAnswer::Wait:
        closeWhenEnded = true;
        // The write under way goes on to its end, so the dialog stays open and shows its result
        // before ended() hides it.
        station.StopAfterWrite();
        return;
    case WindowDialogs::TransferAnswer::Stop:
        closeWhenEnded = true;
        station.Stop();
        return;
    case WindowDialogs::TransferAnswer::Cancel:
        return;
    }
}
