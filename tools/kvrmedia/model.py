"""The reaction data: reading a reaction's file and the reaction table, and their checks."""

import json
import pathlib
import re
import subprocess


ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


DATA_FOLDER = ROOT / "media" / "reactions"


# Built with the program (the target kvr_reaction_table); the media rule names it.
TABLE_PROGRAM = ROOT / "build" / "kvr_reaction_table"


class MediaError(Exception):
    pass


def load_reaction(stem, frames, folder=DATA_FOLDER):
    path = folder / f"{stem}.json"
    if not path.exists():
        raise MediaError(f"{stem}: no data file {path}")
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    if data.get("stem") != stem:
        raise MediaError(f"{path.name}: stem is {data.get('stem')!r}, not {stem!r}")
    if data.get("frames") != frames:
        raise MediaError(f"{path.name}: frames is {data.get('frames')}, the reaction table "
                         f"says {frames}")
    check_frames(data, stem)
    return data


def check_frames(data, stem):
    """Frame 0 shows the starting materials and every later frame adds something."""
    mechanism = data.get("mechanism")
    if not mechanism:
        return
    used = set()
    for row in mechanism:
        used.add(row["frame"])
        for item in row["items"]:
            used.add(item.get("frame", row["frame"]))
        for arrow in row.get("arrows", []):
            used.add(arrow.get("frame", row["frame"]))
    expected = set(range(data["frames"]))
    if used != expected:
        raise MediaError(f"{stem}: the mechanism's elements appear in frames {sorted(used)}, "
                         f"but each of the frames {sorted(expected)} must add something")


def read_reaction_table(program=TABLE_PROGRAM):
    """(stem, frames) of each reaction of the compiled-in table, in table order, as the
    build's table program prints them ("stem<TAB>frames" a line)."""
    try:
        done = subprocess.run([str(program)], capture_output=True, check=True, timeout=60)
        lines = done.stdout.decode("ascii").splitlines()
    except FileNotFoundError:
        raise MediaError(f"{program} is missing: build it first (cmake --build build --target "
                         "kvr_reaction_table) or name it with --table-program")
    except (OSError, subprocess.SubprocessError, UnicodeDecodeError) as error:
        raise MediaError(f"{program} did not print the reaction table: {error}")
    table = []
    for line in lines:
        fields = line.split("\t")
        # A stem names files in the output folder: letters, digits and "_" only.
        if len(fields) != 2 or not STEM.fullmatch(fields[0]) or not fields[1].isdigit():
            raise MediaError(f"{program} printed a line that is not \"stem<TAB>frames\": "
                             f"{line!r}")
        table.append((fields[0], int(fields[1])))
    if not table:
        raise MediaError(f"{program} printed no reactions")
    return table


STEM = re.compile(r"[a-z0-9_]{1,64}")
