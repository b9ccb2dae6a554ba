#!/usr/bin/python3
"""The cell bar and the window's size seen from outside, through the accessibility bus and the
window manager, as a screen reader and a person with a large screen meet them.

    test_window_layout.py PROGRAM DATA_FOLDER
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_window import Window, wait_for  # noqa: E402

import pyatspi  # noqa: E402

PROGRAM = ""
TWO_CELLS = ""


def cell_number(button):
    """The number a cell button's name begins with ("2 user", "1* kg/m3"), or None."""
    first = button.name.split(" ")[0].rstrip("*")
    return int(first) if first.isdigit() else None


class CellBarThroughTheBus(unittest.TestCase):
    def open(self, settings=""):
        window = Window(PROGRAM, [TWO_CELLS], settings)
        self.addCleanup(window.close)
        return window

    def cells(self, window):
        return {cell_number(b): b for b in window.all("check box") if cell_number(b)}

    def test_a_cell_button_tells_its_cell_and_its_toggle_loads_it(self):
        window = self.open()
        cells = wait_for("two cell buttons", lambda: len(self.cells(window)) == 2 and
                         self.cells(window))
        self.assertEqual(cells[1].name, "1 kg/m3")
        self.assertEqual(cells[1].description, "Density, kg/m3, kg/m^3")
        self.assertEqual(cells[2].name, "2 user")
        self.assertEqual(cells[2].description, "user data, [no]")

        # A screen reader's toggle, not a click: the cell is selected and in the editor.
        window.act(cells[2], "Toggle")
        wait_for("cell 2 selected", lambda: cells[2].getState().contains(pyatspi.STATE_CHECKED))
        caption = window.control("text", "Caption")
        wait_for("cell 2's caption in the editor", lambda: window.text_of(caption) == "user data")
        window.act(cells[1], "Toggle")
        wait_for("cell 1's caption in the editor",
                 lambda: window.text_of(caption) == "Density, kg/m3")

    def test_maximized_the_window_shows_more_cell_buttons(self):
        window = self.open("[UC]\nmax=12\n")
        wait_for("twelve cell buttons", lambda: len(window.all("check box")) >= 12)

        def whole_in_view():
            frame = window.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            count = 0
            for button in window.all("check box"):
                box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.x >= frame.x and box.x + box.width <= frame.x + frame.width:
                    count += 1
            return count

        designed = wait_for("the cell bar laid out", whole_in_view)
        self.assertLess(designed, 12)
        # Maximized through the window manager, as its title bar's button does.
        listed = subprocess.run(["wmctrl", "-lp"], capture_output=True, text=True, check=True)
        ids = [line.split()[0] for line in listed.stdout.splitlines()
               if line.split()[2] == str(window.process.pid)]
        self.assertTrue(ids, listed.stdout)
        subprocess.run(["wmctrl", "-i", "-r", ids[0], "-b", "add,maximized_vert,maximized_horz"],
                       check=True)
        wait_for("more cell buttons in view", lambda: whole_in_view() > designed)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    TWO_CELLS = os.path.abspath(os.path.join(sys.argv[2], "two_cells.ucd"))
    unittest.main(argv=sys.argv[:1], verbosity=2)
