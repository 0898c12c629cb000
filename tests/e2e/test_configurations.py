#!/usr/bin/python3
"""End-to-end tests of the configurations: the real program, a fresh home folder each,
driven with keys and clicks under a private X server.

Usage: /usr/bin/python3 test_configurations.py PATH_TO_KVR [unittest options]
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

SELECTION = "Selection(s)"
SAVE = "Save Selected Configuration"
# The Ethers group's stems, in the order of ETHER_NAMES.
ETHERS = ["et_oxacd", "et_oxbas", "et_clacd", "et_hdrox", "et_orgox", "et_alcmn", "et_willm"]
# What loading a reaction shows when its clip and its drawing are missing.
MISSING_MEDIA = [("Error", "Could not open AVI file"),
                 ("class:  MainDialog", "Error loading bitmap file.")]


class StartUpTest(cases.HomeCase):
    def test_missing_settings_file_is_reported_and_ends_the_program(self):
        program = self.start()
        program.message_box("Error", "Can't find kalvenor.ini")
        self.assertEqual(program.wait_exit(), 255)

    def test_first_run_finds_the_folders_and_opens_an_empty_chooser(self):
        self.make_home()
        program = self.start()
        program.window(MAIN)
        self.assertEqual(read_bytes(self.path("kalvenor.ini")),
                         f"kvr_path={self.home}\r\navi_path={self.home}/avi\r\n"
                         f"dib_path={self.home}/dib\r\n".encode())

        chooser = program.window(CHOOSER)
        self.assertCountEqual([w.name for w in program.windows()], [MAIN, CHOOSER],
                              "no message box on a first run")
        self.assertEqual(driver.items(chooser.find("list")), [])
        self.assertFalse(driver.is_enabled(chooser.button("Load")))
        self.assertFalse(driver.is_enabled(chooser.button("Cancel")))
        self.assertTrue(driver.is_enabled(chooser.button("New...")))

        # Enter with nothing to load does nothing; Quit ends the program at once.
        chooser.key("Return")
        driver.holds(chooser.is_open, "the chooser staying open after Enter")
        chooser.click(chooser.button("Quit"))
        self.assertEqual(program.wait_exit(), 255)

    def test_a_home_with_spaces_in_its_path_is_found_again_after_a_restart(self):
        self.home = os.path.join(self.home, "My  Course")
        os.mkdir(self.home)
        self.make_home()
        with open(self.path("USER.CFG"), "wb") as f:
            f.write(b":Week 1\r\net_willm;\r\n")
        for run in ("first run", "next run"):
            with self.subTest(run):
                program = self.start()
                chooser = program.window(CHOOSER)
                self.assertEqual(driver.items(chooser.find("list")), ["Week 1"])
                self.assertCountEqual([w.name for w in program.windows()], [MAIN, CHOOSER])
                chooser.key("Escape")
                self.assertEqual(program.wait_exit(), 255)
        self.assertEqual(read_bytes(self.path("kalvenor.ini")),
                         f"kvr_path={self.home}\r\navi_path={self.home}/avi\r\n"
                         f"dib_path={self.home}/dib\r\n".encode())

    def test_escape_at_start_up_ends_the_program(self):
        self.make_home()
        program = self.start()
        program.window(CHOOSER).key("Escape")
        self.assertEqual(program.wait_exit(), 255)


class StudySessionTest(cases.HomeCase):
    """From a fresh folder to a saved configuration, and back to it after a restart."""

    def choose_group_by_double_click(self, program, group, names):
        """Double-clicks a group; the check list then shows its reactions, all checked."""
        selection = program.window(SELECTION)
        group_list, check_list = selection.find_all("list")
        selection.double_click(driver.find(group_list, "list item", group))

        def rows():
            return sorted((n.name, driver.is_checked(n))
                          for n in driver.find_all(check_list, "check box"))
        driver.wait_for(lambda: rows() == sorted((name, True) for name in names),
                        f"the check list to show the reactions of {group}, all checked",
                        describe=lambda: f"it shows (name, checked) {rows()}")
        return selection

    def test_new_selection_saved_and_loaded_after_a_restart(self):
        self.make_home()
        program = self.start()
        chooser = program.window(CHOOSER)
        chooser.click(chooser.button("New..."))

        selection = self.choose_group_by_double_click(program, "Ethers", ETHER_NAMES)
        selection.click(selection.button("OK"))
        selection.wait_closed()
        chooser.wait_closed()
        # The home has empty media folders: each load reports the clip, then the drawing.
        for caption, text in MISSING_MEDIA:
            program.message_box(caption, text)
        main = program.window(MAIN)
        self.wait_counter(main, f"1 of {len(ETHERS)}")

        main.key("s")
        save = program.window(SAVE)
        save.type("Week 1")
        save.key("Return")
        save.wait_closed()
        self.assertEqual(read_bytes(self.path("USER.CFG")),
                         b":Week 1\r\n" + "".join(s + ";" for s in ETHERS).encode() + b"\r\n")

        main.key("alt+f")
        exit_item = main.find("menu item", "Exit")
        driver.wait_for(lambda: "showing" in driver.states(exit_item), "the File menu")
        driver.send_keys("x")  # E&xit
        self.assertEqual(program.wait_exit(), 0)

        # Back with media for the first reaction: the load shows no box at all.
        media.write_drawing(self.path(f"dib/{ETHERS[0]}.dib"))
        media.write_clip(self.path(f"avi/{ETHERS[0]}.avi"), frames=8)
        program = self.start()
        chooser = program.window(CHOOSER)
        names = chooser.find("list")
        self.assertEqual(driver.items(names), ["Week 1"])
        self.assertTrue(driver.is_selected(driver.find(names, "list item", "Week 1")))
        self.assertTrue(driver.is_enabled(chooser.button("Load")))
        chooser.key("Return")
        chooser.wait_closed()
        main = program.window(MAIN)
        self.wait_counter(main, f"1 of {len(ETHERS)}")
        self.assertEqual([w.name for w in program.windows()], [MAIN])

        # A picture of the page for a person to look at, beside the binary.
        driver.xdotool("mousemove", "--sync", 0, 0)
        picture = os.path.join(os.path.dirname(cases.BINARY), "e2e-main-window.png")
        cases.display.screenshot(picture, driver.extents(main.node))


if __name__ == "__main__":
    cases.main(__doc__)
