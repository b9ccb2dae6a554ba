/*
 * Pairs the cells of two lists by position and records where they differ. Each cell is turned into
 * the texts a write would send, and sameField judges each pair of texts by the kind of value they
 * stand for. VerifyCells runs the same comparison, but only for a read that was complete;
 * DifferenceLine turns one recorded difference into a line of text.
 */
#include "cell_compare.h"

#include "base/number_text.h"
#include "cell_fields.h"

#include <algorithm>

namespace {
// Only the end is cut: "AB \t" gives "AB", while a blank in front stays and counts as a
// difference.
QString withoutTrailingBlanks(const QString &text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.left(end);
}

// Whether two texts of one field stand for what the instrument holds alike.
bool sameField(const NamedFieldText &a, const NamedFieldText &b) {
    // The kind of `a` decides for both, so the two must be the same field, as the shared index in
    // CompareCells ensures.
    switch (a.kind) {
    case NamedFieldText::Kind::Number: {
        // Equal texts are the same even if neither reads as a number; unequal ones must both
        // parse, so one unreadable text makes a difference.
        if (a.text == b.text)
            return true;
        const std::optional<float> left = ParseSingle(a.text);
        const std::optional<float> right = ParseSingle(b.text);
        return left && right && *left == *right;
    }
    case NamedFieldText::Kind::Text:
        return withoutTrailingBlanks(a.text) == withoutTrailingBlanks(b.text);
    case NamedFieldText::Kind::Integer:
        break;
    }
    return a.text == b.text;
}
} // namespace

std::vector<CellDifference> CompareCells(const Measurand_list &a, const Measurand_list &b) {
    std::vector<CellDifference> differences;
    const size_t common = std::min(a.count(), b.count());
    for (size_t i = 0; i < common; ++i) {
        const NamedFieldTexts left = CellNamedTexts(a.item(i));
        const NamedFieldTexts right = CellNamedTexts(b.item(i));
        for (size_t f = 0; f < left.size(); ++f) {
            if (!sameField(left[f], right[f])) {
                differences.push_back({CellDifference::Kind::Field, static_cast<uint32_t>(i + 1),
                                       QString::fromLatin1(left[f].name), left[f].text,
                                       right[f].text});
            }
        }
    }
    // Only one list can have cells left over, so one flag serves the whole loop. With 3 cells in
    // `a` and 5 in `b`, cells 4 and 5 are reported as OnlyInB.
    const bool aLonger = a.count() > b.count();
    for (size_t i = common; i < std::max(a.count(), b.count()); ++i) {
        differences.push_back(
            {aLonger ? CellDifference::Kind::OnlyInA : CellDifference::Kind::OnlyInB,
             static_cast<uint32_t>(i + 1), QString(), QString(), QString()});
    }
    return differences;
}

VerifiedCells VerifyCells(const Measurand_list &expected, const Measurand_list &read,
                          bool readComplete) {
    // The differences stay empty here too, so a caller must look at the verification and not take
    // an empty list for Same.
    if (!readComplete)
        return {Verification::NotRead, {}};
    std::vector<CellDifference> differences = CompareCells(expected, read);
    // Decided before the return moves the list away.
    const Verification verification =
        differences.empty() ? Verification::Same : Verification::Different;
    return {verification, std::move(differences)};
}

QString DifferenceLine(const CellDifference &difference, const QString &aName,
                       const QString &bName) {
    switch (difference.kind) {
    case CellDifference::Kind::Field:
        // The three texts go in with one call, so a "%3" inside a caption is not taken for a place
        // to fill.
        return QStringLiteral("cell %1 %2: %3 | %4")
            .arg(difference.cell)
            .arg(difference.field, difference.a, difference.b);
    case CellDifference::Kind::OnlyInA:
        return QStringLiteral("cell %1: only in %2").arg(difference.cell).arg(aName);
    case CellDifference::Kind::OnlyInB:
        break;
    }
    return QStringLiteral("cell %1: only in %2").arg(difference.cell).arg(bName);
}
