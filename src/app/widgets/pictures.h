#pragma once

#include <QIcon>
#include <QPixmap>

#include <optional>
#include <vector>

// The window's pictures, drawn in code so that they are crisp at any scale.
namespace Pictures {
QIcon open();
QIcon save();
QIcon read();
QIcon write();
QIcon add();
QIcon remove();
// Apply, with its own picture for the disabled button.
QIcon apply();
// The 48x32 picture of a cell button that stands for a cell: the shape of its curve over a grid,
// from `values` (the cell's values at densities spread evenly over the plot's range, nothing
// where a value is not finite), scaled to the picture; a flat curve is a level line.
QPixmap cellPicture(const std::vector<std::optional<double>> &values);
} // namespace Pictures
