"""Measures every written picture for readability at 1:1: bond lengths, label and script
sizes, how much of each curved arrow's line was drawn, overlaps and text contrast."""

import math

from .arrows import curve_parts, filled, head_points
from .colours import COLOURS, PALETTE, TINT_LEVELS, contrast
from .scene import (ArrowElement, CurvedArrowElement, PlusElement, SpeciesElement,
                    TextElement)
from .species import shifted

# The bars every picture must clear.
MIN_BOND = 22.0
MIN_LABEL = 12.0
MIN_SCRIPT = 9.0  # subscripts and charges
MIN_ARROW = 0.90  # share of a curved arrow's line that was drawn
MIN_CONTRAST = 4.5


class Mark:
    """Something that must not overlap others: a named box."""

    def __init__(self, kind, owner, box, name, ink=None):
        self.kind, self.owner, self.box, self.name = kind, owner, box, name
        self.ink = ink  # points inside a shape that its box would overstate (arrow heads)


def measure(elements, frame, indices, style, fonts):
    """The figures of one picture and the problems found in it, as a dict."""
    visible = [e for e in elements if e.frame <= frame]
    figures = {"bond": None, "label": None, "script": None, "arrow": None, "contrast": None}
    marks, lines, problems = [], [], []

    def low(key, value):
        if value is not None and (figures[key] is None or value < figures[key]):
            figures[key] = round(value, 2)

    for e in visible:
        if isinstance(e, SpeciesElement):
            species_marks(e, style, fonts, marks, low)
            problems += crowded_electrons(e, style)
        elif isinstance(e, TextElement):
            box = fonts.ink_box(e.markup, e.x, e.baseline, e.size)
            if box is not None:
                marks.append(Mark("text", id(e), box, f"text \"{e.markup}\""))
            low("contrast", contrast(COLOURS[e.colour], COLOURS["white"]))
            if e.formula:
                letters, scripts = fonts.glyph_sizes(e.markup, e.size)
                low("label", letters)
                low("script", scripts)
        elif isinstance(e, PlusElement):
            h = e.half + style.plus_line / 2
            marks.append(Mark("plus", id(e), (e.x - h, e.y - h, e.x + h, e.y + h), "\"+\""))
        elif isinstance(e, ArrowElement):
            lines.append((id(e), "reaction arrow", sampled([(e.x0, e.y), (e.x1, e.y)])))
        elif isinstance(e, CurvedArrowElement):
            line, _ = curve_parts(e.points, style.head)
            samples = sampled(line)
            lines.append((id(e), "curved arrow", samples))
            head = head_points(e, style)
            kind = "fishhook" if e.single else "head"
            marks.append(Mark(kind, id(e), bounds(head), "curved arrow head", filled(head)))
            low("arrow", drawn_share(samples, indices))
    for k, a in enumerate(marks):
        for b in marks[k + 1:]:
            if a.owner == b.owner and a.kind == b.kind:
                continue  # one structure's labels, or its dots: the structure's own layout
            if a.kind == b.kind == "fishhook":
                continue  # two half-arrows meet where their electrons form a bond
            if touches(a, b):
                problems.append(f"{a.name} overlaps {b.name}")
    for owner, name, samples in lines:
        start = samples[0]
        for m in marks:
            if m.owner == owner or m.kind in ("head", "fishhook"):
                continue
            if m.kind == "dot" and math.hypot(m.box[0] - start[0], m.box[1] - start[1]) < 8:
                continue  # the electrons the arrow leaves from
            if any(inside(p, m.box) for p in samples):
                problems.append(f"{name} crosses {m.name}")
    return figures, problems


def species_marks(e, style, fonts, marks, low):
    for length in e.drawing.bond_lengths:
        low("bond", length)
    for spot in e.drawing.spots.values():
        where = f"{spot.symbol} of {e.name}"
        if spot.box is not None:
            marks.append(Mark("label", id(e), shifted(spot.box, e.x, e.y), f"label {where}"))
            colour = COLOURS.get(spot.symbol, COLOURS["black"])
            low("contrast", contrast(colour, COLOURS["white"]))
            low("label", spot.label_px)
            low("script", spot.script_px)
        if spot.charge_box is not None:
            marks.append(Mark("charge", id(e), shifted(spot.charge_box, e.x, e.y),
                              f"charge of {where}"))
            low("script", spot.charge_px)
    r = style.dot
    for x, y in e.dots:
        marks.append(Mark("dot", id(e), (x - r, y - r, x + r, y + r),
                          f"electron dot at ({x:.0f}, {y:.0f}) of {e.name}"))
    for note, x, baseline, size in e.notes:
        box = fonts.ink_box(note, x, baseline, size)
        if box is not None:
            marks.append(Mark("note", id(e), box, f"note \"{note}\" of {e.name}"))


def crowded_electrons(e, style):
    """Two electron groups of one structure that touch read as one: a dot's width of white
    must part them."""
    found = []
    for k, a in enumerate(e.electrons):
        for b in e.electrons[k + 1:]:
            if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 4 * style.dot - 0.5
                   for p in a for q in b):
                found.append(f"electrons at ({a[0][0]:.0f}, {a[0][1]:.0f}) and "
                             f"({b[0][0]:.0f}, {b[0][1]:.0f}) of {e.name} touch")
    return found


def sampled(points, step=1.0):
    """Points every `step` pixels along a polyline."""
    result = [points[0]]
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        n = max(1, int(math.hypot(bx - ax, by - ay) / step))
        result += [(ax + (bx - ax) * k / n, ay + (by - ay) * k / n) for k in range(1, n + 1)]
    return result


def drawn_share(samples, indices):
    """The share of a curved arrow's line under which the picture holds arrow ink (within
    a pixel): what was drawn of it, not what was meant."""
    arrow = [v for _, v in PALETTE].index(COLOURS["arrow"])
    first_tint = len(PALETTE) + (arrow - 1) * (TINT_LEVELS - 1)
    inked = {arrow} | set(range(first_tint + 2, first_tint + TINT_LEVELS - 1))
    height, width = indices.shape
    drawn = 0
    for x, y in samples:
        cx, cy = int(round(x)), int(round(y))
        near = indices[max(0, cy - 1):min(height, cy + 2), max(0, cx - 1):min(width, cx + 2)]
        drawn += any(int(v) in inked for v in near.flat)
    return drawn / len(samples)


def touches(a, b):
    if a.ink is not None and b.ink is None:
        return any(inside(p, b.box, 0.0) for p in a.ink)
    if b.ink is not None and a.ink is None:
        return any(inside(p, a.box, 0.0) for p in b.ink)
    return overlap(a.box, b.box)


def bounds(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys))


def overlap(a, b, tolerance=0.5):
    return (min(a[2], b[2]) - max(a[0], b[0]) > tolerance and
            min(a[3], b[3]) - max(a[1], b[1]) > tolerance)


def inside(point, box, tolerance=0.5):
    x, y = point
    return (box[0] + tolerance < x < box[2] - tolerance and
            box[1] + tolerance < y < box[3] - tolerance)


def failures(figures, problems):
    """What a picture's figures fall short of, in words, with its overlaps."""
    bars = [("bond", MIN_BOND, "bond of {:.1f} px"), ("label", MIN_LABEL, "label of {:.1f} px"),
            ("script", MIN_SCRIPT, "subscript or charge of {:.1f} px"),
            ("arrow", MIN_ARROW, "curved arrow drawn along {:.0%} of its line"),
            ("contrast", MIN_CONTRAST, "text contrast {:.2f} : 1")]
    found = [text.format(figures[key]) for key, bar, text in bars
             if figures[key] is not None and figures[key] < bar]
    return found + problems
