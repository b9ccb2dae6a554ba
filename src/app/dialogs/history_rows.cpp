/*
 * Holds the entries read from the write log in two stores, one growing with newly written entries
 * and one with entries read further back, and presents them to a view as a single table. Beside
 * each store stands a list of positions of the entries that pass the serial filter, so a row
 * number is resolved through those lists and changing the filter copies no entry. Texts, colours
 * and tooltips are worked out when the view asks for them, from the entry and the current list of
 * break offsets. Every change to the position lists is bracketed by the model's begin and end
 * calls, which keeps attached views in step.
 */
#include "history_rows.h"

#include "base/local_time.h"
#include "write_words.h"

#include <QColor>
#include <QFileInfo>
#include <QFontMetrics>

#include <algorithm>

namespace {
// Starts from 0, so an empty list, such as no serials read yet, gives a width of 0.
int widest(const QFontMetrics &metrics, const QStringList &texts) {
    int width = 0;
    for (const QString &text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    return width;
}
} // namespace

HistoryRows::HistoryRows(const LanguageTexts &texts, QObject *parent)
    : QAbstractTableModel(parent), texts(texts) {}

// The position lists index into the entry stores, so they are emptied together within one reset.
// The filter and the break offsets are kept: entries read afterwards are filtered and marked by
// them.
void HistoryRows::clear() {
    beginResetModel();
    newest.clear();
    oldest.clear();
    shownNewest.clear();
    shownOldest.clear();
    serialsSeen.clear();
    endResetModel();
}

bool HistoryRows::shows(const HistoryEntry &entry) const {
    return serial.isEmpty() || entry.serial == serial;
}

void HistoryRows::appendOlder(const std::vector<HistoryEntry> &entries) {
    std::vector<size_t> shown;
    for (const HistoryEntry &entry : entries) {
        // Noted before the filter is asked, so that serials() also offers those whose rows are
        // hidden now.
        if (!entry.serial.isEmpty()) // an approval names no instrument
            serialsSeen.insert(entry.serial, true);
        if (shows(entry))
            shown.push_back(oldest.size());
        oldest.push_back(entry);
    }
    // The entries are stored by now, for a later change of filter. With nothing to show, the
    // insertion must be skipped, since its last row would come before its first.
    if (shown.empty())
        return;
    const int first = rowCount();
    // Both ends are inclusive: with 5 rows standing and 3 to add, rows 5 to 7 are announced. The
    // position list may grow only after this call, because rowCount() is computed from it.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(shown.size()) - 1);
    shownOldest.insert(shownOldest.end(), shown.begin(), shown.end());
    endInsertRows();
}

void HistoryRows::prependNewer(const std::vector<HistoryEntry> &entries) {
    std::vector<size_t> shown;
    // Oldest first: the newest ends up at the top.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!it->serial.isEmpty())
            serialsSeen.insert(it->serial, true);
        // The position is taken before the entry is pushed, so it is the index the entry is about
        // to get. With 3 entries stored and two arriving, the older gets 3 and the newer 4, and
        // the last position is the top row.
        if (shows(*it))
            shown.push_back(newest.size());
        newest.push_back(*it);
    }
    if (shown.empty())
        return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(shown.size()) - 1);
    shownNewest.insert(shownNewest.end(), shown.begin(), shown.end());
    endInsertRows();
}

// Goes through every entry read, shown or not, and rebuilds both position lists in ascending
// order, the order entry() counts on. The reset makes views drop their selection and current row.
void HistoryRows::filter(const QString &wanted) {
    beginResetModel();
    serial = wanted;
    shownNewest.clear();
    shownOldest.clear();
    for (size_t i = 0; i < newest.size(); ++i) {
        if (shows(newest[i]))
            shownNewest.push_back(i);
    }
    for (size_t i = 0; i < oldest.size(); ++i) {
        if (shows(oldest[i]))
            shownOldest.push_back(i);
    }
    endResetModel();
}

// Rows run backwards through the newer positions, then forwards through the older ones. With
// shownNewest {0, 2} and shownOldest {1, 4}, rows 0 to 3 are newest[2], newest[0], oldest[1] and
// oldest[4], and row 4 gives none. The pointer leads into the stores: don't keep it across clear()
// or prependNewer(), which may move the newer entries.
const HistoryEntry *HistoryRows::entry(int row) const {
    if (row < 0)
        return nullptr;
    const auto index = static_cast<size_t>(row);
    if (index < shownNewest.size())
        return &newest[shownNewest[shownNewest.size() - 1 - index]];
    if (index - shownNewest.size() < shownOldest.size())
        return &oldest[shownOldest[index - shownNewest.size()]];
    return nullptr;
}

void HistoryRows::markBreaks(const QList<qint64> &offsets) {
    if (offsets == breakOffsets)
        return;
    breakOffsets = offsets;
    // The rows that stand out may be anywhere among a million: one signal for them all, rather
    // than a search for each row on the window's thread.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

int HistoryRows::widestText(int column, const QFontMetrics &metrics, int first, int end) const {
    switch (column) {
    case kTime: {
        // Every time has the one form: the widest digit in each place, either sign.
        QChar digit = u'0';
        // Digits may differ in width in a proportional font, so the widest is looked for and put
        // in place of every 0 in the forms below.
        for (char16_t c = u'1'; c <= u'9'; ++c) {
            if (metrics.horizontalAdvance(QChar(c)) > metrics.horizontalAdvance(digit))
                digit = QChar(c);
        }
        QStringList forms;
        for (const char16_t *form : {u"0000-00-00 00:00:00 +00:00", u"0000-00-00 00:00:00 -00:00"})
            forms << QString::fromUtf16(form).replace(u'0', digit);
        return widest(metrics, forms);
    }
    case kSerial:
        return widest(metrics, serials());
    case kOutcome:
        return widest(metrics, {OutcomeWord(texts, WriteOutcome::Done),
                                OutcomeWord(texts, WriteOutcome::NotDone),
                                OutcomeWord(texts, WriteOutcome::Interrupted),
                                OutcomeWord(texts, WriteOutcome::MayHaveStored)});
    case kVerification:
        return widest(metrics, {ReadBackWord(texts, ReadBack::Same),
                                ReadBackWord(texts, ReadBack::Different),
                                ReadBackWord(texts, ReadBack::NotRead),
                                ReadBackWord(texts, ReadBack::NotVerified)});
    default:
        break;
    }
    int width = 0;
    // The range is clamped to the rows that stand, so entry() can't return null here; an empty
    // range gives 0.
    for (int row = std::max(0, first); row < std::min(end, rowCount()); ++row)
        width = std::max(width, metrics.horizontalAdvance(text(*entry(row), column)));
    // A row where the chain breaks may lie anywhere: its mark is what the operator looks for.
    if (column == kNote && !breakOffsets.isEmpty())
        width = std::max(
            width, metrics.horizontalAdvance(texts.control(QStringLiteral("HistoryChainMark"))));
    return width;
}

// A flat table: a valid parent is a cell, and cells have no children.
int HistoryRows::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shownNewest.size() + shownOldest.size());
}

int HistoryRows::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString HistoryRows::text(const HistoryEntry &entry, int column) const {
    switch (column) {
    case kTime:
        // As the writer's clock showed it, with its offset (older lines: this machine's).
        return WriterTimeText(entry.time, entry.tz);
    case kSerial:
        return entry.serial;
    case kSource:
        return entry.source.isEmpty() ? texts.control(QStringLiteral("HistoryNoSource"))
                                      : QFileInfo(entry.source).fileName();
    case kOutcome:
        // An empty kind means a write, whose outcome is put into words; an entry with a kind is an
        // approval and shows its own meaning instead.
        return entry.kind.isEmpty() ? OutcomeWord(texts, entry.result.outcome) : entry.meaning;
    case kVerification:
        return entry.kind.isEmpty() ? ReadBackWord(texts, entry.result.readBack) : QString();
    case kWhy:
        // The three values are filled in by one call, so a percent sign within a meaning or a
        // principal is not taken for a placeholder.
        if (!entry.kind.isEmpty())
            return texts.control(QStringLiteral("HistoryApproval"))
                .arg(entry.meaning, entry.principal, entry.cellsHash.left(12));
        return WhyWords(texts, entry.result, entry.instrument);
    case kUser:
        return entry.user;
    case kNote: {
        QStringList notes;
        if (isBreak(entry))
            notes << texts.control(QStringLiteral("HistoryChainMark"));
        if (entry.result.simulated)
            notes << texts.control(QStringLiteral("HistorySimulated"));
        return notes.join(QStringLiteral("; "));
    }
    default:
        break;
    }
    return QString();
}

QVariant HistoryRows::data(const QModelIndex &index, int role) const {
    // An invalid index has row -1, for which entry() gives none, so it ends in an empty value.
    const HistoryEntry *shownEntry = entry(index.row());
    if (!shownEntry)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(*shownEntry, index.column());
    case Qt::ToolTipRole:
        if (isBreak(*shownEntry))
            return texts.control(QStringLiteral("HistoryChainMark"));
        // The texts that may be longer than their column, whole.
        if (index.column() == kSource)
            return shownEntry->source;
        if (index.column() == kWhy || index.column() == kNote)
            return text(*shownEntry, index.column());
        return QVariant();
    case Qt::BackgroundRole:
        // Where the chain breaks stands out whatever the write's outcome.
        if (isBreak(*shownEntry))
            return QColor(0xb0, 0x00, 0x20);
        if (!shownEntry->kind.isEmpty())
            return QVariant(); // an approval wrote nothing
        return VerdictColour(VerdictOf(shownEntry->result));
    case Qt::ForegroundRole:
        // White goes with the dark red background of a break; the other rows have black text.
        return QColor(isBreak(*shownEntry) ? Qt::white : Qt::black);
    default:
        break;
    }
    return QVariant();
}

QVariant HistoryRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // In the order of the Column enum: a column added or moved there must be added or moved here
    // too.
    static const char *const keys[kColumns] = {
        "StationTime",         "StationSerial", "HistorySource", "StationOutcome",
        "StationVerification", "HistoryWhy",    "HistoryUser",   "HistoryNote"};
    return section >= 0 && section < kColumns ? texts.control(QString::fromLatin1(keys[section]))
                                              : QVariant();
}
