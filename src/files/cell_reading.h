#pragma once

// A cell built from a file, field by field, through its setters, with a note for each field whose
// value was not kept as the file writes it: a text that is no number (the field's default taken),
// a value brought within the field's limits, a text cut or replaced by its default. Readers of
// .ucd and JSON files hand the notes to the CLI, which prints them, and to the window, which
// lists them: a field is never replaced without a word.

#include "model/measurand.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A cell's fields by the names files, differences and notes give them.
enum class CellField {
    Coef0,
    Coef1,
    Coef2,
    Coef3,
    Coef4,
    MenuCap,
    Caption,
    MinT,
    MaxT,
    Large,
    Unit,
    Prec
};
// "coef0" … "coef4" (the coefficients of ρ⁰ … ρ⁴), "menuCap", "caption", "minT", "maxT",
// "large", "unit", "prec".
QString CellFieldName(CellField field);

struct FieldNote {
    size_t cell = 0; // 1-based
    CellField field = CellField::Coef0;
    // The text in the file; null where the file ends before the field.
    QString written;
    // The value kept, as a file writes it.
    QString taken;
};
// The notes of one file: the first kKept of them, and how many there were in all, so that a file
// of nothing but bad fields costs no more memory than its cells.
struct FieldNotes {
    static constexpr size_t kKept = 1000;
    std::vector<FieldNote> kept;
    size_t total = 0;

    void add(FieldNote note);
    bool empty() const { return total == 0; }
};

// "cell 1 minT: '5' taken as 10", "cell 3 unit: missing, taken as 'kg/m^3'".
QString FieldNoteText(const FieldNote &note);

class CellReading {
public:
    // Cell number `cell` (1-based); notes go to `notes` (none kept when it is nullptr).
    CellReading(size_t cell, FieldNotes *notes);

    // A number field (a coefficient, minT, maxT): `value` as the text `written` reads, or
    // nothing where it is no number (then `fallback`).
    void number(CellField field, const QString &written, std::optional<float> value,
                float fallback = 0.0f);
    // A text field (menuCap, caption, unit). Blanks the setter trims (around a unit) and control
    // characters it turns into spaces go without a note, as when a person types them.
    void text(CellField field, const QString &written);
    // An integer field (large, prec): `value` as `written` reads, or nothing where it is no
    // whole number (then 0).
    void integer(CellField field, const QString &written, std::optional<int64_t> value);
    // The field was not in the file: it keeps its default, told.
    void missing(CellField field);

    const Measurand &cell() const { return built; }

private:
    void note(CellField field, const QString &written);
    QString taken(CellField field) const;

    size_t cellNumber;
    FieldNotes *notes;
    Measurand built;
};
