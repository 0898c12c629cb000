#!/usr/bin/python3
"""End-to-end tests of where the windows appear: the real program under a private X
server, once with no window manager and once under openbox, which places the main window
itself (in the middle of the screen) after the program has shown it and takes the height of
its decorations from the window's. The line under the mechanism stays whole inside the
window at every height the window may take.

Usage: /usr/bin/python3 test_placement.py PATH_TO_KVR [unittest options]
Set KVR_E2E_KEEP=1 to keep the home folders (with the program's output) for a look.
"""

import os
import subprocess
import sys

# The helpers sit beside this file; running the tests leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import driver  # noqa: E402
from cases import CHOOSER, MAIN  # noqa: E402
from cases import setUpModule, tearDownModule  # noqa: E402,F401

# Decorations may differ by a pixel between a dialog and a main window.
TOLERANCE = 2


def geometry(window):
    """The X window's place and size on the screen, inside any frame the manager adds."""
    values = dict(line.split("=", 1) for line in
                  driver.xdotool("getwindowgeometry", "--shell", window.x_id()).split())
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def centre(box):
    x, y, width, height = box
    return x + width / 2, y + height / 2


class ChooserPlacement:
    """The start-up chooser opens centred on the main window, wherever that was put."""

    def test_the_chooser_opens_centred_on_the_main_window(self):
        self.make_home()
        program = self.start()
        main = program.window(MAIN)
        chooser = program.window(CHOOSER)
        # Once it is mapped the chooser stays where it first appears.
        first = driver.wait_for(lambda: geometry(chooser), "the chooser's place")
        driver.holds(lambda: geometry(chooser) == first, "the chooser keeping its place", 0.5)
        main_box = geometry(main)
        (cx, cy), (mx, my) = centre(first), centre(main_box)
        self.assertLessEqual(abs(cx - mx), TOLERANCE, f"chooser {first}, main {main_box}")
        self.assertLessEqual(abs(cy - my), TOLERANCE, f"chooser {first}, main {main_box}")
        self.placed(main_box)
        if os.environ.get("KVR_E2E_KEEP"):
            cases.display.screenshot(os.path.join(self.home, "placement.png"))


class StudyLinePlacement:
    """After a grade, the line under the mechanism and the grades' choices beside it lie
    whole inside the window's inside, at its greatest height and at its least."""

    def test_the_study_line_is_whole_inside_the_window_at_every_height(self):
        media = os.path.join(os.path.dirname(cases.BINARY), "media")
        self.make_home(f"kvr_path={self.home}\r\navi_path={media}/avi\r\n"
                       f"dib_path={media}/dib\r\nshowGroupAndName=1\r\nshowReaction=1\r\n"
                       "showMechanism=1\r\nshowDetails=0\r\n".encode())
        with open(self.path("USER.CFG"), "wb") as f:
            f.write(b":Two\r\nah_acbas;ah_alkox;\r\n")
        program = self.start({"KVR_NOW": "2026-03-02T09:00:00Z"})
        chooser = program.window(CHOOSER)
        chooser.key("Return")
        chooser.wait_closed()
        main = program.window(MAIN)
        self.wait_counter(main, "1 of 2")
        main.key("3")
        line = "Acid-base properties \u2014 Good: again in 10 minutes"
        choices = "Again 1 min \u00b7 Hard 6 min \u00b7 Good 10 min \u00b7 Easy 8 days"
        tallest = driver.wait_for(lambda: geometry(main), "the main window's place")
        for height in (tallest[3], tallest[3] - 105):
            driver.xdotool("windowsize", "--sync", main.x_id(), tallest[2], height)
            driver.wait_for(lambda: geometry(main)[3] == height, f"the window {height} high",
                            describe=lambda: f"it is {geometry(main)}")
            # Under a window manager xdotool places the window by its frame; the window's
            # own place, as the program has it, is its accessible one, of the same size.
            inside = driver.wait_for(
                lambda: driver.extents(main.node)[2:] == geometry(main)[2:]
                and driver.extents(main.node), "the window's place")
            x, y, width, height = inside
            for text in (line, choices):
                label = driver.wait_for(lambda: main.find_all("label", text), repr(text),
                                        describe=lambda: str(main.texts()))[0]
                # The page is laid out again after the resize.
                driver.wait_for(
                    lambda: (lambda lx, ly, lw, lh: lx >= x and ly >= y and lw > 0 and lh > 0
                             and lx + lw <= x + width and ly + lh <= y + height)(
                                 *driver.extents(label)),
                    f"{text!r} whole inside the window at {inside}",
                    describe=lambda: f"it lies at {driver.extents(label)}")
            if os.environ.get("KVR_E2E_KEEP"):
                cases.display.screenshot(os.path.join(self.home, f"line-{height}.png"))


class WithoutWindowManagerTest(ChooserPlacement, StudyLinePlacement, cases.HomeCase):
    def placed(self, main_box):
        pass


class OpenboxTest(ChooserPlacement, StudyLinePlacement, cases.HomeCase):
    def setUp(self):
        super().setUp()
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=cases.display.environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(driver._stop, manager)
        # Openbox makes its check window once it manages the screen.
        driver.wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--class", "openbox"], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, "openbox to manage the screen")

    def placed(self, main_box):
        # Openbox centres a new window: the main window is away from the screen's corner,
        # so a chooser centred on a window at 0, 0 would show.
        self.assertGreater(main_box[0], 50, main_box)


if __name__ == "__main__":
    cases.main(__doc__)
