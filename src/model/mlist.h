#pragma once

#include "measurand.h"

#include <cstddef>
#include <vector>

// The ordered list of user cells; element k-1 is cell k of the instrument. A plain value that
// owns its cells: copies share nothing. It has no maximum of its own.
class Measurand_list {
public:
    // An empty list with room reserved for `capacity` cells; reserving sets no limit.
    explicit Measurand_list(size_t capacity = 0) { cells.reserve(capacity); }

    size_t count() const { return cells.size(); }
    // No check: the caller keeps index below count().
    Measurand &item(size_t index) { return cells[index]; }
    const Measurand &item(size_t index) const { return cells[index]; }

    void append(const Measurand &cell) { cells.push_back(cell); }
    void appendDefault() { cells.emplace_back(); }
    // Removes the cell at index; later cells move one place forward. Out of range: nothing.
    void removeAt(size_t index);
    void clear() { cells.clear(); }
    void swap(Measurand_list &other) noexcept { cells.swap(other.cells); }

    std::vector<Measurand>::const_iterator begin() const { return cells.begin(); }
    std::vector<Measurand>::const_iterator end() const { return cells.end(); }

    friend bool operator==(const Measurand_list &a, const Measurand_list &b) = default;

private:
    std::vector<Measurand> cells;
};
