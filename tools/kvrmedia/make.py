"""The generator's command line: every reaction's drawing and clip written to a folder."""

import argparse
import os
import pathlib
import sys

from rdkit import RDLogger

from .bitmaps import avi_bytes, bmp_bytes
from .colours import make_palette, quantise
from .layout import mechanism_scene, overall_scene
from .model import DATA_FOLDER, MediaError, load_reaction, read_reaction_table
from .render import render, write_png
from .scene import CLIP_STYLE, DRAWING_STYLE
from .text import FONT_FILE, Fonts


# The program can show a drawing in black and white (every colour but white as black): the
# faintest edge tints stay white there, so that glyphs keep their shape.
DRAWING_FAINTEST = 3


def drawing_indices(data, fonts, cache):
    elements = overall_scene(data["overall"], DRAWING_STYLE, fonts, cache,
                             f"{data['stem']} drawing")
    return quantise(render(elements, 0, DRAWING_STYLE), faintest=DRAWING_FAINTEST)


def clip_indices(data, fonts, cache):
    where = f"{data['stem']} clip"
    if data.get("mechanism"):
        elements = mechanism_scene(data["mechanism"], CLIP_STYLE, fonts, cache, where)
        return [quantise(render(elements, k, CLIP_STYLE))
                for k in range(data["frames"])]
    elements = overall_scene(data["overall"], CLIP_STYLE, fonts, cache, where)
    single = quantise(render(elements, 0, CLIP_STYLE))
    return [single] * data["frames"]


def write_file(path, data):
    temporary = path.with_name(path.name + ".tmp")
    temporary.write_bytes(data)
    os.replace(temporary, path)


def make(stems, out, preview=None):
    if not os.path.exists(FONT_FILE):
        raise MediaError(f"{FONT_FILE} is missing (Debian package fonts-dejavu-core)")
    table = dict(read_reaction_table())
    for stem in stems:
        if stem not in table:
            raise MediaError(f"{stem}: not a stem of the reaction table")
    known = {p.stem for p in DATA_FOLDER.glob("*.json")}
    stray = sorted(known - set(table))
    if stray:
        raise MediaError(f"data files for stems not in the reaction table: {', '.join(stray)}")
    (out / "dib").mkdir(parents=True, exist_ok=True)
    (out / "avi").mkdir(parents=True, exist_ok=True)
    if preview:
        preview.mkdir(parents=True, exist_ok=True)
    fonts, cache = Fonts(), {}
    palette = make_palette()
    for stem in stems:
        try:
            data = load_reaction(stem, table[stem])
            drawing = drawing_indices(data, fonts, cache)
            frames = clip_indices(data, fonts, cache)
        except (KeyError, TypeError, ValueError) as error:  # ValueError: also bad JSON
            raise MediaError(f"{stem}: malformed data ({type(error).__name__}: {error})")
        write_file(out / "dib" / f"{stem}.dib", bmp_bytes(drawing, palette))
        write_file(out / "avi" / f"{stem}.avi", avi_bytes(frames, palette))
        if preview:
            write_png(drawing, palette, preview / f"{stem}.png")
            for k, frame in enumerate(frames):
                write_png(frame, palette, preview / f"{stem}-{k}.png")


def main(argv):
    parser = argparse.ArgumentParser(description="Draws the reaction drawings and clips.")
    parser.add_argument("--out", required=True, type=pathlib.Path,
                        help="folder that receives dib/ and avi/")
    parser.add_argument("--preview", type=pathlib.Path,
                        help="also write every drawing and clip frame here as PNG")
    parser.add_argument("stems", nargs="*", help="reactions to make (default: all)")
    args = parser.parse_args(argv)
    RDLogger.DisableLog("rdApp.*")
    stems = args.stems or [stem for stem, _ in read_reaction_table()]
    try:
        make(stems, args.out, args.preview)
    except MediaError as error:
        print(f"make-media: {error}", file=sys.stderr)
        return 1
    return 0
