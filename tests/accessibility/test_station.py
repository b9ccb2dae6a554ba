#!/usr/bin/python3
"""Station mode and the history of writes from outside, through the accessibility bus: opened
from the Instrument menu, started, stopped and closed, an entry loaded, all by the actions a
screen reader offers, with two simulated instruments arriving one after another.

    test_station.py PROGRAM DATA_FOLDER
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_window import Window, wait_for  # noqa: E402

import pyatspi  # noqa: E402

PROGRAM = ""
TWO_CELLS = ""


class StationThroughTheBus(unittest.TestCase):
    def test_station_writes_each_instrument_and_history_loads_an_entry(self):
        window = Window(PROGRAM, [TWO_CELLS], "[Simulator]\nEnabled=1\nCount=2\n")
        self.addCleanup(window.close)
        wait_for("the first instrument", lambda: any(
            text.endswith("SIM00001") for text in window.status_texts()))

        window.act(window.control("menu item", "Station mode..."), "Press")
        station = window.control("dialog", "Station mode")
        window.act(window.control("push button", "Start", station), "Press")
        # The question as Write asks it, in a box of its own above the station's dialog; its
        # button says what it does.
        window.act(window.control("push button", "Write", window.question()), "Press")
        window.control("label", "Written: 2 \u00b7 same: 2 \u00b7 failed: 0", station)
        cells = [cell.name for cell in window.all("table cell", node=station)]
        for shown in ("SIM00001", "SIM00002", "done", "same"):
            self.assertIn(shown, cells)
        window.act(window.control("push button", "Stop", station), "Press")
        window.act(window.control("push button", "Close", station), "Press")
        wait_for("the station closed",
                 lambda: not station.getState().contains(pyatspi.STATE_SHOWING))

        window.act(window.control("menu item", "History of writes..."), "Press")
        history = window.control("dialog", "History of writes")
        wait_for("both writes listed", lambda: {"SIM00001", "SIM00002"} <= {
            cell.name for cell in window.all("table cell", node=history)})
        # The newest entry is selected: its cells become the working list, which no file holds.
        window.act(window.control("push button", "Load into the list", history), "Press")
        wait_for("an untitled list", lambda: window.frame.name.startswith("untitled*"))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    TWO_CELLS = os.path.abspath(os.path.join(sys.argv[2], "two_cells.ucd"))
    unittest.main(argv=sys.argv[:1], verbosity=2)
