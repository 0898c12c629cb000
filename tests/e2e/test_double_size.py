#!/usr/bin/python3
"""End-to-end test of a screen scaled by 2: the real program under a private X server
twice the usual size, with Qt's scale factor 2. Where the media hold double-size drawings
and clips, the screen shows their pixels one for one; where they do not, the drawings and
clips of the usual size are shown, each pixel doubled.

Usage: /usr/bin/python3 test_double_size.py PATH_TO_KVR [unittest options]
The media are taken from the folder media/ beside the binary.
Set KVR_E2E_KEEP=1 to keep the home folders (with the program's output) for a look.
"""

import os
import shutil
import subprocess
import sys

# The helpers sit beside this file; running the tests leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import driver  # noqa: E402
import media  # noqa: E402
from cases import CHOOSER, MAIN, tearDownModule  # noqa: E402,F401

SCALE = 2
STEMS = ["et_willm", "ha_sn2"]  # in catalogue order: the list opens on the first


def setUpModule():
    # The main window is 1280 x 1170 pixels at this scale.
    cases.display = driver.Display(1400, 1300)


def doubled(rows):
    """Rows of RGB pixels with each pixel drawn as 2 x 2."""
    wide = [b"".join(row[k:k + 3] * SCALE for k in range(0, len(row), 3)) for row in rows]
    return [row for row in wide for _ in range(SCALE)]


def clip_frame(path, frame, width, height):
    """Frame `frame` of a clip as ffmpeg decodes it, as rows of RGB pixels."""
    out = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-fps_mode", "passthrough", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    size = width * height * 3
    picture = out[frame * size:(frame + 1) * size]
    return [picture[r * width * 3:(r + 1) * width * 3] for r in range(height)]


class DoubleSizeTest(cases.HomeCase):
    def setUp(self):
        super().setUp()
        self.media = os.path.join(os.path.dirname(cases.BINARY), "media")
        self.assertTrue(os.path.isdir(os.path.join(self.media, "avi")), "build the media first")

    def open_set(self, media_folder):
        with open(self.path("kalvenor.ini"), "wb") as f:
            f.write(f"kvr_path={self.home}\r\navi_path={media_folder}/avi\r\n"
                    f"dib_path={media_folder}/dib\r\n".encode())
        with open(self.path("USER.CFG"), "wb") as f:
            f.write((":Two\r\n" + "".join(f"{stem};" for stem in STEMS) + "\r\n").encode())
        program = self.start({"QT_SCALE_FACTOR": str(SCALE)})
        chooser = program.window(CHOOSER)
        chooser.key("Return")
        chooser.wait_closed()
        main = program.window(MAIN)
        self.wait_counter(main, f"1 of {len(STEMS)}")
        driver.xdotool("mousemove", 1390, 1290)  # off the window, whose pixels are read
        return program, main

    def wait_shown(self, node, size, expected, what):
        """Waits until the screen shows `expected` at the top left of `node`, whose place a
        screen reader is told in the window's own units."""
        x, y, _, _ = driver.extents(node)
        area = (SCALE * x, SCALE * y, *size)
        try:
            driver.wait_for(lambda: cases.display.pixels(area) == expected, f"{what} shown")
        except driver.DriverError:
            cases.display.screenshot(self.path("shown.png"), area)
            raise

    def first_step(self, main):
        """The mechanism's node once it shows its first step."""
        return driver.wait_for(
            lambda: [n for n in main.find_all("image")
                     if (n.name or "").startswith("Mechanism, step 1 of ")],
            "the mechanism's first step")[0]

    def test_the_double_size_media_are_shown_pixel_for_pixel(self):
        program, main = self.open_set(self.media)
        for number, stem in enumerate(STEMS, 1):
            with self.subTest(stem=stem):
                if number > 1:
                    main.key("n")
                    self.wait_counter(main, f"{number} of {len(STEMS)}")
                self.wait_shown(main.find("image", "Reaction drawing"), (1000, 300),
                                media.read_drawing(f"{self.media}/dib/{stem}@2x.dib"),
                                f"{stem}'s double-size drawing")
                main.key("h")
                self.wait_shown(self.first_step(main), (1200, 600),
                                clip_frame(f"{self.media}/avi/{stem}@2x.avi", 0, 1200, 600),
                                f"{stem}'s double-size clip")
        self.assertEqual([w.name for w in program.windows()], [MAIN])

    def test_without_them_the_usual_media_are_shown_at_twice_their_size(self):
        plain = self.path("plain")
        for kind in ("dib", "avi"):
            os.makedirs(os.path.join(plain, kind))
            for stem in STEMS:
                for suffix in (f".{kind}", ".txt"):
                    shutil.copy(os.path.join(self.media, kind, stem + suffix),
                                os.path.join(plain, kind))
        program, main = self.open_set(plain)
        stem = STEMS[0]
        self.wait_shown(main.find("image", "Reaction drawing"), (1000, 300),
                        doubled(media.read_drawing(f"{plain}/dib/{stem}.dib")),
                        f"{stem}'s drawing, doubled")
        main.key("h")
        self.wait_shown(self.first_step(main), (1200, 600),
                        doubled(clip_frame(f"{plain}/avi/{stem}.avi", 0, 600, 300)),
                        f"{stem}'s clip, doubled")
        self.assertEqual([w.name for w in program.windows()], [MAIN])


if __name__ == "__main__":
    cases.main(__doc__)
