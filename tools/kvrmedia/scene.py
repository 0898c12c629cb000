"""What a picture is made of (species, text, arrows, electrons) and the sizes of each kind."""

DRAWING_SIZE = (500, 150)


CLIP_SIZE = (600, 300)


class Element:
    """Something drawn in a scene from its frame on."""

    def __init__(self, frame):
        self.frame = frame


class SpeciesElement(Element):
    def __init__(self, frame, drawing, x, y, name):
        super().__init__(frame)
        self.drawing, self.x, self.y = drawing, x, y
        self.name = name  # its SMILES, to name it in messages
        self.electrons = []  # drawn electron groups (a pair, a single electron): [(x, y)]
        self.electron_atoms = []  # the atom index of each group
        self.notes = []  # (markup, x, baseline, size)
        self.dashes = []  # ((x, y), (x, y)) of the second line of partial double bonds
        self.redraw = None  # scale -> the drawing at that many times the size

    @property
    def dots(self):
        return [dot for group in self.electrons for dot in group]

    def spot_at(self, index):
        s = self.drawing.spots[index]
        return (self.x + s.x, self.y + s.y)


class TextElement(Element):
    def __init__(self, frame, markup, x, baseline, size, colour, formula=False):
        super().__init__(frame)
        self.markup, self.x, self.baseline = markup, x, baseline
        self.size, self.colour = size, colour
        self.formula = formula  # a formula among the structures, measured as their labels are


class ArrowElement(Element):
    def __init__(self, frame, x0, x1, y, kind):
        super().__init__(frame)
        self.x0, self.x1, self.y, self.kind = x0, x1, y, kind


class PlusElement(Element):
    def __init__(self, frame, x, y, half):
        super().__init__(frame)
        self.x, self.y, self.half = x, y, half


class BracketElement(Element):
    def __init__(self, frame, left, top, right, bottom):
        super().__init__(frame)
        self.box = (left, top, right, bottom)


class CurvedArrowElement(Element):
    def __init__(self, frame, points, single, source=None, target=None):
        super().__init__(frame)
        self.points, self.single = points, single
        # Where its electrons come from: ("pair" or "electron", species element, atom index,
        # index of the electron group drawn there), or ("bond", species element, (a, b)).
        self.source = source
        # Where they go: ("atom", species element, atom index), ("bond", species element,
        # (a, b)), or ("between", (species element, atom index), (species element, atom index)).
        self.target = target


class Style:
    """Sizes of one kind of picture, in pixels."""

    def __init__(self, size, bonds, fonts, text, caption, line, plus_line, bond_line, head,
                 dot, electrons, arrow_min, margin):
        self.width, self.height = size
        self.bond_max, self.bond_min = bonds  # structures shrink from the first to fit
        self.font_max, self.font_min = fonts  # atom labels, following the bond length
        self.text_px, self.caption_px = text, caption
        self.line, self.plus_line = line, plus_line  # reaction and curved arrows; "+"
        self.bond_line = bond_line  # RDKit's bonds: thin where nothing is antialiased
        self.head, self.dot = head, dot  # curved arrows' heads, electrons' radius
        self.electrons = electrons  # room kept around species with electrons
        self.arrow_min = arrow_min  # shortest reaction arrow
        self.margin = margin  # kept free at the picture's edges and between rows

    def font(self, bond_px):
        return min(self.font_max, max(self.font_min, round(bond_px * 0.62)))


DRAWING_STYLE = Style(DRAWING_SIZE, bonds=(26, 22), fonts=(16, 13), text=12, caption=12,
                      line=1.0, plus_line=1.0, bond_line=1, head=6.5, dot=1.5, electrons=2,
                      arrow_min=34, margin=3)


CLIP_STYLE = Style(CLIP_SIZE, bonds=(30, 22), fonts=(16, 13), text=15, caption=14, line=1.6,
                   plus_line=1.5, bond_line=2, head=7.5, dot=1.7, electrons=7, arrow_min=42,
                   margin=5)
