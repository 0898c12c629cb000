"""Plain-text descriptions written beside the media, for readers who cannot see them: the
drawing in words, and for every clip frame what it adds. Species are said the way a student
reads them aloud: by their name (the data's `name`, else media/names.json), else as a
condensed formula in the usual order (CH3CH2OH, H2SO4), never in Hill order."""

import json
import re

from rdkit import Chem
from rdkit.Chem import rdCIPLabeler

from .layout import is_formula
from .model import ROOT, MediaError
from .species import charge_text, parse_smiles


NAMES_TABLE = ROOT / "media" / "names.json"


def read_names(path=NAMES_TABLE):
    """The spoken name of each species the reactions use, by name_key."""
    try:
        with open(path, encoding="utf-8") as f:
            names = json.load(f)["names"]
        if not all(isinstance(k, str) and isinstance(v, str) and v for k, v in names.items()):
            raise ValueError("every entry must map a SMILES to a name")
    except (OSError, KeyError, TypeError, ValueError, AttributeError) as error:
        raise MediaError(f"{path}: not a names table ({type(error).__name__}: {error})")
    return names


NAMES = read_names()


MINUS = "\u2212"  # read "minus", where a hyphen may be read "dash" or not at all
CLASSES = {"1": "primary", "2": "secondary", "3": "tertiary", "4": "quaternary"}


def plain(markup):
    """Markup as plain text: "H_3O^+" and "H<sub>3</sub>O<sup>+</sup>" read "H3O+", a
    superscript "-" a minus sign. A class of carbon ("3°") is said as its word, which a
    reader would take for degrees; a temperature keeps its "°C"."""
    text = re.sub(r"\^\{?(\d*)-", rf"^\1{MINUS}", markup)
    text = re.sub(r"<sup>([^<]*)-</sup>", rf"\1{MINUS}", text)
    text = re.sub(r"<[^>]*>|[_^{}]", "", text)
    text = re.sub(r"\b(primary|secondary|tertiary|quaternary) \(([1-4])°\)",
                  lambda m: m.group(1) if CLASSES[m.group(2)] == m.group(1) else m.group(0),
                  text)
    return re.sub(r"\b([1-4])°", lambda m: CLASSES[m.group(1)], text)


def sentence(text):
    text = text.strip()
    return text if text.endswith((".", ":", "!", "?")) else f"{text}."


def listed(words):
    """Species in a list: by commas, or by semicolons when one has a comma of its own."""
    return ("; " if any(", " in w for w in words) else ", ").join(words)


def article(word):
    """"a" or "an" as the word's first letter is said: "an O–H bond", "a C–C bond"."""
    return "an" if word[:1] in "AEFHILMNORSX" else "a"


def name_key(mol):
    """A species' entry in the names table: its canonical SMILES without map numbers,
    stereochemistry or hydrogens (isotopes kept), followed by the labels of any groups drawn
    as labels: "*CO |$CH3(CH2)5;;$|"."""
    copy = Chem.Mol(mol)
    for atom in copy.GetAtoms():
        atom.SetAtomMapNum(0)
    Chem.RemoveStereochemistry(copy)
    copy = Chem.RemoveHs(copy, sanitize=False)
    smiles = Chem.MolToSmiles(copy)
    order = [int(n) for n in re.findall(r"\d+", copy.GetProp("_smilesAtomOutputOrder"))]
    labels = [plain(copy.GetAtomWithIdx(i).GetProp("atomLabel"))
              if copy.GetAtomWithIdx(i).HasProp("atomLabel") else "" for i in order]
    return f"{smiles} |${';'.join(labels)}$|" if any(labels) else smiles


# Pauling electronegativities, for formulas of species without carbon (salts and acids are
# written with the less electronegative element first: NaBr, PBr3, AlH4−).
ELECTRONEGATIVITY = {"H": 2.20, "Li": 0.98, "B": 2.04, "C": 2.55, "N": 3.04, "O": 3.44,
                     "F": 3.98, "Na": 0.93, "Mg": 1.31, "Al": 1.61, "Si": 1.90, "P": 2.19,
                     "S": 2.58, "Cl": 3.16, "K": 0.82, "Cr": 1.66, "Cu": 1.90, "Zn": 1.65,
                     "Br": 2.96, "I": 2.66}
HALOGENS = ("F", "Cl", "Br", "I")
PROTIC = ("O", "S", "N") + HALOGENS  # H bonded to these is written first (H2SO4)


def symbol(atom):
    return "D" if atom.GetSymbol() == "H" and atom.GetIsotope() == 2 else atom.GetSymbol()


def charge_sign(charge):
    """As the drawing writes it ("+", "2−"), nothing for none."""
    return charge_text(charge) if charge else ""


def count(text, n):
    return f"{text}{n if n > 1 else ''}" if n else ""


def condensed(piece):
    """A piece's formula as a chemist writes it: a carbon compound atom by atom from its
    first atom, each heavy atom with its hydrogens, branches in brackets (CH3CH2OH,
    CH3(CH2)5CH2OH); anything else H first if it is an acid, then by electronegativity
    (H2SO4, PBr3, AlH4−). Isotopes stay (CH3CH2CH2CH2D)."""
    atoms = list(piece.GetAtoms())
    if any(a.GetSymbol() in ("C", "*") for a in atoms):
        return chain_formula(piece)
    charge = charge_sign(sum(a.GetFormalCharge() for a in atoms))
    counts, protic = {}, False
    for atom in atoms:
        counts[symbol(atom)] = counts.get(symbol(atom), 0) + 1
        if atom.GetTotalNumHs():
            counts["H"] = counts.get("H", 0) + atom.GetTotalNumHs()
        bears_h = atom.GetTotalNumHs() or any(n.GetSymbol() == "H" for n in atom.GetNeighbors())
        protic = protic or (bears_h and atom.GetSymbol() in PROTIC)
    order = sorted(counts, key=lambda s: (not (protic and s in ("H", "D")),
                                          ELECTRONEGATIVITY.get("H" if s == "D" else s, 4.0)))
    return "".join(count(s, counts[s]) for s in order) + charge


def chain_formula(piece):
    """CH3CH2OH: from the first heavy atom along its bonds, each branch in brackets but the
    last, each charge at its atom (CH3CH2C+(CH3)CH3); a group drawn as a label is its
    label."""
    shown = {a.GetIdx() for a in piece.GetAtoms()
             if a.GetSymbol() != "H" or all(n.GetSymbol() == "H" for n in a.GetNeighbors())}
    first = min(shown)
    seen = {first}

    def group(atom):
        if atom.HasProp("atomLabel"):
            return plain(atom.GetProp("atomLabel"))
        h = atom.GetTotalNumHs() + sum(1 for n in atom.GetNeighbors()
                                       if n.GetSymbol() == "H" and n.GetIsotope() != 2)
        d = sum(1 for n in atom.GetNeighbors() if symbol(n) == "D")
        return symbol(atom) + count("H", h) + count("D", d) + charge_sign(atom.GetFormalCharge())

    def walk(atom):
        onward = [n for n in atom.GetNeighbors() if n.GetIdx() in shown and
                  n.GetIdx() not in seen]
        seen.update(n.GetIdx() for n in onward)
        return "".join([group(atom)] + [f"({walk(n)})" for n in onward[:-1]] +
                       [walk(n) for n in onward[-1:]])

    return walk(piece.GetAtomWithIdx(first))


def pieces_of(mol):
    return Chem.GetMolFrags(mol, asMols=True, sanitizeFrags=False)


def species_name(item, mol):
    """The name a reader hears for a species, without its note: the data's own, the names
    table's for the whole species or else for each piece, else each piece's formula; with the
    configuration of its one stereocentre, if it has one."""
    if "name" in item:
        return plain(item["name"])
    name = NAMES.get(name_key(mol))
    if name is None:
        name = " and ".join(NAMES.get(name_key(p)) or condensed(p) for p in pieces_of(mol))
    label = configuration(mol)
    # Not before "protonated", where it would name the wrong word; its note says it there.
    if label and not name.startswith(("(", "protonated ")):
        name = f"{label}-{name}"
    return name


def configuration(mol):
    """"(R)" or "(S)" for a species with exactly one stereocentre, else None."""
    copy = Chem.Mol(mol)
    rdCIPLabeler.AssignCIPLabels(copy)
    codes = [a.GetProp("_CIPCode") for a in copy.GetAtoms() if a.HasProp("_CIPCode")]
    return f"({codes[0]})" if len(codes) == 1 else None


def with_note(name, note):
    """A note that names the species in full ("(R)-2-bromobutane", "2-methyl-2-butene
    (major)") is said instead of the name; one that starts with the configuration already
    said continues it ("(S): configuration inverted"); any other follows in brackets."""
    if re.search(rf"(?<![A-Za-z0-9]){re.escape(name)}(?![A-Za-z0-9])", note):
        return note
    label = re.match(r"\((R|S)\)", note)
    if label and name.startswith(label.group(0) + "-"):
        rest = note[label.end():]
        if not rest or rest[0] in ":,":
            return name + rest
    return f"{name} ({note})"


def species_words(item, starting=None):
    """A species as a reader hears it: "(R)-2-bromobutane", "3 × (R)-2-butanol", "ethanol
    (as a base)"; a transition state by the bonds that form and break in it, against the
    `starting` side of its row (map number -> Atom)."""
    mol = parse_smiles(item["smiles"])
    if item.get("ts"):
        return "transition state: " + (plain(item["name"]) if "name" in item
                                       else transition_bonds(item, mol, starting or {}))
    words = species_name(item, mol)
    if "note" in item:
        words = with_note(words, plain(item["note"]))
    if "coef" in item:
        # "3 × (R)-2-butanol", not "3 (R)-2-butanol"; but "2 ethanol", "½ H2".
        times = " \u00d7 " if words[:1].isdigit() or words[:1] == "(" else " "
        words = f"{plain(item['coef'])}{times}{words}"
    return words


def atom_label(atom, charged=True):
    """An atom as it reads in the drawing: "O", "C+", "CH3", "Br−", a group's label (in a
    bond, without its charge: "Al–H")."""
    if atom.HasProp("atomLabel"):
        return plain(atom.GetProp("atomLabel"))
    heavy = [n for n in atom.GetNeighbors() if n.GetSymbol() != "H"]
    if (atom.GetSymbol() == "C" and atom.GetDegree() == len(heavy) <= 1 and
            atom.GetTotalNumHs() == 3 and not atom.GetFormalCharge()):
        return "CH3"  # a methyl end, or a methyl alone, is drawn as its label
    return symbol(atom) + (charge_sign(atom.GetFormalCharge()) if charged else "")


def bond_words(a, b, order=1.0):
    """"C–Br", "O–H", "C=O", "C–CH3": carbon first (a bare C before a group), hydrogen
    last (but H–Br), else as the data names them."""
    first, second = a, b
    if second.GetSymbol() == "C" and (first.GetSymbol() != "C" or atom_label(second) == "C"):
        first, second = second, first
    elif "H" in (first.GetSymbol(), second.GetSymbol()):
        h, other = (first, second) if first.GetSymbol() == "H" else (second, first)
        first, second = (h, other) if other.GetSymbol() in HALOGENS else (other, h)
    line = {2.0: "=", 3.0: "\u2261"}.get(order, "\u2013")
    return f"{atom_label(first, charged=False)}{line}{atom_label(second, charged=False)}"


class Atom:
    """An atom that a row's arrows name: its species' item, molecule and index."""

    def __init__(self, item, mol, index):
        self.item, self.mol, self.index = item, mol, index
        self.atom = mol.GetAtomWithIdx(index)

    def species(self):
        return species_name(self.item, self.mol)

    def alone(self):
        """Whether it is its species' only atom but hydrogens: then the species names it
        ("a lone pair on bromide ion", "on water")."""
        return self.atom.GetSymbol() != "H" and all(
            a.GetSymbol() == "H" for a in self.mol.GetAtoms() if a.GetIdx() != self.index)

    def phrase(self):
        """"the CH bearing Br", "the O", "an H": a carbon by its hydrogens and the other atoms
        it bears (a C without H by its methyls too), as a chemist points at it; any other atom
        by its label, told apart from others like it by what it bears, else it is one of
        them."""
        me = self.atom

        def base(atom):
            if atom.GetSymbol() != "C" or atom.GetFormalCharge() or atom.HasProp("atomLabel"):
                return atom_label(atom)
            h = atom.GetTotalNumHs() + sum(1 for n in atom.GetNeighbors() if symbol(n) == "H")
            return "C" + count("H", h)

        def borne(atom):
            return tuple(sorted({atom_label(n) for n in atom.GetNeighbors()
                                 if n.GetSymbol() not in ("C", "H", "*") or
                                 (base(atom) == "C" and atom_label(n) == "CH3")}))

        def said(atom):
            bearing = borne(atom)
            return f"{base(atom)} bearing {' and '.join(bearing)}" if bearing else base(atom)

        atoms = list(self.mol.GetAtoms())
        carbon = base(me).startswith("C") and me.GetSymbol() == "C" and \
            not me.GetFormalCharge()
        if not carbon and [base(a) for a in atoms].count(base(me)) == 1:
            return f"the {base(me)}"
        if me.GetSymbol() != "H" and [said(a) for a in atoms].count(said(me)) == 1:
            return f"the {said(me)}"
        return f"{article(base(me))} {said(me) if carbon else base(me)}"


def starting_atoms(row):
    """The atoms of the species left of a row's first reaction arrow, by map number."""
    atoms = {}
    for item in row["items"]:
        if "arrow" in item:
            break
        if "smiles" in item:
            mol = parse_smiles(item["smiles"])
            for atom in mol.GetAtoms():
                if atom.GetAtomMapNum():
                    atoms[atom.GetAtomMapNum()] = Atom(item, mol, atom.GetIdx())
    return atoms


def bonded(atoms, a, b):
    """The order of the bond between map numbers a and b on a row's starting side, or 0."""
    if a not in atoms or b not in atoms or atoms[a].mol is not atoms[b].mol:
        return 0.0
    bond = atoms[a].mol.GetBondBetweenAtoms(atoms[a].index, atoms[b].index)
    return bond.GetBondTypeAsDouble() if bond else 0.0


def transition_bonds(item, mol, starting):
    """"C–C bond forming as C–Br bond breaks": each partial bond of a transition state forms
    where its atoms were apart on the starting side and breaks where they were bonded; a
    group that leaves one atom for its neighbour shifts ("CH3 shifting to the CH2 bearing
    O+")."""
    by_map = {a.GetAtomMapNum(): a for a in mol.GetAtoms() if a.GetAtomMapNum()}
    partial = [tuple(bond) for bond in item.get("partial", [])]
    forming = [b for b in partial if not bonded(starting, *b)]
    breaking = [b for b in partial if bonded(starting, *b)]
    shifts = []
    for made in list(forming):
        for broken in list(breaking):
            group = set(made) & set(broken)
            ends = (set(made) | set(broken)) - group
            # A shift moves a group between two atoms bonded to each other (SN2 and E2 move
            # a C or an H between two that are not).
            if len(group) == 1 and made in forming and broken in breaking and \
                    bonded(starting, *ends):
                (x,), (to,) = group, set(made) - group
                place = starting[to].phrase() if to in starting else \
                    f"the {atom_label(by_map[to])}"
                shifts.append(f"{atom_label(by_map[x])} shifting to {place}")
                forming.remove(made)
                breaking.remove(broken)
    formed = [bond_words(by_map[a], by_map[b]) for a, b in forming] + \
        [bond_words(by_map[a], by_map[b], 2.0) for a, b in item.get("partial_pi", [])]
    broke = [bond_words(by_map[a], by_map[b]) for a, b in breaking]

    def bonds(found, one, many):
        return f"{' and '.join(found)} {one if len(found) == 1 else many}"

    parts = list(shifts)
    if formed:
        parts.append(bonds(formed, "bond forming", "bonds forming"))
    if broke:
        parts.append(bonds(broke, "bond breaks" if parts else "bond breaking",
                           "bonds break" if parts else "bonds breaking"))
    return " as ".join(parts) or "partial bonds"


def arrow_words(arrow, atoms, where):
    """One curved arrow: "Arrow from a lone pair on the O in ethanol to the H in sulfuric
    acid.", each atom's species said unless it is the one the electrons come from."""

    def atom(number):
        if number not in atoms:
            raise MediaError(f"{where}: no atom left of the row's first reaction arrow has map "
                             f"number {number}")
        return atoms[number]

    def named(end):
        return end.species() if end.alone() else f"{end.phrase()} in {end.species()}"

    source, target = arrow["from"], arrow["to"]
    if "bond" in source:
        start = [atom(n) for n in source["bond"]]
        order = bonded(atoms, *source["bond"])
        said = f"the {bond_words(start[0].atom, start[1].atom, order)} bond in " \
               f"{start[0].species()}"
    else:
        kind = "pair" if "pair" in source else "electron"
        start = [atom(source[kind])]
        said = (f"a lone pair on {named(start[0])}" if kind == "pair" else
                f"the single electron on {named(start[0])}")
    home = start[0].mol

    def at(end):
        """An atom the arrow ends at or beside, with its species if that is another one; an
        atom of the bond it starts from is that bond's ("the O", or "one Cl" of Cl–Cl), the
        atom of the electrons it starts from "it"."""
        twin = len(start) == 2 and atom_label(start[0].atom) == atom_label(start[1].atom)
        if end in start:
            return "it" if len(start) == 1 else f"{'one' if twin else 'the'} {atom_label(end.atom)}"
        return end.phrase() if end.mol is home else named(end)

    if "atom" in target:
        goal = at(atom(target["atom"]))
    elif "bond" in target:
        a, b = (atom(n) for n in target["bond"])
        order = bonded(atoms, *target["bond"])
        goal = (f"the {bond_words(a.atom, b.atom, order)} bond, making it "
                f"{bond_words(a.atom, b.atom, order + 1)}")
        if a.mol is not home:
            goal += f" in {a.species()}"
    else:
        a, b = (atom(n) for n in target["between"])
        new = bond_words(a.atom, b.atom)
        goal = f"between {at(a)} and {at(b)}, forming {article(new)} {new} bond"
    kind = "Fishhook arrow" if arrow.get("kind") == "single" else "Arrow"
    return f"{kind} from {said} to {goal}."


def reagent_words(arrow):
    return [plain(t) for key in ("above", "below")
            for t in ([arrow[key]] if isinstance(arrow.get(key), str) else arrow.get(key, []))]


def is_sentence(item):
    """A text item said as a sentence, not listed as a species: words, not "2 P"."""
    return ("text" in item and not is_formula(item)
            and bool(re.search(r"[a-z]{2}", item["text"])))


def item_words(item, starting=None):
    if "smiles" in item:
        return species_words(item, starting)
    if "text" in item and not is_sentence(item):
        return plain(item["text"])
    return None


ARROW_KINDS = {"\u21cc": "An equilibrium.", "\u2194": "Resonance forms."}


def row_words(items):
    """One row of the drawing: "Reactants: A, B. Reagents: R. Products: C.", the products
    of one arrow the reactants of the next; a sentence as itself."""
    parts, group = [], []
    arrows = 0
    for item in items:
        if "arrow" in item:
            label = "Reactants" if arrows == 0 else "Products"
            if group:
                parts.append(f"{label}: {listed(group)}.")
            if item["arrow"] in ARROW_KINDS:
                parts.append(ARROW_KINDS[item["arrow"]])
            reagents = reagent_words(item)
            if reagents:
                parts.append(f"Reagents: {', '.join(reagents)}.")
            group, arrows = [], arrows + 1
        elif is_sentence(item):
            parts.append(sentence(plain(item["text"])))
        else:
            words = item_words(item)
            if words:
                group.append(words)
    if group:
        parts.append(f"{'Products' if arrows else 'Shown'}: {listed(group)}.")
    return " ".join(parts)


def drawing_text(data):
    return "\n".join(row_words(row) for row in data["overall"]) + "\n"


def question_words(rows):
    """Frame 0, the question: the starting materials and reagents that show there, never
    what a reaction arrow leads to. `rows`: (items, the frame of an item without its own)."""
    species, reagents = [], []
    for items, default in rows:
        for item in items:
            shown = item.get("frame", default) == 0
            if "arrow" in item:
                reagents += reagent_words(item) if shown else []
                break
            words = item_words(item) if shown else None
            if words:
                species.append(words)
    words = f"Starting materials: {listed(species)}."
    return words + (f" Reagents: {', '.join(reagents)}." if reagents else "")


def segment_labels(items):
    """What each stretch of a mechanism row is called, from the reaction arrow before it:
    the starting side, then the products, what is in equilibrium, or the next resonance
    form ("Resonance form 2")."""
    kinds = [item["arrow"] for item in items if "arrow" in item]
    labels = ["Resonance form 1" if kinds[:1] == ["\u2194"] else "Reactants"]
    for k, kind in enumerate(kinds):
        labels.append({"\u21cc": "In equilibrium with",
                       "\u2194": f"Resonance form {k + 2}"}.get(kind, "Products"))
    return labels


def frame_additions(row, frame, where):
    """What a row adds in one frame, in reading order: its new starting species, the new
    curved arrows, then what its reaction arrows lead to (a transition state, products)."""
    row_frame = row["frame"]
    atoms = starting_atoms(row)
    labels = segment_labels(row["items"])
    if frame < row_frame:
        labels[0] = "For the next step"  # its species show before its caption
    parts, group, segment = [], [], 0

    def close():
        if group:
            parts.append(f"{labels[segment]}: {listed(group)}.")
        group.clear()

    arrows = collapse([arrow_words(arrow, atoms, where) for arrow in row.get("arrows", [])
                       if arrow.get("frame", row_frame) == frame])
    for item in row["items"]:
        new = item.get("frame", row_frame) == frame
        if "arrow" in item:
            close()
            if segment == 0:
                parts += arrows
                arrows = []
            segment += 1
            reagents = reagent_words(item)
            if new and reagents:
                parts.append(f"Reagents: {', '.join(reagents)}.")
            continue
        words = item_words(item, atoms) if new else None
        if not words:
            continue
        if item.get("ts"):
            close()
            parts.append(sentence(words[0].upper() + words[1:]))
        else:
            group.append(words)
    close()
    return parts + arrows


def collapse(arrows):
    """Arrows said alike are said once: "Two fishhook arrows, each from the Cl–Cl bond in
    chlorine to one Cl."."""
    said = []
    for words in dict.fromkeys(arrows):
        n = arrows.count(words)
        if n > 1:
            kind, rest = words.split(" from ", 1)
            words = f"{NUMBERS.get(n, str(n))} {kind.lower()}s, each from {rest}"
        said.append(words)
    return said


NUMBERS = {2: "Two", 3: "Three", 4: "Four"}


def step_context(row):
    """What a reader is told of a row's step on each of its frames: its caption, and any
    sentence it starts with ("its charge is spread over three O:")."""
    said = [plain(row["caption"])] if row.get("caption") else []
    for item in row["items"]:
        if not is_sentence(item):
            break
        said.append(plain(item["text"]))
    return " ".join(sentence(s) for s in said)


def clip_text(data):
    """One line a frame. Frame 0 names the question's species; every later frame says the
    step of each row it adds to and what it adds there. A clip without a mechanism describes
    its overall reaction on every later line."""
    frames, rows = data["frames"], data.get("mechanism")
    if not rows:
        question = question_words([(row, 0) for row in data["overall"]
                                   if any("arrow" in item for item in row)])
        overall = " ".join(row_words(row) for row in data["overall"])
        return "\n".join([question] + [overall] * (frames - 1)) + "\n"
    lines = [question_words([(row["items"], row["frame"]) for row in rows])]
    contexts, context = [], ""
    for row in rows:
        # A row without a caption that starts with a reaction arrow goes on with the step.
        if row.get("caption") or not (row["items"] and "arrow" in row["items"][0]):
            context = step_context(row)
        contexts.append(context)
    for frame in range(1, frames):
        parts = []
        for row, context in zip(rows, contexts):
            added = frame_additions(row, frame, f"{data['stem']} clip frame {frame}")
            if added or frame == row["frame"]:
                # The caption shows from the row's own frame.
                parts += ([context] if context and frame >= row["frame"] else []) + added
        lines.append(" ".join(parts))
    return "\n".join(lines) + "\n"
