"""The reaction data: reading a reaction's file and the reaction table, and their checks."""

import json
import pathlib
import re


ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


DATA_FOLDER = ROOT / "media" / "reactions"


TABLE_SOURCE = ROOT / "src" / "resources" / "ReactionTable.cpp"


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


def read_reaction_table(path=TABLE_SOURCE):
    """(stem, frames) of each reaction row of the compiled-in table, in table order."""
    text = path.read_text(encoding="utf-8")
    body = text[text.index("kRows"):]
    body = body[body.index("{") + 1:body.index("};")]
    rows, current = [], []
    for token in re.finditer(r'"((?:[^"\\]|\\.)*)"|(,)|//[^\n]*', body):
        if token.group(1) is not None:
            current.append(token.group(1))
        elif token.group(2):
            rows.append("".join(current))
            current = []
    if current:
        rows.append("".join(current))
    table = []
    for row in rows:
        fields = row.split(";")
        if row.startswith(":") or len(fields) < 3 or fields[1] == "end":
            continue
        table.append((fields[1], int(fields[2])))
    return table
