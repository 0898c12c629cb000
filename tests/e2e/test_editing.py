#!/usr/bin/python3
"""End-to-end tests of editing: a reaction renamed in the modify dialog and options saved
to kalvenor.ini, each looked at again after a restart. The real program, a fresh home
folder each, driven with keys and clicks under a private X server.

Usage: /usr/bin/python3 test_editing.py PATH_TO_KVR [unittest options]
Set KVR_E2E_KEEP=1 to keep the home folders (with the program's output) for a look.
"""

import os
import sys

# The helpers sit beside this file; running the tests leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import driver  # noqa: E402
import media  # noqa: E402
from cases import CHOOSER, ETHER_NAMES, MAIN, read_bytes  # noqa: E402
from cases import setUpModule, tearDownModule  # noqa: E402,F401

MODIFY = "Modify program data"
OPTIONS = "KVR 32 Options"
# The one reaction of the saved configuration; its media are in the home, so no box shows.
CURRENT = "et_willm"
# The reaction renamed in the modify dialog.
RENAMED_STEM, OLD_NAME, NEW_NAME = "et_clacd", "Cleavage in strong acid", "Cleavage of ethers 2"


def selected(list_node):
    return [n.name for n in driver.find_all(list_node, "list item") if driver.is_selected(n)]


class EditingCase(cases.HomeCase):
    """A home with settings naming its folders, media for one reaction, and a saved
    configuration of that reaction, so each start goes from the chooser straight to Load."""

    def setUp(self):
        super().setUp()
        # A blue group/name text and speed 2, which the options dialog must carry through.
        self.make_home(f"kvr_path={self.home}\r\navi_path={self.home}/avi\r\n"
                       f"dib_path={self.home}/dib\r\nrxngrpB=255\r\ndetspeed=2\r\n".encode())
        media.write_drawing(self.path(f"dib/{CURRENT}.dib"))
        media.write_clip(self.path(f"avi/{CURRENT}.avi"), frames=8)
        with open(self.path("USER.CFG"), "wb") as f:
            f.write(f":Week 1\r\n{CURRENT};\r\n".encode())

    def start_and_load(self):
        """Starts the program and loads the saved configuration; returns the program and
        its main window once the page shows the reaction."""
        program = self.start()
        chooser = program.window(CHOOSER)
        self.assertEqual(driver.items(chooser.find("list")), ["Week 1"])
        chooser.key("Return")
        chooser.wait_closed()
        main = program.window(MAIN)
        driver.wait_for(lambda: "1 of 1" in main.texts(), "the page to show its reaction",
                        describe=program.describe)
        self.assertEqual([w.name for w in program.windows()], [MAIN])
        return program, main

    def exit(self, program, main):
        main.choose("f", "Exit", "x")  # E&xit
        self.assertEqual(program.wait_exit(), 0)


class ModifyTest(EditingCase):
    def open_modify(self, program, main):
        """Data > Modify...; returns the dialog, its reaction list and its name box."""
        main.choose("d", "Modify...", "m")
        modify = program.window(MODIFY)
        # The combo boxes hold lists of their own; the reaction list is the dialog's.
        reactions = next(n for n in modify.find_all("list")
                         if n.parent.getRoleName() != "combo box")
        name_box = modify.find_all("text")[0]  # "Reaction Name:"; the details box follows
        return modify, reactions, name_box

    def test_renamed_reaction_keeps_its_name_after_a_restart(self):
        program, main = self.start_and_load()
        modify, reactions, name_box = self.open_modify(program, main)
        self.assertEqual(driver.items(reactions), ETHER_NAMES)
        self.assertEqual(selected(reactions), ["Williamson synthesis"])

        modify.click(driver.find(reactions, "list item", OLD_NAME))
        driver.wait_for(lambda: driver.text(name_box) == OLD_NAME,
                        "the name box to show the chosen reaction",
                        describe=lambda: f"it shows {driver.text(name_box)!r}")
        modify.replace_text(name_box, NEW_NAME)
        modify.click(modify.button("Commit"))
        renamed = [NEW_NAME if name == OLD_NAME else name for name in ETHER_NAMES]
        driver.wait_for(lambda: driver.items(reactions) == renamed
                        and selected(reactions) == [NEW_NAME],
                        "the list to show the new name, selected",
                        describe=lambda: f"it shows {driver.items(reactions)}, "
                                         f"selected {selected(reactions)}")
        modify.click(modify.button("Close"))
        modify.wait_closed()
        edits = f"{RENAMED_STEM}:RxnName={NEW_NAME}\r\n".encode()
        self.assertEqual(read_bytes(self.path("kalv_ext.tpl")), edits)
        self.exit(program, main)

        program, main = self.start_and_load()
        modify, reactions, name_box = self.open_modify(program, main)
        self.assertEqual(driver.items(reactions), renamed)
        self.assertEqual(selected(reactions), ["Williamson synthesis"])
        # Closing with no change (Esc closes as Close does) writes the same file again.
        modify.key("Escape")
        modify.wait_closed()
        self.assertEqual(read_bytes(self.path("kalv_ext.tpl")), edits)


class OptionsTest(EditingCase):
    def open_options(self, program, main):
        """Data > Options...; returns the dialog, its scroll direction pair and its
        interleave box."""
        main.choose("d", "Options...", "o")
        options = program.window(OPTIONS)
        # The pair is plain buttons that the dialog keeps exclusive; the accessibility
        # layer reports such buttons as check boxes, so they are found by name alone.
        pair = options.find(name="Horizontally"), options.find(name="Vertically")
        interleave = options.find_all("text")[3]  # after the three folder boxes
        return options, pair, interleave

    def checked(self, pair):
        return [driver.is_checked(button) for button in pair]

    def test_options_saved_to_the_settings_file_hold_after_a_restart(self):
        program, main = self.start_and_load()
        options, pair, interleave = self.open_options(program, main)
        self.assertEqual(self.checked(pair), [True, False])
        self.assertEqual(driver.text(interleave), "0")

        options.click(pair[1])
        driver.wait_for(lambda: self.checked(pair) == [False, True],
                        "Vertically alone to be checked",
                        describe=lambda: f"(Horizontally, Vertically) are {self.checked(pair)}")
        options.replace_text(interleave, "3")
        self.assertTrue(driver.is_checked(options.find(name="Save options in kalvenor.ini")))
        options.click(options.button("OK"))
        options.wait_closed()
        settings = "".join(f"{line}\r\n" for line in [
            f"avi_path = {self.home}/avi", f"dib_path = {self.home}/dib",
            f"kvr_path = {self.home}", "rxngrpR = 0", "rxngrpG = 0", "rxngrpB = 255",
            "showGroupAndName = 1", "showReaction = 1", "showMechanism = 1", "showDetails = 1",
            "detR = 0", "detG = 0", "detB = 0", "detspeed = 2", "showRxnInColor = 1",
            "interleave = 3", "dScroll = V"]).encode()
        self.assertEqual(read_bytes(self.path("kalvenor.ini")), settings)
        self.exit(program, main)

        program, main = self.start_and_load()
        options, pair, interleave = self.open_options(program, main)
        self.assertEqual(self.checked(pair), [False, True])
        self.assertEqual(driver.text(interleave), "3")
        options.click(options.button("Cancel"))
        options.wait_closed()
        self.assertEqual(read_bytes(self.path("kalvenor.ini")), settings)


if __name__ == "__main__":
    cases.main(__doc__)
