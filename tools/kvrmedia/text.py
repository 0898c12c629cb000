"""Text with sub- and superscripts, measured and drawn with cairo."""

import re

import cairo

from .colours import unit_rgb


FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


FONT_FACE = "DejaVu Sans"


# Share of the font size that DejaVu Sans' capitals and digits stand above the baseline: a
# drawn glyph's height over it is the font size it was drawn at.
CAP_HEIGHT = 0.729


MARKUP = re.compile(r"([_^])(?:\{([^}]*)\}|(.))|([^_^]+)")


def text_runs(markup):
    """Splits "H_3O^+" into runs (text, level): level -1 subscript, +1 superscript."""
    runs = []
    for m in MARKUP.finditer(markup):
        if m.group(4) is not None:
            runs.append((m.group(4), 0))
        else:
            text = m.group(2) if m.group(2) is not None else m.group(3)
            level = -1 if m.group(1) == "_" else 1
            runs.append((text.replace("-", "\u2212") if level > 0 else text, level))
    return runs


class Fonts:
    """Measures and draws marked-up text with cairo's own text API."""

    def __init__(self):
        self.surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 4, 4)
        self.context = cairo.Context(self.surface)
        prepare_fonts(self.context)

    def width(self, markup, size):
        return sum(self.run_advance(text, level, size) for text, level in text_runs(markup))

    def ink_box(self, markup, x, baseline, size):
        """The box of the glyphs draw_text draws for this text here, or None for blank text."""
        boxes = []
        for text, level in text_runs(markup):
            self.context.set_font_size(run_size(level, size))
            e = self.context.text_extents(text)
            if e.width > 0:
                left, top = round(x) + e.x_bearing, round(baseline + run_shift(level, size)) + \
                    e.y_bearing
                boxes.append((left, top, left + e.width, top + e.height))
            x += e.x_advance
        if not boxes:
            return None
        return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
                max(b[3] for b in boxes))

    def glyph_sizes(self, markup, size):
        """(line, scripts): the font sizes a formula is drawn at, read as a label's are from
        its glyphs' heights: its line's from the tallest capital or digit, its scripts' from
        the tallest of each sub- or superscript, the smallest of those. A run without a
        capital or digit (n, ^-) counts at the size it is written. None where there is none."""
        line, scripts = None, []
        for text, level in text_runs(markup):
            written = run_size(level, size)
            self.context.set_font_size(written)
            heights = [self.context.text_extents(c).height / CAP_HEIGHT for c in text
                       if c.isdigit() or c.isupper()]
            measured = max(heights) if heights else written
            if level == 0:
                line = max(line or 0.0, measured)
            else:
                scripts.append(measured)
        return line, min(scripts, default=None)

    def run_advance(self, text, level, size):
        self.context.set_font_size(run_size(level, size))
        return self.context.text_extents(text).x_advance


def run_shift(level, size):
    return {0: 0.0, -1: 0.28 * size, 1: -0.38 * size}[level]


def run_size(level, size):
    return size if level == 0 else size * 0.7


def prepare_fonts(context):
    context.select_font_face(FONT_FACE, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    context.set_font_options(options)


def draw_text(context, markup, x, baseline, size, colour):
    context.set_source_rgb(*unit_rgb(colour))
    for text, level in text_runs(markup):
        scaled = run_size(level, size)
        context.set_font_size(scaled)
        y = round(baseline + run_shift(level, size))
        context.move_to(round(x), y)  # whole pixels: crisp glyphs
        context.show_text(text)
        for k, char in enumerate(text):
            if char == "I":
                add_serifs(context, round(x) + context.text_extents(text[:k]).x_advance, y,
                           scaled)
        x += context.text_extents(text).x_advance
    return x


def add_serifs(context, x, baseline, size):
    """Bars across the top and foot of a capital I, which is otherwise a bare stroke that
    reads as a bond (PI3, I-I)."""
    e = context.text_extents("I")
    left, top = x + e.x_bearing, baseline + e.y_bearing
    stem = e.width
    for y in (top, top + e.height - stem):
        context.rectangle(left - 1.2 * stem, y, 3.4 * stem, stem)
    context.fill()
