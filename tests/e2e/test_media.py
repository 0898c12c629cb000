#!/usr/bin/python3
"""End-to-end test of the generated media: the real program, in a home whose settings
point at the drawings and clips the build generated, studies every reaction and steps
through a mechanism without a single message box.

Usage: /usr/bin/python3 test_media.py PATH_TO_KVR [unittest options]
The media are taken from the folder media/ beside the binary.
Set KVR_E2E_KEEP=1 to keep the home folder (with the program's output) for a look.
"""

import os
import re
import subprocess
import sys

# The helpers sit beside this file; running the tests leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import driver  # noqa: E402
from cases import CHOOSER, MAIN, setUpModule, tearDownModule  # noqa: E402,F401

CLIP_SIZE = (600, 300)
FRAME_BYTES = CLIP_SIZE[0] * CLIP_SIZE[1] * 3  # RGB


def reactions():
    """The stems and frame counts of the built-in table, in table order, as the build's
    table program beside the binary prints them."""
    printer = os.path.join(os.path.dirname(cases.BINARY), "kvr_reaction_table")
    lines = subprocess.run([printer], capture_output=True, check=True, text=True).stdout
    return [(stem, int(frames)) for stem, frames in
            (line.split("\t") for line in lines.splitlines())]


def ffmpeg(*arguments):
    """Runs the ffmpeg command (the tests' reference for clips); what it wrote to its output."""
    return subprocess.run(["ffmpeg", "-nostdin", "-v", "error", *arguments], check=True,
                          stdout=subprocess.PIPE).stdout


class GeneratedMediaTest(cases.HomeCase):
    def setUp(self):
        super().setUp()
        self.media = os.path.join(os.path.dirname(cases.BINARY), "media")
        self.assertTrue(os.path.isdir(os.path.join(self.media, "avi")), "build the media first")
        self.table = reactions()
        self.assertEqual(len(self.table), 34)

    def study_all(self, avi, settings=b""):
        """Starts the program on a set of every reaction, with the clips of the folder `avi`
        and the generated drawings; its main window, on the first reaction."""
        with open(self.path("kalvenor.ini"), "wb") as f:
            f.write(f"kvr_path={self.home}\r\navi_path={avi}\r\n"
                    f"dib_path={self.media}/dib\r\n".encode() + settings)
        with open(self.path("USER.CFG"), "wb") as f:
            f.write((":All\r\n" + "".join(f"{stem};" for stem, _ in self.table) + "\r\n")
                    .encode())
        self.program = self.start()
        chooser = self.program.window(CHOOSER)
        chooser.key("Return")
        chooser.wait_closed()
        main = self.program.window(MAIN)
        self.wait_counter(main, f"1 of {len(self.table)}")
        return main

    def next_reaction(self, main, number):
        """Goes on to reaction `number` (from 1), which shows no message."""
        main.key("n")
        self.wait_counter(main, f"{number} of {len(self.table)}")
        self.assertEqual([w.name for w in self.program.windows()], [MAIN])

    def test_every_reaction_loads_and_its_mechanism_steps_without_a_message(self):
        main = self.study_all(f"{self.media}/avi", b"showMechanism=0\r\n")
        # Through a whole mechanism by its keys, then every other reaction in turn.
        main.key(*["f"] * self.table[0][1], "b", "m", "h")
        for number in range(2, len(self.table) + 1):
            self.next_reaction(main, number)
        self.assertEqual([w.name for w in self.program.windows()], [MAIN])

    def test_24_bit_clips_show_their_frames_without_a_message(self):
        """The generated clips as most tools write uncompressed video: 24-bit frames, rows
        from the bottom up. The page shows each frame as ffmpeg decodes it: every frame of
        the first mechanism, and the frame each other reaction opens on."""
        avi = self.path("avi24")
        os.mkdir(avi)
        converting = [subprocess.Popen(
            ["ffmpeg", "-nostdin", "-v", "error", "-i", f"{self.media}/avi/{stem}.avi",
             "-vf", "vflip", "-c:v", "rawvideo", "-pix_fmt", "bgr24", "-flipped_raw_rgb", "1",
             "-fps_mode", "passthrough", f"{avi}/{stem}.avi"]) for stem, _ in self.table]
        self.assertEqual([process.wait() for process in converting], [0] * len(self.table))

        main = self.study_all(avi)
        for number, (stem, frames) in enumerate(self.table, 1):
            if number > 1:
                self.next_reaction(main, number)
            decoded = ffmpeg("-i", f"{avi}/{stem}.avi", "-f", "rawvideo", "-pix_fmt", "rgb24",
                             "-fps_mode", "passthrough", "-")
            self.assertEqual(len(decoded), frames * FRAME_BYTES, stem)
            shown, node = self.mechanism(main, frames)
            for step in range(1, frames + 1) if number == 1 else [shown]:
                if step != shown:
                    main.key("h" if step == 1 else "f")
                    shown, node = self.mechanism(main, frames, step)
                picture = decoded[(step - 1) * FRAME_BYTES:step * FRAME_BYTES]
                self.wait_painted(node, picture, f"{stem}, step {step}")
        self.assertEqual([w.name for w in self.program.windows()], [MAIN])

    def mechanism(self, main, frames, step=None):
        """The step the mechanism shows, once it is `step` if given, and its node."""
        def probe():
            for node in main.find_all("image"):
                match = re.fullmatch(rf"Mechanism, step (\d+) of {frames}", node.name or "")
                if match and int(match[1]) == (step or int(match[1])):
                    return int(match[1]), node
            return None
        return driver.wait_for(probe, f"the mechanism at step {step or 'any'} of {frames}")

    def wait_painted(self, node, picture, what):
        """Waits until the mechanism's node shows `picture` at its top left."""
        x, y, _, _ = driver.extents(node)
        area = (x, y, *CLIP_SIZE)
        # The screen's pixels hold the pointer too: it goes below and right of the clip.
        driver.xdotool("mousemove", x + CLIP_SIZE[0] + 10, y + CLIP_SIZE[1] + 10)
        try:
            driver.wait_for(lambda: b"".join(cases.display.pixels(area)) == picture,
                            f"{what} to be painted")
        except driver.DriverError:
            cases.display.screenshot(self.path("mechanism.png"), area)
            raise


if __name__ == "__main__":
    cases.main(__doc__)
