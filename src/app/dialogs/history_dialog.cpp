#include "history_dialog.h"

#include "jobs/entry_changes.h"

#include "app/widgets/screen_fit.h"
#include "base/number_text.h"
#include "files/write_log_reader.h"
#include "files/write_log_words.h"
#include "model/display_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The rows a history shows when it opens, and more: the rows whose texts size their columns where
// those are known only from the rows. The rows further down, read later, are not measured: a batch
// of a million-row log costs the window's thread no measuring.
constexpr int kRowsInSight = 100;

QTableWidget *readOnlyTable(int columns, QWidget *parent) {
    auto *table = new QTableWidget(0, columns, parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    return table;
}
} // namespace

HistoryDialog::HistoryDialog(QWidget *parent, const LanguageTexts &texts, const QString &logPath,
                             Hand load, Hand compare, Record record, Restore restore, Trail trail)
    : QDialog(parent), texts(texts), logPath(logPath), reader(new WriteHistoryReader(this)),
      chainCheck(new ChainCheckPass(this)), chainLabel(new QLabel(this)), load(std::move(load)),
      compare(std::move(compare)), record(std::move(record)), restore(std::move(restore)),
      trail(std::move(trail)), serialBox(new QComboBox(this)), rows(new HistoryRows(texts, this)),
      entryTable(new QTableView(this)), cellTable(readOnlyTable(13, this)),
      changeTable(readOnlyTable(4, this)), changesLabel(new QLabel(this)),
      reasonLabel(new QLabel(this)), readingLabel(new QLabel(this)), messageLabel(new QLabel(this)),
      loadButton(new QPushButton(text("HistoryLoad"), this)),
      compareButton(new QPushButton(text("HistoryCompare"), this)),
      recordButton(new QPushButton(text("HistoryExportPdf"), this)),
      restoreButton(new QPushButton(text("HistoryRestore"), this)) {
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(text("HistoryTitle"));

    auto *serialLabel = new QLabel(text("HistorySerial"), this);
    serialLabel->setBuddy(serialBox);
    serialBox->setObjectName(QStringLiteral("HistorySerialBox"));
    serialBox->setAccessibleName(QString(text("HistorySerial")).remove(u'&').remove(u':'));
    serialBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(serialBox, &QComboBox::currentIndexChanged, this, [this] {
        rows->filter(serialBox->currentData().toString());
        selectNewest();
    });
    auto *refresh = new QPushButton(text("HistoryRefresh"), this);
    refresh->setObjectName(QStringLiteral("HistoryRefreshBtn"));
    connect(refresh, &QPushButton::clicked, this, &HistoryDialog::reload);

    entryTable->setObjectName(QStringLiteral("HistoryTable"));
    entryTable->setAccessibleName(text("HistoryTitle"));
    entryTable->setModel(rows);
    entryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    entryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    entryTable->setSelectionMode(QAbstractItemView::SingleSelection);
    entryTable->verticalHeader()->hide();
    // The columns are sized here as the rows come (fitColumns), not by the header, which sizes
    // them to the rows it has when it lays itself out: before the first rows, when they come
    // late, and then never again. Where the dialog is narrower than the columns, the table
    // scrolls sideways; a text is cut at its end, on its one line.
    entryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    entryTable->setWordWrap(false);
    fitColumns();
    connect(entryTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryDialog::showCells);
    entryTable->installEventFilter(this);
    entryTable->viewport()->installEventFilter(this);

    cellTable->setObjectName(QStringLiteral("HistoryCellsTable"));
    cellTable->setAccessibleName(text("HistoryCells"));
    QStringList cellHeaders{text("DiffCell"), text("edMenuCap"), text("edCaption"),
                            text("HistoryUnit")};
    for (int power = 0; power < Measurand::kCoefCount; ++power)
        cellHeaders << RhoPower(power);
    cellHeaders << text("edMinT") << text("edMaxT") << text("cbLarge") << text("PrecLbl");
    cellTable->setHorizontalHeaderLabels(cellHeaders);
    cellTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    changeTable->setObjectName(QStringLiteral("HistoryChangesTable"));
    changeTable->setAccessibleName(text("HistoryChanges"));
    changeTable->setHorizontalHeaderLabels({text("DiffCell"), text("HistoryChangeField"),
                                            text("HistoryChangeBefore"),
                                            text("HistoryChangeWritten")});
    changeTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (QLabel *label : {changesLabel, reasonLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    changesLabel->setObjectName(QStringLiteral("HistoryChangesLbl"));
    reasonLabel->setObjectName(QStringLiteral("HistoryReasonLbl"));

    chainLabel->setObjectName(QStringLiteral("HistoryChainLbl"));
    chainLabel->setTextFormat(Qt::PlainText);
    chainLabel->setWordWrap(true);
    // The hash can be copied, to be noted elsewhere.
    chainLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    messageLabel->setObjectName(QStringLiteral("HistoryMessageLbl"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    readingLabel->setObjectName(QStringLiteral("HistoryReadingLbl"));
    readingLabel->setTextFormat(Qt::PlainText);
    readingLabel->setWordWrap(true);
    readingLabel->setAccessibleName(text("HistoryReadingName"));
    readingLabel->hide();

    loadButton->setObjectName(QStringLiteral("HistoryLoadBtn"));
    compareButton->setObjectName(QStringLiteral("HistoryCompareBtn"));
    connect(loadButton, &QPushButton::clicked, this, [this] {
        if (const WriteLogEntry *entry = currentEntry())
            this->load(*entry);
    });
    connect(compareButton, &QPushButton::clicked, this, [this] {
        if (const WriteLogEntry *entry = currentEntry())
            this->compare(*entry);
    });
    recordButton->setObjectName(QStringLiteral("HistoryExportPdfBtn"));
    connect(recordButton, &QPushButton::clicked, this, [this] {
        if (const WriteLogEntry *entry = currentEntry()) {
            // What the last check found up to the entry; unchecked while none has ended.
            const EntryChain chain =
                lastCheck ? EntryChainOf(*lastCheck, selectedOffset, selectedNext) : EntryChain();
            // Where the record went, or why it did not, is told here, where the operator looks.
            const QString told = this->record(*entry, selectedHash, chain);
            if (!told.isEmpty()) {
                recordTold = told;
                tellState();
            }
        }
    });
    restoreButton->setObjectName(QStringLiteral("HistoryRestoreBtn"));
    connect(restoreButton, &QPushButton::clicked, this, [this] {
        if (const WriteLogEntry *entry = currentEntry())
            this->restore(*entry, selectedHash);
    });
    auto *trailButton = new QPushButton(text("HistoryTrail"), this);
    trailButton->setObjectName(QStringLiteral("HistoryTrailBtn"));
    connect(trailButton, &QPushButton::clicked, this, [this, trailButton] {
        // One trail at a time; where it went, or why it did not, is told here, as a record's is.
        trailButton->setEnabled(false);
        this->trail([this, trailButton = QPointer<QPushButton>(trailButton)](const QString &told,
                                                                             bool ended) {
            if (!trailButton)
                return; // the history has gone meanwhile
            trailButton->setEnabled(ended);
            if (!told.isEmpty()) {
                recordTold = told;
                tellState();
            }
        });
    });
    auto *close = new QPushButton(text("StationClose"), this);
    close->setObjectName(QStringLiteral("HistoryCloseBtn"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Enter changes nothing: it closes the history, never loads or compares an entry.
    for (QPushButton *button :
         {loadButton, compareButton, recordButton, restoreButton, trailButton, refresh})
        button->setAutoDefault(false);
    close->setDefault(true);

    auto *filter = new QHBoxLayout;
    filter->addWidget(serialLabel);
    filter->addWidget(serialBox);
    filter->addStretch();
    // What concerns the whole log stands at the top; what concerns the entry selected, below.
    filter->addWidget(trailButton);
    filter->addWidget(refresh);
    // The entry's cells and what it changed, one page each; its reason under both.
    auto *changesPart = new QWidget(this);
    auto *changesLayout = new QVBoxLayout(changesPart);
    changesLayout->setContentsMargins(0, 0, 0, 0);
    changesLayout->addWidget(changesLabel);
    changesLayout->addWidget(changeTable, 1);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("HistoryEntryPages"));
    pages->addTab(cellTable, text("HistoryCells"));
    pages->addTab(changesPart, text("HistoryChanges"));
    auto *cellsPart = new QWidget(this);
    auto *cellsLayout = new QVBoxLayout(cellsPart);
    cellsLayout->setContentsMargins(0, 0, 0, 0);
    cellsLayout->addWidget(pages, 1);
    cellsLayout->addWidget(reasonLabel);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(entryTable);
    split->addWidget(cellsPart);
    split->setChildrenCollapsible(false);
    // The entry's buttons in two rows, so that the dialog fits a small screen.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(loadButton);
    buttons->addWidget(compareButton);
    buttons->addWidget(restoreButton);
    buttons->addStretch();
    auto *lastButtons = new QHBoxLayout;
    lastButtons->addWidget(recordButton);
    lastButtons->addStretch();
    lastButtons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(split, 1);
    layout->addWidget(readingLabel);
    layout->addWidget(messageLabel);
    layout->addWidget(chainLabel);
    layout->addLayout(buttons);
    layout->addLayout(lastButtons);
    resize(1000, 560);
    KeepOnScreen(this);

    serialBox->addItem(text("HistoryAll"), QString());
    connect(reader, &WriteHistoryReader::older, this,
            [this](const std::vector<HistoryEntry> &entries) {
                const int before = rows->rowCount();
                rows->appendOlder(entries);
                updateSerials();
                fitColumns(before, kRowsInSight);
                if (!currentEntry())
                    selectNewest();
                tellReading();
            });
    connect(reader, &WriteHistoryReader::ended, this, [this](size_t passed) {
        passedOver += passed;
        readAll = true;
        const bool toOldest = std::exchange(oldestWanted, false);
        tellState();
        tellReading();
        if (toOldest)
            selectOldest();
    });
    connect(reader, &WriteHistoryReader::newer, this,
            [this](const std::vector<HistoryEntry> &entries, size_t passed) {
                passedOver += passed;
                rows->prependNewer(entries);
                updateSerials();
                fitColumns(0, kRowsInSight);
                // A write just logged is what the operator looks for: it is selected.
                selectNewest();
                tellState();
                chainCheck->check(this->logPath); // the chain has grown
            });
    connect(chainCheck, &ChainCheckPass::checked, this, &HistoryDialog::tellChain);
    // Lines read before were changed: the rows are read again too, as the file holds them now.
    connect(chainCheck, &ChainCheckPass::rewritten, this, &HistoryDialog::readRows);
    connect(chainCheck, &ChainCheckPass::failed, this,
            [this](const QString &error) { chainLabel->setText(error); });
    connect(reader, &WriteHistoryReader::reopened, this, &HistoryDialog::forgetRows);
    connect(reader, &WriteHistoryReader::failed, this, [this](const QString &error) {
        failure = error;
        oldestWanted = false;
        tellState();
        tellReading();
    });
    if (logPath.isEmpty())
        messageLabel->setText(text("HistoryOff"));
    else
        reload();
}

void HistoryDialog::reload() {
    if (logPath.isEmpty())
        return;
    lastCheck.reset();
    recordTold.clear();
    readRows();
    chainLabel->setText(text("HistoryChainChecking"));
    chainCheck->check(logPath, true);
}

void HistoryDialog::forgetRows() {
    rows->clear();
    passedOver = 0;
    readAll = false;
    failure.clear();
    oldestWanted = false;
    selected.reset();
    showCells();
    tellReading();
}

void HistoryDialog::readRows() {
    forgetRows();
    reader->open(logPath);
}

void HistoryDialog::tellChain(const LogChainCheck &chain) {
    lastCheck = chain;
    // Every problem kept stands out in its row; the first is told, with how many more there are.
    QList<qint64> offsets;
    for (const LogChainProblem &problem : chain.problems)
        offsets << problem.offset;
    rows->markBreaks(offsets);
    fitColumns(0, kRowsInSight); // a row marked says so in its note
    if (chain.whole()) {
        if (chain.entries == 0)
            chainLabel->clear();
        else
            chainLabel->setText(text("HistoryChainWhole").arg(chain.entries).arg(chain.newest));
        return;
    }
    chainLabel->setText(text("HistoryChainNotWhole")
                            .arg(ChainProblemLines(texts, chain).join(QStringLiteral("; "))));
}

QString HistoryDialog::text(const char *key) const {
    return texts.control(QString::fromLatin1(key));
}

void HistoryDialog::follow() {
    reader->follow();
}

void HistoryDialog::tellState() {
    QStringList said;
    if (!failure.isEmpty())
        said << failure;
    else if (readAll && rows->entryCount() == 0)
        said << text("HistoryEmpty").arg(logPath);
    if (passedOver > 0)
        said << text("HistoryPassedOver").arg(passedOver);
    if (!recordTold.isEmpty())
        said << recordTold;
    messageLabel->setText(said.join(u' '));
}

void HistoryDialog::tellReading() {
    if (!isReading()) {
        oldestWanted = false;
        readingLabel->hide();
        return;
    }
    QString said = text("HistoryReading").arg(rows->entryCount());
    if (oldestWanted)
        said += u' ' + text("HistoryOldestWaits");
    readingLabel->setText(said);
    readingLabel->setAccessibleDescription(said);
    readingLabel->show();
}

bool HistoryDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == entryTable && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->matches(QKeySequence::MoveToEndOfDocument) && isReading()) {
            // The last row is only the oldest entry read so far: the oldest of all is selected
            // once the whole log is read.
            oldestWanted = true;
            tellReading();
            return true;
        }
        const bool modifierOnly = key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift ||
                                  key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta;
        if (oldestWanted && !modifierOnly) {
            oldestWanted = false; // the operator has gone elsewhere meanwhile
            tellReading();
        }
    } else if (watched == entryTable->viewport() && event->type() == QEvent::MouseButtonPress &&
               oldestWanted) {
        oldestWanted = false;
        tellReading();
    }
    return QDialog::eventFilter(watched, event);
}

void HistoryDialog::selectOldest() {
    const int last = rows->rowCount() - 1;
    if (last < 0)
        return;
    const QModelIndex oldest = rows->index(last, std::max(0, entryTable->currentIndex().column()));
    entryTable->selectionModel()->setCurrentIndex(oldest, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    entryTable->scrollTo(oldest);
}

void HistoryDialog::fitColumns(int first, int end) {
    // A text of the table has its cell less the grid line and the style's margin on either side.
    const QFontMetrics metrics = entryTable->fontMetrics();
    const int around =
        2 * (entryTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, entryTable) +
             1) +
        (entryTable->showGrid() ? 1 : 0);
    QHeaderView *header = entryTable->horizontalHeader();
    // A source file's name or a note may be long: past this it is cut, and told whole in its tip.
    const int longest = 40 * metrics.averageCharWidth();
    for (int column = 0; column < HistoryRows::kColumns; ++column) {
        const int needed =
            std::min(rows->widestText(column, metrics, first, end), longest) + around;
        int &width = columnWidths[static_cast<size_t>(column)];
        width = std::max({width, needed, header->sectionSizeHint(column)});
        if (header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }
}

void HistoryDialog::updateSerials() {
    const QStringList known = rows->serials();
    if (serialBox->count() == known.size() + 1)
        return;
    // The serial chosen stays.
    const QString chosen = serialBox->currentData().toString();
    const QSignalBlocker quiet(serialBox);
    serialBox->clear();
    serialBox->addItem(text("HistoryAll"), QString());
    for (const QString &serial : known)
        serialBox->addItem(serial, serial);
    serialBox->setCurrentIndex(std::max(0, serialBox->findData(chosen)));
}

const WriteLogEntry *HistoryDialog::currentEntry() const {
    return selected ? &*selected : nullptr;
}

void HistoryDialog::setCompareEnabled(bool enabled) {
    compareEnabled = enabled;
    updateButtons();
}

void HistoryDialog::selectNewest() {
    if (rows->rowCount() > 0)
        entryTable->selectRow(0);
    showCells();
}

void HistoryDialog::showCells() {
    // The entry's cells, read from its line.
    const QModelIndexList chosen = entryTable->selectionModel()->selectedRows();
    const HistoryEntry *row = chosen.isEmpty() ? nullptr : rows->entry(chosen.first().row());
    selected.reset();
    selectedHash.clear();
    if (const std::optional<QByteArray> line =
            row ? LogLineAt(logPath, row->offset) : std::nullopt) {
        selected = WriteLogEntryOf(*line);
        selectedHash = LogLineHash(*line);
        selectedOffset = row->offset;
        selectedNext = row->offset + line->size() + 1;
    }
    const WriteLogEntry *entry = currentEntry();
    const size_t count = entry ? entry->cells.count() : 0;
    cellTable->setRowCount(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        const Measurand &cell = entry->cells.item(i);
        QStringList fields{QString::number(i + 1), cell.getMenuCap(), cell.getCaption(),
                           cell.getUnit()};
        for (int power = 0; power < Measurand::kCoefCount; ++power)
            fields << FormatCoef(cell.getCoef(power));
        fields << FormatTemp(cell.getMinT()) << FormatTemp(cell.getMaxT())
               << QString::number(cell.getLarge()) << QString::number(cell.getPrec());
        for (int column = 0; column < static_cast<int>(fields.size()); ++column)
            cellTable->setItem(static_cast<int>(i), column, new QTableWidgetItem(fields[column]));
    }
    showChanges();
    updateButtons();
}

void HistoryDialog::showChanges() {
    const WriteLogEntry *entry = currentEntry();
    const std::optional<std::vector<CellDifference>> changes =
        entry ? EntryChanges(*entry) : std::nullopt;
    const std::vector<CellDifference> none;
    const std::vector<CellDifference> &shown = changes ? *changes : none;
    changeTable->setRowCount(static_cast<int>(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        const CellDifference &change = shown[i];
        // A cell added or cleared shows as such in the field's place; a field with both texts.
        QStringList fields{QString::number(change.cell)};
        switch (change.kind) {
        case CellDifference::Kind::Field:
            fields << change.field << change.a << change.b;
            break;
        case CellDifference::Kind::OnlyInA:
            fields << text("HistoryCellCleared") << QString() << QString();
            break;
        case CellDifference::Kind::OnlyInB:
            fields << text("HistoryCellAdded") << QString() << QString();
            break;
        }
        for (int column = 0; column < static_cast<int>(fields.size()); ++column)
            changeTable->setItem(static_cast<int>(i), column, new QTableWidgetItem(fields[column]));
    }
    QStringList notes;
    if (entry && entry->kind.isEmpty() && !changes)
        notes << text("HistoryBeforeUnknown");
    else if (changes && changes->empty())
        notes << text("HistoryNoChange");
    if (entry && !entry->restores.isEmpty())
        notes << text("HistoryRestores").arg(entry->restores.left(12));
    changesLabel->setText(notes.join(u' '));
    changesLabel->setVisible(!notes.isEmpty());
    reasonLabel->setText(!entry                    ? QString()
                         : entry->reason.isEmpty() ? text("HistoryNoReason")
                                                   : text("HistoryReason").arg(entry->reason));
}

void HistoryDialog::updateButtons() {
    loadButton->setEnabled(currentEntry() != nullptr);
    compareButton->setEnabled(compareEnabled && currentEntry() != nullptr);
    recordButton->setEnabled(currentEntry() != nullptr);
    // Only a write that kept what the instrument held can give it back.
    restoreButton->setEnabled(compareEnabled && currentEntry() && currentEntry()->before);
}
