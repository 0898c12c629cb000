"""A laid-out picture drawn to pixels."""

import math

import cairo
import numpy as np

from .arrows import draw_curved_arrow, draw_reaction_arrow
from .colours import unit_rgb
from .scene import (ArrowElement, BracketElement, CurvedArrowElement, PlusElement,
                    SpeciesElement, TextElement)
from .text import draw_text, prepare_fonts


def render(elements, frame, style):
    """The RGB image of a scene up to and including `frame`."""
    width, height = style.width, style.height
    canvas = np.full((height, width, 4), 255, np.uint8)
    visible = [e for e in elements if e.frame <= frame]
    for e in visible:
        if isinstance(e, SpeciesElement):
            image = e.drawing.image
            h, w = image.shape[:2]
            x0, y0 = max(0, e.x), max(0, e.y)
            x1, y1 = min(width, e.x + w), min(height, e.y + h)
            if x1 > x0 and y1 > y0:
                region = canvas[y0:y1, x0:x1, :3]
                source = image[y0 - e.y:y1 - e.y, x0 - e.x:x1 - e.x, ::-1]  # to BGR
                np.minimum(region, source, out=region)
    surface = cairo.ImageSurface.create_for_data(memoryview(canvas), cairo.FORMAT_RGB24,
                                                 width, height, width * 4)
    context = cairo.Context(surface)
    prepare_fonts(context)
    context.set_line_cap(cairo.LINE_CAP_BUTT)
    for e in visible:
        if isinstance(e, SpeciesElement):
            draw_dots(context, e.dots, style)
            for note, x, y, size in e.notes:
                draw_text(context, note, x, y, size, "black")
            for dash in e.dashes:
                draw_dash(context, dash)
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
