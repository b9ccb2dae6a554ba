#!/usr/bin/python3
"""The cell editor driven from outside as a person would, through the accessibility bus: controls
found by role and visible name, text typed key by key, buttons pressed by their actions.

    test_editor_input.py PROGRAM DATA_FOLDER
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_window import RETURN, Window, wait_for  # noqa: E402

import pyatspi  # noqa: E402

PROGRAM = ""
TWO_CELLS = ""

ENGLISH = {"settings": "", "coef1": "Coefficient of ρ¹", "apply": "Apply",
           "caption": "Caption", "not_a_number": "Not a number, nothing applied: "}
RUSSIAN = {"settings": "[UC]\nLang=RU\n", "coef1": "Коэффициент при ρ¹", "apply": "Применить",
           "caption": "Название", "not_a_number": "Не число, ничего не применено: "}


def cell_mark(button):
    """The number a cell button's name begins with ("2 user", "1* kg/m3" give "2", "1")."""
    return button.name.split(" ")[0].rstrip("*")


class EditorThroughTheBus(unittest.TestCase):
    def open(self, language):
        window = Window(PROGRAM, [TWO_CELLS], language["settings"])
        self.addCleanup(window.close)
        return window

    @staticmethod
    def press_cell(window, number):
        """Presses the button of the cell, marked "*" or not, and gives it back."""
        button = wait_for(f"the button of cell {number}", lambda: next(
            (b for b in window.all("check box") if cell_mark(b) == str(number)), None))
        window.act(button, "Toggle", "Press")
        return button

    @staticmethod
    def wait_selected(button):
        wait_for(f"cell {button.name} selected",
                 lambda: button.getState().contains(pyatspi.STATE_CHECKED))

    def select(self, window, number):
        """Selects the cell; one selected already (the first, after the file opened) is left as
        it is, as its press would come a moment later, in the middle of what follows."""
        button = wait_for(f"the button of cell {number}", lambda: next(
            (b for b in window.all("check box") if cell_mark(b) == str(number)), None))
        if button.getState().contains(pyatspi.STATE_CHECKED):
            return
        self.wait_selected(self.press_cell(window, number))

    @staticmethod
    def cell_buttons(window):
        """The numbers of the cell buttons, "*" after the one with pending edits."""
        return [b.name.split(" ")[0] for b in window.all("check box") if b.name[:1].isdigit()]

    def test_a_decimal_comma_is_the_decimal_point(self):
        for name, language in (("English", ENGLISH), ("Russian", RUSSIAN)):
            with self.subTest(name):
                window = self.open(language)
                self.select(window, 1)
                coef1 = window.control("text", language["coef1"])
                self.assertEqual(window.text_of(coef1), "1E+03")

                window.type_into(coef1, "1211,5")
                self.assertEqual(self.cell_buttons(window), ["1*", "2"])  # pending
                window.act(window.control("push button", language["apply"]), "Press")
                wait_for("the stored value", lambda: window.text_of(coef1) == "1.2115E+03")
                self.assertEqual(self.cell_buttons(window), ["1", "2"])

                # Stored in the cell: another cell and back, with no question on the way.
                self.select(window, 2)
                self.select(window, 1)
                self.assertEqual(window.text_of(coef1), "1.2115E+03")

    def test_a_text_that_is_no_number_changes_nothing(self):
        window = self.open(ENGLISH)
        self.select(window, 1)
        coef1 = window.control("text", ENGLISH["coef1"])
        window.type_into(coef1, "12a")
        window.key(RETURN)  # Enter applies, as the button does

        told = ENGLISH["not_a_number"] + "ρ¹"
        wait_for("the refusal in the status bar", lambda: told in window.status_texts())
        self.assertEqual(window.text_of(coef1), "12a")  # kept for the operator to mend
        self.assertIn("ρ¹", coef1.description)
        self.assertEqual(self.cell_buttons(window), ["1*", "2"])

        # Dropping the text shows the cell as it was.
        cell2 = self.press_cell(window, 2)
        window.act(window.control("push button", "Discard", window.question()), "Press")
        self.wait_selected(cell2)
        self.select(window, 1)
        wait_for("the cell's own value", lambda: window.text_of(coef1) == "1E+03")

    def test_edits_are_never_dropped_without_a_question(self):
        # answer: (cell selected afterwards, cell 1's caption afterwards)
        cases = {
            "Cancel": (1, "Brix"),
            "Apply": (2, "Brix"),
            "Discard": (2, "Density, kg/m3"),
        }
        for answer, (selected, kept) in cases.items():
            with self.subTest(answer):
                window = self.open(ENGLISH)
                self.select(window, 1)
                caption = window.control("text", ENGLISH["caption"])
                window.type_into(caption, "Brix")

                self.press_cell(window, 2)
                question = window.question()
                buttons = [b.name for b in window.all("push button", node=question)]
                self.assertEqual(sorted(buttons), ["Apply", "Cancel", "Discard"])
                window.act(window.control("push button", answer, question), "Press")
                wait_for("the question closed",
                         lambda: not question.getState().contains(pyatspi.STATE_SHOWING))

                self.wait_selected(wait_for(f"cell {selected}", lambda: next(
                    b for b in window.all("check box") if cell_mark(b) == str(selected))))
                if selected == 1:
                    self.assertEqual(window.text_of(caption), kept)
                    continue
                self.assertEqual(window.text_of(caption), "user data")
                self.select(window, 1)
                wait_for(f"caption {kept!r}", lambda: window.text_of(caption) == kept)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    TWO_CELLS = os.path.abspath(os.path.join(sys.argv[2], "two_cells.ucd"))
    unittest.main(argv=sys.argv[:1], verbosity=2)
