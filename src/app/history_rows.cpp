/*
 * Turns a write history into table cells for a view. The whole history is held once, and a list of
 * positions in it, remade for each serial filter, says which entry each row stands for. The view's
 * requests go from the row through that list to the entry, whose fields become words, a tooltip or
 * a colour when asked for.
 */
#include "history_rows.h"

#include "write_words.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>

namespace {
// The log's UTC time as the operator's clock shows it; a time that does not read as one, as it is.
QString localTime(const QString &logged) {
    const QDateTime time = QDateTime::fromString(logged, Qt::ISODateWithMs);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : logged;
}
} // namespace

// The texts are held by reference, so they must outlive the model.
HistoryRows::HistoryRows(const LanguageTexts &texts, QObject *parent)
    : QAbstractTableModel(parent), texts(texts) {}

void HistoryRows::show(WriteHistory history, const QString &serial) {
    beginResetModel();
    all = std::move(history);
    // Positions count within the history just moved in, so they are taken after the move and
    // inside the reset, before a view asks again.
    shown = all.ofSerial(serial);
    endResetModel();
}

void HistoryRows::filter(const QString &serial) {
    beginResetModel();
    shown = all.ofSerial(serial);
    endResetModel();
}

const WriteLogEntry *HistoryRows::entry(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= shown.size())
        return nullptr;
    // With shown holding 4 and 1, row 0 gives entries[4]. The pointer leads into the held history,
    // so do not keep it past the next show().
    return &all.entries[shown[static_cast<size_t>(row)]];
}

int HistoryRows::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(shown.size());
}

int HistoryRows::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString HistoryRows::text(const WriteLogEntry &entry, int column) const {
    switch (column) {
    case kTime:
        return localTime(entry.time);
    case kSerial:
        return entry.serial;
    case kSource:
        return entry.source.isEmpty() ? texts.control(QStringLiteral("HistoryNoSource"))
                                      : QFileInfo(entry.source).fileName();
    case kOutcome:
        return OutcomeWord(texts, entry.outcome);
    case kVerification:
        return VerificationWord(texts, VerificationOf(entry));
    default:
        break;
    }
    return QString();
}

QVariant HistoryRows::data(const QModelIndex &index, int role) const {
    const WriteLogEntry *shownEntry = entry(index.row());
    // An invalid index has row -1 and ends here too.
    if (!shownEntry)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(*shownEntry, index.column());
    case Qt::ToolTipRole:
        // The cell shows the file name alone; the tooltip gives the source as logged.
        return index.column() == kSource ? QVariant(shownEntry->source) : QVariant();
    case Qt::BackgroundRole:
        // The column is not looked at, so a row has one colour throughout.
        return VerdictColour(VerdictOf(shownEntry->outcome, VerificationOf(*shownEntry)));
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        break;
    }
    return QVariant();
}

QVariant HistoryRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Same order as the Column values, which index this array.
    static const char *const keys[kColumns] = {"StationTime", "StationSerial", "HistorySource",
                                               "StationOutcome", "StationVerification"};
    return section >= 0 && section < kColumns ? texts.control(QString::fromLatin1(keys[section]))
                                              : QVariant();
}
