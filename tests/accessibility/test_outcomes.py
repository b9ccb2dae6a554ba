#!/usr/bin/python3
"""What the window says of a write and a comparison, read from outside through the accessibility
bus: the Write question's button says what it does, and each outcome names the instrument it was
about.

    test_outcomes.py PROGRAM DATA_FOLDER
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_window import Window, wait_for  # noqa: E402

PROGRAM = ""
TWO_CELLS = ""


class OutcomesThroughTheBus(unittest.TestCase):
    def test_write_and_compare_name_the_instrument(self):
        window = Window(PROGRAM, [TWO_CELLS], "[Simulator]\nEnabled=1\n")
        self.addCleanup(window.close)
        wait_for("the instrument", lambda: any(
            text.endswith("SIM00001") for text in window.status_texts()))

        # The tool bar's Write asks first (pressing it returns at once, the question open); the
        # question's button says what it does.
        window.act(window.control("push button", "Write", window.frame), "Press")
        window.act(window.control("push button", "Write", window.question()), "Press")
        wait_for("the write told with its serial",
                 lambda: "Writing is done (SIM00001)" in window.status_texts())

        window.act(window.control("menu item", "Compare with the instrument"), "Press")
        wait_for("the comparison told with its serial",
                 lambda: "The instrument holds the same cells (SIM00001)"
                 in window.status_texts())

        # Instrument > Write... asks the same question.
        window.act(window.control("menu item", "Write..."), "Press")
        window.act(window.control("push button", "Write", window.question()), "Press")
        wait_for("the second write told with its serial",
                 lambda: "Writing is done (SIM00001)" in window.status_texts())


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    TWO_CELLS = os.path.abspath(os.path.join(sys.argv[2], "two_cells.ucd"))
    unittest.main(argv=sys.argv[:1], verbosity=2)
