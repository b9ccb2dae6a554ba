#pragma once

#include <QIcon>
#include <QPixmap>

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
// The 48x32 picture of a cell button that stands for a cell: a falling curve over a grid.
QPixmap cellPicture();
} // namespace Pictures
