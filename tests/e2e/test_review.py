#!/usr/bin/python3
"""End-to-end test of studying: the real program grades reactions after their reveal (what
each grade would give shown before), takes a slip back, ends, and starts again a day later
(its clock set by KVR_NOW) to study the ones due, until the due list is done.

Usage: /usr/bin/python3 test_review.py PATH_TO_KVR [unittest options]
The media are taken from the folder media/ beside the binary.
Set KVR_E2E_KEEP=1 to keep the home folder (with the program's output) for a look.
"""

import os
import re
import sys

# The helpers sit beside this file; running the tests leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import driver  # noqa: E402
from cases import CHOOSER, MAIN, setUpModule, tearDownModule  # noqa: E402,F401

# The configuration, in list order.
SET = ["ah_acbas", "ah_alkox", "ah_cthyd", "et_willm"]
LOG_LINE = re.compile(r"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ) (\w+) (Again|Hard|Good|Easy|Undo)")
CHOICES = "Again 1 min \u00b7 Hard 6 min \u00b7 Good 10 min \u00b7 Easy 8 days"


class FocusWatch:
    """The control of `names` that last took the focus, or holds what took it, as the
    accessibility bus tells it."""

    def __init__(self, names):
        self.names = names
        self.latest = None

    def __enter__(self):
        driver.pyatspi.Registry.registerEventListener(self.heard, "object:state-changed:focused")
        return self

    def __exit__(self, *exception):
        driver.pyatspi.Registry.deregisterEventListener(self.heard,
                                                        "object:state-changed:focused")

    def heard(self, event):
        if event.detail1:
            self.latest = event.source

    def control(self, window):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        node = self.latest
        if node is None:
            # Nothing took it since the watch began: what has it now.
            node = next((n for n in driver.walk(window.node) if "focused" in driver.states(n)),
                        None)
        while node is not None and node.name not in self.names:
            node = node.parent
        return node.name if node is not None else None


class StudyTest(cases.HomeCase):
    def setUp(self):
        super().setUp()
        media = os.path.join(os.path.dirname(cases.BINARY), "media")
        self.assertTrue(os.path.isdir(os.path.join(media, "avi")), "build the media first")
        # Every part of the card covered until revealed.
        with open(self.path("kalvenor.ini"), "wb") as f:
            f.write(f"kvr_path={self.home}\r\navi_path={media}/avi\r\ndib_path={media}/dib\r\n"
                    "showGroupAndName=0\r\nshowReaction=0\r\nshowMechanism=0\r\n"
                    "showDetails=0\r\n".encode())
        with open(self.path("USER.CFG"), "wb") as f:
            f.write((":Week 1\r\n" + "".join(f"{stem};" for stem in SET) + "\r\n").encode())

    def open_set(self, now):
        program = self.start({"KVR_NOW": now})
        chooser = program.window(CHOOSER)
        chooser.key("Return")
        chooser.wait_closed()
        main = program.window(MAIN)
        self.wait_counter(main, f"1 of {len(SET)}")
        return program, main

    def reviews(self):
        """The log's reviews as (time, stem, grade)."""
        with open(self.path("kalv_review.log"), "rb") as f:
            lines = f.read().decode().split("\r\n")
        self.assertEqual(lines[-1], "", "every review ends its line")
        return [LOG_LINE.fullmatch(line).groups() for line in lines[:-1]]

    def study_line(self, main, expected):
        driver.wait_for(lambda: main.find_all("label", expected), f"the line {expected!r}",
                        describe=lambda: f"the page shows {main.texts()}")

    def study_line_matching(self, main, pattern):
        return driver.wait_for(
            lambda: next((t for t in main.texts() if re.fullmatch(pattern, t)), None),
            f"a line matching {pattern!r}", describe=lambda: f"the page shows {main.texts()}")

    def revealed(self, main):
        """Both covers are lifted: neither is in the tree."""
        return not [n for n in main.find_all("push button") if n.name.startswith("<<Click")]

    def exit(self, program, main):
        main.choose("f", "Exit", "x")
        program.wait_exit()

    def test_grades_after_the_reveal_and_studies_what_is_due_the_next_day(self):
        program, main = self.open_set("2026-03-02T09:00:00Z")
        # Covered: the grade keys do nothing.
        main.key("3")
        driver.holds(lambda: self.counter(main) == "1 of 4", "the first reaction staying")
        self.assertFalse(os.path.exists(self.path("kalv_review.log")))

        # Reveal name and drawing, then grade: the next reaction opens each time.
        for number, grade in [(2, "4"), (3, "3"), (4, "1")]:
            main.key("g", "x")
            self.study_line(main, CHOICES)
            main.key(grade)
            self.wait_counter(main, f"{number} of 4")
        self.study_line(main, "Catalytic hydrogenation of aldehydes and ketones \u2014 "
                              "Again: again in 1 minute")

        # A slip of the key on the last, taken back: it opens again as it was graded, and
        # the Review menu shows what each grade would give it.
        main.key("g", "x", "2")
        self.wait_counter(main, "1 of 4")
        main.key("ctrl+z")
        self.wait_counter(main, "4 of 4")
        self.study_line(main, "Williamson synthesis \u2014 the grade Hard is taken back")
        driver.wait_for(lambda: self.revealed(main), "the covers to stay lifted")
        main.key("alt+r")
        item = next(n for n in main.find_all("menu item") if n.name.startswith("Again"))
        driver.wait_for(lambda: "showing" in driver.states(item), "the Review menu")
        self.assertTrue(item.name.startswith("Again: 1 min"), item.name)
        driver.send_keys("Escape")
        self.exit(program, main)
        first_day = self.reviews()
        self.assertEqual([(stem, grade) for _, stem, grade in first_day],
                         [("ah_acbas", "Easy"), ("ah_alkox", "Good"), ("ah_cthyd", "Again"),
                          ("et_willm", "Hard"), ("et_willm", "Undo")])
        self.assertTrue(all(time.startswith("2026-03-02T09:0") for time, _, _ in first_day),
                        first_day)

        # A day on: ah_cthyd (due a minute after) is more overdue than ah_alkox (ten minutes
        # after), then the one never graded; ah_acbas, graded Easy, is not due for days.
        program, main = self.open_set("2026-03-03T09:00:00Z")
        main.choose("r", "Progress...", "p")
        progress = program.window("Progress")
        self.assertIn("Good or Easy in the last 30 days: 2 of 3 reviews (67%)", progress.texts())
        # Walked by keyboard: Tab goes down the view to its settings and buttons and round,
        # Shift+Tab back, Escape closes it. What has the focus is what a screen reader was
        # last told took it.
        progress.focus()
        order = ["Reactions by group", "Reactions", "Desired retention", "New reactions a day",
                 "OK", "Cancel"]
        with FocusWatch(order) as focus:
            start = order.index(driver.wait_for(lambda: focus.control(progress),
                                                "a control of the view to have the focus"))
            for key, step in [("Tab", 1), ("shift+Tab", -1)]:
                at = start
                for _ in range(len(order)):
                    at = (at + step) % len(order)
                    driver.send_keys(key)
                    driver.wait_for(lambda: focus.control(progress) == order[at],
                                    f"{key} to reach {order[at]!r}",
                                    describe=lambda: f"{focus.control(progress)!r} has it")
        driver.send_keys("Escape")
        progress.wait_closed()

        main.choose("r", "Study due reactions", "d")
        self.wait_counter(main, "1 of 3")
        self.study_line(main, "3 reactions to study now")
        for number in (2, 3):
            main.key("g", "x", "3")
            self.wait_counter(main, f"{number} of 3")
        # The last of them: the line says the due list is done, and the list is the set again.
        main.key("g", "x", "3")
        self.wait_counter(main, "1 of 4")
        self.study_line_matching(main, "Williamson synthesis \u2014 Good: again in 10 minutes\\. "
                                       "All due reactions studied; the next is due on "
                                       r"3 Mar 2026 09:\d\d\.")
        self.exit(program, main)
        self.assertEqual([stem for _, stem, _ in self.reviews()[5:]],
                         ["ah_cthyd", "ah_alkox", "et_willm"])


if __name__ == "__main__":
    cases.main(__doc__)
