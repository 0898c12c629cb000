#!/usr/bin/python3
"""Tests of tools/make-media and of the reaction data in media/reactions.

Usage: /usr/bin/python3 test_make_media.py [unittest options]
Debian's interpreter has RDKit, pycairo and NumPy, which the generator needs.
"""

import glob
import json
import math
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
import numpy as np  # noqa: E402
from rdkit import Chem  # noqa: E402
from rdkit.Chem import rdCIPLabeler  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "make-media")
DATA = os.path.join(ROOT, "media", "reactions")
TABLE_PROGRAM = os.environ.get("KVR_REACTION_TABLE",
                               os.path.join(ROOT, "build", "kvr_reaction_table"))
MEDIA = os.environ.get("KVR_MEDIA_DIR", os.path.join(ROOT, "build", "media"))
# Two reactions with mechanisms: radical steps with fishhooks, and an ionic step with a
# transition state.
STEMS = ["an_frhal", "ha_sn2"]


sys.path.insert(0, os.path.join(ROOT, "tools"))
from kvrmedia import (colours, describe, layout, lint, model, products, render,  # noqa: E402
                      scene, species, text)


def compiled_table():
    """(stem, frames) of each reaction of the compiled-in table, from the build's printer."""
    return model.read_reaction_table(TABLE_PROGRAM)


def species_items(data):
    for row in data["overall"]:
        yield from (item for item in row if "smiles" in item)
    for row in data.get("mechanism") or []:
        yield from (item for item in row["items"] if "smiles" in item)


def riff_chunks(data, start, end):
    """(fourcc, body offset, size) of the RIFF chunks between start and end."""
    at = start
    while at < end:
        fourcc, size = struct.unpack_from("<4sI", data, at)
        yield fourcc, at + 8, size
        at += 8 + size + (size & 1)


def decode_rle8(chunk, width, height):
    """The rows (top first) of an RLE8 frame, or an AssertionError for a malformed one."""
    rows, row, at = [], [], 0
    while True:
        count, value = chunk[at], chunk[at + 1]
        at += 2
        if count:
            row += [value] * count
        elif value == 0 or value == 1:  # end of line, end of bitmap
            if len(row) != width:
                raise AssertionError(f"row of {len(row)} pixels")
            rows.append(row)
            row = []
            if value == 1:
                break
        else:
            raise AssertionError(f"escape {value} is not written by the generator")
    if len(rows) != height or at != len(chunk):
        raise AssertionError(f"{len(rows)} rows, {len(chunk) - at} bytes left over")
    return rows[::-1]  # rows are stored bottom-up


def clip_frames(avi):
    """The frames of a generated clip as palette indices, top row first."""
    width, height = struct.unpack_from("<II", avi, 64)
    movi = avi.index(b"movi")
    frames = []
    for fourcc, body, size in riff_chunks(avi, movi + 4, len(avi)):
        if fourcc != b"00dc":
            break
        frames.append(np.array(decode_rle8(avi[body:body + size], width, height), np.uint8))
    return frames


class GeneratedFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.out = os.path.join(cls.folder.name, "out")
        subprocess.run([sys.executable, TOOL, "--out", cls.out, "--table-program", TABLE_PROGRAM]
                       + STEMS, check=True, stderr=subprocess.DEVNULL)
        cls.table = dict(compiled_table())

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def read(self, kind, stem):
        with open(os.path.join(self.out, kind, f"{stem}.{kind}"), "rb") as f:
            return f.read()

    def test_drawing_is_a_500_by_150_bottom_up_bmp_with_a_palette(self):
        for stem in STEMS:
            with self.subTest(stem=stem):
                bmp = self.read("dib", stem)
                magic, size, _, _, offset = struct.unpack_from("<2sIHHI", bmp, 0)
                (header, width, height, planes, bits, compression, image_size, _, _, used,
                 _) = struct.unpack_from("<IiiHHIIiiII", bmp, 14)
                self.assertEqual((magic, size, header), (b"BM", len(bmp), 40))
                self.assertEqual((width, height, planes), (500, 150, 1))  # height > 0: bottom-up
                self.assertIn(bits, (4, 8))
                self.assertEqual(compression, 0)
                self.assertTrue(0 < used <= 2 ** bits <= 256)
                self.assertEqual(offset, 14 + 40 + 4 * used)
                stride = (width * bits // 8 + 3) & ~3
                self.assertEqual(image_size, stride * height)
                self.assertEqual(len(bmp), offset + image_size)
                palette = [bmp[54 + 4 * i:57 + 4 * i] for i in range(used)]
                pixels = bmp[offset:]
                first = pixels[0] >> 4 if bits == 4 else pixels[0]
                self.assertEqual(palette[first], b"\xff\xff\xff", "white background")
                self.assertGreater(len(set(pixels)), 2, "something is drawn")

    def test_clip_has_exactly_the_tables_frames_as_indexed_rle8_key_frames(self):
        for stem in STEMS:
            with self.subTest(stem=stem):
                avi = self.read("avi", stem)
                frames = self.table[stem]
                riff, size, form = struct.unpack_from("<4sI4s", avi, 0)
                self.assertEqual((riff, size + 8, form), (b"RIFF", len(avi), b"AVI "))
                top = {c: (at, n) for c, at, n in riff_chunks(avi, 12, len(avi))
                       if c != b"LIST"}
                lists = {avi[at:at + 4]: (at, n) for c, at, n in riff_chunks(avi, 12, len(avi))
                         if c == b"LIST"}
                at, n = lists[b"hdrl"]
                hdrl = {c: (a, m) for c, a, m in riff_chunks(avi, at + 4, at + n)}
                avih = struct.unpack_from("<10I", avi, hdrl[b"avih"][0])
                self.assertEqual((avih[4], avih[6], avih[8], avih[9]), (frames, 1, 600, 300))
                self.assertTrue(avih[3] & 0x10, "AVIF_HASINDEX")
                strl_at, strl_n = hdrl[b"LIST"]
                strl = {c: (a, m) for c, a, m in riff_chunks(avi, strl_at + 4, strl_at + strl_n)}
                strh = strl[b"strh"][0]
                self.assertEqual(avi[strh:strh + 4], b"vids")
                self.assertEqual(struct.unpack_from("<I", avi, strh + 32)[0], frames)
                strf = strl[b"strf"][0]
                (_, width, height, _, bits, compression, _, _, _, used,
                 _) = struct.unpack_from("<IiiHHIIiiII", avi, strf)
                self.assertEqual((width, height, bits, compression, used), (600, 300, 8, 1, 256))

                movi_at, movi_n = lists[b"movi"]
                chunks = list(riff_chunks(avi, movi_at + 4, movi_at + movi_n))
                self.assertEqual([c for c, _, _ in chunks], [b"00dc"] * frames)
                idx_at, idx_n = top[b"idx1"]
                index = [struct.unpack_from("<4sIII", avi, idx_at + 16 * i)
                         for i in range(idx_n // 16)]
                self.assertEqual(len(index), frames)
                for (fourcc, flags, offset, length), (_, body, n) in zip(index, chunks):
                    self.assertEqual((fourcc, flags & 0x10, length), (b"00dc", 0x10, n))
                    self.assertEqual(movi_at + offset + 8, body, "offset from 'movi'")
                decoded = [decode_rle8(avi[body:body + n], 600, 300) for _, body, n in chunks]
                self.assertNotEqual(decoded[0], decoded[-1], "frame 0 hides the mechanism")
                for earlier, later in zip(decoded, decoded[1:]):
                    self.assertNotEqual(earlier, later, "every frame adds something")

    def test_each_drawing_and_clip_has_its_description_in_words(self):
        for stem in STEMS:
            with self.subTest(stem=stem):
                with open(os.path.join(self.out, "dib", f"{stem}.txt"), encoding="utf-8") as f:
                    drawing = f.read()
                with open(os.path.join(self.out, "avi", f"{stem}.txt"), encoding="utf-8") as f:
                    frames = f.read().splitlines()
                self.assertRegex(drawing, r"^Reactants: .+\. Reagents: .+\. Products: .+\.$")
                self.assertEqual(len(frames), self.table[stem])
                self.assertTrue(frames[0].startswith("Starting materials: "), frames[0])
                self.assertTrue(all(frames), "every frame has a caption")

    def test_a_group_drawn_as_a_label_is_described_by_its_label(self):
        words = describe.species_words(
            {"smiles": "*[CH2]O |$CH<sub>3</sub>(CH<sub>2</sub>)<sub>5</sub>;;$|"})
        self.assertEqual(words, "CH3(CH2)5-CH3O")

    def test_same_input_gives_the_same_bytes(self):
        again = os.path.join(self.folder.name, "again")
        subprocess.run([sys.executable, TOOL, "--out", again, "--table-program", TABLE_PROGRAM,
                        STEMS[1]], check=True, stderr=subprocess.DEVNULL)
        for kind in ("dib", "avi"):
            for stem in (STEMS[1], f"{STEMS[1]}@2x"):
                with open(os.path.join(again, kind, f"{stem}.{kind}"), "rb") as f:
                    self.assertEqual(f.read(), self.read(kind, stem), stem)

    def test_the_double_size_media_draw_the_same_pictures_at_twice_the_size(self):
        """What a 2x screen shows: each picture drawn again at twice the size, its ink where
        the 1x picture has it: the 2x picture, each 2 x 2 pixels taken as one, is dark where
        the 1x one is, and their ink starts and ends within two pixels of each other (pieces
        side by side, Na+ Br-, may sit nearer)."""
        darkness = 1 - np.array([sum(colours.rgb_of_value(v)) / 765
                                 for v in colours.make_palette()], np.float32)

        def agree(small, large, what):
            self.assertEqual(large.shape, (2 * small.shape[0], 2 * small.shape[1]), what)
            halved = darkness[large].reshape(small.shape[0], 2, small.shape[1], 2).mean(axis=(1, 3))
            shown = darkness[small]
            self.assertGreater(np.corrcoef(halved.ravel(), shown.ravel())[0, 1], 0.85, what)
            for axis in (0, 1):
                ink = np.flatnonzero(shown.max(axis=1 - axis) > 0.3)
                ink2 = np.flatnonzero(halved.max(axis=1 - axis) > 0.3)
                self.assertLessEqual(abs(int(ink[0]) - int(ink2[0])), 2, what)
                self.assertLessEqual(abs(int(ink[-1]) - int(ink2[-1])), 2, what)

        for stem in STEMS:
            with self.subTest(stem=stem):
                agree(*[drawing_indices(os.path.join(self.out, "dib", name))
                        for name in (f"{stem}.dib", f"{stem}@2x.dib")], "drawing")
                frames = [clip_frames(self.read("avi", name)) for name in (stem, f"{stem}@2x")]
                self.assertEqual(len(frames[0]), self.table[stem])
                self.assertEqual(len(frames[1]), self.table[stem])
                for k, (small, large) in enumerate(zip(*frames)):
                    agree(small, large, f"frame {k}")


class ReactionDataTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table = compiled_table()
        cls.data = {}
        for path in glob.glob(os.path.join(DATA, "*.json")):
            with open(path, encoding="utf-8") as f:
                cls.data[os.path.basename(path)[:-5]] = json.load(f)

    def test_table_is_read_whole(self):
        self.assertEqual(len(self.table), 34)
        self.assertEqual(sum(frames for _, frames in self.table), 230)

    def test_every_reaction_has_a_data_file_with_the_tables_frame_count(self):
        self.assertCountEqual(self.data, [stem for stem, _ in self.table])
        for stem, frames in self.table:
            self.assertEqual((self.data[stem]["stem"], self.data[stem]["frames"]),
                             (stem, frames), stem)

    def test_every_smiles_parses(self):
        params = Chem.SmilesParserParams()
        params.removeHs = False
        for stem, data in self.data.items():
            for item in species_items(data):
                with self.subTest(stem=stem, smiles=item["smiles"]):
                    self.assertIsNotNone(Chem.MolFromSmiles(item["smiles"], params))

    def test_a_stereo_label_in_a_note_matches_the_structure(self):
        params = Chem.SmilesParserParams()
        params.removeHs = False
        checked = 0
        for stem, data in self.data.items():
            for item in species_items(data):
                label = re.match(r"\((R|S)\)", item.get("note", ""))
                if label:
                    mol = Chem.MolFromSmiles(item["smiles"], params)
                    rdCIPLabeler.AssignCIPLabels(mol)
                    codes = [a.GetProp("_CIPCode") for a in mol.GetAtoms()
                             if a.HasProp("_CIPCode")]
                    self.assertEqual(codes, [label.group(1)], f"{stem}: {item['smiles']}")
                    checked += 1
        self.assertGreater(checked, 0)

    def test_every_mechanism_adds_something_in_each_frame(self):
        for stem, frames in self.table:
            with self.subTest(stem=stem):
                model.load_reaction(stem, frames)  # raises on frames that add nothing

    def test_a_file_that_disagrees_with_the_table_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            wrong = dict(self.data["ha_sn2"], frames=5)
            with open(os.path.join(folder, "ha_sn2.json"), "w", encoding="utf-8") as f:
                json.dump(wrong, f)
            with self.assertRaisesRegex(model.MediaError, "table says 4"):
                model.load_reaction("ha_sn2", 4, pathlib.Path(folder))


class AtomMapTest(unittest.TestCase):
    """Map numbers name atoms for arrows; the drawings must never show them."""

    def test_the_drawer_only_gets_molecules_without_map_numbers(self):
        drawn = []
        real = species.new_drawer

        class Watched:
            def __init__(self, drawer):
                self.drawer = drawer

            def DrawMolecule(self, mol, *args, **kwargs):
                drawn.append([a.GetAtomMapNum() for a in mol.GetAtoms()])
                return self.drawer.DrawMolecule(mol, *args, **kwargs)

            def __getattr__(self, name):
                return getattr(self.drawer, name)

        species.new_drawer = lambda *args, **kwargs: Watched(real(*args, **kwargs))
        try:
            species.draw_species({"smiles": "[CH3:7][Br:8].[OH-:9]"}, 25, 16, 2, "test")
        finally:
            species.new_drawer = real
        self.assertTrue(drawn)
        self.assertTrue(all(not any(maps) for maps in drawn), drawn)

    def test_a_mapped_species_draws_exactly_as_the_unmapped_one(self):
        mapped = species.draw_species({"smiles": "[CH3:12][CH2:3][Br:7]"}, 25, 16, 2, "test")
        plain = species.draw_species({"smiles": "CCBr"}, 25, 16, 2, "test")
        self.assertEqual(mapped.image.tobytes(), plain.image.tobytes())
        self.assertEqual(sorted(mapped.maps), [3, 7, 12])


class ReadabilityTest(unittest.TestCase):
    """The figures the build measured on every picture it wrote (build/media/layout.json)."""

    def test_every_picture_clears_the_bars(self):
        with open(os.path.join(MEDIA, "layout.json"), encoding="utf-8") as f:
            report = json.load(f)
        stems = [stem for stem, _ in compiled_table()]
        self.assertCountEqual(report, [f"{kind}/{stem}.{kind}" for stem in stems
                                       for kind in ("dib", "avi")])
        for name, frames in report.items():
            for f in frames:
                with self.subTest(file=name, frame=f["frame"]):
                    self.assertGreaterEqual(f["smallest_bond"] or lint.MIN_BOND, lint.MIN_BOND)
                    self.assertGreaterEqual(f["smallest_label"] or lint.MIN_LABEL,
                                            lint.MIN_LABEL)
                    self.assertGreaterEqual(f["smallest_script"] or lint.MIN_SCRIPT,
                                            lint.MIN_SCRIPT)
                    self.assertGreaterEqual(f["smallest_arrow_fraction"] or 1.0, lint.MIN_ARROW)
                    self.assertGreaterEqual(f["lowest_contrast"], lint.MIN_CONTRAST)
                    self.assertEqual(f["problems"], [])


def drawing_indices(path):
    """The palette indices of a generated drawing (an uncompressed BMP, bottom-up), top row
    first."""
    with open(path, "rb") as f:
        bmp = f.read()
    offset = struct.unpack_from("<I", bmp, 10)[0]
    _, width, height, _, bits = struct.unpack_from("<IiiHH", bmp, 14)
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        line = np.frombuffer(bmp, np.uint8, stride, offset + y * stride)
        if bits == 4:
            line = np.stack([line >> 4, line & 15], axis=1).reshape(-1)
        rows.append(line[:width])
    return np.array(rows)


def drawing_ink(path):
    """Which pixels of a generated drawing are not white (index 0 is white)."""
    return drawing_indices(path) != colours.WHITE


def read_products(path):
    """The areas (left, top, width, height) and the lines of words of a products file."""
    areas, words = [], []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            key, _, rest = line.partition(" ")
            if key == "area":
                areas.append(tuple(map(int, rest.split())))
            else:
                assert key == "words", line
                words.append(rest)
    return areas, words


class ProductsTest(unittest.TestCase):
    """Where the products lie in every drawing the build made, for predicting them."""

    def test_every_drawing_covers_all_right_of_each_rows_last_arrow_and_nothing_left(self):
        fonts, cache = text.Fonts(), {}
        for stem, frames in compiled_table():
            with self.subTest(stem=stem):
                data = model.load_reaction(stem, frames)
                elements, rows = layout.overall_layout(data["overall"], scene.DRAWING_STYLE,
                                                       fonts, cache, stem)
                areas, words = read_products(os.path.join(MEDIA, "dib", f"{stem}.products"))
                ink = drawing_ink(os.path.join(MEDIA, "dib", f"{stem}.dib"))
                height, width = ink.shape
                covered = np.zeros_like(ink)
                for left, top, w, h in areas:
                    self.assertTrue(0 <= left and left + w <= width and 0 <= top and
                                    top + h <= height, (left, top, w, h))
                    covered[top:top + h, left:left + w] = True
                arrows = [e for e in elements if isinstance(e, scene.ArrowElement)]
                self.assertTrue(arrows)
                after_products = False
                for (_, top, _, bottom), products in rows:
                    top, bottom = math.floor(top), math.ceil(bottom)
                    band = (slice(top, bottom), slice(None))
                    if products is None:
                        # A note below the products is covered whole; a row above them shows.
                        self.assertEqual(covered[band][ink[band]].all(), after_products)
                        continue
                    after_products = True
                    tip = max(e.x1 for e in arrows if top <= e.y <= bottom)
                    self.assertFalse(covered[top:bottom, :tip + 1].any(),
                                     "the arrow and what is left of it show")
                    right = ink[top:bottom, tip + 2:]
                    self.assertTrue(right.any())
                    self.assertTrue(covered[top:bottom, tip + 2:][right].all(),
                                    "all right of the arrow is covered")
                # The words while covered: each row's start, up to its products.
                with open(os.path.join(MEDIA, "dib", f"{stem}.txt"), encoding="utf-8") as f:
                    whole = f.read().splitlines()
                self.assertTrue(words)
                for question, line in zip(words, whole):
                    self.assertTrue(line.startswith(question), (question, line))
                    self.assertNotIn("Products", question)

    def test_the_words_while_covered_say_each_rows_start_and_no_note_below_the_products(self):
        above = [{"text": "a sentence above"}]
        reaction = [{"smiles": "C"}, {"arrow": "\u2192", "above": "Cl_2"}, {"smiles": "CCl"}]
        note = [{"text": "a note on the product"}]
        self.assertEqual(products.question_words([above, reaction, note]),
                         [describe.row_words(above), describe.row_words(reaction[:2])])


def frame_of(rows, frame=None):
    """The elements, pixels and figures of one mechanism frame (the last by default)."""
    frames = 1 + max(max([row["frame"]] + [i.get("frame", 0) for i in row["items"]] +
                         [a.get("frame", 0) for a in row.get("arrows", [])]) for row in rows)
    fonts = text.Fonts()
    scenes, _ = layout.mechanism_frames(rows, frames, scene.CLIP_STYLE, fonts, {}, "test")
    k = frames - 1 if frame is None else frame
    indices = colours.quantise(render.render(scenes[k], k, scene.CLIP_STYLE))
    figures, problems = lint.measure(scenes[k], k, indices, scene.CLIP_STYLE, fonts)
    return scenes[k], figures, problems


class DrawingTest(unittest.TestCase):
    def test_a_short_bond_to_atom_arrow_draws_its_line(self):
        # The bond's electrons go to the Br: a target a few pixels from the start, drawn at
        # the smallest bond length allowed.
        style = scene.CLIP_STYLE
        saved = style.bond_max
        style.bond_max = int(lint.MIN_BOND)
        try:
            for substrate in ("[CH3:1][Br:2]", "[CH3:3][CH2:1][OH2+:2]", "[H:1][Cl:2]"):
                with self.subTest(substrate=substrate):
                    _, figures, problems = frame_of([{"frame": 1, "items": [
                        {"smiles": substrate, "frame": 0}],
                        "arrows": [{"from": {"bond": [1, 2]}, "to": {"atom": 2}}]}])
                    self.assertEqual(figures["bond"], lint.MIN_BOND)
                    self.assertGreaterEqual(figures["arrow"], lint.MIN_ARROW)
                    self.assertEqual(problems, [])
        finally:
            style.bond_max = saved

    def test_a_charge_beside_lone_pairs_does_not_touch_them(self):
        for ion in ("[Br-:1]", "[I-:1]", "[OH-:1]", "CC[O-:1]", "[OH3+:1]", "C[OH2+:1]",
                    "[NH2-:1]"):
            with self.subTest(ion=ion):
                elements, _, problems = frame_of([{"frame": 0, "items": [{"smiles": ion}]}])
                e = next(e for e in elements if isinstance(e, scene.SpeciesElement))
                spot = e.drawing.spots[e.drawing.maps[1]]
                charge = species.shifted(spot.charge_box, e.x, e.y)
                self.assertTrue(e.dots)
                for dot in e.dots:
                    self.assertGreaterEqual(layout.box_distance(charge, dot),
                                            scene.CLIP_STYLE.dot + 1, dot)
                self.assertEqual(problems, [])

    def test_lone_pairs_spread_clear_of_each_other_and_the_charge(self):
        # Three or four pairs once ran together into a row of dots beside the sign.
        dot = scene.CLIP_STYLE.dot
        for smiles in ("[Br-:1]", "[I-:1]", "[Na+].[I-:1]", "CC[O-:1]", "OS(=O)(=O)[O-:1]",
                       "[Cl:1]", "C[OH2+:1]"):
            with self.subTest(smiles=smiles):
                elements, _, problems = frame_of([{"frame": 0, "items": [{"smiles": smiles}]}])
                e = next(e for e in elements if isinstance(e, scene.SpeciesElement))
                spot = e.drawing.spots[e.drawing.maps[1]]
                charge = species.shifted(spot.charge_box, e.x, e.y)
                groups = e.electrons
                self.assertTrue(groups)
                for k, a in enumerate(groups):
                    for b in groups[k + 1:]:
                        gap = min(math.hypot(p[0] - q[0], p[1] - q[1]) for p in a for q in b)
                        self.assertGreaterEqual(gap, 4 * dot - 0.01, (a, b))  # a dot's width
                    if charge is not None:
                        for d in a:
                            self.assertGreaterEqual(layout.box_distance(charge, d), dot + 1, d)
                self.assertEqual(problems, [])
                # The lint sees two groups that do touch.
                e.electrons.append([(x + dot, y) for x, y in groups[0]])
                self.assertTrue(lint.crowded_electrons(e, scene.CLIP_STYLE))

    def test_a_plus_sits_in_the_middle_of_the_white_between_its_species(self):
        # Lone pairs reach out on one side only: the "+" keeps the same white on both.
        for left, right in (("[Br-:1]", "C[CH2:2][OH:3]"), ("CC[OH:1]", "[H:2]OS(=O)(=O)O"),
                            ("CC(C)(C)[OH:1]", "[I-:2]")):
            with self.subTest(left=left, right=right):
                rows = [{"frame": 0, "items": [{"smiles": left}, {"plus": True},
                                               {"smiles": right}]}]
                elements, _, problems = frame_of(rows)
                plus = next(e for e in elements if isinstance(e, scene.PlusElement))
                image = render.render(elements, 0, scene.CLIP_STYLE)
                x, y, half = round(plus.x) + 0.5, round(plus.y), round(plus.half)
                band = image[y - 16:y + 17].min(axis=2) < 200  # ink at the height of the "+"
                columns = band.any(axis=0)
                inked_left = [c for c in range(int(x - half - 1)) if columns[c]]
                inked_right = [c for c in range(int(x + half + 2), image.shape[1])
                               if columns[c]]
                white_left = x - half - (max(inked_left) + 1)
                white_right = min(inked_right) - (x + half)
                self.assertGreaterEqual(min(white_left, white_right), 3)
                self.assertLessEqual(abs(white_left - white_right), 2.5,
                                     (white_left, white_right))
                self.assertEqual(problems, [])

    def test_a_formula_is_measured_as_labels_are(self):
        # Text items had no figures, so a formula with tiny subscripts would have passed.
        for formula, measured in (("C_nH_{2n+2}", True), ("HSO_4^-", True),
                                  ("a sentence with H_2O", False)):
            with self.subTest(formula=formula):
                _, figures, _ = frame_of([{"frame": 0, "items": [{"text": formula}]}])
                if measured:
                    size = scene.CLIP_STYLE.font_max + 1
                    self.assertAlmostEqual(figures["label"], size, delta=1)
                    self.assertAlmostEqual(figures["script"], 0.7 * size, delta=1)
                else:
                    self.assertIsNone(figures["label"])

    def test_a_bond_to_a_condensed_label_ends_clear_of_its_subscripts(self):
        # The drawer lets the bond from CH3(CH2)5 meet the 5 unless the generator ends it.
        for smiles in ("*[CH2:2][OH:3] |$CH<sub>3</sub>(CH<sub>2</sub>)<sub>5</sub>;;$|",
                       "*[CH2:2][OH:3] |$CH<sub>3</sub>(CH<sub>2</sub>)<sub>11</sub>;;$|"):
            with self.subTest(smiles=smiles):
                item = {"smiles": smiles, "coords": {"2": [0, 0], "3": [1.3, 0.75]}}
                mol, maps = species.build_mol(item, "test")
                species.layout_2d(mol, item, maps)
                image, points, glyphs = species.draw_fragment(mol, 26, 16, 2)
                boxes = glyphs[0]
                tallest = max(b[3] - b[1] for b in boxes)
                script = max((b for b in boxes if b[3] - b[1] < 0.85 * tallest),
                             key=lambda b: b[2])  # the last subscript, next to the bond
                (ax, ay), (bx, by) = points[0], points[maps[2]]
                ink = []
                for k in range(201):
                    x, y = ax + (bx - ax) * k / 200, ay + (by - ay) * k / 200
                    inside_label = any(b[0] - 0.5 <= x <= b[2] + 0.5 and
                                       b[1] - 0.5 <= y <= b[3] + 0.5 for b in boxes)
                    near = layout.box_distance(script, (x, y)) <= species.SCRIPT_GAP - 0.5
                    if near and not inside_label:
                        ink.append(int(image[int(y), int(x)].min()))
                self.assertTrue(all(v >= 250 for v in ink), ink)
                self.assertTrue(ink, "the bond passes its subscript")
                self.assertLess(image[int(ay + 0.8 * (by - ay)), int(ax + 0.8 * (bx - ax))].min(),
                                128, "the bond itself is drawn")

    def test_a_back_side_attack_lines_up_across_the_row(self):
        # The nucleophile's atom, the carbon and the leaving group on one line, at 180 degrees,
        # whatever the heights of the two pictures.
        for nucleophile in ("N#[C-:1]", "[OH-:1]", "C[CH2:9][O-:1]"):
            with self.subTest(nucleophile=nucleophile):
                elements, _, problems = frame_of([{"frame": 1, "items": [
                    {"smiles": nucleophile, "frame": 0, "align": 1}, {"plus": True, "frame": 0},
                    {"smiles": "[H:5][C@@:2]([CH3:6])([CH2:7][CH3:8])[Br:3]", "frame": 0,
                     "align": 2, "coords": {"2": [0, 0], "3": [1.5, 0], "5": [-0.5, 1.41],
                                            "6": [-0.5, -1.41], "7": [-1.3, 0.75]}}],
                    "arrows": [{"from": {"pair": 1}, "to": {"atom": 2}},
                               {"from": {"bond": [2, 3]}, "to": {"atom": 3}}]}])
                spots = {n: e.spot_at(i) for e in elements if isinstance(e, scene.SpeciesElement)
                         for n, i in e.drawing.maps.items()}
                (nx, ny), (cx, cy), (lx, ly) = spots[1], spots[2], spots[3]
                self.assertLess(nx, cx)
                self.assertLess(cx, lx)
                self.assertAlmostEqual(ny, cy, delta=1)  # whole-pixel placement
                self.assertAlmostEqual(ly, cy, delta=1)
                self.assertEqual(problems, [])

    def test_rows_that_would_read_as_one_molecule_are_refused(self):
        polar = [{"smiles": "[Br-:1]"}, {"smiles": "C[OH2+:2]"}]
        radicals = [{"smiles": "[Cl:1]"}, {"smiles": "[CH3:2]"}]
        for items, radical, refused in ((polar, False, 'without a "\+"'),
                                        (radicals, False, 'without a "\+"'),
                                        (radicals, True, None)):
            with self.subTest(items=items, radical=radical):
                row = {"frame": 0, "items": items, "radical": radical}
                if refused:
                    with self.assertRaisesRegex(model.MediaError, refused):
                        frame_of([row])
                else:
                    frame_of([row])


if __name__ == "__main__":
    unittest.main()
