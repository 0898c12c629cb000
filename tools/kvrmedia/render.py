"""A laid-out picture drawn to pixels."""

import math

import cairo
import numpy as np

from .arrows import draw_curved_arrow, draw_reaction_arrow
from .colours import unit_rgb
from .scene import (ArrowElement, BracketElement, CurvedArrowElement, PlusElement,
                    SpeciesElement, TextElement)
from .text import draw_text, prepare_fonts


def render(elements, frame, style, scale=1):
    """The RGB image of a scene up to and including `frame`, at `scale` times its size:
    the structures drawn again at that size, the rest drawn scaled."""
    width, height = style.width * scale, style.height * scale
    canvas = np.full((height, width, 4), 255, np.uint8)
    visible = [e for e in elements if e.frame <= frame]
    moved = {}
    for e in visible:
        if isinstance(e, SpeciesElement):
            image, left, top, moved[id(e)] = species_at(e, scale)
            h, w = image.shape[:2]
            x0, y0 = max(0, left), max(0, top)
            x1, y1 = min(width, left + w), min(height, top + h)
            if x1 > x0 and y1 > y0:
                region = canvas[y0:y1, x0:x1, :3]
                source = image[y0 - top:y1 - top, x0 - left:x1 - left, ::-1]  # to BGR
                np.minimum(region, source, out=region)
    surface = cairo.ImageSurface.create_for_data(memoryview(canvas), cairo.FORMAT_RGB24,
                                                 width, height, width * 4)
    context = cairo.Context(surface)
    context.scale(scale, scale)
    prepare_fonts(context)
    context.set_line_cap(cairo.LINE_CAP_BUTT)
    for e in visible:
        if isinstance(e, SpeciesElement):
            at = moved[id(e)]
            draw_dots(context, map(at, e.dots), style)
            for note, x, y, size in e.notes:
                x, y = at((x, y))
                draw_text(context, note, x, y, size, "black")
            for a, b in e.dashes:
                draw_dash(context, (at(a), at(b)))
        elif isinstance(e, TextElement):
            draw_text(context, e.markup, e.x, e.baseline, e.size, e.colour)
        elif isinstance(e, ArrowElement):
            draw_reaction_arrow(context, e, style)
        elif isinstance(e, PlusElement):
            draw_plus(context, e, style)
        elif isinstance(e, BracketElement):
            draw_brackets(context, e)
        elif isinstance(e, CurvedArrowElement):
            draw_curved_arrow(context, e, style)
    surface.flush()
    return canvas[:, :, 2::-1].copy()


def draw_dots(context, dots, style):
    context.set_source_rgb(*unit_rgb("black"))
    for x, y in dots:
        context.arc(x, y, style.dot, 0, 2 * math.pi)
        context.fill()


def draw_dash(context, dash):
    """The dashed second line of a partial double bond."""
    (ax, ay), (bx, by) = dash
    context.set_source_rgb(*unit_rgb("black"))
    context.set_line_width(1.5)
    context.set_dash([3.0, 2.5])
    context.move_to(ax, ay)
    context.line_to(bx, by)
    context.stroke()
    context.set_dash([])


def species_at(e, scale):
    """A species' picture at `scale`, its place on the canvas, and where a point of the
    scene near one of its atoms goes, in the scene's units. Drawn again at twice the size,
    a structure's atoms fall on twice their places, but for pieces side by side (Na+ Br-),
    which may sit a pixel nearer: what belongs to an atom (its electrons, notes) follows it."""
    if scale == 1:
        return e.drawing.image, e.x, e.y, lambda point: point
    drawn = e.redraw(scale)
    spots, again = e.drawing.spots, drawn.spots
    first = min(spots)
    left = round(scale * (e.x + spots[first].x) - again[first].x)
    top = round(scale * (e.y + spots[first].y) - again[first].y)
    shifts = {i: ((left + again[i].x) / scale - (e.x + s.x),
                  (top + again[i].y) / scale - (e.y + s.y)) for i, s in spots.items()}

    def at(point):
        nearest = min(spots, key=lambda i: math.hypot(point[0] - e.x - spots[i].x,
                                                      point[1] - e.y - spots[i].y))
        return point[0] + shifts[nearest][0], point[1] + shifts[nearest][1]

    return drawn.image, left, top, at


def draw_plus(context, e, style):
    # Two strokes on whole pixels rather than a glyph: crisp in 16 colours.
    x, y, half = round(e.x) + 0.5, round(e.y) + 0.5, round(e.half)
    context.set_source_rgb(*unit_rgb("black"))
    context.set_line_width(style.plus_line)
    context.move_to(x - half, y)
    context.line_to(x + half, y)
    context.move_to(x, y - half)
    context.line_to(x, y + half)
    context.stroke()


def draw_brackets(context, e):
    left, top, right, bottom = e.box
    context.set_source_rgb(*unit_rgb("black"))
    context.set_line_width(1.0)
    left, right = round(left) + 0.5, round(right) + 0.5
    top, bottom = round(top) + 0.5, round(bottom) + 0.5
    for x, inward in ((left, 1), (right, -1)):
        context.move_to(x + inward * 5, top)
        context.line_to(x, top)
        context.line_to(x, bottom)
        context.line_to(x + inward * 5, bottom)
        context.stroke()


def write_png(indices, palette, path):
    colours = np.array([((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) for v in palette],
                       np.uint8)
    rgb = colours[indices]
    height, width = indices.shape
    bgra = np.zeros((height, width, 4), np.uint8)
    bgra[:, :, :3] = rgb[:, :, ::-1]
    surface = cairo.ImageSurface.create_for_data(memoryview(bgra), cairo.FORMAT_RGB24,
                                                 width, height, width * 4)
    surface.write_to_png(str(path))
