#pragma once

// The rows of the history of writes: the entries of a write history that its serial filter lets
// through, newest first, as a table model, so that a log of tens of thousands of writes is shown
// as fast as one of ten (a view asks only for the rows in sight).

#include "files/language_texts.h"
#include "jobs/write_history.h"

#include <QAbstractTableModel>

class HistoryRows : public QAbstractTableModel {
public:
    enum Column { kTime, kSerial, kSource, kOutcome, kVerification, kColumns };

    HistoryRows(const LanguageTexts &texts, QObject *parent);

    // Shows the entries of `history` written into `serial` (empty: all).
    void show(WriteHistory history, const QString &serial);
    // Shows those of the same history written into `serial`.
    void filter(const QString &serial);
    // The entry of a row, or none.
    const WriteLogEntry *entry(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString text(const WriteLogEntry &entry, int column) const;

    const LanguageTexts &texts;
    WriteHistory all;
    std::vector<size_t> shown; // the entry of each row
};
