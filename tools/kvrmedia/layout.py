"""Rows of items laid out in a picture: structures, "+", arrows, captions and electrons."""

import math
import re

from .arrows import curved_arrow, ref_numbers, target_point
from .lint import arrow_problems, crowds_a_charge, element_inks, read_as_on
from .model import MediaError
from .scene import (ArrowElement, BracketElement, PlusElement, SpeciesElement,
                    TextElement)
from .species import (angle_gap, best_direction, box_distance, clear_of_ink, draw_species,
                      map_index, shifted, species_key, way_angles)


class Box:
    """An item measured for a row: width and its extent above and below the row's axis."""

    def __init__(self, item, width, above, below):
        self.item, self.width, self.above, self.below = item, width, above, below
        self.drop = 0.0  # px below the row's axis at which a "+" is drawn


class Layout:
    """Lays out rows of items (species, "+", arrows, text) at one structure size."""

    def __init__(self, style, bond_px, fonts, cache, where, electrons):
        self.style, self.bond_px, self.fonts, self.cache = style, bond_px, fonts, cache
        self.electrons = electrons  # mechanisms show lone pairs; overall drawings do not
        self.font_px = style.font(bond_px)
        self.where = where

    def species_drawing(self, item, arrow_atoms=(), ways=None, scale=1):
        """`arrow_atoms`: the map numbers the row's curved arrows name in this species;
        `ways`: where arrows leave or reach its atoms (see arrow_ways); `scale`: how many
        times the layout's size it is drawn at."""
        # Only a triple-bonded carbon is drawn differently for an arrow (see draw_species).
        arrow_atoms = frozenset(arrow_atoms) if "#" in item["smiles"] else frozenset()
        ways = ways or {}
        sizes = (self.bond_px * scale, self.font_px * scale, self.style.bond_line * scale)
        key = (species_key(item), *sizes, self.electrons, arrow_atoms,
               tuple(sorted(ways.items())))
        if key not in self.cache:
            self.cache[key] = draw_species(item, *sizes, self.where, self.electrons,
                                           arrow_atoms, ways)
        return self.cache[key]

    def measure(self, item, sources=(), arrow_atoms=(), ways=None):
        s = self.style
        if "smiles" in item:
            d = self.species_drawing(item, arrow_atoms, ways)
            h, w = d.image.shape[:2]
            drawn = (d.pairs or set(d.maps) & set(sources) or
                     any(spot.radicals for spot in d.spots.values()))
            pad = d.extra + (s.electrons if drawn else 2)
            width = w + 2 * pad
            if item.get("ts"):
                width += self.fonts.width("\u2021", s.text_px)
            if "coef" in item:
                width += self.fonts.width(item["coef"], self.font_px + 1) + 4
            axis_y = self.axis_y(item, d)
            above, below = axis_y + pad, h - axis_y + pad
            if "note" in item:
                below += s.text_px + 3
                width = max(width, self.fonts.width(item["note"], s.text_px - 1) + 4)
            box = Box(item, width, above, below)
            box.pad, box.drawing = pad, d
            box.redraw = lambda scale: self.species_drawing(item, arrow_atoms, ways, scale)
            return box
        if "plus" in item:
            return Box(item, self.fonts.width("+", self.font_px + 2) + 10, self.font_px, 4)
        if "arrow" in item:
            above, below = as_lines(item.get("above")), as_lines(item.get("below"))
            text = max([self.fonts.width(t, s.text_px) for t in above + below] or [0])
            shortest = s.arrow_min if item["arrow"] != "\u2194" else 0.7 * s.arrow_min
            width = max(text + 14, shortest)
            line = s.text_px + 3
            return Box(item, width + 2 * s.margin, 6 + line * len(above), 6 + line * len(below))
        if "text" in item:
            return Box(item, self.fonts.width(item["text"], self.text_size(item)) + 8,
                       self.font_px, 5)
        raise MediaError(f"{self.where}: item has none of smiles, plus, arrow, text: {item}")

    def axis_y(self, item, d):
        """Where the row's axis crosses a species' picture: its middle, or the atom that
        `align` names, so that an attacking group and a leaving group line up across it."""
        if "align" in item:
            return d.spots[map_index(d.maps, item["align"], self.where)].y
        return d.image.shape[0] / 2

    def text_size(self, item):
        """A formula is written as large as the atom labels; a sentence as other text."""
        return self.font_px + 1 if is_formula(item) else self.style.text_px

    def row(self, items, arrows=(), radical=False):
        """Measures a row; `arrows` are its curved arrows, whose electrons need room."""
        sources = [n for a in arrows for k, n in a["from"].items() if k in ("pair", "electron")]
        named = {n for a in arrows for ref in (a["from"], a["to"]) for n in ref_numbers(ref)}
        ways = arrow_ways(items, arrows) if self.electrons else {}
        boxes = []
        for previous, item, following in zip([None] + list(items[:-1]), items,
                                             list(items[1:]) + [None]):
            if "arrow" in item:
                named = set()  # arrows name atoms of the step's starting side only
            if "pairs" in item:
                raise MediaError(f"{self.where}: {item.get('smiles')} lists its own lone pairs; "
                                 "they come from media/species.json")
            box = self.measure(item, sources, named, ways.get(id(item)))
            if radical and "plus" in item and "smiles" in (previous or {}) and \
                    "smiles" in (following or {}):
                # Radicals that react with each other: room beside the "+" for the two
                # half-arrows that meet where the new bond forms, and the "+" below the
                # axis, clear of their heads.
                box.width += RADICAL_GAP * self.bond_px
                box.drop = RADICAL_PLUS_DROP * self.bond_px
                box.below += box.drop
            boxes.append(box)
            if following is not None and "smiles" in item and "smiles" in following:
                raise MediaError(
                    f"{self.where}: {item['smiles']} and {following['smiles']} stand side "
                    "by side without a \"+\"")
        width = sum(b.width for b in boxes)
        above = max(b.above for b in boxes)
        below = max(b.below for b in boxes)
        if any("bond" in a["from"] and a["to"].get("atom") in a["from"]["bond"]
               for a in arrows):
            # A bond's electrons going to one of its atoms swing out of a small molecule.
            above = max(above, HAIRPIN_ROOM)
        return boxes, width, above, below

    def place(self, boxes, left, axis, frame_of):
        """Elements for a measured row; returns them with the species elements in order."""
        s = self.style
        elements, species = [], []
        x = left
        for box in boxes:
            item, frame = box.item, frame_of(box.item)
            if "smiles" in item:
                d = box.drawing
                h, w = d.image.shape[:2]
                inner = x + (box.width - w) / 2
                if "coef" in item:
                    cw = self.fonts.width(item["coef"], self.font_px + 1) + 4
                    inner = x + (box.width - w + cw) / 2
                    elements.append(TextElement(frame, item["coef"], x + 1,
                                                axis + 0.36 * self.font_px, self.font_px + 1,
                                                "black"))
                element = SpeciesElement(frame, d, round(inner), round(axis - self.axis_y(item, d)),
                                         item["smiles"])
                element.redraw = box.redraw
                elements.append(element)
                species.append((item, element))
                if item.get("ts"):
                    pad = d.extra
                    top, bottom = element.y - pad, element.y + h + pad
                    l, r = element.x - pad, element.x + w + pad
                    elements.append(BracketElement(frame, l, top, r, bottom))
                    elements.append(TextElement(frame, "\u2021", r + 2, top + s.text_px,
                                                s.text_px, "black"))
                if "note" in item:
                    nw = self.fonts.width(item["note"], s.text_px - 1)
                    elements.append(TextElement(frame, item["note"], x + (box.width - nw) / 2,
                                                element.y + h + box.pad + s.text_px - 1,
                                                s.text_px - 1, "label"))
            elif "plus" in item:
                elements.append(PlusElement(frame, x + box.width / 2, axis + box.drop,
                                            0.32 * (self.font_px + 2)))
            elif "arrow" in item:
                x0, x1 = x + 4, x + box.width - 4
                kind = item["arrow"]
                if kind not in REACTION_ARROWS:
                    raise MediaError(f"{self.where}: arrow must be one of "
                                     f"{' '.join(REACTION_ARROWS)}: {kind}")
                elements.append(ArrowElement(frame, round(x0), round(x1), round(axis) + 0.5, kind))
                line = s.text_px + 3
                for k, text in enumerate(reversed(as_lines(item.get("above")))):
                    tw = self.fonts.width(text, s.text_px)
                    elements.append(TextElement(frame, text, (x0 + x1 - tw) / 2,
                                                axis - 6 - 3 - k * line, s.text_px, "black"))
                for k, text in enumerate(as_lines(item.get("below"))):
                    tw = self.fonts.width(text, s.text_px)
                    elements.append(TextElement(frame, text, (x0 + x1 - tw) / 2,
                                                axis + 6 + s.text_px - 2 + k * line,
                                                s.text_px, "black"))
            elif "text" in item:
                size = self.text_size(item)
                elements.append(TextElement(frame, item["text"], x + 4, axis + 0.36 * size,
                                            size, "black", formula=is_formula(item)))
            x += box.width
        return elements, species


# Px above a row's axis for a bond's electrons going to one of its atoms, which the lint
# wants 24 px across: in a row of flat molecules a curve that big would leave the row.
HAIRPIN_ROOM = 24

# Bond lengths between two radicals that bond: room for two half-arrows that meet there.
RADICAL_GAP = 2.0
# Bond lengths below the axis for the "+" between them.
RADICAL_PLUS_DROP = 0.8


def arrow_ways(items, arrows, arriving_only=False):
    """For each species of a row's starting side (by id), map number -> the ways curved
    arrows leave that atom's electrons or reach it, which its charge and lone pairs keep
    out of: ("row", angle) toward another species along the row, ("atom", n) toward atom n
    of its own, ("hairpin", n, bend) for a bond's electrons going from atom n to it,
    bulging to the side `bend` names.
    `arriving_only`: only the ways in which arrows reach atoms."""
    owner = {}
    for k, item in enumerate(items):
        if "arrow" in item:
            break
        if "smiles" in item:
            for number in map(int, re.findall(r":(\d+)\]", item["smiles"])):
                owner[number] = k
    found = {}

    def add(number, way):
        ways = found.setdefault(id(items[owner[number]]), {})
        ways[number] = tuple(sorted(set(ways.get(number, ())) | {way}))

    def toward(number, other):
        if owner[other] == owner[number]:
            return ("atom", other)
        return ("row", 0.0 if owner[other] > owner[number] else math.pi)

    for arrow in arrows:
        source, target = arrow["from"], arrow["to"]
        numbers = ref_numbers(target)
        if not all(n in owner for n in ref_numbers(source) + numbers):
            continue
        start = source.get("pair", source.get("electron"))
        if start is not None and not arriving_only:
            add(start, toward(start, numbers[0]))
        if "atom" in target:
            end = target["atom"]
            if "bond" in source and end in source["bond"]:
                add(end, ("hairpin", next(n for n in source["bond"] if n != end),
                          arrow.get("bend", "up")))
            else:
                add(end, toward(end, ref_numbers(source)[0]))
    return found


def is_formula(item):
    """A text item without a space is a formula (C_nH_{2n+2}), one with a space a sentence."""
    return " " not in item["text"]


REACTION_ARROWS = ("\u2192", "\u21cc", "\u2194")  # reaction, equilibrium, resonance


def as_lines(value):
    if value is None:
        return []
    return [value] if isinstance(value, str) else list(value)


def fit(style, fonts, cache, where, build):
    """The largest structure size at which build(layout) fits the picture."""
    for bond_px in range(style.bond_max, style.bond_min - 1, -1):
        result = build(Layout(style, bond_px, fonts, cache, where, electrons=False))
        if result is not None:
            return result
    raise MediaError(f"{where}: does not fit {style.width} x {style.height} even at "
                     f"{style.bond_min}-pixel bonds")


def overall_scene(rows, style, fonts, cache, where):
    """The overall reaction, rows centred, every element in frame 0."""
    return overall_layout(rows, style, fonts, cache, where)[0]


def overall_layout(rows, style, fonts, cache, where):
    """The overall scene, and for each row its box and the box of what lies right of its
    last reaction arrow (its products; None without an arrow), as (left, top, right,
    bottom)."""

    def build_scene(layout):
        measured = [layout.row(row) for row in rows]
        gap = style.margin
        height = sum(a + b for _, _, a, b in measured) + gap * (len(rows) - 1)
        width = max(w for _, w, _, _ in measured)
        if width > style.width - 2 * style.margin or height > style.height - 2 * style.margin:
            return None
        elements, boxes_of_rows = [], []
        y = (style.height - height) / 2
        for row, (boxes, w, above, below) in zip(rows, measured):
            left = (style.width - w) / 2
            placed, species = layout.place(boxes, left, y + above, lambda item: 0)
            elements += placed
            # Radical electrons, lone pairs and notes, as in a mechanism row without arrows.
            elements += decorate_row({"items": row, "frame": 0}, placed, species, layout,
                                     where, (y, y + above + below))
            arrows = [k for k, box in enumerate(boxes) if "arrow" in box.item]
            products = None
            if arrows:
                start = left + sum(box.width for box in boxes[:arrows[-1] + 1])
                products = (start, y, left + w, y + above + below)
            boxes_of_rows.append(((left, y, left + w, y + above + below), products))
            y += above + below + gap
        return elements, boxes_of_rows

    return fit(style, fonts, cache, where, build_scene)


def mechanism_frames(rows, frames, style, fonts, cache, where):
    """The elements of each clip frame, and the rows as drawn (see continued_rows). Captions
    go above their rows. When the whole mechanism fits at a readable size it is laid out
    once and nothing moves; otherwise each frame shows its current row with as many earlier
    rows above it as fit (earlier rows move up and out), all at one structure size."""
    rows = continued_rows(rows)
    starts = [row_start(row) for row in rows]
    for bond_px in range(style.bond_max, ONE_LAYOUT_MIN - 1, -1):
        layout = Layout(style, bond_px, fonts, cache, where, electrons=True)
        measured = measure_rows(layout, rows)
        if measured is not None and fits(measured, style):
            return [place_rows(layout, rows, measured, centred=True)] * frames, rows
    for bond_px in range(style.bond_max, style.bond_min - 1, -1):
        layout = Layout(style, bond_px, fonts, cache, where, electrons=True)
        measured = measure_rows(layout, rows)
        if measured is None:
            continue
        windows, scenes = {}, []
        for frame in range(frames):
            current = max(k for k, start in enumerate(starts) if start <= frame)
            first = current
            while first > 0 and fits(measured[first - 1:current + 1], style):
                first -= 1
            if (first, current) not in windows:
                chosen = list(range(first, current + 1))
                windows[first, current] = place_rows(
                    layout, [rows[k] for k in chosen], [measured[k] for k in chosen],
                    centred=False)
            scenes.append(windows[first, current])
        return scenes, rows
    raise MediaError(f"{where}: a row does not fit {style.width} x {style.height} even at "
                     f"{style.bond_min}-pixel bonds")


# Below this bond length a long mechanism scrolls rather than shrinking to fit one picture.
ONE_LAYOUT_MIN = 26
ROW_GAP = 6


class MeasuredRow:
    def __init__(self, boxes, width, above, below, caption):
        self.boxes, self.width, self.above, self.below = boxes, width, above, below
        self.caption = caption  # its lines
        self.caption_h = len(caption) * CAPTION_LINE + (2 if caption else 0)
        self.height = self.caption_h + above + below


CAPTION_LINE = 17  # caption text of 14 px and its leading


def measure_rows(layout, rows):
    """Each row measured, or None when one is wider or taller than the picture. A row too
    wide for its repeated product, or for a sentence in front, loses them (in `rows`)."""
    style = layout.style
    measured = []

    def measure(row):
        return layout.row(row["items"], row.get("arrows", []), row.get("radical", False))

    for k, row in enumerate(rows):
        boxes, width, above, below = measure(row)
        if width > style.width - 2 * style.margin and "bare" in row:
            # Too wide with the product drawn again: the row goes on from the arrow alone.
            rows[k] = row = row["bare"]
            boxes, width, above, below = measure(row)
        items = row["items"]
        if (width > style.width - 2 * style.margin and "text" in items[0] and
                " " in items[0]["text"]):
            # Too wide with a sentence in front: the sentence goes up into the caption.
            caption = " ".join(filter(None, (row.get("caption"), items[0]["text"])))
            rows[k] = row = dict(row, caption=caption, items=items[1:])
            boxes, width, above, below = measure(row)
        if row.get("arrows"):
            above += ARROW_ROOM  # curved arrows bulge above a row's structures
        caption = wrap_caption(layout.fonts, row.get("caption", ""),
                               style.width - 2 * style.margin - 4, style.caption_px)
        m = MeasuredRow(boxes, width, above, below, caption)
        if width > style.width - 2 * style.margin or not fits([m], style):
            return None
        measured.append(m)
    return measured


def fits(measured, style):
    return (sum(m.height for m in measured) + ROW_GAP * (len(measured) - 1)
            <= style.height - 2 * style.margin)


def place_rows(layout, rows, measured, centred):
    style = layout.style
    height = sum(m.height for m in measured) + ROW_GAP * (len(measured) - 1)
    y = (style.height - height) / 2 if centred else style.margin
    elements = []
    for row, m in zip(rows, measured):
        for k, line in enumerate(m.caption):
            elements.append(TextElement(row["frame"], line, style.margin + 2,
                                        y + style.caption_px + k * CAPTION_LINE,
                                        style.caption_px, "label"))
        top = y + m.caption_h
        placed, species = layout.place(m.boxes, (style.width - m.width) / 2, top + m.above,
                                       lambda item, row=row: item.get("frame", row["frame"]))
        elements += placed
        elements += decorate_row(row, placed, species, layout, layout.where,
                                 (top, top + m.above + m.below))
        y += m.height + ROW_GAP
    return elements


def row_start(row):
    """The first frame that shows anything of a row."""
    return min([row["frame"]] + [item.get("frame", row["frame"]) for item in row["items"]])


def continued_rows(rows):
    """A row that starts with a reaction arrow goes on from the previous row's product: it
    is drawn again at the row's start, so the row does not read as a new step from nothing,
    unless the row says "repeat": false (the product stands just above it, and drawn again
    it would push that row out of the picture)."""
    result = []
    for row in rows:
        items = row["items"]
        if result and items and "arrow" in items[0] and row.get("repeat", True):
            before = result[-1]["items"]
            last_arrow = max([k for k, item in enumerate(before) if "arrow" in item] or [-1])
            product = next((item for item in before[last_arrow + 1:] if "smiles" in item), None)
            if product is not None:
                copy = {k: v for k, v in product.items() if k not in ("frame", "note", "coef")}
                copy["frame"] = items[0].get("frame", row["frame"])
                row = dict(row, items=[copy] + items, bare=row)
        result.append(row)
    return result


def wrap_caption(fonts, caption, width, size):
    """A caption as lines no wider than `width` (one line when width is None)."""
    if not caption:
        return []
    if width is None:
        return [caption]
    lines, line = [], ""
    for word in caption.split(" "):
        trial = f"{line} {word}" if line else word
        if line and fonts.width(trial, size) > width:
            lines.append(line)
            line = word
        else:
            line = trial
    return lines + [line]


class RowAtoms:
    """The atoms that a row's curved arrows name: those of the species left of the row's
    first reaction arrow (the step's starting side), by map number."""

    def __init__(self, row, species, where):
        starting = []
        for item in row["items"]:
            if "arrow" in item:
                break
            starting.append(id(item))
        self.by_map = {}
        for item, element in species:
            if id(item) not in starting:
                continue
            for number, index in element.drawing.maps.items():
                if number in self.by_map:
                    raise MediaError(f"{where}: map number {number} used twice on the "
                                     "starting side of one row")
                self.by_map[number] = (item, element, index)

    def get(self, number, where):
        if number not in self.by_map:
            raise MediaError(f"{where}: no atom left of the row's first reaction arrow has "
                             f"map number {number}")
        return self.by_map[number]


ARROW_ROOM = 18


def centre_pluses(placed, fonts, font_px):
    """Moves each "+" of a row to the middle of the white between the ink on its left and
    on its right (structures with their electrons and notes, coefficients, brackets) at the
    height of the row's axis, where lone pairs may reach further out than on the other side."""
    inks = []
    for e in placed:
        if isinstance(e, SpeciesElement):
            h, w = e.drawing.image.shape[:2]
            inks.append((e.x, e.y, e.x + w, e.y + h))
            inks += [(x - 2, y - 2, x + 2, y + 2) for x, y in e.dots]
            inks += [fonts.ink_box(*note) for note in e.notes]
        elif isinstance(e, TextElement):
            inks.append(fonts.ink_box(e.markup, e.x, e.baseline, e.size))
        elif isinstance(e, BracketElement):
            inks.append(e.box)
    inks = [box for box in inks if box is not None]
    for plus in (e for e in placed if isinstance(e, PlusElement)):
        near = [box for box in inks if box[1] < plus.y + font_px and box[3] > plus.y - font_px]
        left = max((box[2] for box in near if box[0] + box[2] < 2 * plus.x), default=None)
        right = min((box[0] for box in near if box[0] + box[2] > 2 * plus.x), default=None)
        if left is not None and right is not None:
            plus.x = math.floor((left + right) / 2)


def decorate_row(row, placed, species, layout, where, band):
    """Places lone pairs, radical electrons, notes and partial double bonds, centres the
    row's "+" signs in the room they leave, then draws the curved arrows of the row, which
    start at those electrons. `placed`: the row's elements."""
    atoms = RowAtoms(row, species, where)
    font_px = layout.font_px
    # Lone pairs and single electrons, each with the direction it should face if an arrow
    # starts there.
    wanted = {}  # (element id, atom index) -> {"pairs": n, "singles": n, "toward": [...]}
    for item, element in species:
        for index, count in (element.drawing.pairs.items() if layout.electrons else ()):
            wanted.setdefault((id(element), index), new_want(element, index))["pairs"] = count
        for index, spot in element.drawing.spots.items():
            if spot.radicals:
                wanted.setdefault((id(element), index), new_want(element, index))["singles"] = \
                    spot.radicals
    arrows = row.get("arrows", [])
    # Lone pairs leave room where arrows reach their atom.
    arriving = arrow_ways(row["items"], arrows, arriving_only=True)
    for item, element in species:
        for number, ways in arriving.get(id(item), {}).items():
            index = map_index(element.drawing.maps, number, where)
            want = wanted.setdefault((id(element), index), new_want(element, index))
            want["arriving"] = way_angles(index, ways, element.drawing.maps,
                                          element.drawing.spots)
    for arrow in arrows:
        source = arrow["from"]
        for kind in ("pair", "electron"):
            if kind in source:
                _, element, index = atoms.get(source[kind], where)
                want = wanted.setdefault((id(element), index), new_want(element, index))
                key = "pairs" if kind == "pair" else "singles"
                want[key] = max(want[key], 1)
                want["toward"].append((kind, target_point(arrow["to"], atoms, where)))
    starts = {}
    for want in wanted.values():
        starts.update(place_electrons(want, font_px, layout.style.dot))
    for item, element in species:
        for number, note in item.get("atom_notes", {}).items():
            place_note(element, map_index(element.drawing.maps, int(number), where), note,
                       layout)
        for a, b in item.get("partial_pi", []):
            ia = map_index(element.drawing.maps, a, where)
            ib = map_index(element.drawing.maps, b, where)
            if frozenset((ia, ib)) not in element.drawing.bonds:
                raise MediaError(f"{where}: partial_pi {a}-{b} is not a bond")
            element.dashes.append(partial_line(element, ia, ib))
    centre_pluses(placed, layout.fonts, font_px)
    obstacles = [element.spot_at(i) for _, element in species for i in element.drawing.spots]
    dots = [dot for _, element in species for dot in element.dots]
    style, fonts = layout.style, layout.fonts
    inks = [ink for e in placed for ink in element_inks(e, style, fonts)]

    def judge(arrow):
        return len(arrow_problems(arrow, inks, style, fonts))

    curved = []
    sides = {}  # the side that an arrow to the place of a new bond bulges to
    for arrow in arrows:
        frame = arrow.get("frame", row["frame"])
        for ref in ("from", "to"):
            for number in ref_numbers(arrow[ref]):
                _, element, _ = atoms.get(number, where)
                if element.frame > frame:
                    raise MediaError(f"{where}: an arrow in frame {frame} uses atom {number} "
                                     f"of a species that appears in frame {element.frame}")
        # Two half-arrows that form one bond come from its two sides, heads apart.
        forming = tuple(sorted(arrow["to"]["between"])) if "between" in arrow["to"] else None
        drawn, side = curved_arrow(arrow, atoms, starts, obstacles, dots, band, layout, where,
                                   frame, judge, sides.get(forming))
        if forming is not None:
            sides.setdefault(forming, side)
        curved.append(drawn)
        inks += element_inks(curved[-1], style, fonts)  # the next arrows keep off this one
    return curved


def new_want(element, index):
    return {"element": element, "index": index, "pairs": 0, "singles": 0, "toward": [],
            "arriving": []}


def place_electrons(want, font_px, dot):
    """Draws the wanted electrons of one atom; returns the arrow start of each that an arrow
    leaves from, keyed by (kind, atom index, element id): a point and the direction away
    from the atom. Electrons an arrow leaves from face its target; the others spread evenly
    around the atom between its bonds, its charge and each other."""
    element, index = want["element"], want["index"]
    spot = element.drawing.spots[index]
    cx, cy = element.spot_at(index)
    occupied = spot.occupied() + [(angle, 0.0) for angle in want["arriving"]]
    starts = {}
    groups = []
    for kind, target in want["toward"]:
        angle = best_direction(occupied, math.atan2(target[1] - cy, target[0] - cx))
        occupied.append((angle, 0.0))
        groups.append((kind, angle))
    free = []
    pairs = want["pairs"] - sum(1 for kind, _ in groups if kind == "pair")
    singles = want["singles"] - sum(1 for kind, _ in groups if kind == "electron")
    for kind, count in (("pair", pairs), ("electron", singles)):
        for _ in range(max(0, count)):
            angle = best_direction(occupied)
            occupied.append((angle, 0.0))
            free.append([kind, angle])
    spread([o for o, _ in occupied[:len(occupied) - len(free)]], free)
    groups += [(kind, angle) for kind, angle in free]
    dot_gap = max(2.2, 0.2 * font_px)
    # Dots keep off the charge sign, off the labels of the atoms around and off the glyphs
    # of their own (the corner of a box would let a dot touch the l of Cl).
    blocked = [shifted(spot.charge_box, element.x, element.y)] + [
        shifted(box, element.x, element.y) for i, other in element.drawing.spots.items()
        if i != index for box in (other.box, other.charge_box) if box is not None] + [
        shifted(box, element.x, element.y) for box in spot.glyphs]
    blocked = [box for box in blocked if box is not None]
    spacing = 4 * dot  # centre to centre: a dot's width of white between two groups

    def dots_at(kind, angle, out):
        r = spot.radius(angle, font_px) + dot_gap + 1 + out
        px, py = cx + r * math.cos(angle), cy + r * math.sin(angle)
        if kind == "electron":
            return [(px, py)], (px, py)
        nx, ny = -math.sin(angle) * dot_gap, math.cos(angle) * dot_gap
        return [(px + nx, py + ny), (px - nx, py - ny)], (px, py)

    def clear(dots):
        # Off the blocked boxes, a dot's width off the charges, and off the electrons drawn
        # so far on this structure; nearer its own letters than any other atom's.
        return (all(box_distance(box, d) >= DOT_CLEARANCE for box in blocked for d in dots) and
                not crowds_a_charge(element, dots, dot) and
                read_as_on(element, index, dots) is None and
                not any(on_bond_ink(element, d, dot + 1.5) for d in dots) and
                all(math.hypot(d[0] - q[0], d[1] - q[1]) >= spacing for d in dots
                    for q in element.dots))

    for g, (kind, angle) in enumerate(groups):
        # Turn a group off what it would touch; round a small label (I) with many groups,
        # move it further out.
        tried = [(turn, out) for out in OUTWARD for turn in CHARGE_TURNS]
        turn, out = next((t for t in tried if clear(dots_at(kind, angle + t[0], t[1])[0])),
                         (0.0, 0.0))  # none clear: where it belongs, and the lint says so
        angle += turn
        dots, (px, py) = dots_at(kind, angle, out)
        element.electrons.append(dots)
        element.electron_atoms.append(index)
        if g < len(want["toward"]):
            starts.setdefault((kind, index, id(element)),
                              ((px + 3 * math.cos(angle), py + 3 * math.sin(angle)),
                               (math.cos(angle), math.sin(angle)),
                               len(element.electrons) - 1))
    return starts


def on_bond_ink(element, point, radius):
    """Whether a species' picture has ink other than its labels within `radius` of a point
    of the scene: a bond line that a dot there would touch."""
    image, spots = element.drawing.image, element.drawing.spots
    x, y = point[0] - element.x, point[1] - element.y
    height, width = image.shape[:2]
    x0, y0 = max(0, math.floor(x - radius)), max(0, math.floor(y - radius))
    x1, y1 = min(width, math.ceil(x + radius)), min(height, math.ceil(y + radius))
    if x1 <= x0 or y1 <= y0:
        return False
    ink = image[y0:y1, x0:x1, :3].min(axis=2) < 200
    for g in (g for spot in spots.values() for g in spot.glyphs):
        gx0, gy0 = max(x0, math.floor(g[0]) - 1), max(y0, math.floor(g[1]) - 1)
        gx1, gy1 = min(x1, math.ceil(g[2]) + 1), min(y1, math.ceil(g[3]) + 1)
        if gx1 > gx0 and gy1 > gy0:
            ink[gy0 - y0:gy1 - y0, gx0 - x0:gx1 - x0] = False
    return bool(ink.any())


def spread(fixed, free, rounds=40):
    """Moves the `free` groups ([kind, angle]) to even spacing around an atom: each in turn
    goes where it is pushed least by the `fixed` directions (bonds, H letters, the charge,
    electrons facing an arrow) and the other groups, until none moves."""
    grid = [math.radians(d) for d in range(-180, 180, 2)]

    def push(angle, others):
        return sum(1.0 / max(angle_gap(angle, o), 0.05) ** 2 for o in others)

    for _ in range(rounds):
        moved = False
        for group in free:
            others = fixed + [g[1] for g in free if g is not group]
            best = min(grid, key=lambda a: (round(push(a, others), 6), angle_gap(a, group[1])))
            if angle_gap(best, group[1]) > 1e-9:
                group[1], moved = best, True
        if not moved:
            break


CHARGE_TURNS = [math.radians(d) for d in (0, 12, -12, 24, -24, 36, -36, 48, -48, 60, -60)]
OUTWARD = (0.0, 1.5, 3.0, 4.5, 6.0)  # px further from the atom, when no turn is clear
DOT_CLEARANCE = 3.5  # from a dot's centre to the nearest ink of a charge sign


def place_note(element, index, note, layout):
    """A small note at an atom (a delta sign), clear of its bonds, electrons, labels and
    other notes (two deltas side by side read as one "δ−δ+"): in the freest direction if it
    is clear there, else in the next freest that is."""
    font_px = layout.font_px
    spot = element.drawing.spots[index]
    cx, cy = element.spot_at(index)
    occupied = spot.occupied() + [(math.atan2(y - cy, x - cx), 0.0) for x, y in element.dots
                                  if math.hypot(x - cx, y - cy) < 3 * font_px]
    first = best_direction(occupied, -math.pi / 2)
    # Other directions, each at least NOTE_SPREAD from the bonds and electrons there.
    others = [first + math.radians(d) for d in NOTE_TURNS]
    others = [a for a in others if all(angle_gap(a, o) >= NOTE_SPREAD for o, _ in occupied)]
    size = round(font_px * 0.8)
    width = layout.fonts.width(note, size)

    notes = [b for b in (layout.fonts.ink_box(*n) for n in element.notes) if b is not None]

    def clear(box):
        return box is None or (
            clear_of_ink(element.drawing.image, element.drawing.spots,
                         shifted(box, -element.x, -element.y)) and
            all(box_distance(box, dot) >= layout.style.dot + 1 for dot in element.dots) and
            all(boxes_apart(box, other) >= NOTE_GAP for other in notes))

    fallback = None
    for angle in [first] + others:
        r = spot.radius(angle, font_px) + 0.3 * font_px
        for _ in range(12):  # out along the direction until the note touches nothing
            px, py = cx + r * math.cos(angle), cy + r * math.sin(angle)
            x, baseline = px - width / 2, py + 0.35 * size
            if clear(layout.fonts.ink_box(note, x, baseline, size)):
                element.notes.append((note, x, baseline, size))
                return
            r += 1.5
        fallback = fallback or (note, x, baseline, size)
    element.notes.append(fallback)


NOTE_TURNS = (30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180)
NOTE_GAP = 6  # px between two notes of one structure
NOTE_SPREAD = math.radians(35)


def boxes_apart(a, b):
    return math.hypot(max(0.0, b[0] - a[2], a[0] - b[2]), max(0.0, b[1] - a[3], a[1] - b[3]))


def partial_line(element, ia, ib):
    """The dashed second line of a bond being made or broken, on its less crowded side."""
    (ax, ay), (bx, by) = element.spot_at(ia), element.spot_at(ib)
    length = math.hypot(bx - ax, by - ay)
    nx, ny = -(by - ay) / length, (bx - ax) / length
    mx, my = (ax + bx) / 2, (ay + by) / 2
    others = [element.spot_at(i) for i in element.drawing.spots if i not in (ia, ib)]

    def crowding(sign):
        px, py = mx + sign * nx * 10, my + sign * ny * 10
        return sum(1 / max(1.0, math.hypot(px - x, py - y)) for x, y in others)

    sign = 1 if crowding(1) <= crowding(-1) else -1
    off = 5.0
    t = 0.18
    return ((ax + (bx - ax) * t + sign * nx * off, ay + (by - ay) * t + sign * ny * off),
            (bx - (bx - ax) * t + sign * nx * off, by - (by - ay) * t + sign * ny * off))
