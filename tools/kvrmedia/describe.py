"""Plain-text descriptions written beside the media, for readers who cannot see them: the
drawing in words, and the caption of every clip frame."""

import re

from rdkit import Chem
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

from .layout import row_start
from .species import parse_smiles


def plain(markup):
    """Markup as plain text: "H_3O^+" and "H<sub>3</sub>O<sup>+</sup>" read "H3O+"."""
    return re.sub(r"<[^>]*>|[_^{}]", "", markup).replace("\u2212", "-")


def piece_formula(piece):
    """A piece's formula; a group drawn as a label is read as that label, not as "*"."""
    labels = [plain(atom.GetProp("atomLabel")) for atom in piece.GetAtoms()
              if atom.GetAtomicNum() == 0 and atom.HasProp("atomLabel")]
    formula = CalcMolFormula(piece)
    if not labels:
        return formula
    rest = re.sub(r"\*\d*", "", formula)
    return "-".join(labels + ([rest] if rest else []))


def species_words(item):
    """A species as a formula per piece, with its note: "C4H9Br ((R)-2-bromobutane)"."""
    mol = parse_smiles(item["smiles"])
    pieces = [piece_formula(piece) for piece in Chem.GetMolFrags(mol, asMols=True,
                                                                   sanitizeFrags=False)]
    words = " ".join(pieces)
    if "coef" in item:
        words = f"{plain(item['coef'])} {words}"
    if item.get("ts"):
        words = f"transition state {words}"
    if "note" in item:
        note = plain(item["note"])
        words += f" {note}" if note.startswith("(") else f" ({note})"
    return words


def item_words(item):
    if "smiles" in item:
        return species_words(item)
    if "text" in item:
        return plain(item["text"])
    return None


def row_words(items):
    """One row: "Reactants: A, B. Reagents: R. Products: C.", the products of one arrow
    the reactants of the next."""
    parts, group = [], []
    arrows = 0
    for item in items:
        if "arrow" in item:
            label = "Reactants" if arrows == 0 else "Products"
            if group:
                parts.append(f"{label}: {', '.join(group)}.")
            reagents = [plain(t) for key in ("above", "below")
                        for t in ([item[key]] if isinstance(item.get(key), str)
                                  else item.get(key, []))]
            kind = {"\u21cc": "An equilibrium.", "\u2194": "Resonance forms."}.get(item["arrow"])
            if kind:
                parts.append(kind)
            if reagents:
                parts.append(f"Reagents: {', '.join(reagents)}.")
            group, arrows = [], arrows + 1
        else:
            words = item_words(item)
            if words:
                group.append(words)
    if group:
        parts.append(f"{'Products' if arrows else 'Shown'}: {', '.join(group)}.")
    return " ".join(parts)


def drawing_text(data):
    return "\n".join(row_words(row) for row in data["overall"]) + "\n"


def clip_text(data, rows):
    """One line a frame: the caption of the step it shows; frame 0 names the starting
    materials; a clip without a mechanism describes its overall reaction on every line."""
    frames = data["frames"]
    if not rows:
        overall = " ".join(row_words(row) for row in data["overall"])
        return "".join(f"{overall}\n" for _ in range(frames))
    lines = []
    for frame in range(frames):
        shown = [row for row in rows if row_start(row) <= frame]
        if frame == 0 or not shown:
            items = [item for row in shown for item in row["items"]
                     if item.get("frame", row["frame"]) == 0]
            words = [w for w in (item_words(i) for i in items) if w]
            lines.append(f"Starting materials: {', '.join(words)}.")
            continue
        current = shown[-1]
        caption = plain(current.get("caption", "")) or row_words(current["items"])
        lines.append(caption)
    return "\n".join(lines) + "\n"
