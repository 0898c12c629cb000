"""The generator's command line: every reaction's drawing and clip written to a folder."""

import argparse
import json
import multiprocessing
import os
import pathlib
import sys

from rdkit import RDLogger

from .bitmaps import avi_bytes, bmp_bytes
from .colours import make_palette, quantise
from .layout import mechanism_frames, overall_scene
from .describe import clip_text, drawing_text
from .lint import counts, failures, measure
from .model import DATA_FOLDER, TABLE_PROGRAM, MediaError, load_reaction, read_reaction_table
from .render import render, write_png
from .scene import CLIP_STYLE, DRAWING_STYLE
from .text import FONT_FILE, Fonts


# The program can show a drawing in black and white (every colour but white as black): the
# faintest edge tints stay white there, so that glyphs keep their shape.
DRAWING_FAINTEST = 3


class Picture:
    """One written picture: its elements, frame and quantised pixels."""

    def __init__(self, elements, frame, indices):
        self.elements, self.frame, self.indices = elements, frame, indices


def drawing_picture(data, fonts, cache):
    elements = overall_scene(data["overall"], DRAWING_STYLE, fonts, cache,
                             f"{data['stem']} drawing")
    indices = quantise(render(elements, 0, DRAWING_STYLE), faintest=DRAWING_FAINTEST)
    return Picture(elements, 0, indices)


def clip_pictures(data, fonts, cache):
    where = f"{data['stem']} clip"
    if data.get("mechanism"):
        scenes, _ = mechanism_frames(data["mechanism"], data["frames"], CLIP_STYLE, fonts,
                                     cache, where)
        return [Picture(scene, k, quantise(render(scene, k, CLIP_STYLE)))
                for k, scene in enumerate(scenes)]
    elements = overall_scene(data["overall"], CLIP_STYLE, fonts, cache, where)
    single = Picture(elements, 0, quantise(render(elements, 0, CLIP_STYLE)))
    return [single] * data["frames"]


def write_file(path, data):
    temporary = path.with_name(path.name + ".tmp")
    temporary.write_bytes(data)
    os.replace(temporary, path)


def lint_pictures(name, pictures, style, fonts, report):
    """Measures each picture into `report` (file name -> list of frames' figures); returns
    the failures as "file frame n: what"."""
    found, frames = [], []
    for k, picture in enumerate(pictures):
        figures, problems = measure(picture.elements, picture.frame, picture.indices, style,
                                    fonts)
        frames.append(dict({"frame": k, "smallest_bond": figures["bond"],
                            "smallest_label": figures["label"],
                            "smallest_script": figures["script"],
                            "smallest_arrow_fraction": figures["arrow"],
                            "lowest_contrast": figures["contrast"],
                            "problems": problems}, **counts(problems)))
        found += [f"{name} frame {k}: {what}" for what in failures(figures, problems)]
    report[name] = frames
    return found


def make_reaction(stem, frame_count, out, preview, refuse):
    """Draws one reaction and writes its files unless they fail the readability checks (or
    `refuse` is off); returns its figures (file name -> frames) and its failures."""
    fonts, cache = Fonts(), DRAWN_SPECIES
    try:
        data = load_reaction(stem, frame_count)
        drawing = drawing_picture(data, fonts, cache)
        frames = clip_pictures(data, fonts, cache)
        texts = (drawing_text(data), clip_text(data))
    except (KeyError, TypeError, ValueError) as error:  # ValueError: also bad JSON
        raise MediaError(f"{stem}: malformed data ({type(error).__name__}: {error})")
    report = {}
    failed = lint_pictures(f"dib/{stem}.dib", [drawing], DRAWING_STYLE, fonts, report)
    failed += lint_pictures(f"avi/{stem}.avi", frames, CLIP_STYLE, fonts, report)
    if failed and refuse:
        return report, failed
    palette = make_palette()
    write_file(out / "dib" / f"{stem}.dib", bmp_bytes(drawing.indices, palette))
    write_file(out / "avi" / f"{stem}.avi", avi_bytes([f.indices for f in frames], palette))
    write_file(out / "dib" / f"{stem}.txt", texts[0].encode("utf-8"))
    write_file(out / "avi" / f"{stem}.txt", texts[1].encode("utf-8"))
    if preview:
        write_png(drawing.indices, palette, preview / f"{stem}.png")
        for k, frame in enumerate(frames):
            write_png(frame.indices, palette, preview / f"{stem}-{k}.png")
    return report, failed


# Species a process has drawn, kept for its next reactions (water, HBr recur).
DRAWN_SPECIES = {}


def default_jobs():
    # The build machine is shared: a few processes make the minute a quarter of one.
    return min(6, os.cpu_count() or 1)


def make(stems, out, table_program, preview=None, refuse=True, jobs=1):
    if not os.path.exists(FONT_FILE):
        raise MediaError(f"{FONT_FILE} is missing (Debian package fonts-dejavu-core)")
    table = dict(read_reaction_table(table_program))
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
    jobs = max(1, min(jobs, len(stems)))
    work = [(stem, table[stem], out, preview, refuse) for stem in stems]
    if jobs == 1:
        results = [make_reaction(*job) for job in work]
    else:
        # One reaction a process: each draws and writes only its own files.
        with multiprocessing.get_context("fork").Pool(jobs) as pool:
            results = pool.starmap(make_reaction, work, chunksize=1)
    report, refused = {}, []
    for frames, failed in results:
        report.update(frames)
        refused += failed
    write_file(out / "layout.json", (json.dumps(report, indent=1, sort_keys=True) + "\n")
               .encode("utf-8"))
    if refused:
        listing = "\n  ".join(refused)
        message = f"{len(refused)} readability failures (see {out / 'layout.json'}):\n  {listing}"
        if refuse:
            raise MediaError(message)
        print(f"make-media: {message}", file=sys.stderr)


def main(argv):
    parser = argparse.ArgumentParser(description="Draws the reaction drawings and clips.")
    parser.add_argument("--out", required=True, type=pathlib.Path,
                        help="folder that receives dib/, avi/ and layout.json")
    parser.add_argument("--table-program", type=pathlib.Path, default=TABLE_PROGRAM,
                        help="the build's kvr_reaction_table, which prints the reaction table")
    parser.add_argument("--preview", type=pathlib.Path,
                        help="also write every drawing and clip frame here as PNG")
    parser.add_argument("--report-only", action="store_true",
                        help="write pictures that fail the readability checks too, and only "
                             "list the failures")
    parser.add_argument("--jobs", type=int, default=default_jobs(),
                        help="reactions drawn at once, one a process (default: %(default)s)")
    parser.add_argument("stems", nargs="*", help="reactions to make (default: all)")
    args = parser.parse_args(argv)
    RDLogger.DisableLog("rdApp.*")
    try:
        stems = args.stems or [stem for stem, _ in read_reaction_table(args.table_program)]
        make(stems, args.out, args.table_program, args.preview, refuse=not args.report_only,
             jobs=args.jobs)
    except MediaError as error:
        print(f"make-media: {error}", file=sys.stderr)
        return 1
    return 0
