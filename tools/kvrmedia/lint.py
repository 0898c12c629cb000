"""Measures every written picture for readability at 1:1: bond lengths, label and script
sizes, how much of each curved arrow's line was drawn, text contrast, where arrows end and
what touches what. Overlaps are read from pixels: each element is rendered alone, and two
elements meet where both put ink on one pixel."""

import math

import cairo
import numpy as np

from .arrows import curve_parts, draw_arrow_head, draw_arrow_line, draw_reaction_arrow, \
    head_points
from .colours import COLOURS, PALETTE, TINT_LEVELS, contrast
from .render import draw_dash, draw_dots, draw_plus
from .scene import (ArrowElement, CurvedArrowElement, PlusElement, SpeciesElement,
                    TextElement)
from .species import angle_gap, box_distance, shifted
from .text import draw_text, prepare_fonts

# The bars every picture must clear.
MIN_BOND = 22.0
MIN_LABEL = 12.0
MIN_SCRIPT = 9.0  # subscripts and charges
MIN_ARROW = 0.90  # share of a curved arrow's line that was drawn
MIN_CONTRAST = 4.5
MIN_LOOP = 18.0  # px, the longer side of a curved arrow's ink
MIN_LOOP_WIDTH = 12.0  # px, its shorter side: a hook narrower than that reads as a tick
MIN_HAIRPIN = 24.0  # px, the longer side of a bond's electrons going to one of its atoms:
# it curls up beside the atom's other bonds, where a smaller hook hides
MIN_LINE = 2.5  # head lengths of line before the head, so the line reads as one
CHARGE_WHITE = 3.0  # dot radii from a dot's centre to a charge's box: a dot's width of white
MIN_BARB = 5.0  # px that a fishhook's barb stands off the line of its head

# Where a head ends: at most END_REACH px from its atom's letters (or its bare vertex), and
# nearer to them than to any bond line; around a bare vertex the bonds that end there may
# meet the head within VERTEX_CLEAR px. A head aimed at a bond or at the place of a new bond
# ends within BOND_REACH px of its line, over its middle third.
END_REACH = 6.0
VERTEX_CLEAR = 4.0
BOND_REACH = 8.0
# A head at a carbon keeps this many degrees, seen from the atom, off each of its bonds: one
# that comes in along a bond, its back beside the line, reads as aimed at that bond.
HEAD_OFF_BOND = 40.0

INK = 0.3  # the coverage from which a pixel counts as drawn
# px between the centres of a curved arrow's pixels and a "+"'s: a line that passes an arm
# with one pixel of white between (its faint edge fills it) reads as running through it
PLUS_CLEAR = 3.5

SIGNS = ("charge", "note", "dot", "plus")  # what may touch no bond line and no arrow

# The counts of a frame, in layout.json; every problem adds to one.
COUNTS = ("overlaps", "crossings", "arrow_ends_off_target", "loops_too_small")


class Problem(str):
    """A failure in words, and the count it adds to."""

    def __new__(cls, count, text):
        problem = super().__new__(cls, text)
        problem.count = count
        return problem

    def __getnewargs__(self):  # pickled back from the processes that draw
        return self.count, str(self)


class Ink:
    """The pixels one element draws, rendered alone: a mask whose corner is (x0, y0)."""

    def __init__(self, kind, name, x0, y0, mask, owner=None, key=None):
        self.kind, self.name = kind, name
        self.x0, self.y0, self.mask = int(x0), int(y0), mask
        self.owner = owner  # the element that drew it
        self.key = key  # which part of it: an atom index, a bond's atoms, an electron group
        h, w = mask.shape
        self.box = (self.x0, self.y0, self.x0 + w, self.y0 + h)
        self._grown = None

    def grown(self):
        """Itself and the pixels around it: what touches it meets this."""
        if self._grown is None:
            padded = np.pad(self.mask, 1)
            around = padded.copy()
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    around |= np.roll(np.roll(padded, dy, 0), dx, 1)
            self._grown = Ink(self.kind, self.name, self.x0 - 1, self.y0 - 1, around,
                              self.owner, self.key)
        return self._grown

    def pixels(self):
        """Centres of its inked pixels: (xs, ys)."""
        ys, xs = np.nonzero(self.mask)
        return xs + self.x0 + 0.5, ys + self.y0 + 0.5


def cropped(mask, x0, y0):
    """(x0, y0, mask) cut to its ink, or None without any."""
    ys, xs = np.nonzero(mask)
    if not len(xs):
        return None
    top, left = ys.min(), xs.min()
    return x0 + left, y0 + top, mask[top:ys.max() + 1, left:xs.max() + 1]


def shared(a, b):
    """The pixels that both inks cover: (xs, ys) of their centres."""
    left, top = max(a.box[0], b.box[0]), max(a.box[1], b.box[1])
    right, bottom = min(a.box[2], b.box[2]), min(a.box[3], b.box[3])
    if right <= left or bottom <= top:
        return np.empty(0), np.empty(0)
    both = (a.mask[top - a.y0:bottom - a.y0, left - a.x0:right - a.x0] &
            b.mask[top - b.y0:bottom - b.y0, left - b.x0:right - b.x0])
    ys, xs = np.nonzero(both)
    return xs + left + 0.5, ys + top + 0.5


def meet(a, b):
    """Whether two inks touch: meet on a pixel or on two next to each other."""
    return len(shared(a.grown(), b)[0]) > 0


def nearer(a, b, reach):
    """Whether some pixel centres of two inks lie less than `reach` px apart."""
    (ax, ay), (bx, by) = a.pixels(), b.pixels()
    return bool((np.hypot(ax[:, None] - bx[None], ay[:, None] - by[None]) < reach).any())


def drawn(box, draw):
    """What draw(context) inks, on its own, around `box`: (x0, y0, mask) or None."""
    x0, y0 = math.floor(box[0]) - 3, math.floor(box[1]) - 3
    width, height = math.ceil(box[2]) + 3 - x0, math.ceil(box[3]) + 3 - y0
    surface = cairo.ImageSurface(cairo.FORMAT_A8, width, height)
    context = cairo.Context(surface)
    prepare_fonts(context)
    context.set_line_cap(cairo.LINE_CAP_BUTT)
    context.translate(-x0, -y0)
    draw(context)
    surface.flush()
    alpha = np.ndarray((height, surface.get_stride()), np.uint8, surface.get_data())[:, :width]
    return cropped(alpha >= INK * 255, x0, y0)


def species_parts(drawing):
    """The ink of a species' picture split by what drew it: (kind, key, x0, y0, mask) of each
    label (the ink in its glyphs' boxes), each charge (in its box) and each bond (the rest,
    each pixel to the bond nearest it: lines, wedges, hashes, dotted bonds)."""
    if drawing.inks is not None:
        return drawing.inks
    ink = (255 - drawing.image.min(axis=2).astype(np.int16)) >= INK * 255
    height, width = ink.shape
    taken = np.zeros_like(ink)
    parts = []

    def claim(kind, key, boxes):
        region = np.zeros_like(ink)
        for left, top, right, bottom in boxes:
            region[max(0, math.floor(top) - 1):min(height, math.ceil(bottom) + 1),
                   max(0, math.floor(left) - 1):min(width, math.ceil(right) + 1)] = True
        mine = region & ink & ~taken
        taken[mine] = True
        part = cropped(mine, 0, 0)
        if part is not None:
            parts.append((kind, key) + part)

    for index, spot in drawing.spots.items():
        if spot.glyphs:
            claim("label", index, spot.glyphs)
    for index, spot in drawing.spots.items():
        if spot.charge_box is not None:
            claim("charge", index, [spot.charge_box])
    ys, xs = np.nonzero(ink & ~taken)
    bonds = sorted(tuple(sorted(bond)) for bond in drawing.bonds)
    if bonds and len(xs):
        spots = drawing.spots
        far = np.stack([segment_distance(xs + 0.5, ys + 0.5, spots[a], spots[b])
                        for a, b in bonds])
        nearest = far.argmin(axis=0)
        for k, bond in enumerate(bonds):
            mask = np.zeros_like(ink)
            mask[ys[nearest == k], xs[nearest == k]] = True
            part = cropped(mask, 0, 0)
            if part is not None:
                parts.append(("bond", bond) + part)
    drawing.inks = parts
    return parts


def segment_distance(xs, ys, a, b):
    """Distances of points to the segment between two atom spots."""
    dx, dy = b.x - a.x, b.y - a.y
    t = np.clip(((xs - a.x) * dx + (ys - a.y) * dy) / (dx * dx + dy * dy or 1.0), 0.0, 1.0)
    return np.hypot(xs - a.x - t * dx, ys - a.y - t * dy)


def atom_name(e, index):
    symbol = e.drawing.spots[index].symbol
    return "group" if symbol == "*" else symbol


def bond_name(e, bond):
    return f"bond {atom_name(e, bond[0])}\u2013{atom_name(e, bond[1])} of {e.name}"


def arrow_name(e):
    """A curved arrow in words, by its electrons and where they go."""
    source, target = e.source, e.target
    if source is None:
        origin = "curved arrow"
    elif source[0] == "bond":
        origin = f"curved arrow from {bond_name(source[1], tuple(source[2]))}"
    else:
        what = "lone pair" if source[0] == "pair" else "electron"
        origin = f"curved arrow from the {what} of {atom_name(source[1], source[2])} of " \
                 f"{source[1].name}"
    if target is None:
        return origin
    if target[0] == "atom":
        return f"{origin} to {atom_name(target[1], target[2])} of {target[1].name}"
    if target[0] == "bond":
        return f"{origin} to {bond_name(target[1], tuple(target[2]))}"
    (ea, ia), (eb, ib) = target[1], target[2]
    return f"{origin} to between {atom_name(ea, ia)} and {atom_name(eb, ib)}"


def element_inks(e, style, fonts):
    """What one element draws, each part rendered alone."""
    inks = []

    def add(kind, name, box, draw, key=None):
        part = drawn(box, draw)
        if part is not None:
            inks.append(Ink(kind, name, *part, owner=e, key=key))

    if isinstance(e, SpeciesElement):
        for kind, key, x0, y0, mask in species_parts(e.drawing):
            if kind == "bond":
                name = bond_name(e, key)
            else:
                name = f"{kind} of {atom_name(e, key)} of {e.name}"
            inks.append(Ink(kind, name, x0 + e.x, y0 + e.y, mask, e, key))
        r = style.dot
        for k, group in enumerate(e.electrons):
            xs, ys = [x for x, _ in group], [y for _, y in group]
            add("dot", f"electron dot at ({xs[0]:.0f}, {ys[0]:.0f}) of {e.name}",
                (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r),
                lambda c, group=group: draw_dots(c, group, style), k)
        for note in e.notes:
            box = fonts.ink_box(*note)
            if box is not None:
                add("note", f"note \"{note[0]}\" of {e.name}", box,
                    lambda c, note=note: draw_text(c, *note, "black"))
        for dash in e.dashes:
            (ax, ay), (bx, by) = dash
            middle = ((ax + bx) / 2 - e.x, (ay + by) / 2 - e.y)
            spots = e.drawing.spots
            bond = min((tuple(sorted(b)) for b in e.drawing.bonds),
                       key=lambda b: math.hypot((spots[b[0]].x + spots[b[1]].x) / 2 - middle[0],
                                                (spots[b[0]].y + spots[b[1]].y) / 2 - middle[1]))
            add("bond", bond_name(e, bond), (min(ax, bx), min(ay, by), max(ax, bx), max(ay, by)),
                lambda c, dash=dash: draw_dash(c, dash), bond)
    elif isinstance(e, TextElement):
        box = fonts.ink_box(e.markup, e.x, e.baseline, e.size)
        if box is not None:
            add("text", f"text \"{e.markup}\"", box,
                lambda c: draw_text(c, e.markup, e.x, e.baseline, e.size, e.colour))
    elif isinstance(e, PlusElement):
        h = e.half + style.plus_line
        add("plus", "\"+\"", (e.x - h, e.y - h, e.x + h, e.y + h),
            lambda c: draw_plus(c, e, style))
    elif isinstance(e, ArrowElement):
        add("arrow", "reaction arrow", (e.x0, e.y - 6, e.x1, e.y + 6),
            lambda c: draw_reaction_arrow(c, e, style))
    elif isinstance(e, CurvedArrowElement):
        name = arrow_name(e)
        line, _ = curve_parts(e.points, style.head)
        add("line", name, bounds(line), lambda c: draw_arrow_line(c, e, style))
        add("head", f"head of {name}", bounds(head_points(e, style)),
            lambda c: draw_arrow_head(c, e, style))
    return inks


def measure(elements, frame, indices, style, fonts):
    """The figures of one picture and the problems found in it."""
    visible = [e for e in elements if e.frame <= frame]
    figures = {"bond": None, "label": None, "script": None, "arrow": None, "contrast": None}
    problems = []

    def low(key, value):
        if value is not None and (figures[key] is None or value < figures[key]):
            figures[key] = round(value, 2)

    inks = []
    for e in visible:
        if isinstance(e, SpeciesElement):
            species_figures(e, low)
            problems += crowded_electrons(e, style)
        elif isinstance(e, TextElement):
            low("contrast", contrast(COLOURS[e.colour], COLOURS["white"]))
            if e.formula:
                letters, scripts = fonts.glyph_sizes(e.markup, e.size)
                low("label", letters)
                low("script", scripts)
        elif isinstance(e, CurvedArrowElement):
            line, _ = curve_parts(e.points, style.head)
            low("arrow", drawn_share(sampled(line), indices))
        inks += element_inks(e, style, fonts)
    problems += touching(inks)
    for e in visible:
        if isinstance(e, CurvedArrowElement):
            mine = [i for i in inks if i.owner is e]
            problems += arrow_end(e, inks, style)
            problems += arrow_size(e, mine, style)
    return figures, problems


def species_figures(e, low):
    for length in e.drawing.bond_lengths:
        low("bond", length)
    for spot in e.drawing.spots.values():
        if spot.box is not None:
            low("contrast", contrast(COLOURS.get(spot.symbol, COLOURS["black"]),
                                     COLOURS["white"]))
            low("label", spot.label_px)
            low("script", spot.script_px)
        if spot.charge_box is not None:
            low("script", spot.charge_px)


def exempt(arrow, ink):
    """What a curved arrow may touch: the electrons it starts from, and the letters of the
    atom it ends at."""
    source, target = arrow.source, arrow.target
    if (ink.kind == "dot" and source is not None and source[0] in ("pair", "electron") and
            ink.owner is source[1] and ink.key == source[3]):
        return True
    return (ink.kind == "label" and target is not None and target[0] == "atom" and
            ink.owner is target[1] and ink.key == target[2])


def arrow_ends(arrow):
    """The atoms an arrow starts and ends at and the bonds it names, keyed by element id."""
    atoms, bonds = set(), set()
    for end in (arrow.source, arrow.target):
        if end is None:
            continue
        if end[0] in ("pair", "electron", "atom"):
            atoms.add((id(end[1]), end[2]))
        elif end[0] == "bond":
            atoms.update((id(end[1]), i) for i in end[2])
            bonds.add((id(end[1]), tuple(sorted(end[2]))))
        else:
            atoms.update((id(element), i) for element, i in end[1:])
    return atoms, bonds


def crosses_own_bond(arrow, bond):
    """A line over another bond of an atom it starts or ends at reads as starting from, or
    going to, that bond."""
    atoms, bonds = arrow_ends(arrow)
    key = (id(bond.owner), bond.key)
    return key not in bonds and any((id(bond.owner), i) in atoms for i in bond.key)


def touching(inks):
    """Every two elements whose ink meets where it must not, as problems."""
    found = []
    for k, a in enumerate(inks):
        for b in inks[k + 1:]:
            found += pair_problems(a, b)
    return found


def arrow_problems(e, inks, style, fonts):
    """The problems a curved arrow would have in a picture that draws `inks` besides it."""
    mine = element_inks(e, style, fonts)
    found = [p for a in mine for b in inks for p in pair_problems(a, b)]
    return found + arrow_end(e, inks, style) + arrow_size(e, mine, style)


def pair_problems(a, b):
    if not (a.box[0] <= b.box[2] and b.box[0] <= a.box[2] and a.box[1] <= b.box[3] and
            b.box[1] <= a.box[3]):
        return []
    if {a.kind, b.kind} == {"head", "bond"}:
        return head_on_bond(*((a, b) if a.kind == "head" else (b, a)))
    problem = clash(a, b) or clash(b, a)
    if problem is None:
        return []
    if {a.kind, b.kind} in ({"line", "plus"}, {"head", "plus"}):
        return [problem] if nearer(a, b, PLUS_CLEAR) else []
    return [problem] if meet(a, b) else []


def clash(a, b):
    """The problem that a's ink on b's would be, or None where they may touch."""
    if a.owner is b.owner and (a.kind == b.kind or {a.kind, b.kind} == {"line", "head"}):
        return None  # a structure's own labels, or its own dots; an arrow's line and head
    if a.kind == "bond":
        if b.kind in SIGNS:
            return Problem("crossings", f"{b.name} touches {a.name}")
        return None
    if a.kind in ("line", "head"):
        if a.kind == "line" and b.kind == "bond" and crosses_own_bond(a.owner, b):
            return Problem("crossings", f"{a.name} crosses {b.name}")
        if b.kind in ("line", "bond", "arrow") or exempt(a.owner, b):
            return None
        if a.kind == "line" and b.kind == "head":
            return None  # two arrows may cross on their way
        if b.kind in SIGNS + ("label",):
            verb = "crosses" if a.kind == "line" else "lands on"
            return Problem("crossings", f"{a.name} {verb} {b.name}")
        return Problem("overlaps", f"{a.name} overlaps {b.name}")
    if a.kind == "arrow":
        if b.kind in ("line", "bond", "arrow"):
            return None
        return Problem("overlaps", f"reaction arrow crosses {b.name}")
    if {"line", "head", "bond", "arrow"} & {a.kind, b.kind}:
        return None  # seen from the other side
    return Problem("overlaps", f"{a.name} overlaps {b.name}")


def head_on_bond(head, bond):
    """A head that lies on a bond line reads as pointing at the bond: only the bond it is
    aimed at, or near a bare vertex the bonds that end at it, may meet it."""
    target = head.owner.target
    if target is not None and target[0] == "bond" and bond.owner is target[1] and \
            bond.key == tuple(sorted(target[2])):
        return []
    xs, ys = shared(head.grown(), bond)
    if target is not None and target[0] == "atom" and bond.owner is target[1] and \
            target[2] in bond.key and target[1].drawing.spots[target[2]].box is None:
        vx, vy = target[1].spot_at(target[2])
        far = np.hypot(xs - vx, ys - vy) > VERTEX_CLEAR
        xs = xs[far]
    if len(xs):
        return [Problem("arrow_ends_off_target", f"{head.name} lands on {bond.name}")]
    return []


def arrow_end(e, inks, style):
    """A head ends at what it is aimed at: an atom's letters, nearer to them than to any bond
    line, or its bare vertex; or the middle third of a bond or of the place where a bond
    forms."""
    target = e.target
    if target is None:
        return []
    tip = e.points[-1]
    name = arrow_name(e)
    if target[0] == "atom":
        element, index = target[1], target[2]
        spot = element.drawing.spots[index]
        if spot.box is None:
            reach = math.hypot(*np.subtract(tip, element.spot_at(index)))
            what = "its atom"
        else:
            letters = [i for i in inks if i.kind == "label" and i.owner is element and
                       i.key == index]
            glyph = shifted(spot.glyph, element.x, element.y)
            reach = min([nearest_in_box(i, tip, glyph) for i in letters] or [math.inf])
            what = "its atom's letters"
        bond, near = nearest_bond(inks, tip)
        if reach > END_REACH + (0 if spot.box is not None else VERTEX_CLEAR):
            return [Problem("arrow_ends_off_target",
                            f"head of {name} ends {reach:.0f} px from {what}")]
        if spot.box is not None and near <= reach:
            return [Problem("arrow_ends_off_target",
                            f"head of {name} ends nearer {bond.name} than {what}")]
        return head_along_bond(e, element, index, name, style)
    if target[0] == "bond":
        element, (ia, ib) = target[1], target[2]
        a, b = element.spot_at(ia), element.spot_at(ib)
    else:
        (ea, ia), (eb, ib) = target[1], target[2]
        a, b = ea.spot_at(ia), eb.spot_at(ib)
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy) or 1.0
    along = ((tip[0] - a[0]) * dx + (tip[1] - a[1]) * dy) / length ** 2
    off = abs((tip[0] - a[0]) * dy - (tip[1] - a[1]) * dx) / length
    if not 1 / 3 <= along <= 2 / 3 or off > BOND_REACH:
        return [Problem("arrow_ends_off_target",
                        f"head of {name} ends off the middle third of its bond "
                        f"({along:.0%} along it, {off:.0f} px off it)")]
    return []


def head_along_bond(e, element, index, name, style):
    """A head at a carbon comes in between its bonds, not along one of them."""
    if element.drawing.spots[index].symbol != "C":
        return []
    _, base = curve_parts(e.points, style.head)
    vx, vy = element.spot_at(index)
    back = math.atan2(base[1] - vy, base[0] - vx)
    for bond in element.drawing.bonds:
        if index not in bond:
            continue
        other, = bond - {index}
        ox, oy = element.spot_at(other)
        gap = math.degrees(angle_gap(back, math.atan2(oy - vy, ox - vx)))
        if gap < HEAD_OFF_BOND:
            key = tuple(sorted(bond))
            return [Problem("arrow_ends_off_target",
                            f"head of {name} lies along {bond_name(element, key)} "
                            f"({gap:.0f} degrees off it)")]
    return []


def nearest_in_box(ink, point, box):
    xs, ys = ink.pixels()
    inside = (xs >= box[0] - 1) & (xs <= box[2] + 1) & (ys >= box[1] - 1) & (ys <= box[3] + 1)
    if not inside.any():
        return math.inf
    return float(np.hypot(xs[inside] - point[0], ys[inside] - point[1]).min())


def nearest_bond(inks, point):
    """The bond line nearest a point, and its distance."""
    best, far = None, math.inf
    for ink in inks:
        if ink.kind != "bond" or box_distance(ink.box, point) >= far:
            continue
        xs, ys = ink.pixels()
        d = float(np.hypot(xs - point[0], ys - point[1]).min())
        if d < far:
            best, far = ink, d
    return best, far


def arrow_size(e, mine, style):
    """A curved arrow reads at 1:1 when it spans MIN_LOOP px at least, and a fishhook when its
    barb stands MIN_BARB px off its line."""
    found = []
    name = arrow_name(e)
    if mine:
        left, top = min(i.box[0] for i in mine), min(i.box[1] for i in mine)
        right, bottom = max(i.box[2] for i in mine), max(i.box[3] for i in mine)
        least = MIN_HAIRPIN if hairpin(e) else MIN_LOOP
        if (max(right - left, bottom - top) < least or
                min(right - left, bottom - top) < MIN_LOOP_WIDTH):
            found.append(Problem("loops_too_small", f"{name} is a loop of {right - left} x "
                                                    f"{bottom - top} px"))
        line, _ = curve_parts(e.points, style.head)
        drawn = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(line, line[1:]))
        if drawn < MIN_LINE * style.head:
            found.append(Problem("loops_too_small", f"{name} has a line of {drawn:.0f} px "
                                                    "before its head"))
    head = next((i for i in mine if i.kind == "head"), None)
    if e.single and head is not None:
        barb = barb_px(e, head, style)
        if barb < MIN_BARB:
            found.append(Problem("loops_too_small", f"{name} has a barb of {barb:.1f} px"))
    return found


def hairpin(e):
    """Whether a curved arrow takes a bond's electrons to one of that bond's atoms."""
    source, target = e.source, e.target
    return (source is not None and target is not None and source[0] == "bond" and
            target[0] == "atom" and source[1] is target[1] and target[2] in source[2])


def barb_px(e, head, style):
    """How far a fishhook's inked barb stands off the line through its tip along the head."""
    _, base = curve_parts(e.points, style.head)
    tip = e.points[-1]
    ux, uy = tip[0] - base[0], tip[1] - base[1]
    norm = math.hypot(ux, uy) or 1.0
    xs, ys = head.pixels()
    # The far edge of the outermost pixel, not its centre.
    return float(np.abs((xs - tip[0]) * uy - (ys - tip[1]) * ux).max() / norm) + 0.5


def crowded_electrons(e, style):
    """Two electron groups of one structure that touch read as one: a dot's width of white
    must part them. A group reads as on the atom whose letters are nearest, and one hard by
    a charge reads as part of the sign, so a dot's width of white parts them too."""
    found = []
    for group, index in zip(e.electrons, e.electron_atoms):
        where = f"electrons at ({group[0][0]:.0f}, {group[0][1]:.0f}) of {e.name}"
        other = read_as_on(e, index, group)
        if other is not None:
            found.append(Problem("overlaps", f"{where} read as on {atom_name(e, other)}, "
                                             f"not {atom_name(e, index)}"))
        if crowds_a_charge(e, group, style.dot):
            found.append(Problem("overlaps", f"{where} crowd a charge"))
    for k, a in enumerate(e.electrons):
        for b in e.electrons[k + 1:]:
            if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 4 * style.dot - 0.5
                   for p in a for q in b):
                found.append(Problem("overlaps",
                                     f"electrons at ({a[0][0]:.0f}, {a[0][1]:.0f}) and "
                                     f"({b[0][0]:.0f}, {b[0][1]:.0f}) of {e.name} touch"))
    return found


def read_as_on(e, index, group):
    """The labelled atom of e, other than atom `index`, whose letters are nearer the middle
    of an electron group than that atom's own, or None."""
    spots = e.drawing.spots
    middle = (sum(x for x, _ in group) / len(group), sum(y for _, y in group) / len(group))

    def reach(i):
        if spots[i].box is None:
            return math.hypot(middle[0] - e.spot_at(i)[0], middle[1] - e.spot_at(i)[1])
        return min(box_distance(shifted(g, e.x, e.y), middle) for g in spots[i].glyphs)

    own = reach(index)
    return next((i for i in spots if i != index and spots[i].box is not None and
                 reach(i) < own), None)


def crowds_a_charge(e, group, dot):
    """Whether an electron group comes within a dot's width of white of a charge of e."""
    charges = [shifted(spot.charge_box, e.x, e.y) for spot in e.drawing.spots.values()
               if spot.charge_box is not None]
    return any(box_distance(box, d) < CHARGE_WHITE * dot for box in charges
               for d in group)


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


def bounds(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys))


def counts(problems):
    """How many problems a frame has of each count."""
    return {key: sum(1 for p in problems if p.count == key) for key in COUNTS}


def failures(figures, problems):
    """What a picture's figures fall short of, in words, with its problems."""
    bars = [("bond", MIN_BOND, "bond of {:.1f} px"), ("label", MIN_LABEL, "label of {:.1f} px"),
            ("script", MIN_SCRIPT, "subscript or charge of {:.1f} px"),
            ("arrow", MIN_ARROW, "curved arrow drawn along {:.0%} of its line"),
            ("contrast", MIN_CONTRAST, "text contrast {:.2f} : 1")]
    found = [text.format(figures[key]) for key, bar, text in bars
             if figures[key] is not None and figures[key] < bar]
    return found + problems
