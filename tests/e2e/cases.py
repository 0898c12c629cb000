"""What the end-to-end test files share: the window names, the Ethers group, one private
X server a test process, and a test case with a fresh home folder of its own.

A test file imports setUpModule and tearDownModule from here, derives its cases from
HomeCase and ends with `if __name__ == "__main__": cases.main(__doc__)`.
"""

import os
import re
import shutil
import sys
import tempfile
import unittest

import driver

MAIN = "Kalvenor 32 version 1.0"
CHOOSER = "Configurations"
# The Ethers group in the catalogue's order, as the check list and the modify dialog show it.
ETHER_NAMES = ["Acid-catalyzed oxacyclopropane ring opening",
               "Base-catalyzed oxacyclopropane ring opening", "Cleavage in strong acid",
               "Hydride reduction of oxacyclopropane", "Organometallic compounds & oxacyclopropane",
               "Symmetrical ether synthesis", "Williamson synthesis"]

BINARY = None  # set by main from the command line
display = None  # set by setUpModule


def setUpModule():
    global display
    display = driver.Display()


def tearDownModule():
    display.close()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class HomeCase(unittest.TestCase):
    """Each test gets a home folder of its own; every program it starts is ended."""

    def setUp(self):
        self.home = os.path.realpath(tempfile.mkdtemp(prefix="kvr-e2e-home-"))
        if os.environ.get("KVR_E2E_KEEP"):
            print(f"\n{self.id()}: home {self.home}", file=sys.stderr)
        else:
            self.addCleanup(shutil.rmtree, self.home, True)

    def path(self, name):
        return os.path.join(self.home, name)

    def make_home(self, settings=b""):
        """Empty dib/ and avi/ folders beside a settings file holding `settings`."""
        for folder in ("dib", "avi"):
            os.mkdir(self.path(folder))
        with open(self.path("kalvenor.ini"), "wb") as f:
            f.write(settings)

    def start(self, environment=None):
        program = driver.Program(display, BINARY, self.home, environment)
        self.addCleanup(program.close)
        return program

    def counter(self, main):
        """The page's "n of m" label, whether its text is its description or its name."""
        for label in main.find_all("label"):
            for text in (label.description, label.name):
                if re.fullmatch(r"\d+ of \d+", text or ""):
                    return text
        return None

    def wait_counter(self, main, text):
        driver.wait_for(lambda: self.counter(main) == text, f"the counter to show {text!r}",
                        describe=lambda: f"it shows {self.counter(main)!r}")


def main(doc):
    """Takes the program's path off the command line (or exits with `doc`) and runs the
    tests of the file run as a script."""
    global BINARY
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        sys.exit(doc)
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(module="__main__")
