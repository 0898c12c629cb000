"""Colours from the species table, lone pairs by electron count, and the palettes."""

import json

import numpy as np
from rdkit import Chem

from .model import ROOT, MediaError


SPECIES_TABLE = ROOT / "media" / "species.json"


def read_species_table(path=SPECIES_TABLE):
    """The one table of element colours, valence electrons (for lone pairs) and metals."""
    try:
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
        elements = {Chem.GetPeriodicTable().GetAtomicNumber(symbol): entry
                    for symbol, entry in table["elements"].items()}
        colours = {"white": 0xFFFFFF}
        colours.update({name: int(value[1:], 16) for name, value in table["text"].items()})
        for number, entry in elements.items():
            if "colour" in entry:
                colours[Chem.GetPeriodicTable().GetElementSymbol(number)] = \
                    int(entry["colour"][1:], 16)
    except (OSError, KeyError, TypeError, ValueError, RuntimeError) as error:
        raise MediaError(f"{path}: not a species table ({type(error).__name__}: {error})")
    for name, value in colours.items():
        if name != "white" and contrast(value, 0xFFFFFF) < 4.5:
            raise MediaError(f"{path}: colour {name} #{value:06X} has only "
                             f"{contrast(value, 0xFFFFFF):.2f} : 1 against white (4.5 needed)")
    return elements, colours


def contrast(a, b):
    def luminance(value):
        c = [((value >> s) & 0xFF) / 255 for s in (16, 8, 0)]
        c = [x / 12.92 if x <= 0.03928 else ((x + 0.055) / 1.055) ** 2.4 for x in c]
        return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]

    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


ELEMENTS, COLOURS = read_species_table()


# The palette: white first, then each colour once; clips and drawings add tints of them.
PALETTE = []


for _name, _value in COLOURS.items():
    if _value not in [v for _, v in PALETTE]:
        PALETTE.append((_name, _value))


COLOUR_INDEX = {name: [v for _, v in PALETTE].index(value) for name, value in COLOURS.items()}


WHITE = 0


def rgb_of(name):
    return rgb_of_value(COLOURS[name])


def rgb_of_value(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


def unit_rgb(name):
    return tuple(c / 255 for c in rgb_of(name))


def element_colour(number):
    """The colour name of an element's labels: its symbol if the table gives one."""
    if "colour" in ELEMENTS.get(number, {}):
        return Chem.GetPeriodicTable().GetElementSymbol(number)
    return "black"


def is_metal(number):
    return ELEMENTS.get(number, {}).get("metal", False)


def lone_pairs(atom):
    """Lone pairs from the electron count: valence electrons less the charge, the bonds (a
    partial bond counts none), the hydrogens and any radical electron."""
    valence = ELEMENTS.get(atom.GetAtomicNum(), {}).get("valence")
    if valence is None or is_metal(atom.GetAtomicNum()):
        return 0
    bonds = sum(b.GetBondTypeAsDouble() for b in atom.GetBonds())
    free = valence - atom.GetFormalCharge() - bonds - atom.GetTotalNumHs() - \
        atom.GetNumRadicalElectrons()
    return max(0, int(free) // 2)


TINT_LEVELS = 8  # a clip colour and its 7 tints toward white, for smooth edges


def make_palette():
    """256 entries: the colours, then for each colour but white its tints 1/8..7/8."""
    entries = [value for _, value in PALETTE]
    for _, value in PALETTE[1:]:
        for level in range(1, TINT_LEVELS):
            a = level / TINT_LEVELS
            entries.append(blend(value, a))
    return entries + [0] * (256 - len(entries))


def blend(value, a):
    rgb = [(value >> s) & 0xFF for s in (16, 8, 0)]
    mixed = [round(255 + a * (c - 255)) for c in rgb]
    return (mixed[0] << 16) | (mixed[1] << 8) | mixed[2]


def quantise(rgb, faintest=1):
    """Maps an RGB image (h, w, 3 uint8) on white to palette indices.

    Each pixel is read as one palette colour laid over white with some coverage: the colour
    whose white-to-colour line passes nearest the pixel, its coverage rounded to eighths.
    Coverage below `faintest` eighths becomes white, so that a view mapping every colour but
    white to black keeps a clean background. White itself, most of a picture, is taken as
    it is."""
    flat = rgb.reshape(-1, 3)
    inked = np.flatnonzero((flat != 255).any(axis=1))
    p = flat[inked].astype(np.float32) - 255.0
    colours = np.array([rgb_of_value(value) for _, value in PALETTE[1:]], np.float32) - 255.0
    norms = (colours ** 2).sum(axis=1)
    a = np.clip(p @ colours.T / norms, 0.0, 1.0)  # coverage along each colour's line
    residual = ((p[:, None, :] - a[:, :, None] * colours[None, :, :]) ** 2).sum(axis=2)
    best = residual.argmin(axis=1)
    cover = a[np.arange(len(best)), best]
    level = np.rint(cover * TINT_LEVELS).astype(np.int32)
    tint = len(PALETTE) + best * (TINT_LEVELS - 1) + (level - 1)
    index = np.full(len(flat), WHITE, np.uint8)
    index[inked] = np.where(level >= TINT_LEVELS, best + 1,
                            np.where(level < faintest, WHITE, tint))
    return index.reshape(rgb.shape[:2])
