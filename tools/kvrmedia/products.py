"""Where a drawing's products lie, for the student who predicts them: the generator writes
beside each drawing (dib/<stem>.products) the areas that the program covers until the
products are shown, and the drawing's words without them."""

import math

from .colours import WHITE
from .describe import row_words


def product_areas(rows, indices):
    """The whole-pixel areas (left, top, width, height) of a drawing's products: in each row
    the box right of its last reaction arrow, grown to take in the ink that reaches out of
    it (a subscript below a formula). A row without an arrow below one with products is a
    note on them and is covered whole. `rows`: each row's box and products' box (left, top,
    right, bottom), as laid out."""
    height, width = indices.shape
    areas, after_products = [], False
    for row_box, products in rows:
        box = products or (row_box if after_products else None)
        after_products = after_products or products is not None
        if box is None:
            continue
        area = [max(0, math.floor(box[0])), max(0, math.floor(box[1])),
                min(width, math.ceil(box[2])), min(height, math.ceil(box[3]))]
        grow(area, indices != WHITE, left_too=products is None)
        if area[2] > area[0] and area[3] > area[1]:
            areas.append((area[0], area[1], area[2] - area[0], area[3] - area[1]))
    return areas


def grow(area, ink, left_too):
    """Moves each side of `area` (left, top, right, bottom) out while ink lies just beyond
    it; the left side of products stays where their arrow ends."""
    height, width = ink.shape
    moved = True
    while moved:
        left, top, right, bottom = area
        beyond = [(0, left - 1, left > 0 and left_too and ink[top:bottom, left - 1].any()),
                  (1, top - 1, top > 0 and ink[top - 1, left:right].any()),
                  (2, right + 1, right < width and ink[top:bottom, right].any()),
                  (3, bottom + 1, bottom < height and ink[bottom, left:right].any())]
        moved = False
        for side, value, inked in beyond:
            if inked:
                area[side], moved = value, True


def question_words(rows):
    """The drawing's words while its products are covered, one line a row: the starting
    materials and conditions of each row with an arrow, and every row above the first."""
    lines, after_products = [], False
    for items in rows:
        arrows = [k for k, item in enumerate(items) if "arrow" in item]
        if arrows:
            lines.append(row_words(items[:arrows[-1] + 1]))
            after_products = True
        elif not after_products:
            lines.append(row_words(items))
    return lines


def products_text(areas, words):
    """The file's lines: "area LEFT TOP WIDTH HEIGHT" for each area, in pixels of the
    drawing, then "words ..." for each line of the question's words."""
    return "".join([f"area {left} {top} {w} {h}\n" for left, top, w, h in areas] +
                   [f"words {line}\n" for line in words])
