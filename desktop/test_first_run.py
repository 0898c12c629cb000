#!/usr/bin/python3
"""The installed launcher's first run under a private X server: a new student's home is
prepared, the chooser offers the shipped configurations, and Load opens a covered card
in a window that desktops match to the entry.

Usage: python3 test_first_run.py LAUNCHER DATA_HOME WM_CLASS
DATA_HOME must not hold a kalvenor32 folder yet.
"""

import os
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import driver  # noqa: E402

CHOOSER = "Configurations"
MAIN = "Kalvenor 32 version 1.0"
SHIPPED = ["Alcohols", "Alkanes", "All 34 reactions", "Ethers", "Haloalkanes"]
COVERS = ["<<Click To See Reaction>>", "<<Click To See Group/Name>>"]
AUTO_DISPLAY = ["Group/Name", "Reaction", "Mechanism", "Details"]


def labels(window):
    """The labels' texts, whether a label gives its text as its name or its description."""
    found = set()
    for label in window.find_all("label"):
        label.clearCache()
        found |= {label.name, label.description}
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    launcher, data_home, wm_class = sys.argv[1:]
    os.environ["XDG_DATA_HOME"] = data_home
    display = driver.Display()
    program = driver.Program(display, launcher, tempfile.mkdtemp(prefix="kvr-first-run-"))
    try:
        chooser = program.window(CHOOSER)
        names = driver.items(chooser.find("list"))
        if names != SHIPPED:
            raise driver.DriverError(f"the chooser offers {names}, expected {SHIPPED}")
        chooser.key("Return")
        chooser.wait_closed()
        page = program.window(MAIN)
        driver.wait_for(lambda: "1 of 19" in labels(page), "the counter to show 1 of 19",
                        describe=lambda: f"the page shows {labels(page)}")
        revealing = [name for name in AUTO_DISPLAY
                     if driver.is_checked(page.find("check box", name))]
        if revealing:
            raise driver.DriverError(f"Auto-Display reveals {revealing} by itself")
        for cover in COVERS:
            button = page.button(cover)
            if button is None or "showing" not in driver.states(button):
                raise driver.DriverError(f"the card is not covered: {cover!r} is not shown")
        found = driver.xdotool("search", "--all", "--pid", program.pid, "--class",
                               f"^{wm_class}$").split()
        if not found:
            raise driver.DriverError(f"no window of class {wm_class!r}")
    finally:
        program.close()
        display.close()
    print("the first run opened a covered card of the shipped Alcohols configuration")


if __name__ == "__main__":
    main()
