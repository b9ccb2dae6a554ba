/*
 * Builds one cell by passing a file's values through the setters of a Measurand and reading them
 * back through its getters. What the getter gives is compared with what was read, and a
 * difference, or a value that could not be read, becomes a note. The note goes to the shared
 * FieldNotes with the value the cell now holds, so a setter has to run before its note is made.
 * FieldNoteText later turns a note into a line for people.
 */
#include "cell_reading.h"

#include "base/number_text.h"
#include "base/text_rules.h"

#include <limits>

namespace {
float numberOf(const Measurand &cell, CellField field) {
    switch (field) {
    case CellField::MinT:
        return cell.getMinT();
    case CellField::MaxT:
        return cell.getMaxT();
    default:
        // Coef0 to Coef4 stand together in CellField, so the difference is the coefficient's
        // index: Coef3 gives 3. Callers must pass a number field, since MenuCap would give 5.
        return cell.getCoef(static_cast<int>(field) - static_cast<int>(CellField::Coef0));
    }
}

void setNumber(Measurand &cell, CellField field, float value) {
    switch (field) {
    case CellField::MinT:
        cell.setMinT(value);
        return;
    case CellField::MaxT:
        cell.setMaxT(value);
        return;
    default:
        cell.setCoef(static_cast<int>(field) - static_cast<int>(CellField::Coef0), value);
        return;
    }
}

QString quoted(const QString &text) {
    return u'\'' + text + u'\'';
}
} // namespace

QString CellFieldName(CellField field) {
    // Indexed by the enumerator's value, so the names must keep the order of CellField.
    static const char *const kNames[] = {"coef0",   "coef1", "coef2", "coef3", "coef4", "menuCap",
                                         "caption", "minT",  "maxT",  "large", "unit",  "prec"};
    return QString::fromLatin1(kNames[static_cast<size_t>(field)]);
}

QString FieldNoteText(const FieldNote &note) {
    const QString where =
        QStringLiteral("cell %1 %2: ").arg(note.cell).arg(CellFieldName(note.field));
    // A null text means the field was absent; an empty one that was present is shown as ''.
    const QString what = note.written.isNull() ? QStringLiteral("missing,") : quoted(note.written);
    return where + what + QStringLiteral(" taken as ") + note.taken;
}

CellReading::CellReading(size_t cell, FieldNotes *notes) : cellNumber(cell), notes(notes) {}

void CellReading::number(CellField field, const QString &written, std::optional<float> value,
                         float fallback) {
    setNumber(built, field, value.value_or(fallback));
    // The fallback is noted even when it equals the default, because the text in the file was no
    // number.
    if (!value || !SameBits(numberOf(built, field), *value))
        note(field, written);
}

void CellReading::text(CellField field, const QString &written) {
    // The setter gets the text as written, but the comparison uses this form, so that replaced
    // control characters alone make no note.
    const QString typed = WithoutControls(written);
    QString kept;
    switch (field) {
    case CellField::MenuCap:
        built.setMenuCap(written);
        kept = built.getMenuCap();
        break;
    case CellField::Caption:
        built.setCaption(written);
        kept = built.getCaption();
        break;
    default:
        built.setUnit(written);
        kept = built.getUnit();
        if (kept != TrimBlanks(typed))
            note(field, written);
        return;
    }
    if (kept != typed)
        note(field, written);
}

void CellReading::integer(CellField field, const QString &written, std::optional<int64_t> value) {
    const int64_t given = value.value_or(0);
    int64_t kept = 0;
    if (field == CellField::Large) {
        built.setLarge(given != 0 ? 1 : 0);
        kept = built.getLarge();
    } else {
        // A count of digits below 0 or beyond 32 bits is as far beyond the limit as it gets.
        const bool inRange = given >= 0 && given <= std::numeric_limits<uint32_t>::max();
        // A plain cast would wrap: 4294967298 would become 2 and pass for a small count.
        built.setPrec(inRange ? static_cast<uint32_t>(given)
                              : std::numeric_limits<uint32_t>::max());
        kept = built.getPrec();
    }
    // Compared as 64-bit values, so a large of 5, stored as 1, is noted.
    if (!value || kept != given)
        note(field, written);
}

void CellReading::missing(CellField field) {
    note(field, QString());
}

void CellReading::note(CellField field, const QString &written) {
    if (!notes)
        return;
    // Enough of a long text to find it by.
    constexpr qsizetype kShown = 40;
    // A null text takes the second branch and stays null, which FieldNoteText needs to say
    // "missing".
    const QString shown = written.size() > kShown ? written.left(kShown) + u'\u2026' : written;
    notes->add({cellNumber, field, shown, taken(field)});
}

void FieldNotes::add(FieldNote note) {
    if (kept.size() < kKept)
        kept.push_back(std::move(note));
    // Counted past the limit too: 1500 notes leave 1000 in the list and a total of 1500.
    ++total;
}

QString CellReading::taken(CellField field) const {
    switch (field) {
    case CellField::MenuCap:
        return quoted(built.getMenuCap());
    case CellField::Caption:
        return quoted(built.getCaption());
    case CellField::Unit:
        return quoted(built.getUnit());
    case CellField::Large:
        return QString::number(built.getLarge());
    case CellField::Prec:
        return QString::number(built.getPrec());
    default:
        return QString::fromLatin1(FormatUcdNumber(numberOf(built, field)));
    }
}
