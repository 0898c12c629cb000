"""One species drawn by RDKit: its picture, where its atoms and labels are, its charges."""

import io
import json
import math
import re

import cairo
import numpy as np
from rdkit import Chem
from rdkit.Chem import rdCIPLabeler, rdDepictor
from rdkit.Chem.Draw import rdMolDraw2D
from rdkit.Geometry import Point2D

from .colours import ELEMENTS, element_colour, is_metal, lone_pairs, rgb_of, unit_rgb
from .model import MediaError
from .text import CAP_HEIGHT, FONT_FILE, prepare_fonts


def parse_smiles(smiles):
    params = Chem.SmilesParserParams()
    params.removeHs = False  # explicit hydrogens in the data are meant to be drawn
    return Chem.MolFromSmiles(smiles, params)


def new_drawer(width, height, svg=False):
    """Every drawer comes from here, so that a test can watch what is drawn."""
    if svg:
        return rdMolDraw2D.MolDraw2DSVG(width, height)
    return rdMolDraw2D.MolDraw2DCairo(width, height)


SHOWN_CARBON = "kvr_shown_carbon"  # atom property: a carbon drawn as a "C", not a vertex


def drawable(mol):
    """A copy for the drawer. Atom-map numbers only name atoms for arrows and are never drawn.
    Charges are drawn by draw_charges, larger than RDKit's superscripts, which vanish in 16
    colours; each atom keeps its hydrogens, and a charged end carbon its label, as does a
    carbon marked SHOWN_CARBON."""
    copy = Chem.Mol(mol)
    for atom in copy.GetAtoms():
        atom.SetAtomMapNum(0)
        hs, charged = atom.GetTotalNumHs(), atom.GetFormalCharge()
        if charged:
            atom.SetFormalCharge(0)
            atom.SetNoImplicit(True)
            atom.SetNumExplicitHs(hs)
        if atom.GetSymbol() == "C" and (atom.HasProp(SHOWN_CARBON) or
                                        (charged and atom.GetDegree() <= 1)):
            atom.SetProp("atomLabel", "C" + ("H" if hs else "") +
                         (f"<sub>{hs}</sub>" if hs > 1 else ""))
    return copy


def mark_shown_carbons(mol, item, arrow_atoms):
    """A carbon beside a triple bond lies on one line with its neighbours, so as a bare
    vertex it reads as part of the bond (N≡δ−, N≡–R): the carbon of a triple bond to
    another element (a nitrile's) is drawn as a "C", and so is one of C≡C where it
    carries a charge, a delta note or an arrow's end."""
    notes = {int(n) for n in item.get("atom_notes", {})}
    for atom in mol.GetAtoms():
        triples = [b for b in atom.GetBonds() if b.GetBondType() == Chem.BondType.TRIPLE]
        hetero = any(b.GetOtherAtom(atom).GetSymbol() != "C" for b in triples)
        n = atom.GetAtomMapNum()
        if atom.GetSymbol() == "C" and triples and (
                hetero or atom.GetFormalCharge() or (n and (n in notes or n in arrow_atoms))):
            atom.SetBoolProp(SHOWN_CARBON, True)


def png_to_rgb(png):
    """PNG bytes to an RGB array."""
    surface = cairo.ImageSurface.create_from_png(io.BytesIO(png))
    data = np.ndarray((surface.get_height(), surface.get_stride() // 4, 4), np.uint8,
                      surface.get_data())[:, :surface.get_width()]
    return data[:, :, 2::-1].copy()  # BGRA in memory


class AtomSpot:
    """Where an atom was drawn and what lies around it, in the species' pixel frame."""

    def __init__(self, x, y):
        self.x, self.y = x, y
        self.neighbours = []  # directions (radians, y down) of the drawn bonds
        self.box = None  # (left, top, right, bottom) of the label's glyphs
        self.glyphs = []  # the box of each of its glyphs
        self.glyph = None  # that of the atom's own letters in it (the O of OH2, the C of H3C)
        self.h_side = None  # direction the label's H letters extend to
        self.charge_direction = None  # where the charge sign was written
        self.charge_box = None  # its ink
        self.charge_px = None  # the size it was written at
        self.label_px = self.script_px = None  # see label_sizes
        self.radicals = 0
        self.symbol = ""

    def radius(self, angle, font_px, own=False):
        """Distance from the atom's centre to just outside its label in this direction (`own`:
        outside the atom's own letters, where an arrow to the atom points)."""
        if self.box is None:
            return 0.22 * font_px
        left, top, right, bottom = self.glyph if own else self.box
        c, s = math.cos(angle), math.sin(angle)
        reach = []
        if c > 1e-6:
            reach.append((right + 1 - self.x) / c)
        if c < -1e-6:
            reach.append((left - 1 - self.x) / c)
        if s > 1e-6:
            reach.append((bottom + 1 - self.y) / s)
        if s < -1e-6:
            reach.append((top - 1 - self.y) / s)
        return max(0.0, min(reach)) + 1.0

    def occupied(self):
        """(direction, allowance): electrons keep clear of bonds, H letters and the charge."""
        taken = [(a, 0.0) for a in self.neighbours]
        if self.h_side is not None:
            taken.append((self.h_side, 0.0))
        if self.charge_direction is not None:
            taken.append((self.charge_direction, 0.0))
        return taken

    def shift(self, dx, dy):
        self.x, self.y = self.x + dx, self.y + dy
        self.box = shifted(self.box, dx, dy)
        self.glyphs = [shifted(g, dx, dy) for g in self.glyphs]
        self.glyph = shifted(self.glyph, dx, dy)
        self.charge_box = shifted(self.charge_box, dx, dy)


def box_distance(box, point):
    left, top, right, bottom = box
    dx = max(left - point[0], 0.0, point[0] - right)
    dy = max(top - point[1], 0.0, point[1] - bottom)
    return math.hypot(dx, dy)


def shifted(box, dx, dy):
    if box is None:
        return None
    left, top, right, bottom = box
    return (left + dx, top + dy, right + dx, bottom + dy)


class SpeciesDrawing:
    """One species drawn at one size: image, atoms by map number, and its bonds."""

    def __init__(self, image, spots, maps, bonds, extra, pairs, bond_lengths):
        self.image = image
        self.bond_lengths = bond_lengths  # of every drawn bond, in pixels
        self.pairs = pairs  # atom index -> lone pairs a mechanism shows there
        self.spots = spots  # atom index -> AtomSpot
        self.maps = maps  # map number -> atom index
        self.bonds = bonds  # set of frozenset({index, index}) (drawn or partial bonds)
        self.extra = extra  # pixels kept free around the image (brackets)
        self.inks = None  # its labels', charges' and bonds' pixels, as the lint reads them


def species_key(item):
    return json.dumps({k: v for k, v in item.items() if k not in ("frame",)}, sort_keys=True)


def build_mol(item, where):
    mol = parse_smiles(item["smiles"])
    if mol is None:
        raise MediaError(f"{where}: SMILES does not parse: {item['smiles']}")
    maps = {}
    for atom in mol.GetAtoms():
        n = atom.GetAtomMapNum()
        if n:
            if n in maps:
                raise MediaError(f"{where}: map number {n} used twice in {item['smiles']}")
            maps[n] = atom.GetIdx()
    for key, _ in WEDGES:
        for pair in item.get(key, []):
            for number in pair:
                map_index(maps, number, where)
    rw = Chem.RWMol(mol)
    for a, b in item.get("partial", []):
        rw.AddBond(map_index(maps, a, where), map_index(maps, b, where), Chem.BondType.ZERO)
    mol = rw.GetMol()
    for atom in mol.GetAtoms():
        if is_metal(atom.GetAtomicNum()) or item.get("ts"):
            atom.SetNumRadicalElectrons(0)  # RDKit would give a metal ion a radical dot
    return mol, maps


def map_index(maps, number, where):
    if number not in maps:
        raise MediaError(f"{where}: no atom has map number {number}")
    return maps[number]


def set_draw_options(drawer, bond_px, font_px, line_px):
    options = drawer.drawOptions()
    options.fixedBondLength = bond_px / 1.5  # RDKit's depictions have bonds of 1.5 units
    options.fixedFontSize = font_px
    options.explicitMethyl = True
    options.includeRadicals = False  # radical electrons are drawn here, where arrows need them
    options.bondLineWidth = line_px
    options.atomLabelDeuteriumTritium = True
    options.multipleBondOffset = 0.18
    options.additionalAtomLabelPadding = 0.05
    options.clearBackground = True
    palette = {-1: (0.0, 0.0, 0.0)}
    for number in ELEMENTS:
        palette[number] = unit_rgb(element_colour(number))
    options.setAtomPalette(palette)
    options.fontFile = FONT_FILE


def layout_2d(frag, item, frag_maps):
    """2D coordinates: RDKit's, around any atoms the data fixes, then turned as asked."""
    coords = {}
    for key, (x, y) in item.get("coords", {}).items():
        if int(key) in frag_maps:
            coords[frag_maps[int(key)]] = Point2D(float(x), float(y))
    if coords:
        rdDepictor.Compute2DCoords(frag, coordMap=coords, canonOrient=False)
    else:
        rdDepictor.Compute2DCoords(frag, canonOrient=True)
    conf = frag.GetConformer()
    if not coords and frag.GetNumAtoms() > 1:
        # Read like the SMILES: its first atom left of its last.
        first, last = conf.GetAtomPosition(0).x, conf.GetAtomPosition(frag.GetNumAtoms() - 1).x
        if first > last + 1e-6:
            for i in range(frag.GetNumAtoms()):
                p = conf.GetAtomPosition(i)
                conf.SetAtomPosition(i, (-p.x, p.y, 0.0))
    angle = math.radians(item.get("rotate", 0))
    flip = item.get("flip", "")
    for i in range(frag.GetNumAtoms()):
        p = conf.GetAtomPosition(i)
        x = p.x * math.cos(angle) - p.y * math.sin(angle)
        y = p.x * math.sin(angle) + p.y * math.cos(angle)
        if "x" in flip:
            x = -x
        if "y" in flip:
            y = -y
        conf.SetAtomPosition(i, (x, y, 0.0))


WEDGES = (("wedge", Chem.BondDir.BEGINWEDGE), ("hash", Chem.BondDir.BEGINDASH))


def set_wedges(frag, item, frag_maps, where):
    """The wedges and hashes the data names ([centre, neighbour] map numbers), in place of
    the drawer's own choice: a planar cation seen edge-on has none of its own, and a new
    stereocentre reads best on its new bond. At a stereocentre they must draw the SMILES'
    configuration; its tag is then cleared for the drawer, which would add a wedge of its
    own."""
    named = [(pair, direction) for key, direction in WEDGES for pair in item.get(key, [])]
    named = [(pair, direction) for pair, direction in named if pair[0] in frag_maps]
    if not named:
        return frag
    rw = Chem.RWMol(frag)
    centres = set()
    for (a, b), direction in named:
        ia, ib = frag_maps[a], map_index(frag_maps, b, where)
        bond = rw.GetBondBetweenAtoms(ia, ib)
        if bond is None or bond.GetBondType() != Chem.BondType.SINGLE:
            raise MediaError(f"{where}: a wedge or hash {a}-{b} is not a single bond")
        if bond.GetBeginAtomIdx() != ia:  # the narrow end is the bond's first atom
            rw.RemoveBond(ib, ia)
            rw.AddBond(ia, ib, Chem.BondType.SINGLE)
            bond = rw.GetBondBetweenAtoms(ia, ib)
        bond.SetBondDir(direction)
        centres.add((a, ia))
    wedged = rw.GetMol()
    # A centre the SMILES leaves open (a planar cation) has no configuration to check.
    centres = {(a, ia) for a, ia in centres
               if frag.GetAtomWithIdx(ia).GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED}
    if not centres:
        return wedged
    wanted, drawn = cip_labels(frag), cip_labels(wedged, from_wedges=True)
    for a, ia in sorted(centres):
        if wanted.get(ia) != drawn.get(ia):
            raise MediaError(f"{where}: the wedges at atom {a} draw {drawn.get(ia) or 'no'} "
                             f"configuration, the SMILES says {wanted.get(ia) or 'none'}")
        wedged.GetAtomWithIdx(ia).SetChiralTag(Chem.ChiralType.CHI_UNSPECIFIED)
    return wedged


def cip_labels(mol, from_wedges=False):
    """Atom index -> "R" or "S", from the SMILES' tags or from the drawn wedges."""
    copy = Chem.Mol(mol)
    if from_wedges:
        for atom in copy.GetAtoms():
            atom.SetChiralTag(Chem.ChiralType.CHI_UNSPECIFIED)
        Chem.AssignChiralTypesFromBondDirs(copy)
    copy.UpdatePropertyCache(strict=False)
    rdCIPLabeler.AssignCIPLabels(copy)
    return {a.GetIdx(): a.GetProp("_CIPCode") for a in copy.GetAtoms() if a.HasProp("_CIPCode")}


def draw_fragment(frag, bond_px, font_px, line_px):
    """One connected piece, cropped to its ink: image, atom centres and label boxes."""
    conf = frag.GetConformer()
    xs = [conf.GetAtomPosition(i).x for i in range(frag.GetNumAtoms())]
    ys = [conf.GetAtomPosition(i).y for i in range(frag.GetNumAtoms())]
    scale = bond_px / 1.5
    width = int((max(xs) - min(xs)) * scale + 6 * font_px + 40)
    height = int((max(ys) - min(ys)) * scale + 6 * font_px + 40)
    drawer = new_drawer(width, height)
    set_draw_options(drawer, bond_px, font_px, line_px)
    drawer.DrawMolecule(drawable(frag))
    drawer.FinishDrawing()
    image = png_to_rgb(drawer.GetDrawingText())
    glyphs = {i: boxes for i, boxes in label_boxes(frag, width, height, bond_px, font_px,
                                                   line_px).items() if i < frag.GetNumAtoms()}
    points = [drawer.GetDrawCoords(i) for i in range(frag.GetNumAtoms())]
    for i, boxes in glyphs.items():
        if frag.GetAtomWithIdx(i).GetAtomicNum() == 53:
            boxes = glyphs[i] = add_serifs(image, boxes)
        for neighbour in frag.GetAtomWithIdx(i).GetNeighbors():
            a, b = points[i], points[neighbour.GetIdx()]
            clear_scripts(image, (a.x, a.y), (b.x, b.y), boxes, line_px)
    ink = np.argwhere((image < 250).any(axis=2))
    (top, left), (bottom, right) = ink.min(axis=0), ink.max(axis=0)
    image = image[top:bottom + 1, left:right + 1]
    glyphs = {i: [(b[0] - left, b[1] - top, b[2] - left, b[3] - top) for b in boxes]
              for i, boxes in glyphs.items()}
    return image, [(p.x - left, p.y - top) for p in points], glyphs


SCRIPT_GAP = 2.0  # px of white between a bond's end and a label's subscript


def clear_scripts(image, start, end, glyphs, line_px):
    """Ends a bond from a label clear of the label's sub- and superscripts, which the drawer
    lets it meet (CH3(CH2)5-, CH2OH): its ink near them, outside the glyphs, goes white."""
    tallest = max(glyphs, key=lambda g: g[3] - g[1])
    # Smaller glyphs set below or above the letters (a descender, as Mg's g, is no script).
    scripts = [g for g in glyphs if g[3] - g[1] < 0.85 * (tallest[3] - tallest[1]) and
               (g[3] > tallest[3] + 1 or g[1] < tallest[1] - 1)]
    if not scripts:
        return
    (ax, ay), (bx, by) = start, end
    length = math.hypot(bx - ax, by - ay) or 1.0
    reach = line_px / 2 + 1.0
    height, width = image.shape[:2]
    for left, top, right, bottom in scripts:
        x0, x1 = max(0, int(left - SCRIPT_GAP) - 1), min(width, int(right + SCRIPT_GAP) + 2)
        y0, y1 = max(0, int(top - SCRIPT_GAP) - 1), min(height, int(bottom + SCRIPT_GAP) + 2)
        for y in range(y0, y1):
            for x in range(x0, x1):
                px, py = x + 0.5, y + 0.5
                t = ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / length ** 2
                t = max(0.0, min(1.0, t))
                if math.hypot(px - ax - t * (bx - ax), py - ay - t * (by - ay)) > reach:
                    continue  # not on this bond
                if any(g[0] - 0.5 <= px <= g[2] + 0.5 and g[1] - 0.5 <= py <= g[3] + 0.5
                       for g in glyphs):
                    continue  # the label's own ink
                dx = max(left - px, 0.0, px - right)
                dy = max(top - py, 0.0, py - bottom)
                if math.hypot(dx, dy) <= SCRIPT_GAP + 0.5:
                    image[y, x] = 255


def add_serifs(image, glyphs):
    """Bars across the top and foot of an iodine's I, which is otherwise a bare stroke that
    reads as a bond (PI3, I-I); returns the glyphs' boxes with the bars."""
    boxes = []
    for left, top, right, bottom in glyphs:
        if right - left < 0.3 * (bottom - top):
            colour = np.array(rgb_of(element_colour(53)), np.uint8)
            stem = max(1, round(right - left))
            x0, x1 = round(left - 1.2 * stem), round(right + 1.2 * stem)
            for y in (round(top), round(bottom) - stem):
                image[y:y + stem, max(0, x0):x1] = colour
            left, right = min(left, x0), max(right, x1)
        boxes.append((left, top, right, bottom))
    return boxes


def own_glyph(glyphs, point, letters):
    """The box of the atom's own letters in its label (`letters` of them side by side): the
    run of glyphs that the drawer centred on the atom."""
    ordered = sorted(glyphs)
    runs = [union(ordered[k:k + letters]) for k in range(max(1, len(ordered) - letters + 1))]
    return min(runs, key=lambda box: math.hypot((box[0] + box[2]) / 2 - point[0],
                                                (box[1] + box[3]) / 2 - point[1]))


def label_sizes(glyphs):
    """(label, script) font sizes a label was drawn at, from its glyphs' heights: the label's
    from its tallest glyph, the script's from the smallest glyph that sits below the others
    (a subscript); a label without one reports its own size for both."""
    tallest = max(glyphs, key=lambda b: b[3] - b[1])
    label = (tallest[3] - tallest[1]) / CAP_HEIGHT
    scripts = [(b[3] - b[1]) / CAP_HEIGHT for b in glyphs if b[3] > tallest[3] + 1]
    return label, min(scripts or [label])


def draw_species(item, bond_px, font_px, line_px, where, electrons=False, arrow_atoms=(),
                 ways=None):
    """A species' picture, its pieces side by side, with what electrons and arrows need;
    `electrons`: whether its lone pairs will be drawn; `arrow_atoms`: the map numbers that
    curved arrows name in it; `ways`: map number -> where arrows leave or reach the atom
    (see way_angles), kept clear of its charge."""
    mol, maps = build_mol(item, where)
    mark_shown_carbons(mol, item, arrow_atoms)
    frag_lists = Chem.GetMolFrags(mol, asMols=False, sanitizeFrags=False)
    pieces = []
    for indices in frag_lists:
        frag = Chem.RWMol(mol)
        for i in sorted(set(range(mol.GetNumAtoms())) - set(indices), reverse=True):
            frag.RemoveAtom(i)
        frag = frag.GetMol()
        order = sorted(indices)  # RemoveAtom keeps the remaining atoms in order
        frag_maps = {n: order.index(i) for n, i in maps.items() if i in indices}
        layout_2d(frag, item, frag_maps)
        frag = set_wedges(frag, item, frag_maps, where)
        image, points, glyphs = draw_fragment(frag, bond_px, font_px, line_px)
        pieces.append((order, frag, image, points, glyphs))
    # Ions side by side (Na+ I-) leave room for the lone pairs drawn between them.
    gap = int(0.45 * bond_px) + 4 + (font_px // 2 if electrons else 0)
    height = max(piece[2].shape[0] for piece in pieces)
    width = sum(piece[2].shape[1] for piece in pieces) + gap * (len(pieces) - 1)
    canvas = np.full((height, width, 3), 255, np.uint8)
    spots, x = {}, 0
    for order, frag, image, points, glyphs in pieces:
        y = (height - image.shape[0]) // 2
        canvas[y:y + image.shape[0], x:x + image.shape[1]] = image
        for local, parent in enumerate(order):
            spot = AtomSpot(points[local][0] + x, points[local][1] + y)
            if local in glyphs:
                left, top, right, bottom = union(glyphs[local])
                spot.box = (left + x, top + y, right + x, bottom + y)
                spot.glyphs = [shifted(g, x, y) for g in glyphs[local]]
                symbol = frag.GetAtomWithIdx(local).GetSymbol()
                # A condensed group (*) has no one atom of its own: it is its whole label.
                spot.glyph = spot.box if symbol == "*" else shifted(
                    own_glyph(glyphs[local], points[local], len(symbol)), x, y)
                spot.label_px, spot.script_px = label_sizes(glyphs[local])
            spots[parent] = spot
        x += image.shape[1] + gap
    bonds = set()
    for bond in mol.GetBonds():
        a, b = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
        bonds.add(frozenset((a, b)))
        for u, v in ((a, b), (b, a)):
            spots[u].neighbours.append(math.atan2(spots[v].y - spots[u].y,
                                                  spots[v].x - spots[u].x))
    for atom in mol.GetAtoms():
        describe_label(atom, spots[atom.GetIdx()])
    # A transition state's partial bonds leave its electron count open: no lone pairs there.
    pairs = {} if item.get("ts") or not electrons else {
        a.GetIdx(): lone_pairs(a) for a in mol.GetAtoms() if lone_pairs(a)}
    taken = {maps[n]: way_angles(maps[n], w, maps, spots) for n, w in (ways or {}).items()
             if n in maps}
    canvas = draw_charges(canvas, mol, spots, font_px, taken)
    extra = 10 if item.get("ts") else 0
    lengths = [math.hypot(spots[a].x - spots[b].x, spots[a].y - spots[b].y)
               for a, b in (tuple(bond) for bond in bonds)]
    return SpeciesDrawing(canvas, spots, maps, bonds, extra, pairs, lengths)


def charge_text(charge):
    sign = "+" if charge > 0 else "\u2212"
    return sign if abs(charge) == 1 else f"{abs(charge)}{sign}"


def charge_places(spot, extents, size, font_px):
    """Where a charge may go, best first, as (x, baseline): beside a label its upper right,
    then its upper left, above it, below it, its lower right or its lower left (where it
    reads as a subscript); then (and
    beside a bare carbon) all around, the freest directions first, a little further out at
    each round."""
    w, h = extents.x_advance, size * 0.75
    places = []
    if spot.box is not None:
        left, top, right, bottom = spot.box
        places = [(right + 1, top + 0.5 * size), (left - w - 1, top + 0.5 * size),
                  ((left + right - w) / 2, top - 1), ((left + right - w) / 2, bottom + h + 1),
                  (right + 1, bottom + 0.3 * size), (left - w - 1, bottom + 0.3 * size)]
    first = best_direction(spot.occupied(), -math.pi / 4)
    turns = sorted(range(-180, 180, 15), key=abs)
    for out in (0, 1.5, 3, 4.5, 6):
        for turn in turns:
            angle = first + math.radians(turn)
            c, s = math.cos(angle), math.sin(angle)
            if spot.box is None:
                reach = 0.6 * font_px + out
            else:  # just off the label, by the charge's half-size in this direction
                reach = spot.radius(angle, font_px) + 0.5 * (abs(c) * w + abs(s) * h) + out
            cx, cy = spot.x + reach * c, spot.y + reach * s
            places.append((cx - w / 2, cy + 0.36 * size))
    return places


CLEARANCE = 2  # px of white between a charge or note and the bond lines around it


def clear_of_ink(image, spots, rect):
    """Whether a sign's box `rect` (a charge, a note) keeps off every label and, by
    CLEARANCE, off any other ink of the species' picture (bond lines, charges)."""
    glyphs = [g for spot in spots.values() for g in spot.glyphs]
    if any(min(rect[2], g[2]) > max(rect[0], g[0]) - CLEARANCE and
           min(rect[3], g[3]) > max(rect[1], g[1]) - CLEARANCE for g in glyphs):
        return False
    height, width = image.shape[:2]
    m = CLEARANCE
    x0, y0 = max(0, math.floor(rect[0] - m)), max(0, math.floor(rect[1] - m))
    x1, y1 = min(width, math.ceil(rect[2] + m)), min(height, math.ceil(rect[3] + m))
    ink = image[y0:y1, x0:x1, :3].min(axis=2) < 200
    for g in glyphs:  # a label's own ink may come near: its box keeps the charge off it
        gx0, gy0 = max(x0, math.floor(g[0]) - 1), max(y0, math.floor(g[1]) - 1)
        gx1, gy1 = min(x1, math.ceil(g[2]) + 1), min(y1, math.ceil(g[3]) + 1)
        if gx1 > gx0 and gy1 > gy0:
            ink[gy0 - y0:gy1 - y0, gx0 - x0:gx1 - x0] = False
    return not ink.any()


def way_angles(index, ways, maps, spots):
    """The directions (radians, y down) from atom `index` in which curved arrows leave or
    reach it: ("row", angle) as given, ("atom", n) toward atom n, ("hairpin", n, bend) beside
    the bond to atom n, on the side where such an arrow bulges."""
    angles = []
    here = spots[index]
    for kind, value, *bend in ways:
        if kind == "row":
            angles.append(value)
            continue
        there = spots[maps[value]]
        toward = math.atan2(there.y - here.y, there.x - here.x)
        if kind == "atom":
            angles.append(toward)
        else:
            sides = (toward - math.radians(70), toward + math.radians(70))
            along = {"up": math.sin, "down": lambda a: -math.sin(a),
                     "left": math.cos, "right": lambda a: -math.cos(a)}[bend[0]]
            angles.append(min(sides, key=along))
    return angles


def draw_charges(canvas, mol, spots, font_px, ways):
    """Writes each charge beside its atom's label or beside a bare carbon, at the first of
    its places (see charge_places) that is clear and not in the way of arrows that leave or
    reach the atom (`ways`: atom index -> their directions); then crops the image again and
    moves the spots with the crop."""
    charged = [a for a in mol.GetAtoms() if a.GetFormalCharge()]
    if not charged:
        return canvas
    margin = font_px
    height, width = canvas.shape[:2]
    bgra = np.full((height + 2 * margin, width + 2 * margin, 4), 255, np.uint8)
    bgra[margin:margin + height, margin:margin + width, :3] = canvas[:, :, ::-1]
    for spot in spots.values():
        spot.shift(margin, margin)
    surface = cairo.ImageSurface.create_for_data(memoryview(bgra), cairo.FORMAT_RGB24,
                                                 bgra.shape[1], bgra.shape[0],
                                                 bgra.shape[1] * 4)
    context = cairo.Context(surface)
    prepare_fonts(context)
    size = round(0.8 * font_px)
    context.set_font_size(size)
    for atom in charged:
        spot = spots[atom.GetIdx()]
        text = charge_text(atom.GetFormalCharge())
        e = context.text_extents(text)
        places = charge_places(spot, e, size, font_px)

        def box_at(place):
            x, baseline = place
            return (x + e.x_bearing, baseline + e.y_bearing, x + e.x_bearing + e.width,
                    baseline + e.y_bearing + e.height)

        def direction(place):
            box = box_at(place)
            return math.atan2((box[1] + box[3]) / 2 - spot.y, (box[0] + box[2]) / 2 - spot.x)

        # Out of the way of the arrows (60 degrees off where they leave or arrive), and
        # between the bonds rather than beside one, where a minus reads as a second line.
        places = [p for p in places
                  if all(angle_gap(direction(p), way) >= math.radians(60)
                         for way in ways.get(atom.GetIdx(), ()))] or places
        places = [p for p in places
                  if all(angle_gap(direction(p), bond) >= math.radians(45)
                         for bond in spot.neighbours)] or places
        surface.flush()
        x, baseline = next((p for p in places if clear_of_ink(bgra, spots, box_at(p))),
                           places[0])
        spot.charge_box = box_at((x, baseline))
        spot.charge_direction = direction((x, baseline))
        spot.charge_px = size
        context.set_source_rgb(*unit_rgb(element_colour(atom.GetAtomicNum())))
        context.move_to(x, baseline)
        context.show_text(text)
    surface.flush()
    image = bgra[:, :, 2::-1]
    ink = np.argwhere((image < 250).any(axis=2))
    (top, left), (bottom, right) = ink.min(axis=0), ink.max(axis=0)
    for spot in spots.values():
        spot.shift(-left, -top)
    return image[top:bottom + 1, left:right + 1].copy()


LABEL_PATH = re.compile(r"<path class='atom-(\d+)' d='([^']*)'")


def label_boxes(frag, width, height, bond_px, font_px, line_px):
    """Each labelled atom's text box, exactly: the SVG drawer lays the drawing out as the
    Cairo one does and writes each label's glyph outlines as paths of the atom's class."""
    drawer = new_drawer(width, height, svg=True)
    set_draw_options(drawer, bond_px, font_px, line_px)
    drawer.DrawMolecule(drawable(frag))
    drawer.FinishDrawing()
    glyphs = {}
    for m in LABEL_PATH.finditer(drawer.GetDrawingText()):
        numbers = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", m.group(2))]
        xs, ys = numbers[0::2], numbers[1::2]
        glyphs.setdefault(int(m.group(1)), []).append((min(xs), min(ys), max(xs), max(ys)))
    return glyphs


def union(boxes):
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
            max(b[3] for b in boxes))


def describe_label(atom, spot):
    """Which side of a label its H letters are on, so that electrons keep off them."""
    spot.radicals = atom.GetNumRadicalElectrons()
    spot.symbol = atom.GetSymbol()
    if spot.box is None or not atom.GetTotalNumHs():
        return
    left, _, right, _ = spot.box
    spot.h_side = 0.0 if right - spot.x > spot.x - left else math.pi


def angle_gap(a, b):
    d = abs(a - b) % (2 * math.pi)
    return min(d, 2 * math.pi - d)


def best_direction(occupied, toward=None):
    """The direction for electrons or a note at an atom: clear of its bonds and label, and as
    near `toward` as that allows; without `toward`, above, below, left or right first."""

    def clearance_at(angle):
        return min([angle_gap(angle, o) + allowance for o, allowance in occupied] or [math.pi])

    if toward is None:
        for angle in (-math.pi / 2, math.pi / 2, math.pi, 0.0):
            if clearance_at(angle) >= math.radians(55):
                return angle
    best, best_score = 0.0, -1e9
    for step in range(36):
        angle = -math.pi + step * math.pi / 18
        score = min(clearance_at(angle), math.radians(80))
        if toward is not None:
            # Nearest the target, and above rather than below (curved arrows bulge upward).
            score -= 0.35 * angle_gap(angle, toward) + 0.08 * math.sin(angle)
        if score > best_score + 1e-9:
            best, best_score = angle, score
    return best
