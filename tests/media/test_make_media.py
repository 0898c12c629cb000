#!/usr/bin/python3
"""Tests of tools/make-media and of the reaction data in media/reactions.

Usage: /usr/bin/python3 test_make_media.py [unittest options]
Debian's interpreter has RDKit, pycairo and NumPy, which the generator needs.
"""

import glob
import json
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
from rdkit import Chem  # noqa: E402
from rdkit.Chem import rdCIPLabeler  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "make-media")
DATA = os.path.join(ROOT, "media", "reactions")
TABLE = os.path.join(ROOT, "src", "resources", "ReactionTable.cpp")
# Two reactions with mechanisms: radical steps with fishhooks, and an ionic step with a
# transition state.
STEMS = ["an_frhal", "ha_sn2"]


sys.path.insert(0, os.path.join(ROOT, "tools"))
from kvrmedia import model, species  # noqa: E402


def compiled_table():
    """(stem, frames) of each reaction row of the compiled-in table, read from its source:
    adjacent string literals make one row, commas separate rows."""
    with open(TABLE, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("{", text.index("kRows")) + 1:text.index("};")]
    rows, row = [], []
    for literal, comma in re.findall(r'"((?:[^"\\]|\\.)*)"|(,)|//[^\n]*', body):
        if comma:
            rows.append("".join(row))
            row = []
        else:
            row.append(literal)
    table = []
    for row in rows:
        fields = row.split(";")
        if row and not row.startswith(":") and fields[1] != "end":
            table.append((fields[1], int(fields[2])))
    return table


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


class GeneratedFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.out = os.path.join(cls.folder.name, "out")
        subprocess.run([sys.executable, TOOL, "--out", cls.out] + STEMS, check=True)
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

    def test_same_input_gives_the_same_bytes(self):
        again = os.path.join(self.folder.name, "again")
        subprocess.run([sys.executable, TOOL, "--out", again, STEMS[1]], check=True)
        for kind in ("dib", "avi"):
            with open(os.path.join(again, kind, f"{STEMS[1]}.{kind}"), "rb") as f:
                self.assertEqual(f.read(), self.read(kind, STEMS[1]), kind)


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


if __name__ == "__main__":
    unittest.main()
