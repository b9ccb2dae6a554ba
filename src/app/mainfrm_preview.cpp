// The display preview in the window: how the instrument will show the selected cell; the plot
// and the fit dialog follow it.

#include "main.h"

void TMainFrm::ShowDisplayView(const Measurand &cell) {
    preview->showCell(cell);
    beside->follow();
}
