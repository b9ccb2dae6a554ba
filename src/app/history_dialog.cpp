/*
 * Shows the entries of a write log in one table and the cells of the selected entry in another.
 * reload() reads the log and rebuilds the serial choices, fill() turns the chosen serial into
 * rows, and showCells() follows the selected row and ends by setting the buttons. These steps
 * share two members: history holds the entries, and shown holds, for each table row, the index of
 * its entry in history, so a new history needs a new shown before a row is looked up. Load and
 * Compare hand the selected entry to the caller's callbacks.
 */
#include "history_dialog.h"

#include "base/number_text.h"
#include "model/display_view.h"
#include "write_words.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The columns in the order of the header labels set in the constructor. kEntryColumns counts them,
// so a new column goes before it.
enum EntryColumn { kTime, kSerial, kSource, kOutcome, kVerification, kEntryColumns };

// The log's UTC time as the operator's clock shows it; a time that does not read as one, as it is.
QString localTime(const QString &logged) {
    // A trailing Z makes the parsed time UTC, so 12:00:00Z is shown as 14:00:00 on a clock two
    // hours ahead.
    const QDateTime time = QDateTime::fromString(logged, Qt::ISODateWithMs);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : logged;
}

QTableWidget *readOnlyTable(int columns, QWidget *parent) {
    auto *table = new QTableWidget(0, columns, parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows, one at a time: currentEntry() relies on this when it takes the row of the first
    // selected item.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    return table;
}

// The new item has no owner until the caller passes it to setItem(), which gives it to the table.
QTableWidgetItem *item(const QString &text) {
    return new QTableWidgetItem(text);
}
} // namespace

// The button initialisers call text(), which reads the member texts, so the class must declare
// texts before the buttons: members are initialised in the order of declaration.
HistoryDialog::HistoryDialog(QWidget *parent, const LanguageTexts &texts, const QString &logPath,
                             Hand load, Hand compare)
    : QDialog(parent), texts(texts), logPath(logPath), load(std::move(load)),
      compare(std::move(compare)), serialBox(new QComboBox(this)),
      entryTable(readOnlyTable(kEntryColumns, this)), cellTable(readOnlyTable(13, this)),
      messageLabel(new QLabel(this)), loadButton(new QPushButton(text("HistoryLoad"), this)),
      compareButton(new QPushButton(text("HistoryCompare"), this)) {
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(text("HistoryTitle"));

    auto *serialLabel = new QLabel(text("HistorySerial"), this);
    serialLabel->setBuddy(serialBox);
    serialBox->setObjectName(QStringLiteral("HistorySerialBox"));
    // The label's text can carry a mnemonic sign and a colon, which do not belong in a spoken
    // name: "&Serial:" would become "Serial".
    serialBox->setAccessibleName(QString(text("HistorySerial")).remove(u'&').remove(u':'));
    serialBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(serialBox, &QComboBox::currentIndexChanged, this, [this] { fill(); });
    auto *refresh = new QPushButton(text("HistoryRefresh"), this);
    refresh->setObjectName(QStringLiteral("HistoryRefreshBtn"));
    connect(refresh, &QPushButton::clicked, this, &HistoryDialog::reload);

    entryTable->setObjectName(QStringLiteral("HistoryTable"));
    entryTable->setAccessibleName(text("HistoryTitle"));
    entryTable->setHorizontalHeaderLabels({text("StationTime"), text("StationSerial"),
                                           text("HistorySource"), text("StationOutcome"),
                                           text("StationVerification")});
    entryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Set after the mode for the whole header, which would otherwise overwrite this one column's
    // stretch.
    entryTable->horizontalHeader()->setSectionResizeMode(kSource, QHeaderView::Stretch);
    connect(entryTable, &QTableWidget::itemSelectionChanged, this, &HistoryDialog::showCells);

    cellTable->setObjectName(QStringLiteral("HistoryCellsTable"));
    cellTable->setAccessibleName(text("HistoryCells"));
    // Four headers, one for each coefficient and four more must make up the 13 columns the table
    // was created with, which holds when kCoefCount is 5. showCells() fills its fields in this
    // same order.
    QStringList cellHeaders{text("DiffCell"), text("edMenuCap"), text("edCaption"),
                            text("HistoryUnit")};
    for (int power = 0; power < Measurand::kCoefCount; ++power)
        cellHeaders << RhoPower(power);
    cellHeaders << text("edMinT") << text("edMaxT") << text("cbLarge") << text("PrecLbl");
    cellTable->setHorizontalHeaderLabels(cellHeaders);
    cellTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    messageLabel->setObjectName(QStringLiteral("HistoryMessageLbl"));
    // The label shows paths and error texts; as plain text, characters that look like markup stay
    // as they are.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);

    loadButton->setObjectName(QStringLiteral("HistoryLoadBtn"));
    compareButton->setObjectName(QStringLiteral("HistoryCompareBtn"));
    connect(loadButton, &QPushButton::clicked, this, [this] {
        // The member is called through this-> because the constructor's parameter of the same name
        // hides it, and that parameter has been moved from.
        if (const WriteLogEntry *entry = currentEntry())
            this->load(*entry);
    });
    connect(compareButton, &QPushButton::clicked, this, [this] {
        if (const WriteLogEntry *entry = currentEntry())
            this->compare(*entry);
    });
    auto *close = new QPushButton(text("StationClose"), this);
    close->setObjectName(QStringLiteral("HistoryCloseBtn"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *filter = new QHBoxLayout;
    filter->addWidget(serialLabel);
    filter->addWidget(serialBox);
    filter->addStretch();
    filter->addWidget(refresh);
    auto *cellsLabel = new QLabel(text("HistoryCells"), this);
    auto *cellsPart = new QWidget(this);
    auto *cellsLayout = new QVBoxLayout(cellsPart);
    cellsLayout->setContentsMargins(0, 0, 0, 0);
    cellsLayout->addWidget(cellsLabel);
    cellsLayout->addWidget(cellTable);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(entryTable);
    split->addWidget(cellsPart);
    split->setChildrenCollapsible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(loadButton);
    buttons->addWidget(compareButton);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(split, 1);
    layout->addWidget(messageLabel);
    layout->addLayout(buttons);
    resize(760, 520);
    // Comes last, since it uses the combo box, both tables, the label and the buttons.
    reload();
}

QString HistoryDialog::text(const char *key) const {
    return texts.control(QString::fromLatin1(key));
}

void HistoryDialog::reload() {
    // The entry lies inside history, which is replaced below, so its time and serial are copied
    // while the pointer still holds.
    const WriteLogEntry *selected = currentEntry();
    const QString selectedTime = selected ? selected->time : QString();
    const QString selectedSerial = selected ? selected->serial : QString();
    if (logPath.isEmpty()) {
        history = WriteHistory();
        messageLabel->setText(text("HistoryOff"));
    } else if (Result<WriteHistory> read = ReadWriteHistory(logPath); !read) {
        // Old entries are dropped on a failed read too, so that none stay listed beside the error.
        // From the moment history is replaced until fill() runs, shown still has the old indices,
        // and currentEntry() must not be called.
        history = WriteHistory();
        messageLabel->setText(read.error());
    } else {
        history = std::move(read).value();
        QStringList said;
        if (history.entries.empty())
            said << text("HistoryEmpty").arg(logPath);
        // Both messages can apply at once. With neither, the joined text is empty and clears what
        // an earlier read had said.
        if (history.passedOver > 0)
            said << text("HistoryPassedOver").arg(history.passedOver);
        messageLabel->setText(said.join(u' '));
    }
    // The serial chosen stays while the log names it.
    const QString chosen = serialBox->currentData().toString();
    {
        // Clearing and refilling the box changes its current index, and each change would run
        // fill(). With the signals held back, the single call below does it once the choice is
        // settled.
        const QSignalBlocker quiet(serialBox);
        serialBox->clear();
        serialBox->addItem(text("HistoryAll"), QString());
        for (const QString &serial : history.serials())
            serialBox->addItem(serial, serial);
        // findData() gives -1 for a serial the log no longer names, and max turns that into 0, the
        // first item added above.
        serialBox->setCurrentIndex(std::max(0, serialBox->findData(chosen)));
    }
    fill();
    // fill() has selected the first row; this goes back to the entry selected before. It is found
    // by time and serial because rows move: with two newer entries above it, row 3 becomes row 5.
    // If it is not listed, the first row stays selected.
    for (size_t row = 0; row < shown.size(); ++row) {
        const WriteLogEntry &entry = history.entries[shown[row]];
        if (!selectedTime.isEmpty() && entry.time == selectedTime &&
            entry.serial == selectedSerial) {
            entryTable->selectRow(static_cast<int>(row));
            break;
        }
    }
}

void HistoryDialog::setSerial(const QString &serial) {
    // A serial not in the box selects the first item. The table is refilled by the box's signal,
    // which comes only when the index really changes.
    serialBox->setCurrentIndex(std::max(0, serialBox->findData(serial)));
}

// The entry of the selected row, or nullptr when no row is selected. The pointer leads into
// history and is good only until the next reload().
const WriteLogEntry *HistoryDialog::currentEntry() const {
    // Only cells that have an item are returned, so fill() sets a row's items before it selects
    // the row.
    const QList<QTableWidgetItem *> selected = entryTable->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const auto row = static_cast<size_t>(selected.first()->row());
    return row < shown.size() ? &history.entries[shown[row]] : nullptr;
}

void HistoryDialog::setCompareEnabled(bool enabled) {
    // Kept in a member, so that later changes of the selection go on respecting it.
    compareEnabled = enabled;
    updateButtons();
}

void HistoryDialog::fill() {
    shown = history.ofSerial(serialBox->currentData().toString());
    // Emptying the selection first means that the signals sent while the rows change find no
    // entry, instead of an old row number paired with the new shown.
    entryTable->clearSelection();
    entryTable->setRowCount(static_cast<int>(shown.size()));
    for (size_t row = 0; row < shown.size(); ++row) {
        const WriteLogEntry &entry = history.entries[shown[row]];
        const Verification verification = VerificationOf(entry);
        const int at = static_cast<int>(row);
        entryTable->setItem(at, kTime, item(localTime(entry.time)));
        entryTable->setItem(at, kSerial, item(entry.serial));
        QTableWidgetItem *source = item(
            entry.source.isEmpty() ? text("HistoryNoSource") : QFileInfo(entry.source).fileName());
        // The cell has room for the file name only; the tooltip gives the source in full.
        source->setToolTip(entry.source);
        entryTable->setItem(at, kSource, source);
        entryTable->setItem(at, kOutcome, item(OutcomeWord(texts, entry.outcome)));
        entryTable->setItem(at, kVerification, item(VerificationWord(texts, verification)));
        const QColor colour = VerdictColour(VerdictOf(entry.outcome, verification));
        for (int column = 0; column < kEntryColumns; ++column) {
            entryTable->item(at, column)->setBackground(colour);
            // The text colour is set along with the background, since the light text of a dark
            // theme would be hard to read on these pale colours.
            entryTable->item(at, column)->setForeground(Qt::black);
        }
    }
    // The newest entry is selected, its cells in view, until another is chosen.
    if (!shown.empty())
        entryTable->selectRow(0);
    // Selecting a row normally gets here through the signal, but no signal comes when the
    // selection stays as it was. With an empty log at the first fill, this call is what disables
    // the buttons.
    showCells();
}

void HistoryDialog::showCells() {
    const WriteLogEntry *entry = currentEntry();
    // No entry counts as no cells, which empties the table.
    const size_t count = entry ? entry->cells.count() : 0;
    cellTable->setRowCount(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        const Measurand &cell = entry->cells.item(i);
        // Cells are numbered from 1 for the reader, while the list counts from 0.
        QStringList fields{QString::number(i + 1), cell.getMenuCap(), cell.getCaption(),
                           cell.getUnit()};
        for (int power = 0; power < Measurand::kCoefCount; ++power)
            fields << FormatCoef(cell.getCoef(power));
        fields << FormatTemp(cell.getMinT()) << FormatTemp(cell.getMaxT())
               << QString::number(cell.getLarge()) << QString::number(cell.getPrec());
        for (int column = 0; column < static_cast<int>(fields.size()); ++column)
            cellTable->setItem(static_cast<int>(i), column, item(fields[column]));
    }
    updateButtons();
}

void HistoryDialog::updateButtons() {
    loadButton->setEnabled(currentEntry() != nullptr);
    // Comparing needs both the caller's permission and a selected entry; loading needs only the
    // entry.
    compareButton->setEnabled(compareEnabled && currentEntry() != nullptr);
}
