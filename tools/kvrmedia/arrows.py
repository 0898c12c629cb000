"""Curved arrows from electrons to atoms and bonds, and the reaction arrows."""

import math

from .colours import unit_rgb
from .model import MediaError
from .scene import CurvedArrowElement
from .species import angle_gap


def ref_numbers(ref):
    for key in ("pair", "electron", "atom"):
        if key in ref:
            return [ref[key]]
    for key in ("bond", "between"):
        if key in ref:
            return list(ref[key])
    raise MediaError(f"arrow end {ref} names no pair, electron, atom, bond or between")


def target_point(ref, atoms, where):
    numbers = ref_numbers(ref)
    points = [atoms.get(n, where)[1].spot_at(atoms.get(n, where)[2]) for n in numbers]
    return (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))


def curved_arrow(arrow, atoms, starts, obstacles, dots, band, layout, where, frame, judge,
                 against=None):
    """A curved arrow from electrons (a lone pair, a single electron or a bond) to an atom,
    a bond or the place between two atoms where a bond forms, and the side it bulges to;
    `judge` counts the problems a drawn arrow would have in its picture; `against`: a side
    it must not bulge to (that of another arrow to the same place)."""
    font_px = layout.font_px
    kind = arrow.get("kind", "pair")
    if kind not in ("pair", "single"):
        raise MediaError(f"{where}: arrow kind must be pair or single: {kind}")
    source, target = arrow["from"], arrow["to"]
    if "pair" in source or "electron" in source:
        key = "pair" if "pair" in source else "electron"
        _, element, index = atoms.get(source[key], where)
        start, outward, group = starts[(key, index, id(element))]
        start_is_bond = False
        origin = (key, element, index, group)
    elif "bond" in source:
        start, outward = bond_point(source["bond"], atoms, where), None
        start_is_bond = True
        origin = ("bond",) + bond_atoms(source["bond"], atoms, where)
    else:
        raise MediaError(f"{where}: an arrow starts at a pair, an electron or a bond")
    if "atom" in target:
        _, element, index = atoms.get(target["atom"], where)
        end_centre = element.spot_at(index)
        spot = element.drawing.spots[index]
        end_radius = own_letters(spot)
        goal = ("atom", element, index)
    elif "bond" in target:
        end_centre = bond_point(target["bond"], atoms, where)
        end_radius = constant_reach(3.0)
        goal = ("bond",) + bond_atoms(target["bond"], atoms, where)
    elif "between" in target:
        end_centre = target_point(target, atoms, where)
        end_radius = constant_reach(2.0)
        goal = ("between",) + tuple(atoms.get(n, where)[1:] for n in target["between"])
    else:
        raise MediaError(f"{where}: an arrow ends at an atom, a bond or between two atoms")
    dx, dy = end_centre[0] - start[0], end_centre[1] - start[1]
    length = math.hypot(dx, dy) or 1.0
    ux, uy = dx / length, dy / length
    style = layout.style
    single = kind == "single"
    hairpin = "bond" in source and target.get("atom") in source["bond"]
    candidates = []
    # Either side, leaving the electrons straight for the target or first away from the atom,
    # flatter or wider, landing anywhere around the target: each curve is drawn and judged as
    # the lint judges the picture (what its line and head touch, where its head ends, its size).
    for wide in WIDTHS:
        for sign in (1, -1):
            nx, ny = -uy * sign, ux * sign
            for leave in ([None, outward] if outward else [None]):
                for turn in LANDING_TURNS:
                    points, side = arrow_path(start, end_centre, (ux, uy), (nx, ny), length,
                                              end_radius, font_px, start_is_bond, turn, leave,
                                              wide, hairpin)
                    drawn = CurvedArrowElement(frame, points, single, origin, goal)
                    # A plain curve (facing the target, bulging as usual) wins a near tie.
                    plain = 1.5 * abs(math.degrees(turn)) / 15 + (2.0 if wide < 1 else 0.0)
                    plain += 1.0 * max(0.0, wide - 1.6)
                    # One arc, as drawn by hand, rather than an S.
                    plain += 4.0 if s_bend(points) > 15 else 0.0
                    # A head that points past its target reads as pointing at its neighbour.
                    plain += max(0.0, off_target(points, end_centre, style.head) - 25)
                    candidates.append((drawn, side, plain))
    bend = arrow.get("bend")
    if bend:
        want = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}[bend]
        candidates = [c for c in candidates
                      if c[1][0] * want[0] + c[1][1] * want[1] ==
                      max(d[1][0] * want[0] + d[1][1] * want[1] for d in candidates)]

    def score(c):
        # Clear enough of the atoms is clear: beyond that the plainer curve is the better.
        clearance = min(CLEAR_ENOUGH, nearest_obstacle(c[0].points, obstacles, dots))
        crossed = against is not None and c[1][0] * against[0] + c[1][1] * against[1] >= 0
        return clearance - c[2] - (50 if crossed else 0)

    # The best that nothing is wrong with: inside its row and the picture, and clean as the
    # lint sees it. Judging is slow, so the candidates go best first until one is clean.
    best, fewest = None, None
    for c in sorted(candidates, key=score, reverse=True):
        problems = outside(c[0].points, band, style) + judge(c[0])
        if fewest is None or problems < fewest:
            best, fewest = c, problems
        if problems == 0:
            break
    return best[0], best[1]


CLEAR_ENOUGH = 8.0  # px between a curve and the atoms and electrons it passes
WIDTHS = (0.6, 1.0, 1.6, 2.2)  # how far a curve bulges, as a share of its usual


LANDING_TURNS = [math.radians(d) for d in (0, 15, -15, 30, -30, 45, -45, 60, -60, 75, -75)]


def own_letters(spot):
    """The end radius of an atom: its own letters, not the middle of a label (H2O+, CH3),
    as the ellipse in their box;
    a bare vertex, a little way off, where a head keeps off the bonds that meet there."""
    if spot.box is None:
        return lambda angle, font_px: VERTEX_END * font_px
    # Letters are round rather than boxes: a head at a box's corner ends far from the ink.
    left, top, right, bottom = spot.glyph
    a, b = (right - left) / 2 + 1, (bottom - top) / 2 + 1
    return lambda angle, font_px: 1 / math.hypot(math.cos(angle) / a, math.sin(angle) / b)


VERTEX_END = 0.38  # font sizes


def constant_reach(radius):
    """The end radius of a target without a label: the same in every direction."""
    return lambda angle, font_px: radius


def bond_atoms(pair, atoms, where):
    """The species element and atom indices of a bond named by two map numbers."""
    (_, ea, ia), (_, eb, ib) = atoms.get(pair[0], where), atoms.get(pair[1], where)
    if ea is not eb or frozenset((ia, ib)) not in ea.drawing.bonds:
        raise MediaError(f"{where}: atoms {pair[0]} and {pair[1]} are not bonded")
    return ea, (ia, ib)


def bond_point(pair, atoms, where):
    element, (ia, ib) = bond_atoms(pair, atoms, where)
    (ax, ay), (bx, by) = element.spot_at(ia), element.spot_at(ib)
    return ((ax + bx) / 2, (ay + by) / 2)


def arrow_path(start, centre, u, n, length, end_radius, font_px, start_is_bond, turn=0.0,
               outward=None, wide=1.0, hairpin=False):
    """Points of a cubic curve bulging to side n, ending just outside the target, its landing
    place turned by `turn` around it; from electrons it first leaves `outward`, away from
    their atom; `wide` scales how far it bulges."""
    # Land beside the target on the bulging side, so that the head points into it; a target
    # close to the start (a bond's electrons going to one of its atoms) is reached from above.
    r0 = end_radius(math.atan2(n[1], n[0]), font_px) + 2
    facing = 1.0 if length > 2.5 * r0 else 0.15
    land = math.atan2(-facing * u[1] + 0.9 * n[1], -facing * u[0] + 0.9 * n[0]) + turn
    r = end_radius(land, font_px) + 2
    end = (centre[0] + r * math.cos(land), centre[1] + r * math.sin(land))
    if start_is_bond:
        start = (start[0] + 2.5 * n[0], start[1] + 2.5 * n[1])
    ex, ey = end[0] - start[0], end[1] - start[1]
    span = math.hypot(ex, ey)
    # A bond's electrons going to one of its atoms swing wide, or the arrow is a tick.
    least = 15.0 if hairpin else 10.0
    bulge = wide * min(max(0.32 * span, least), 34.0) / 0.75
    if outward is None:
        c1 = (start[0] + 0.2 * ex + bulge * n[0], start[1] + 0.2 * ey + bulge * n[1])
    else:
        # Between away from the atom and the bulging side, so the curve leaves cleanly.
        dx, dy = outward[0] + n[0], outward[1] + n[1]
        norm = math.hypot(dx, dy) or 1.0
        c1 = (start[0] + 0.15 * ex + bulge * dx / norm, start[1] + 0.15 * ey + bulge * dy / norm)
    c2 = (start[0] + 0.8 * ex + bulge * n[0], start[1] + 0.8 * ey + bulge * n[1])
    points = []
    for k in range(41):
        t = k / 40
        a, b, c, d = (1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3
        points.append((a * start[0] + b * c1[0] + c * c2[0] + d * end[0],
                       a * start[1] + b * c1[1] + c * c2[1] + d * end[1]))
    return points, n


def s_bend(points):
    """How far (degrees) a curve turns against its main sense: 0 for one arc."""
    turns = []
    for a, b, c in zip(points, points[1:], points[2:]):
        u = math.atan2(b[1] - a[1], b[0] - a[0])
        v = math.atan2(c[1] - b[1], c[0] - b[0])
        turns.append(math.degrees((v - u + math.pi) % (2 * math.pi) - math.pi))
    left = sum(t for t in turns if t > 0)
    right = -sum(t for t in turns if t < 0)
    return min(left, right)


def off_target(points, target, head):
    """How many degrees a curve's head points away from the target's centre."""
    tip = points[-1]
    base, _ = arc_point(points, head)
    along = math.atan2(tip[1] - base[1], tip[0] - base[0])
    toward = math.atan2(target[1] - tip[1], target[0] - tip[0])
    return math.degrees(angle_gap(along, toward))


def nearest_obstacle(points, obstacles, dots):
    """How near a curve comes to the atoms and electrons, away from its ends."""
    inner = points[6:-6]
    return min(math.hypot(px - x, py - y) for px, py in inner for x, y in obstacles + dots)


def outside(points, band, style):
    """Whether a curve leaves its row or the picture (1) or not (0)."""
    top, bottom = band[0] + 2, band[1] - 2  # the line's width off the next row's caption
    return int(any(not (2 <= x < style.width - 2 and
                        max(2, top) <= y < min(style.height - 2, bottom)) for x, y in points))


def draw_reaction_arrow(context, e, style):
    context.set_source_rgb(*unit_rgb("black"))
    context.set_line_width(style.line)
    head, half = 8.0, 3.5
    if e.kind in ("\u2192", "\u2194"):
        both = e.kind == "\u2194"  # resonance: one line, a full head at each end
        context.move_to(e.x0 + (head - 1 if both else 0), e.y)
        context.line_to(e.x1 - head + 1, e.y)
        context.stroke()
        draw_head(context, (e.x1, e.y), (1, 0), head, half, False)
        if both:
            draw_head(context, (e.x0, e.y), (-1, 0), head, half, False)
    else:
        # Equilibrium: two half-headed arrows.
        for y, x_from, x_to, sign in ((e.y - 2.5, e.x0, e.x1, 1), (e.y + 2.5, e.x1, e.x0, -1)):
            context.move_to(x_from, y)
            context.line_to(x_to, y)
            context.stroke()
            context.move_to(x_to, y)
            context.line_to(x_to - sign * head, y - sign * half)
            context.line_to(x_to - sign * head, y)
            context.close_path()
            context.fill()


def head_polygon(tip, u, length, half, single, outer=None):
    """The corners of an arrow head at `tip` pointing along u; a fishhook's half head is on
    the curve's outer side."""
    tx, ty = tip
    bx, by = tx - u[0] * length, ty - u[1] * length
    px, py = -u[1] * half, u[0] * half
    if single:
        sign = 1 if outer is None or (px * outer[0] + py * outer[1]) >= 0 else -1
        return [(tx, ty), (bx + sign * px, by + sign * py), (bx + u[0] * 1.5, by + u[1] * 1.5)]
    return [(tx, ty), (bx + px, by + py), (bx + u[0] * 2, by + u[1] * 2), (bx - px, by - py)]


def draw_head(context, tip, u, length, half, single, outer=None):
    fill_polygon(context, head_polygon(tip, u, length, half, single, outer))


def fill_polygon(context, points):
    context.move_to(*points[0])
    for p in points[1:]:
        context.line_to(*p)
    context.close_path()
    context.fill()


def arc_point(points, distance_from_end):
    """The point of a polyline that lies `distance_from_end` before its end, along it, and the
    index of the first point beyond it."""
    left = distance_from_end
    for k in range(len(points) - 1, 0, -1):
        (ax, ay), (bx, by) = points[k - 1], points[k]
        step = math.hypot(bx - ax, by - ay)
        if step >= left:
            t = left / step if step else 0.0
            return (bx + (ax - bx) * t, by + (ay - by) * t), k
        left -= step
    return points[0], 1


def curve_parts(points, head):
    """The stroked line of a curved arrow and its head's base: the line runs along the curve
    to the head, whose base lies one head length before the tip, measured along the curve."""
    base, k = arc_point(points, head)
    line = list(points[:k]) + [base]
    return line, base


def head_points(e, style):
    """The head of a curved arrow, along the curve's last head length."""
    _, base = curve_parts(e.points, style.head)
    tip = e.points[-1]
    ux, uy = tip[0] - base[0], tip[1] - base[1]
    norm = math.hypot(ux, uy) or 1.0
    points = e.points
    middle = points[len(points) // 2]
    outer = (middle[0] - (points[0][0] + tip[0]) / 2, middle[1] - (points[0][1] + tip[1]) / 2)
    half = FISHHOOK_BARB if e.single else 3.3
    return head_polygon(tip, (ux / norm, uy / norm), style.head, half, e.single, outer)


FISHHOOK_BARB = 5.6  # px off the line: a half head as wide as a full one reads as a hook


def draw_curved_arrow(context, e, style):
    draw_arrow_line(context, e, style)
    draw_arrow_head(context, e, style)


def draw_arrow_line(context, e, style):
    context.set_source_rgb(*unit_rgb("arrow"))
    context.set_line_width(style.line)
    line, _ = curve_parts(e.points, style.head)
    context.move_to(*line[0])
    for p in line[1:]:
        context.line_to(*p)
    context.stroke()


def draw_arrow_head(context, e, style):
    context.set_source_rgb(*unit_rgb("arrow"))
    fill_polygon(context, head_points(e, style))
