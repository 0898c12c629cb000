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
from kvrmedia import (arrows, colours, describe, layout, lint, model, products,  # noqa: E402
                      render, scene, species, text)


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
                    self.assertEqual({key: f[key] for key in lint.COUNTS},
                                     dict.fromkeys(lint.COUNTS, 0))
                    self.assertEqual(f["problems"], [])


def hill_formula_without_a_common_one(token):
    """Whether a formula is in Hill order (C, then H, then the rest by symbol, as RDKit
    writes it) where chemists write it otherwise: C2H6O for CH3CH2OH, H2O4S, Br3P, HBrMgO,
    H4Al−. Hill order is the common one for a hydrocarbon, a CnHmX with one halogen, alkali
    metal or D, and where it happens to be the usual order without carbon (HBr, AlH3)."""
    elements = re.findall(r"([A-Z][a-z]?)\d*", token)
    if len(elements) < 2 or len(set(elements)) != len(elements):
        return False  # one element, or a condensed formula (CH3CH2OH)
    if any(e not in describe.ELECTRONEGATIVITY and e != "D" for e in elements):
        return False  # not a formula of these reactions' elements ("RX")
    lead = [e for e in ("C", "H") if e in elements]
    if elements != lead + sorted(e for e in elements if e not in lead):
        return False
    others = [e for e in elements if e not in ("C", "H")]
    if "C" in elements:
        return len(others) > 1 or any(e not in ("F", "Cl", "Br", "I", "D", "Li", "Na", "K")
                                      for e in others)
    # Without carbon chemists write the less electronegative element first (AlH4−, PBr3,
    # SOCl2), the H of an acid before the rest (HBr, D2O, HCrO3−).

    def by_electronegativity(symbols):
        return sorted(symbols, key=lambda e: describe.ELECTRONEGATIVITY["H" if e == "D" else e])

    rest = elements[1:]
    acid = elements[0] in ("H", "D") and any(e in ("O", "S", "F", "Cl", "Br", "I")
                                             for e in rest)
    return elements != by_electronegativity(elements) and not (
        acid and rest == by_electronegativity(rest))


FORMULA = re.compile(r"(?<![\w(])(?:[A-Z][a-z]?\d*){2,}[+\u2212-]?(?![\w(])")


def authored_texts(data):
    """The reaction's own texts, as the words write them: captions, notes, reagents and text
    items, which its author wrote (ClCrO3−, Cu–ZnO–Al2O3) and the checks of generated words
    leave alone."""
    rows = list(data["overall"]) + [row["items"] for row in data.get("mechanism") or []]
    texts = [row["caption"] for row in data.get("mechanism") or [] if row.get("caption")]
    for items in rows:
        for item in items:
            texts += [item[key] for key in ("note", "text") if key in item]
            texts += describe.reagent_words(item) if "arrow" in item else []
    return sorted({describe.plain(t) for t in texts}, key=len, reverse=True)


def reaction_species(data):
    """(item, on the starting side) of every species drawn: left of its row's first
    reaction arrow (or in a row without one), or what an arrow leads to."""
    rows = list(data["overall"]) + [row["items"] for row in data.get("mechanism") or []]
    for items in rows:
        starting = True
        for item in items:
            if "arrow" in item:
                starting = False
            elif "smiles" in item:
                yield item, starting


class WordsTest(unittest.TestCase):
    """The words the build wrote beside every picture (build/media/*/<stem>.txt), as a
    screen reader says them: chemistry a student can follow, not formulas of a program."""

    @classmethod
    def setUpClass(cls):
        cls.words = {}
        for stem, frames in compiled_table():
            with open(os.path.join(DATA, f"{stem}.json"), encoding="utf-8") as f:
                data = json.load(f)
            with open(os.path.join(MEDIA, "dib", f"{stem}.txt"), encoding="utf-8") as f:
                drawing = f.read().splitlines()
            with open(os.path.join(MEDIA, "avi", f"{stem}.txt"), encoding="utf-8") as f:
                clip = f.read().splitlines()
            cls.words[stem] = (data, drawing, clip)

    def test_no_formula_is_in_hill_order_where_a_common_one_exists(self):
        for stem, (data, drawing, clip) in self.words.items():
            authored = authored_texts(data)
            for line in drawing + clip:
                with self.subTest(stem=stem, line=line):
                    for written in authored:
                        line = line.replace(written, "")
                    self.assertEqual([t for t in FORMULA.findall(line)
                                      if hill_formula_without_a_common_one(t)], [])

    def test_the_hill_order_check_sees_the_old_faults(self):
        for token, hill in (("H2O4S", True), ("Br3P", True), ("Cl2OS", True), ("H3O3P", True),
                            ("HBrMgO", True), ("H4Al\u2212", True), ("C2H6O", True),
                            ("C4H9BrMg", True), ("H2SO4", False), ("PBr3", False),
                            ("SOCl2", False), ("C4H9Br", False), ("C5H10", False),
                            ("HBr", False), ("H3O+", False), ("C4H9D", False),
                            ("AlH4\u2212", False), ("AlH3", False), ("D2O", False),
                            ("HOMgBr", False), ("HCrO3\u2212", False),
                            ("CH3CH2OH", False)):
            with self.subTest(token=token):
                self.assertEqual(hill_formula_without_a_common_one(token), hill)

    def test_a_deuterated_species_is_said_with_its_deuterium(self):
        checked = 0
        for stem, (data, drawing, _) in self.words.items():
            for item, _ in reaction_species(data):
                if any(a.GetIsotope() == 2 for a in species.parse_smiles(item["smiles"])
                       .GetAtoms()):
                    words = describe.species_words(item, {})
                    self.assertRegex(words, r"deuter|\bD|D\d|[A-Z]D", f"{stem}: {item}")
                    checked += 1
            for row, line in zip(data["overall"], drawing):
                if any("[2H]" in item.get("smiles", "") for item in row):
                    self.assertRegex(line, r"deuter|\bD2O|DO", stem)
        self.assertGreater(checked, 0)

    def test_frame_0_names_the_question_and_no_product(self):
        for stem, (data, _, clip) in self.words.items():
            with self.subTest(stem=stem):
                said = {starting: set() for starting in (True, False)}
                for item, starting in reaction_species(data):
                    if not item.get("ts"):
                        said[starting].add(describe.species_words(item, {}))
                first = clip[0]
                self.assertTrue(first.startswith("Starting materials: "), first)
                self.assertNotRegex(first, "Products|Transition state|In equilibrium")
                for product in said[False] - said[True]:
                    self.assertNotRegex(first, rf"(?<![\w-]){re.escape(product)}(?![\w-])")

    def test_every_later_frame_says_what_it_adds(self):
        for stem, (data, _, clip) in self.words.items():
            captions = {describe.sentence(describe.plain(row["caption"]))
                        for row in data.get("mechanism") or [] if row.get("caption")}
            with self.subTest(stem=stem):
                for k, (before, line) in enumerate(zip(clip, clip[1:]), 1):
                    self.assertNotEqual(line, before, f"frame {k} repeats frame {k - 1}")
                    if data.get("mechanism"):
                        self.assertNotIn(line, captions, f"frame {k} is only its caption")

    def test_a_temperature_keeps_its_degree_sign_and_a_class_of_carbon_is_a_word(self):
        for stem, (_, drawing, clip) in self.words.items():
            for line in drawing + clip:
                with self.subTest(stem=stem, line=line):
                    self.assertNotRegex(line, r"\d C\b", "a temperature read as carbon")
                    self.assertNotRegex(line, r"\d°", "2° is read as degrees")
                    self.assertEqual(line.count("°"), line.count(" °C"))


class DescribeTest(unittest.TestCase):
    """How describe says species, arrows and frames, on small fixtures."""

    def test_a_species_is_said_by_name_else_as_a_condensed_formula(self):
        for item, words in (
                ({"smiles": "O=S(=O)(O)O"}, "sulfuric acid"),
                ({"smiles": "[2H][Al-]([2H])([2H])[2H].[Li+]"}, "lithium aluminium deuteride"),
                ({"smiles": "CCCC[2H]"}, "1-deuteriobutane"),
                ({"smiles": "[2H]O[Mg]Br"}, "DOMgBr"),
                ({"smiles": "CC[C@@H](C)Br", "note": "(R)"}, "(R)-2-bromobutane"),
                ({"smiles": "CC[C@@H](C)Br", "note": "(R)-2-bromobutane"}, "(R)-2-bromobutane"),
                ({"smiles": "N#C[C@@]([H])(C)CC", "note": "(S): configuration inverted"},
                 "(S)-2-methylbutanenitrile: configuration inverted"),
                ({"smiles": "CC=C(C)C", "note": "major"}, "2-methyl-2-butene (major)"),
                ({"smiles": "C=C(C)CC", "note": "minor"}, "2-methyl-1-butene (minor)"),
                ({"smiles": "CCC(C)O", "coef": "3"}, "3 × 2-butanol"),
                ({"smiles": "CCO", "coef": "2"}, "2 ethanol"),
                ({"smiles": "CC[O-]", "name": "the base"}, "the base"),
                ({"smiles": "[AlH3].[Li+]"}, "AlH3 and lithium ion"),
                # Not in the names table: formulas as chemists write them.
                ({"smiles": "CCCO"}, "CH3CH2CH2OH"),
                ({"smiles": "[2H]CC[O-]"}, "CH2DCH2O\u2212"),
                ({"smiles": "CC[N+](C)(C)[O-]"}, "CH3CH2N+(CH3)(CH3)O\u2212"),
                ({"smiles": "*[CH2]O |$CH<sub>3</sub>(CH<sub>2</sub>)<sub>3</sub>;;$|"},
                 "CH3(CH2)3CH2OH"),
                ({"smiles": "OP(O)O"}, "H3PO3"),
                ({"smiles": "[BH4-]"}, "BH4\u2212"),
                ({"smiles": "BrP(Br)(Br)(Br)Br"}, "PBr5")):
            with self.subTest(item=item):
                self.assertEqual(describe.species_words(item), words)

    def test_the_names_table_names_species_of_the_reactions_by_canonical_keys(self):
        used = set()
        for path in glob.glob(os.path.join(DATA, "*.json")):
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
            for item, _ in reaction_species(data):
                mol = species.parse_smiles(item["smiles"])
                used.add(describe.name_key(mol))
                used.update(describe.name_key(p) for p in describe.pieces_of(mol))
        for key, name in describe.NAMES.items():
            with self.subTest(key=key, name=name):
                mol = species.parse_smiles(key)
                self.assertEqual(describe.name_key(mol), key, "not canonical: never found")
                self.assertIn(key, used, "no reaction draws it")
                charge = sum(a.GetFormalCharge() for a in mol.GetAtoms())
                signs = re.findall(r"[+\u2212]$|[+\u2212](?= )", name)
                if signs:
                    self.assertEqual(charge > 0, signs[-1] == "+")
                elif re.search(r"\bion\b|cation|^protonated ", name):
                    self.assertNotEqual(charge, 0)
                    if re.search(r"cation|^protonated ", name):
                        self.assertGreater(charge, 0)
                else:
                    self.assertEqual(charge, 0, "a neutral name for an ion")
                self.assertEqual(any(a.GetIsotope() == 2 for a in mol.GetAtoms()),
                                 bool(re.search(r"deuter|D\d|D[A-Z]", name)))
                self.assertEqual(any(a.GetNumRadicalElectrons() and
                                     not colours.is_metal(a.GetAtomicNum())
                                     for a in mol.GetAtoms()), "radical" in name)

    def test_a_species_with_a_ring_is_said_by_its_name(self):
        # A condensed formula cannot say a ring: OH(CH(CH2CH2CH2CH2)CH2) for cyclohexanol.
        for path in glob.glob(os.path.join(DATA, "*.json")):
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
            for item, _ in reaction_species(data):
                mol = species.parse_smiles(item["smiles"])
                if item.get("ts") or "name" in item or describe.name_key(mol) in describe.NAMES:
                    continue
                for piece in describe.pieces_of(mol):
                    Chem.FastFindRings(piece)
                    if piece.GetRingInfo().NumRings():
                        self.assertTrue(describe.name_key(piece) in describe.NAMES,
                                        f"{data['stem']}: name {describe.name_key(piece)} "
                                        "in media/names.json")

    def test_a_transition_state_is_said_by_the_bonds_that_form_and_break(self):
        row = {"frame": 1, "items": [
            {"smiles": "N#[C-:1]", "frame": 0}, {"plus": True, "frame": 0},
            {"smiles": "C[CH2:2][Br:3]", "frame": 0}, {"arrow": "→"},
            {"smiles": "N#[C:1].[CH2:2]C.[Br:3]", "ts": True, "partial": [[1, 2], [2, 3]]}]}
        shift = {"frame": 1, "items": [
            {"smiles": "[CH3:5][C:2]([CH3:6])([CH3:3])[CH2:1][OH2+:4]", "frame": 0},
            {"arrow": "→"},
            {"smiles": "[CH3:5][C:2]([CH3:6])[CH2:1].[CH3:3].[OH2:4]", "ts": True,
             "partial": [[3, 2], [3, 1], [1, 4]]}]}
        e2 = {"frame": 1, "items": [
            {"smiles": "C[O-:1]", "frame": 0}, {"plus": True, "frame": 0},
            {"smiles": "[Br:5][CH2:3][CH2:4][H:2]", "frame": 0}, {"arrow": "→"},
            {"smiles": "C[O:1].[H:2].[CH2:3][CH2:4].[Br:5]", "ts": True,
             "partial": [[1, 2], [2, 4], [3, 5]], "partial_pi": [[3, 4]]}]}
        for row, words in ((row, "Transition state: C–C bond forming as C–Br bond breaks."),
                           (shift, "Transition state: CH3 shifting to the CH2 bearing O+ as "
                                   "C–O bond breaks."),
                           (e2, "Transition state: O–H and C=C bonds forming as C–H and "
                                "C–Br bonds break.")):
            with self.subTest(words=words):
                self.assertEqual(describe.frame_additions(row, 1, "test"), [words])

    def test_a_curved_arrow_is_said_from_where_to_where(self):
        row = {"frame": 1, "items": [
            {"smiles": "CC[OH:3]", "frame": 0}, {"plus": True, "frame": 0},
            {"smiles": "[H:1][Br:2]", "frame": 0}, {"plus": True, "frame": 0},
            {"smiles": "[Cl:4]", "frame": 0}, {"plus": True, "frame": 0},
            {"smiles": "[CH3:5][CH:6]([H:8])[CH2+:7]", "frame": 0}]}
        for arrow, words in (
                ({"from": {"pair": 3}, "to": {"atom": 1}},
                 "Arrow from a lone pair on the O in ethanol to the H in HBr."),
                ({"from": {"bond": [1, 2]}, "to": {"atom": 2}},
                 "Arrow from the H–Br bond in HBr to the Br."),
                ({"from": {"electron": 4}, "to": {"between": [4, 1]}, "kind": "single"},
                 "Fishhook arrow from the single electron on chlorine radical to between it "
                 "and the H in HBr, forming an H–Cl bond."),
                ({"from": {"bond": [6, 8]}, "to": {"bond": [6, 7]}},
                 "Arrow from the C–H bond in CH3CH2CH2+ to the C–C bond, making it C=C."),
                ({"from": {"pair": 3}, "to": {"atom": 7}},
                 "Arrow from a lone pair on the O in ethanol to the C+ in CH3CH2CH2+.")):
            with self.subTest(words=words):
                found = describe.frame_additions(dict(row, arrows=[arrow]), 1, "test")
                self.assertEqual(found, [words])

    def test_each_frame_says_its_step_and_what_it_adds_and_frame_0_only_the_question(self):
        data = {"stem": "test", "frames": 4, "mechanism": [
            {"caption": "Na in the dry alcohol; H_2 bubbles off", "frame": 1, "items": [
                {"smiles": "CCO", "frame": 0}, {"plus": True, "frame": 0},
                {"smiles": "[Na]", "frame": 0}, {"arrow": "→", "above": "25 °C", "frame": 0},
                {"smiles": "CC[O-].[Na+]"}, {"plus": True, "frame": 2},
                {"smiles": "[H][H]", "coef": "½", "frame": 2}]},
            {"frame": 3, "items": [{"arrow": "⇌"}, {"smiles": "CCO"}]}]}
        self.assertEqual(describe.clip_text(data).splitlines(), [
            "Starting materials: ethanol, sodium. Reagents: 25 °C.",
            "Na in the dry alcohol; H2 bubbles off. Products: sodium ethoxide.",
            "Na in the dry alcohol; H2 bubbles off. Products: ½ H2.",
            "Na in the dry alcohol; H2 bubbles off. In equilibrium with: ethanol."])

    def test_plain_text_reads_charges_as_minus_and_classes_of_carbon_as_words(self):
        for markup, said in (("SO_4^{2-}", "SO42\u2212"), ("CN^-", "CN\u2212"),
                             ("a secondary (2°) carbocation", "a secondary carbocation"),
                             ("a 3° C would ionize", "a tertiary C would ionize"),
                             ("250 °C, 50–100 atm", "250 °C, 50–100 atm"),
                             ("CH<sub>3</sub>(CH<sub>2</sub>)<sub>5</sub>", "CH3(CH2)5")):
            with self.subTest(markup=markup):
                self.assertEqual(describe.plain(markup), said)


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
                for (_, top, _, bottom), row_products in rows:
                    top, bottom = math.floor(top), math.ceil(bottom)
                    band = (slice(top, bottom), slice(None))
                    if row_products is None:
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

    def test_named_wedges_draw_the_smiles_configuration_or_are_refused(self):
        # (S)-3-bromo-3-methylhexane with Br in the plane and the propyl and ethyl groups in
        # front of and behind it, and the planar cation that has no stereocentre at all.
        bromide = {"smiles": "[CH3:13][CH2:12][CH2:11][C@:10]([Br:2])([CH3:16])[CH2:14][CH3:15]",
                   "coords": {"10": [0, 0], "2": [1.5, 0], "16": [-0.5, -1.41],
                              "11": [-1.2, 0.9], "14": [-0.3, 1.47]}}
        cation = {"smiles": "[CH3:13][CH2:12][CH2:11][C+:10]([CH3:16])[CH2:14][CH3:15]",
                  "coords": {"10": [0, 0], "16": [0, -1.5], "11": [-1.15, 0.96],
                             "14": [1.15, 0.96]}}
        for item, wedge, dash, refused in (
                (bromide, [[10, 14]], [[10, 11]], None),
                (bromide, [[10, 11]], [[10, 14]], "at atom 10 draw R configuration, the SMILES "
                                                  "says S"),
                (bromide, [[10, 14]], [], None),
                (cation, [[10, 14]], [[10, 11]], None),
                (cation, [[10, 2]], [], "no atom has map number 2")):
            with self.subTest(smiles=item["smiles"], wedge=wedge, hash=dash):
                named = dict(item, wedge=wedge, hash=dash)
                if refused:
                    with self.assertRaisesRegex(model.MediaError, refused):
                        species.draw_species(named, 26, 16, 2, "test")
                    continue
                drawn = []
                real = species.new_drawer

                class Watched:
                    def __init__(self, drawer):
                        self.drawer = drawer

                    def DrawMolecule(self, mol, *args, **kwargs):
                        drawn.append(mol)
                        return self.drawer.DrawMolecule(mol, *args, **kwargs)

                    def __getattr__(self, name):
                        return getattr(self.drawer, name)

                species.new_drawer = lambda *args, **kwargs: Watched(real(*args, **kwargs))
                try:
                    species.draw_species(named, 26, 16, 2, "test")
                finally:
                    species.new_drawer = real
                centre = [a.GetIdx() for a in Chem.MolFromSmiles(item["smiles"]).GetAtoms()
                          if a.GetAtomMapNum() == 10][0]
                for mol in drawn:
                    dirs = sorted((b.GetBeginAtomIdx(), str(b.GetBondDir()))
                                  for b in mol.GetBonds() if b.GetBondDir() != Chem.BondDir.NONE)
                    self.assertEqual(dirs, sorted([(centre, "BEGINWEDGE")] * len(wedge) +
                                                  [(centre, "BEGINDASH")] * len(dash)))
                    # The drawer adds no wedge of its own where the data names them.
                    self.assertEqual(str(mol.GetAtomWithIdx(centre).GetChiralTag()),
                                     "CHI_UNSPECIFIED")

    def test_a_row_may_go_on_from_the_product_above_without_drawing_it_again(self):
        first = {"frame": 1, "items": [{"smiles": "CC[Br:1]", "frame": 0}, {"arrow": "→"},
                                       {"smiles": "CC[OH:1]"}]}
        for repeat, drawn in ((True, 4), (False, 3)):
            with self.subTest(repeat=repeat):
                following = {"frame": 2, "repeat": repeat,
                             "items": [{"arrow": "→"}, {"smiles": "CC=O"}]}
                elements, _, problems = frame_of([first, following])
                self.assertEqual(sum(isinstance(e, scene.SpeciesElement) for e in elements),
                                 drawn)
                self.assertEqual(problems, [])

    def test_rows_that_would_read_as_one_molecule_are_refused(self):
        polar = [{"smiles": "[Br-:1]"}, {"smiles": "C[OH2+:2]"}]
        radicals = [{"smiles": "[Cl:1]"}, {"smiles": "[CH3:2]"}]
        apart = [radicals[0], {"plus": True}, radicals[1]]
        for items, radical, refused in ((polar, False, r'without a "\+"'),
                                        (radicals, False, r'without a "\+"'),
                                        (radicals, True, r'without a "\+"'),
                                        (apart, True, None)):
            with self.subTest(items=items, radical=radical):
                row = {"frame": 0, "items": items, "radical": radical}
                if refused:
                    with self.assertRaisesRegex(model.MediaError, refused):
                        frame_of([row])
                else:
                    frame_of([row])


def curve_through(start, via, end, steps=40):
    """Points of the quadratic curve from start to end that passes `via` halfway."""
    cx, cy = 2 * via[0] - (start[0] + end[0]) / 2, 2 * via[1] - (start[1] + end[1]) / 2
    return [((1 - t) ** 2 * start[0] + 2 * t * (1 - t) * cx + t * t * end[0],
             (1 - t) ** 2 * start[1] + 2 * t * (1 - t) * cy + t * t * end[1])
            for t in (k / steps for k in range(steps + 1))]


class LintTest(unittest.TestCase):
    """Small scenes that break one rule each: the lint names the fault and its elements."""

    def scene(self, items):
        """A one-row frame without arrows, and its species elements by map number."""
        self.fonts = text.Fonts()
        scenes, _ = layout.mechanism_frames([{"frame": 0, "items": items}], 1,
                                            scene.CLIP_STYLE, self.fonts, {}, "test")
        atoms = {n: (e, i) for e in scenes[0] if isinstance(e, scene.SpeciesElement)
                 for n, i in e.drawing.maps.items()}
        return list(scenes[0]), atoms

    def problems(self, elements):
        indices = colours.quantise(render.render(elements, 0, scene.CLIP_STYLE))
        _, problems = lint.measure(elements, 0, indices, scene.CLIP_STYLE, self.fonts)
        return problems

    def test_each_broken_rule_is_refused_with_its_message(self):
        def through_own_minus(elements, atoms):
            # Bromide's pair to the carbon, the line drawn over bromide's own minus.
            br, i = atoms[1]
            c, j = atoms[2]
            spot = br.drawing.spots[i]
            charge = species.shifted(spot.charge_box, br.x, br.y)
            start = br.electrons[0][0]
            via = ((charge[0] + charge[2]) / 2, (charge[1] + charge[3]) / 2)
            end = c.spot_at(j)
            return [scene.CurvedArrowElement(0, curve_through(start, via, (end[0] - 6, end[1])),
                                             False, ("pair", br, i, 0), ("atom", c, j))]

        def under_the_plus(elements, atoms):
            # Bromide's pair to the carbon, passing the "+"'s lower arm with one pixel of
            # white between: its faint edge fills that pixel.
            br, i = atoms[1]
            c, j = atoms[2]
            plus = next(e for e in elements if isinstance(e, scene.PlusElement))
            via = (round(plus.x) + 0.5, round(plus.y) + 0.5 + round(plus.half) + 2.5)
            end = c.spot_at(j)
            return [scene.CurvedArrowElement(
                0, curve_through(br.electrons[0][0], via, (end[0] - 6, end[1])), False,
                ("pair", br, i, 0), ("atom", c, j))]

        def on_the_wedge(elements, atoms):
            # Aimed at the carbon, the head lies on the hashed C-H bond beside it.
            c, j = atoms[2]
            h, k = atoms[5]
            (cx, cy), (hx, hy) = c.spot_at(j), h.spot_at(k)
            tip = ((cx + hx) / 2, (cy + hy) / 2)
            start = (tip[0] - 60, tip[1] - 10)
            return [scene.CurvedArrowElement(0, curve_through(start, (tip[0] - 30, tip[1] - 30),
                                                              tip), False, None, ("atom", c, j))]

        def along_the_wedge(elements, atoms):
            # At the carbon, clear of its bonds' ink, but come in 20 degrees off the hashed
            # C-H bond: it reads as aimed at that bond.
            c, j = atoms[2]
            h, k = atoms[5]
            (cx, cy), (hx, hy) = c.spot_at(j), h.spot_at(k)
            back = math.atan2(hy - cy, hx - cx) - math.radians(20)
            ux, uy = math.cos(back), math.sin(back)
            tip = (cx + 8 * ux, cy + 8 * uy)
            via = (cx + 40 * ux - 12 * uy, cy + 40 * uy + 12 * ux)
            start = (cx + 70 * ux, cy + 70 * uy)
            return [scene.CurvedArrowElement(0, curve_through(start, via, tip), False, None,
                                             ("atom", c, j))]

        def over_a_neighbour_bond(elements, atoms):
            # The C-H pair to the C-C bond round the other side of the carbon, across its
            # C-CH3 bond: it reads as starting from that bond.
            c, j = atoms[2]
            cx, cy = c.spot_at(j)
            (hx, hy), (mx, my), (ex, ey) = (c.spot_at(atoms[n][1]) for n in (5, 6, 7))
            start, end = ((cx + hx) / 2, (cy + hy) / 2), ((cx + ex) / 2, (cy + ey) / 2)
            via = (cx + 0.6 * (mx - cx), cy + 0.6 * (my - cy))
            return [scene.CurvedArrowElement(0, curve_through(start, via, end), False,
                                             ("bond", c, (atoms[5][1], j)),
                                             ("bond", c, (j, atoms[7][1])))]

        def delta_on_a_bond(elements, atoms):
            c, j = atoms[2]
            o, k = atoms[3]
            (cx, cy), (ox, oy) = c.spot_at(j), o.spot_at(k)
            size = 13
            width = self.fonts.width("δ+", size)
            c.notes.append(("δ+", (cx + ox) / 2 - width / 2, (cy + oy) / 2 + 0.35 * size,
                            size))
            return []

        def small_loop(elements, atoms):
            # The C-Br pair to Br as a loop of 12 px.
            c, j = atoms[2]
            br, k = atoms[3]
            (cx, cy), (bx, by) = c.spot_at(j), br.spot_at(k)
            mx, my = (cx + bx) / 2, (cy + by) / 2
            points = curve_through((mx - 4, my - 3), (mx + 1, my - 13), (mx + 6, my - 5))
            return [scene.CurvedArrowElement(0, points, False, ("bond", c, (j, k)),
                                             ("atom", br, k))]

        def hook_under_the_label(elements, atoms):
            # The C-Br pair to Br as a hook of 20 px: a loop big enough elsewhere, but a
            # bond's electrons to its own atom curl up among that atom's bonds.
            c, j = atoms[2]
            br, k = atoms[3]
            (cx, cy), (bx, by) = c.spot_at(j), br.spot_at(k)
            mx, my = (cx + bx) / 2, (cy + by) / 2
            points = curve_through((mx - 6, my - 3), (mx + 1, my - 22), (mx + 7, my - 8))
            return [scene.CurvedArrowElement(0, points, False, ("bond", c, (j, k)),
                                             ("atom", br, k))]

        def pair_by_another_label(elements, atoms):
            # A lone pair of Br drawn just over the H label: it reads as on H.
            br, k = atoms[3]
            h, i = atoms[5]
            top = species.shifted(h.drawing.spots[i].box, h.x, h.y)[1]
            x = h.spot_at(i)[0]
            br.electrons.append([(x - 3, top - 4), (x + 3, top - 4)])
            br.electron_atoms.append(k)
            return []

        def pair_by_the_minus(elements, atoms):
            # A lone pair of bromide 2 px right of its minus sign.
            br, k = atoms[1]
            charge = species.shifted(br.drawing.spots[k].charge_box, br.x, br.y)
            x, y = charge[2] + 2 + scene.CLIP_STYLE.dot, (charge[1] + charge[3]) / 2
            br.electrons = [[(x, y - 3), (x, y + 3)]]
            br.electron_atoms = [k]
            return []

        def thin_barb(elements, atoms):
            # A fishhook of the usual size whose barb stands 3 px off its line.
            c, j = atoms[2]
            br, k = atoms[3]
            (cx, cy), (bx, by) = c.spot_at(j), br.spot_at(k)
            points = curve_through(((cx + bx) / 2, cy - 3), ((cx + bx) / 2 + 8, cy - 26),
                                   (bx + 1, by - 12))
            arrows.FISHHOOK_BARB = 3.0
            return [scene.CurvedArrowElement(0, points, True, ("bond", c, (j, k)),
                                             ("atom", br, k))]

        substrate = {"smiles": "[H:5][C@@:2]([CH3:6])([CH2:7][CH3:8])[Br:3]",
                     "coords": {"2": [0, 0], "3": [1.5, 0], "5": [-0.5, 1.41],
                                "6": [-0.63, -1.36], "7": [0.51, -1.41]}}
        cases = [
            ("an arrow through its own species' minus",
             [{"smiles": "[Br-:1]"}, {"plus": True}, {"smiles": "C[CH2:2]Cl"}],
             through_own_minus,
             r"^curved arrow from the lone pair of Br of \[Br-:1\] to C of C\[CH2:2\]Cl "
             r"crosses charge of Br of \[Br-:1\]$"),
            ("an arrow by a \"+\" with one pixel of white",
             [{"smiles": "[Br-:1]"}, {"plus": True}, {"smiles": "C[CH2:2]Cl"}],
             under_the_plus,
             r"^curved arrow from the lone pair of Br of \[Br-:1\] to C of C\[CH2:2\]Cl "
             r"crosses \"\+\"$"),
            ("a head on a wedge next to its target atom", [substrate], on_the_wedge,
             r"^head of curved arrow to C of .* lands on bond (C–H|H–C) of "),
            ("a head along a bond at its target carbon", [substrate], along_the_wedge,
             r"^head of curved arrow to C of .* lies along bond (C–H|H–C) of .* \(\d+ degrees "),
            ("an arrow over another bond of its carbon", [substrate], over_a_neighbour_bond,
             r"^curved arrow from bond (C–H|H–C) of .* crosses bond C–C of "),
            ("a delta on a bond line", [{"smiles": "C[CH2:2][OH:3]"}], delta_on_a_bond,
             r"^note \"δ\+\" of C\[CH2:2\]\[OH:3\] touches bond C–O of "),
            ("a 12 px loop", [substrate], small_loop,
             r"^curved arrow from bond C–Br of .* to Br of .* is a loop of 1[0-7] x 1[0-7] px$"),
            ("a 20 px hook from a bond to its own atom", [substrate], hook_under_the_label,
             r"^curved arrow from bond C–Br of .* to Br of .* is a loop of "
             r"1\d x (19|2[0-3]) px$"),
            ("a lone pair nearer another atom's letters", [substrate], pair_by_another_label,
             r"^electrons at .* of .* read as on H, not Br$"),
            ("a lone pair hard by a charge", [{"smiles": "[Br-:1]"}], pair_by_the_minus,
             r"^electrons at .* of \[Br-:1\] crowd a charge$"),
            ("a 3 px fishhook barb", [substrate], thin_barb,
             r"^curved arrow from bond C–Br of .* to Br of .* has a barb of [23]\.\d px$"),
        ]
        barb = arrows.FISHHOOK_BARB
        for name, items, broken, message in cases:
            with self.subTest(name):
                elements, atoms = self.scene(items)
                self.assertEqual(self.problems(elements), [], "the scene itself is clean")
                try:
                    found = self.problems(elements + broken(elements, atoms))
                finally:
                    arrows.FISHHOOK_BARB = barb
                self.assertTrue(any(re.search(message, p) for p in found), found)

    def test_the_generators_own_arrows_in_those_scenes_pass(self):
        # The same faults, left to the generator: it routes round them.
        rows = [
            {"frame": 1, "items": [{"smiles": "[Br-:1]", "frame": 0}, {"plus": True, "frame": 0},
                                   {"smiles": "C[CH2:2]Cl", "frame": 0}],
             "arrows": [{"from": {"pair": 1}, "to": {"atom": 2}}]},
            {"frame": 1, "items": [{"smiles": "[H:5][C@@:2]([CH3:6])([CH2:7][CH3:8])[Br:3]",
                                    "frame": 0,
                                    "coords": {"2": [0, 0], "3": [1.5, 0], "5": [-0.5, 1.41],
                                               "6": [-0.63, -1.36], "7": [0.51, -1.41]}}],
             "arrows": [{"from": {"bond": [2, 3]}, "to": {"atom": 3}, "kind": "single"}]},
        ]
        for row in rows:
            with self.subTest(row=row["items"][0]["smiles"]):
                _, _, problems = frame_of([row])
                self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main()
