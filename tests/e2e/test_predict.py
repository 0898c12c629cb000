#!/usr/bin/python3
"""End-to-end test of predicting the product: the real program on the generated drawings,
read over AT-SPI and from the screen's pixels. Off by default, a drawing's cover lifts off
the whole drawing; turned on in the Review menu, the first reveal of each of the 34
drawings shows it with its products covered and says only its starting materials and
conditions, and the second shows the products.

Usage: /usr/bin/python3 test_predict.py PATH_TO_KVR [unittest options]
The media are taken from the folder media/ beside the binary.
Set KVR_E2E_KEEP=1 to keep the home folder (with the program's output) for a look.
"""

import os
import sys

# The helpers sit beside this file; running the tests leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import driver  # noqa: E402
import media  # noqa: E402
from cases import CHOOSER, MAIN, setUpModule, tearDownModule  # noqa: E402,F401
from test_media import reactions  # noqa: E402

PRODUCTS = "<<Click To See Products>>"
ITEM = "Predict the product"


def read_products(path):
    """The areas (left, top, width, height) and the words of a drawing's products file."""
    areas, words = [], []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            key, _, rest = line.partition(" ")
            if key == "area":
                areas.append(tuple(int(n) for n in rest.split()))
            elif key == "words":
                words.append(rest)
    return areas, " ".join(words)


def inside(x, y, areas):
    return any(left <= x < left + w and top <= y < top + h for left, top, w, h in areas)


class PredictTest(cases.HomeCase):
    def setUp(self):
        super().setUp()
        self.media = os.path.join(os.path.dirname(cases.BINARY), "media")
        self.assertTrue(os.path.isdir(os.path.join(self.media, "dib")), "build the media first")
        self.table = reactions()
        with open(self.path("kalvenor.ini"), "wb") as f:
            f.write(f"kvr_path={self.home}\r\navi_path={self.media}/avi\r\n"
                    f"dib_path={self.media}/dib\r\nshowReaction=0\r\nshowMechanism=0\r\n"
                    "showDetails=0\r\n".encode())
        with open(self.path("USER.CFG"), "wb") as f:
            f.write((":All\r\n" + "".join(f"{stem};" for stem, _ in self.table) + "\r\n")
                    .encode())
        self.program = self.start()
        chooser = self.program.window(CHOOSER)
        chooser.key("Return")
        chooser.wait_closed()
        self.main = self.program.window(MAIN)
        self.wait_counter(self.main, f"1 of {len(self.table)}")
        # The pointer away from the drawing, whose pixels are read.
        driver.xdotool("mousemove", 1000, 740)

    def drawing(self):
        return self.main.find("image", "Reaction drawing")

    def covers(self):
        return [n for n in self.main.find_all("push button", PRODUCTS)
                if "showing" in driver.states(n)]

    def screen(self):
        """The drawing's place on the screen and the pixels shown there."""
        x, y, w, h = driver.extents(self.drawing())
        return (x, y), cases.display.pixels((x, y, w, h))

    def reveal(self, covers):
        """Presses the reaction's key and waits until `covers` product covers show."""
        self.main.key("x")
        driver.wait_for(lambda: len(self.covers()) == covers, f"{covers} product covers",
                        describe=lambda: f"{len(self.covers())} show")

    def wait_words(self, words):
        driver.wait_for(lambda: self.drawing().description == words, f"the words {words!r}",
                        describe=lambda: f"they are {self.drawing().description!r}")

    def wait_drawing(self, stem, expected):
        """Waits until the drawing area shows `expected` (rows of RGB bytes)."""
        try:
            driver.wait_for(lambda: self.screen()[1] == expected, f"{stem} to be painted")
        except driver.DriverError:
            cases.display.screenshot(self.path(f"{stem}.png"), driver.extents(self.drawing()))
            raise

    def test_off_by_default_the_cover_lifts_the_whole_drawing(self):
        item = self.main.find("menu item", ITEM)
        self.assertNotIn("checked", driver.states(item))
        for number, (stem, _) in enumerate(self.table[:3], 1):
            if number > 1:
                self.main.key("n")
                self.wait_counter(self.main, f"{number} of {len(self.table)}")
            self.reveal(0)
            self.wait_drawing(stem, media.read_drawing(f"{self.media}/dib/{stem}.dib"))
            with open(f"{self.media}/dib/{stem}.txt", encoding="utf-8") as f:
                self.wait_words(" ".join(line.strip() for line in f if line.strip()))
            self.assertEqual(self.covers(), [])
        self.assertFalse(os.path.exists(self.path("kalv_study.ini")))

    def test_every_drawing_covers_its_products_until_the_second_reveal(self):
        self.main.choose("r", ITEM, "r")
        item = self.main.find("menu item", ITEM)
        driver.wait_for(lambda: "checked" in driver.states(item), "the item to be ticked")
        with open(self.path("kalv_study.ini"), "rb") as f:
            self.assertIn(b"predictProduct=1\r\n", f.read())

        for number, (stem, _) in enumerate(self.table, 1):
            with self.subTest(stem=stem):
                if number > 1:
                    self.main.key("n")
                    self.wait_counter(self.main, f"{number} of {len(self.table)}")
                areas, question = read_products(f"{self.media}/dib/{stem}.products")
                self.assertTrue(areas)
                drawing = media.read_drawing(f"{self.media}/dib/{stem}.dib")

                # One reveal: the starting side shows as drawn, the products are covered.
                self.reveal(len(areas))
                self.wait_words(question)
                (x, y), _ = self.screen()
                self.assertCountEqual(
                    [driver.extents(cover) for cover in self.covers()],
                    [(x + left, y + top, w, h) for left, top, w, h in areas])

                def covered(shown):
                    ink = [(px, py) for py, row in enumerate(drawing)
                           for px in range(len(row) // 3) if inside(px, py, areas)
                           and row[3 * px:3 * px + 3] != b"\xff\xff\xff"]
                    # The cover's own "?" may share a colour with a pixel of ink.
                    seen = sum(shown[py][3 * px:3 * px + 3] == drawing[py][3 * px:3 * px + 3]
                               for px, py in ink)
                    outside = all(shown[py][3 * px:3 * px + 3] == row[3 * px:3 * px + 3]
                                  for py, row in enumerate(drawing)
                                  for px in range(len(row) // 3) if not inside(px, py, areas))
                    return ink and seen < len(ink) // 10 and outside

                try:
                    driver.wait_for(lambda: covered(self.screen()[1]),
                                    f"{stem}'s products to be covered")
                except driver.DriverError:
                    cases.display.screenshot(self.path(f"{stem}-covered.png"),
                                             driver.extents(self.drawing()))
                    raise

                # Two: the whole drawing, as the file has it.
                self.reveal(0)
                self.wait_drawing(stem, drawing)
                with open(f"{self.media}/dib/{stem}.txt", encoding="utf-8") as f:
                    self.wait_words(" ".join(line.strip() for line in f if line.strip()))
        self.assertEqual([w.name for w in self.program.windows()], [MAIN])


if __name__ == "__main__":
    cases.main(__doc__)
