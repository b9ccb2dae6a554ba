#include "cell_compare.h"

#include "cell_fields.h"

#include <algorithm>

std::vector<CellDifference> CompareCells(const Measurand_list &a, const Measurand_list &b) {
    std::vector<CellDifference> differences;
    const size_t common = std::min(a.count(), b.count());
    for (size_t i = 0; i < common; ++i) {
        const NamedFieldTexts left = CellNamedTexts(a.item(i));
        const NamedFieldTexts right = CellNamedTexts(b.item(i));
        for (size_t f = 0; f < left.size(); ++f) {
            if (left[f].second != right[f].second) {
                differences.push_back({CellDifference::Kind::Field, static_cast<uint32_t>(i + 1),
                                       QString::fromLatin1(left[f].first), left[f].second,
                                       right[f].second});
            }
        }
    }
    const bool aLonger = a.count() > b.count();
    for (size_t i = common; i < std::max(a.count(), b.count()); ++i) {
        differences.push_back(
            {aLonger ? CellDifference::Kind::OnlyInA : CellDifference::Kind::OnlyInB,
             static_cast<uint32_t>(i + 1), QString(), QString(), QString()});
    }
    return differences;
}

QString DifferenceLine(const CellDifference &difference, const QString &aName,
                       const QString &bName) {
    switch (difference.kind) {
    case CellDifference::Kind::Field:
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
