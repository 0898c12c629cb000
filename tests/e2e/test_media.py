#!/usr/bin/python3
"""End-to-end test of the generated media: the real program, in a home whose settings
point at the drawings and clips the build generated, studies every reaction and steps
through a mechanism without a single message box.

Usage: /usr/bin/python3 test_media.py PATH_TO_KVR [unittest options]
The media are taken from the folder media/ beside the binary.
Set KVR_E2E_KEEP=1 to keep the home folder (with the program's output) for a look.
"""

import os
import subprocess
import sys

# The helpers sit beside this file; running the tests leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
from cases import CHOOSER, MAIN, setUpModule, tearDownModule  # noqa: E402,F401

def reactions():
    """The stems and frame counts of the built-in table, in table order, as the build's
    table program beside the binary prints them."""
    printer = os.path.join(os.path.dirname(cases.BINARY), "kvr_reaction_table")
    lines = subprocess.run([printer], capture_output=True, check=True, text=True).stdout
    return [(stem, int(frames)) for stem, frames in
            (line.split("\t") for line in lines.splitlines())]


class GeneratedMediaTest(cases.HomeCase):
    def test_every_reaction_loads_and_its_mechanism_steps_without_a_message(self):
        media = os.path.join(os.path.dirname(cases.BINARY), "media")
        self.assertTrue(os.path.isdir(os.path.join(media, "avi")), "build the media first")
        table = reactions()
        self.assertEqual(len(table), 34)
        with open(self.path("kalvenor.ini"), "wb") as f:
            f.write(f"kvr_path={self.home}\r\navi_path={media}/avi\r\n"
                    f"dib_path={media}/dib\r\nshowMechanism=0\r\n".encode())
        with open(self.path("USER.CFG"), "wb") as f:
            f.write((":All\r\n" + "".join(f"{stem};" for stem, _ in table) + "\r\n").encode())

        program = self.start()
        chooser = program.window(CHOOSER)
        chooser.key("Return")
        chooser.wait_closed()
        main = program.window(MAIN)
        self.wait_counter(main, f"1 of {len(table)}")
        # Through a whole mechanism by its keys, then every other reaction in turn.
        main.key(*["f"] * table[0][1], "b", "m", "h")
        for number in range(2, len(table) + 1):
            main.key("n")
            self.wait_counter(main, f"{number} of {len(table)}")
            self.assertEqual([w.name for w in program.windows()], [MAIN])
        self.assertEqual([w.name for w in program.windows()], [MAIN])


if __name__ == "__main__":
    cases.main(__doc__)
