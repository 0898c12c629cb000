#!/usr/bin/python3
"""End-to-end tests of what a screen reader finds: the real program, a fresh home folder
each, read over AT-SPI as a screen reader reads it and driven with its keys.

Usage: /usr/bin/python3 test_screen_reader.py PATH_TO_KVR [unittest options]
Set KVR_E2E_KEEP=1 to keep the home folders (with the program's output) for a look.
"""

import html.parser
import os
import shutil
import sys
import time

# The helpers sit beside this file; running the tests leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import driver  # noqa: E402
import media  # noqa: E402
from cases import CHOOSER, MAIN  # noqa: E402
from cases import setUpModule, tearDownModule  # noqa: E402,F401

HELP_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "help",
                         "kalvenor.hlp")
STEM = "ah_ashft"
NAME = "Carbocation rearrangement via alkyl shifts"
GROUP_AND_NAME = "Alcohols: " + NAME
FRAMES = 10
DRAWING_WORDS = "A ring, an arrow, and the ring again with a group added."
CAPTIONS = [f"Frame {n + 1}: the alkyl group moves" for n in range(FRAMES)]
COVERS = ["<<Click To See Reaction>>", "<<Click To See Group/Name>>"]
ALL_HIDDEN = b"showGroupAndName=0\r\nshowReaction=0\r\nshowDetails=0\r\n"


def help_headings():
    """The texts of the help file's headings, in order."""
    class Headings(html.parser.HTMLParser):
        def __init__(self):
            super().__init__()
            self.found, self.inside = [], False

        def handle_starttag(self, tag, attrs):
            if tag in ("h1", "h2", "h3", "h4"):
                self.inside = True
                self.found.append("")

        def handle_endtag(self, tag):
            if tag in ("h1", "h2", "h3", "h4"):
                self.inside = False

        def handle_data(self, data):
            if self.inside:
                self.found[-1] += data

    parser = Headings()
    with open(HELP_FILE, encoding="utf-8") as f:
        parser.feed(f.read())
    return [" ".join(text.split()) for text in parser.found]


class ScreenReaderCase(cases.HomeCase):
    def open_card(self, settings=b"", words=True):
        """Loads a set of the one reaction, whose media have words unless told otherwise."""
        self.make_home(f"kvr_path={self.home}\r\navi_path={self.home}/avi\r\n"
                       f"dib_path={self.home}/dib\r\n".encode() + settings)
        with open(self.path("USER.CFG"), "wb") as f:
            f.write(f":One\r\n{STEM};\r\n".encode())
        media.write_drawing(self.path(f"dib/{STEM}.dib"))
        media.write_clip(self.path(f"avi/{STEM}.avi"), FRAMES)
        if words:
            with open(self.path(f"dib/{STEM}.txt"), "w", encoding="utf-8") as f:
                f.write(DRAWING_WORDS + "\n")
            with open(self.path(f"avi/{STEM}.txt"), "w", encoding="utf-8") as f:
                f.write("".join(caption + "\r\n" for caption in CAPTIONS))
        program = self.start()
        chooser = program.window(CHOOSER)
        chooser.key("Return")
        chooser.wait_closed()
        main = program.window(MAIN)
        self.wait_counter(main, "1 of 1")
        return main

    def read(self, main, role, name=None, description=None):
        """Waits until the page shows a node of `role` with this name (and description)."""
        def probe():
            for node in main.find_all(role):
                if (name is None or node.name == name) and (
                        description is None or node.description == description):
                    return node
            return None
        return driver.wait_for(probe, f"a {role} {name!r} {description!r}",
                               describe=lambda: str(self.shown(main)))

    def shown(self, main):
        return [(n.getRoleName(), n.name, n.description) for n in driver.walk(main.node)
                if n.getRoleName() in ("label", "image", "push button")]

    def covers(self, main):
        return [n.name for n in main.find_all("push button") if n.name in COVERS]

    def told(self, action, expected):
        """Runs `action` and waits until a screen reader has been told each of `expected`:
        (event, role, the start of the name) as a listener hears them; returns the nodes
        the events came from."""
        from gi.repository import GLib
        heard = []

        def listener(event):
            try:
                heard.append((event.type, event.source.getRoleName(), event.source.name,
                              event.source))
            except Exception:  # a source gone before it is read
                pass
        kinds = sorted({kind for kind, _, _ in expected})
        driver.pyatspi.Registry.registerEventListener(listener, *kinds)
        try:
            action()
            context = GLib.MainContext.default()

            def all_heard():
                while context.iteration(False):
                    pass
                return all(any(kind == k and role == r and said.startswith(start)
                               for k, r, said, _ in heard) for kind, role, start in expected)
            driver.wait_for(all_heard, f"{expected}",
                            describe=lambda: f"heard {[h[:3] for h in heard]}")
            return [source for _, _, _, source in heard]
        finally:
            driver.pyatspi.Registry.deregisterEventListener(listener, *kinds)


class CardTest(ScreenReaderCase):
    def test_a_revealed_card_reads_its_name_drawing_frame_caption_and_details(self):
        main = self.open_card()
        self.read(main, "label", GROUP_AND_NAME)
        self.read(main, "image", "Reaction drawing", DRAWING_WORDS)
        self.read(main, "image", f"Mechanism, step {FRAMES} of {FRAMES}", CAPTIONS[-1])
        details = self.read(main, "label", description="Details")
        self.assertTrue(details.name.startswith("Under SN1/E1 conditions"), details.name)
        self.assertTrue(details.name.endswith("2-bromo-2,3-dimethylbutane."), details.name)
        self.assertEqual(self.covers(main), [], "covers that are down are not in the tree")

        # A step is read as it is shown.
        main.key("h")
        self.read(main, "image", f"Mechanism, step 1 of {FRAMES}", CAPTIONS[0])
        main.key("f")
        self.read(main, "image", f"Mechanism, step 2 of {FRAMES}", CAPTIONS[1])

    def test_a_covered_card_says_covered_until_each_part_is_revealed(self):
        main = self.open_card(ALL_HIDDEN)
        self.read(main, "label", "covered", "")
        self.read(main, "image", "Reaction drawing", "covered")
        self.read(main, "label", "covered", "Details")
        self.assertCountEqual(self.covers(main), COVERS)

        main.key("x")
        self.read(main, "image", "Reaction drawing", DRAWING_WORDS)
        driver.wait_for(lambda: self.covers(main) == [COVERS[1]], "the drawing's cover to go",
                        describe=lambda: str(self.covers(main)))
        main.key("g")
        self.read(main, "label", GROUP_AND_NAME)
        driver.wait_for(lambda: self.covers(main) == [], "the name's cover to go",
                        describe=lambda: str(self.covers(main)))
        main.key("t")
        self.read(main, "label", description="Details")
        driver.wait_for(lambda: not main.find_all("label", "covered"), "the details to show",
                        describe=lambda: str(self.shown(main)))

    def test_a_screen_reader_is_told_of_reveals_and_steps(self):
        main = self.open_card(ALL_HIDDEN + b"showMechanism=0\r\n")
        name = "object:property-change:accessible-name"
        words = "object:property-change:accessible-description"
        showing = "object:state-changed:showing"
        self.told(lambda: main.key("x"), [(words, "image", "Reaction drawing"),
                                          (showing, "push button", COVERS[0])])
        self.told(lambda: main.key("g"), [(name, "label", GROUP_AND_NAME),
                                          (showing, "push button", COVERS[1])])
        self.told(lambda: main.key("f"), [(name, "image", f"Mechanism, step 2 of {FRAMES}"),
                                          (words, "image", f"Mechanism, step 2 of {FRAMES}")])
        self.told(lambda: main.key("t"), [(name, "label", "Under SN1/E1 conditions")])

    def test_the_generated_media_give_their_words(self):
        generated = os.path.join(os.path.dirname(cases.BINARY), "media")
        with open(os.path.join(generated, "dib", f"{STEM}.txt"), encoding="utf-8") as f:
            words = " ".join(line.strip() for line in f if line.strip())
        with open(os.path.join(generated, "avi", f"{STEM}.txt"), encoding="utf-8") as f:
            captions = [line.rstrip("\r\n") for line in f]
        self.make_home(f"kvr_path={self.home}\r\navi_path={generated}/avi\r\n"
                       f"dib_path={generated}/dib\r\n".encode())
        with open(self.path("USER.CFG"), "wb") as f:
            f.write(f":One\r\n{STEM};\r\n".encode())
        program = self.start()
        chooser = program.window(CHOOSER)
        chooser.key("Return")
        chooser.wait_closed()
        main = program.window(MAIN)
        self.read(main, "image", "Reaction drawing", words)
        self.read(main, "image", f"Mechanism, step {FRAMES} of {FRAMES}", captions[FRAMES - 1])
        main.key("h")
        self.read(main, "image", f"Mechanism, step 1 of {FRAMES}", captions[0])

    def test_without_words_beside_the_media_the_pictures_say_the_reaction_name(self):
        main = self.open_card(words=False)
        self.read(main, "image", "Reaction drawing", NAME)
        self.read(main, "image", f"Mechanism, step {FRAMES} of {FRAMES}", NAME)


CHOICES = "Again 1 min \u00b7 Hard 6 min \u00b7 Good 10 min \u00b7 Easy 8 days."
SHOWING = "object:state-changed:showing"


class AnnouncementTest(ScreenReaderCase):
    """What a command changes reaches a screen reader as a notification shown, which Orca
    speaks wherever the focus is."""

    def said(self, action, text):
        """Runs `action` and waits until a notification is shown whose words are `text`
        (or, for a text ending with "...", begin with it); fails on one saying other words."""
        from gi.repository import GLib
        heard = []

        def listener(event):
            try:
                if event.source.getRoleName() == "notification" and event.detail1:
                    heard.append(event.source.name)
            except Exception:  # a source gone before it is read
                pass
        driver.pyatspi.Registry.registerEventListener(listener, SHOWING)
        try:
            action()
            context = GLib.MainContext.default()

            def arrived():
                while context.iteration(False):
                    pass
                return heard
            driver.wait_for(arrived, f"a notification {text!r}")
            # What one command changes is said in one notification, as Orca would cut short
            # a text still being spoken by the next.
            driver.holds(lambda: arrived() and len(heard) == 1, "one notification", 0.2)
            if text.endswith("..."):
                self.assertTrue(heard[0].startswith(text[:-3]), heard[0])
            else:
                self.assertEqual(heard[0], text)
        finally:
            driver.pyatspi.Registry.deregisterEventListener(listener, SHOWING)

    def test_reveals_steps_grades_and_the_due_lists_messages_are_spoken(self):
        main = self.open_card(ALL_HIDDEN + b"showMechanism=0\r\n")
        main.focus()
        self.said(lambda: driver.send_keys("g"), GROUP_AND_NAME + ".")
        # The reveal that lets the card be graded says what each grade would give.
        self.said(lambda: driver.send_keys("x"), f"Reaction drawing: {DRAWING_WORDS} {CHOICES}")
        for key, step in [("f", 2), ("f", 3), ("b", 2), ("m", FRAMES), ("h", 1)]:
            self.said(lambda: driver.send_keys(key),
                      f"Mechanism, step {step} of {FRAMES}: {CAPTIONS[step - 1]}.")
        self.said(lambda: driver.send_keys("t"), "Details: Under SN1/E1 conditions...")
        graded = f"{NAME} \u2014 Good: again in 10 minutes."
        self.said(lambda: driver.send_keys("3"), graded)
        self.said(lambda: driver.send_keys("ctrl+z"),
                  f"{NAME} \u2014 the grade Good is taken back. {CHOICES}")
        self.said(lambda: main.choose("r", "Study due reactions", "d"),
                  "1 reaction to study now.")
        self.said(lambda: driver.send_keys("g"), GROUP_AND_NAME + ".")
        self.said(lambda: driver.send_keys("x"), f"Reaction drawing: {DRAWING_WORDS} {CHOICES}")
        self.said(lambda: driver.send_keys("4"),
                  f"{NAME} \u2014 Easy: again in 8 days. All due reactions studied; "
                  "the next is due on ...")

    def test_a_lifted_cover_leaves_the_focus_on_the_card(self):
        main = self.open_card(ALL_HIDDEN)
        main.focus()

        def focused():
            return next((n for n in driver.walk(main.node)
                         if "focused" in driver.states(n)), None)
        driver.wait_for(lambda: focused() and focused().name == "Reaction page",
                        "the page to have the focus",
                        describe=lambda: f"{focused() and focused().name!r} has it")
        driver.send_keys("Tab")
        driver.wait_for(lambda: focused() and focused().name == COVERS[1], "the name's cover")
        driver.send_keys("space")
        driver.wait_for(lambda: focused() and focused().name == COVERS[0],
                        "the drawing's cover to take the focus",
                        describe=lambda: f"{focused() and focused().name!r} has it")
        driver.send_keys("space")
        driver.wait_for(lambda: focused() and focused().name == "Reaction page",
                        "the page to take the focus",
                        describe=lambda: f"{focused() and focused().name!r} has it")
        self.assertEqual(self.covers(main), [])
        # Space on the page changes nothing: the card stays, ungraded.
        driver.send_keys("space")
        driver.holds(lambda: self.counter(main) == "1 of 1" and focused().name == "Reaction page",
                     "the card staying")
        self.assertFalse(os.path.exists(self.path("kalv_review.log")))


class ControlsTest(ScreenReaderCase):
    def test_every_options_field_is_named_after_its_label_and_the_pairs_are_radio_buttons(self):
        main = self.open_card()
        main.choose("d", "Options...", "o")
        options = main.program.window("KVR 32 Options")
        fields = [n for n in driver.walk(options.node)
                  if n.getRoleName() in ("text", "combo box", "slider")]
        labelled = {}
        for field in fields:
            labels = [relation.getTarget(0).name for relation in field.getRelationSet()
                      if relation.getRelationType() == driver.pyatspi.RELATION_LABELLED_BY]
            self.assertEqual(len(labels), 1, f"{field.getRoleName()} {field.name!r}")
            labelled[labels[0]] = field
            # A combo box's name is its choice; the others take their label's words.
            if field.getRoleName() != "combo box":
                self.assertEqual(field.name, labels[0].rstrip(":"))
        self.assertCountEqual(labelled, [
            "Text Color for Group/Reaction:", "Text Color for Details:",
            "Location of DIB files:", "Location of AVI files:", "Location of Kalvenor:",
            "Timer interleave factor (0-5)", "Timer delay for details:"])
        self.assertCountEqual([n.name for n in options.find_all("radio button")],
                              ["Color", "Black and white", "Horizontally", "Vertically"])
        self.assertEqual(options.find_all("check box", "Color"), [])
        options.key("Escape")
        options.wait_closed()

    def test_toolbar_buttons_are_named_without_their_key_and_the_jump_buttons_take_tab(self):
        main = self.open_card()
        toolbar = main.find("tool bar")
        buttons = {n.name: n.description for n in driver.find_all(toolbar, "push button")}
        self.assertEqual(buttons["Next reaction"], "Next reaction, key N")
        self.assertEqual(buttons["Step forward"],
                         "Step forward one frame in the mechanism, key F")
        self.assertFalse([name for name in buttons if "\t" in name], buttons)

        jump = main.find("push button", "Jump to a reaction")
        main.focus()
        for _ in range(12):
            if "focused" in driver.states(jump):
                break
            driver.send_keys("Tab")
            time.sleep(0.1)
        self.assertIn("focused", driver.states(jump), "Tab reaches the jump button")

        # Popup menus stand outside the tree; the jump menu is announced as it opens, by
        # the button's name, and its items are read from it.
        sources = self.told(lambda: driver.send_keys("space"),
                            [("object:state-changed:showing", "popup menu",
                              "Jump to a reaction")])
        menu = next(s for s in sources if s.getRoleName() == "popup menu")
        self.assertEqual([item.name for item in driver.find_all(menu, "menu item")],
                         [f"1. {NAME}"])
        driver.send_keys("Escape")

    def test_menu_items_are_read_by_name_with_their_key_as_their_binding(self):
        main = self.open_card()
        main.key("alt+c")
        item = main.find("menu item", "Next reaction")
        driver.wait_for(lambda: "showing" in driver.states(item), "the Control menu")
        self.assertEqual(item.queryAction().getKeyBinding(0), "N")
        names = [n.name for n in main.find_all("menu item")]
        self.assertFalse([name for name in names if "\t" in name], names)
        driver.send_keys("Escape")

        # The name typed in the Save dialog is read as the field its label names.
        main.choose("f", "Save...", "s")
        save = main.program.window("Save Selected Configuration")
        field = save.find("text", "Enter Configuration Name")
        self.assertIn("focused", driver.states(field))
        save.key("Escape")
        save.wait_closed()

    def test_the_selection_rows_are_check_boxes_that_say_when_they_are_ticked(self):
        self.make_home()
        program = self.start()
        chooser = program.window(CHOOSER)
        chooser.click(chooser.button("New..."))
        selection = program.window("Selection(s)")
        check_list = selection.find("list", "Reaction")
        rows = driver.find_all(check_list, "check box")
        self.assertTrue(rows)
        self.assertEqual(driver.find_all(check_list, "list item"), [])
        first = rows[0]
        self.assertNotIn("checked", driver.states(first))
        selection.click(first)
        driver.wait_for(lambda: "focused" in driver.states(first), "the first row's focus")
        self.told(lambda: selection.key("space"),
                  [("object:state-changed:checked", "check box", first.name)])
        self.assertIn("checked", driver.states(first))
        self.told(lambda: selection.key("space"),
                  [("object:state-changed:checked", "check box", first.name)])
        self.assertNotIn("checked", driver.states(first))

    def test_the_about_box_and_the_help_window_have_names_and_roles(self):
        main = self.open_card()
        main.choose("h", "About Kalvenor 32...", "a")
        about = main.program.window("About Kalvenor 32")
        self.assertEqual(about.node.getRoleName(), "dialog")
        picture = about.find("image", "Kalvenor 32 version 1.0")
        self.assertIn("phenol ring", picture.description)
        self.assertEqual(about.find_all(name="AboutFrame"), [])
        about.key("Escape")
        about.wait_closed()

        shutil.copy(HELP_FILE, self.path("kalvenor.hlp"))
        main.choose("h", "Topics...", "t")
        help_window = main.program.window("Kalvenor 32 Help")
        self.assertEqual(help_window.node.getRoleName(), "frame")
        # A document whose headings a screen reader walks, those of the file in its order.
        document = help_window.find("document frame", "Help topics")
        headings = [n.name for n in driver.find_all(document, "heading")]
        self.assertEqual(headings, help_headings())
        paragraphs = [n.name for n in driver.find_all(document, "paragraph")]
        self.assertIn("Press Escape to close this window.", paragraphs)


if __name__ == "__main__":
    cases.main(__doc__)
