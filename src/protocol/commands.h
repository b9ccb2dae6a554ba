#pragma once

#include "model/measurand.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The instrument's user-cell command lines and the texts of a cell's fields. Pure text work:
// which lines are sent when is the worker's business, how they travel is the report framing's.

// ":00000000 USERDATA.<cell>.<field> RD\r"
QString ReadCommand(uint32_t cell, uint32_t field);
// ":00000000 USERDATA.<cell>.<field> WR <text>\r"
QString WriteCommand(uint32_t cell, uint32_t field, const QString &text);
// ":00000000 USERDATA.<cell>.8 WR\r"
QString ClearCommand(uint32_t cell);
// ":00000000 USERDATA ST\r"
QString StoreCommand();

// The texts of fields 1 to 7 of a cell, index 0 holding field 1, built from the stored values.
std::array<QString, 7> CellFieldTexts(const Measurand &cell);

// True when the reply to a write reads, trimmed, as exactly the integer 1.
bool IsWriteAccepted(const QString &reply);

// Takes the next space-separated word off the front of a text: leading characters up to U+0020
// are dropped, then the word up to the first space is taken together with that one space.
QString NextWord(QString &text);
QByteArray NextWord(QByteArray &bytes);
