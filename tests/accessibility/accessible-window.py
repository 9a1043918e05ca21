#!/usr/bin/python3
"""Plays the program as a screen reader and a switch device see it: through
AT-SPI with pyatspi, in a private desktop of its own (desktop.py: X with
openbox, a session bus with the accessibility bus on it, a private home), so
it may run alongside the other tests. Each step of the table below drives the program
by the real pointer, by the keyboard or by an accessible Press action, then
walks the whole accessible tree and checks what it exposes (what is showing,
names, roles, descriptions, values, text, actions, extents against the drawn
boxes) and the events the step sent.

Usage: accessible-window.py PROGRAM [WORD-LIST]   (default build/tests/accessibility/spoken_words_list)
"""

import collections
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "window"))
import desktop  # noqa: E402
import layout  # noqa: E402
from desktop import StepFailed, poll  # noqa: E402
from spoken_words import Words, arguments  # noqa: E402

WORDS = Words(arguments()[1])
WINDOW = WORDS("window")
HEADINGS = {n: WORDS("board", n) for n in (1, 2, 3)}
SOLVED, WRONG = WORDS("solved"), "wrong"  # a card's state in the steps below
BLANK = WORDS("blank")
try:
    LAID_OUT = layout.get()
except layout.LayoutMissing as missing:
    sys.exit(f"not ok - {missing}")
HELP_TEXT = LAID_OUT.text(LAID_OUT.part("helpText"))  # in the lines the program wraps it into
COUNTER_NAMES = DONE, ERRORS = tuple(LAID_OUT.text(LAID_OUT.part(part)) for part in ("doneCaption", "errorCaption"))
# The buttons by the names a screen reader hears: their captions; the help
# button shows "?" and is named by its caption beside it.
HELP_BUTTON, CLOSE_HELP, EXIT = (LAID_OUT.text(LAID_OUT.part(part))
                                 for part in ("helpCaption", "closeHelpButton", "exitButton"))
TASK_BUTTONS = {task: LAID_OUT.text(LAID_OUT.task_button(task)) for task in (1, 2, 3)}
HELP_TITLE = LAID_OUT.text(LAID_OUT.part("helpTitle"))
# The cards the steps below play, by their pairs: what they show at a start.
EXPRESSION_1, ANSWER_1, ANSWER_2 = (LAID_OUT.card_text(1, tag, role)
                                    for tag, role in ((1, "expression"), (1, "answer"), (2, "answer")))
TASK_2_AT_2_0 = LAID_OUT.text(LAID_OUT.cell(2, 0, task=2)["label"])  # under task 1's card (2,0)
TASK_2_UNDER_THE_HELP = LAID_OUT.card_text(2, 4, "expression"), LAID_OUT.card_text(2, 6, "expression")
WHITE, RED = (LAID_OUT.colour("light", role) for role in ("window", "error"))

# The boards as the exercise tables lay them out: (column, row) -> text.
BOARDS = {task: LAID_OUT.cards(task) for task in (1, 2, 3)}


def covered_whole(task):
    """A board's cells that the open help box covers whole."""
    hx, hy, hw, hh = LAID_OUT.box(LAID_OUT.help)
    covered = set()
    for cell in LAID_OUT.boards[task - 1]["cells"]:
        x, y, w, h = LAID_OUT.box(cell["box"])
        if hx <= x and hy <= y and x + w <= hx + hw and y + h <= hy + hh:
            covered.add((cell["column"], cell["row"]))
    return covered


COVERED = {task: covered_whole(task) for task in (1, 2, 3)}


spoken = WORDS.card


def card_name(text, state):
    """A card's name in its state: emptied when solved, red when wrong."""
    if state == SOLVED:
        return SOLVED
    return WORDS.wrong_card(text) if state == WRONG else spoken(text)


def counter_name(caption, count):
    """A counter's name: its count in words, what it counts known by its caption."""
    return WORDS.count("done" if caption == DONE else "errors", count)


# What each step does, and what the window must then expose. `cards` holds the
# states that differ from a fresh board; `events` the events the step
# must send, as (event type, detail, source name), a source known by its name
# after the step. Controls are driven by their names before it.
NAME = "object:property-change:accessible-name"
STEPS = [
    dict(name="start", board=1, help=False, counts=(0, 0), cards={}, events=[]),
    dict(name="after a match", drive=[("pointer", spoken(EXPRESSION_1)), ("pointer", spoken(ANSWER_1))],
         board=1, help=False, counts=(1, 0), cards={EXPRESSION_1: SOLVED, ANSWER_1: SOLVED},
         events=[(NAME, None, counter_name(DONE, 1)), (NAME, None, SOLVED)]),
    # A screen reader's click: the pointer's, then the card's Press action as well; one error.
    # Should the Press reach the program only after the double-click time (a
    # machine slowed down), it is a second click, and two errors are right.
    dict(name="after an error",
         drive=[("pointer", spoken(ANSWER_2)), ("heard", counter_name(ERRORS, 1)), ("press", spoken(ANSWER_2))],
         board=1, help=False, counts=(1, 1), late_counts=(1, 2), cards={EXPRESSION_1: SOLVED, ANSWER_1: SOLVED, ANSWER_2: WRONG},
         events=[(NAME, None, counter_name(ERRORS, 1)), (NAME, None, card_name(ANSWER_2, WRONG))]),
    dict(name="task 2 shown", drive=[("press", TASK_BUTTONS[2])],
         board=2, help=False, counts=(0, 0), cards={},
         events=[("object:state-changed:showing", 0, HEADINGS[1]),
                 ("object:state-changed:showing", 1, HEADINGS[2]),
                 ("object:children-changed:remove", None, f"{WINDOW} > {HEADINGS[1]}"),
                 ("object:children-changed:add", None, f"{WINDOW} > {HEADINGS[2]}"),
                 (NAME, None, counter_name(DONE, 0)), (NAME, None, counter_name(ERRORS, 0)),
                 # The pupil who started it by the keys plays on from its first card.
                 ("object:state-changed:focused", 1, spoken("2,4 * 0,1"))]),
    # Opening the help takes the focus to its button, so that it is read; closing it, back to the help button.
    dict(name="help open", drive=[("focus", HELP_BUTTON), ("key", "Return")],
         board=2, help=True, counts=(0, 0), cards={},
         events=[("object:state-changed:showing", 1, "help"),
                 ("object:children-changed:add", None, f"{WINDOW} > help"),
                 ("object:children-changed:remove", None, f"{HEADINGS[2]} > {spoken(TASK_2_UNDER_THE_HELP[0])}"),
                 ("object:children-changed:remove", None, f"{HEADINGS[2]} > {spoken(TASK_2_UNDER_THE_HELP[1])}"),
                 ("object:state-changed:focused", 1, CLOSE_HELP)]),
    dict(name="help closed by Esc", drive=[("key", "Shift_L+Tab"), ("key", "Escape")],
         board=2, help=False, counts=(0, 0), cards={},
         events=[("object:state-changed:showing", 0, "help"),
                 ("object:children-changed:remove", None, f"{WINDOW} > help"),
                 ("object:state-changed:focused", 1, HELP_BUTTON)]),
    dict(name="help clicked open", drive=[("pointer", HELP_BUTTON)],
         board=2, help=True, counts=(0, 0), cards={},
         events=[("object:state-changed:showing", 1, "help"), ("object:state-changed:focused", 1, CLOSE_HELP)]),
    dict(name="help closed", drive=[("pointer", CLOSE_HELP)],
         board=2, help=False, counts=(0, 0), cards={},
         events=[("object:state-changed:showing", 0, "help"),
                 ("object:children-changed:remove", None, f"{WINDOW} > help"),
                 ("object:children-changed:add", None, f"{HEADINGS[2]} > {spoken(TASK_2_UNDER_THE_HELP[0])}"),
                 ("object:state-changed:focused", 1, HELP_BUTTON)]),
]
HELP_WORDS = f"{HELP_TITLE}. {' '.join(HELP_TEXT.split())}"  # its title, then its text in one line
# What a screen reader is told after each drive of a step, with no focus moved:
# on Qt 6.8 and later as announcements, before as a notification shown anew.
SAID = {
    "start": [],
    "after a match": [[WORDS("chosen", spoken(EXPRESSION_1))], [WORDS("right", 1)]],
    # The Press is the click again: nothing new is said.
    # The focus comes to the card named «… неверно»: the announcement adds the count.
    "after an error": [[WORDS.count("errors", 1)], [], []],
    "task 2 shown": [[WORDS("task", 2, 0, 0)]],
    "help open": [[], [HELP_WORDS]],
    "help closed by Esc": [[], [WORDS("help closed")]],
    "help clicked open": [[HELP_WORDS]],
    "help closed": [[WORDS("help closed")]],
}
# Said besides where a step's late Press is a second click.
LATE_SAID = {"after an error": [WORDS("wrong", 2)]}
TAB_CYCLES = {  # focused names walking Tab from the given step
    # The board is one stop, at the cell the focus last had on it.
    "start": [HELP_BUTTON, *TASK_BUTTONS.values(), EXIT, spoken("1,2 * 0,1"), HELP_BUTTON],
    "help open": [HELP_BUTTON, *TASK_BUTTONS.values(), EXIT, spoken("2,4 * 0,1"), CLOSE_HELP],
}
FOCUSED = "object:state-changed:focused"
EVENT_KINDS = ["object:state-changed:showing", FOCUSED, "object:property-change:accessible-value",
               "object:property-change:accessible-description", "object:property-change:accessible-name",
               "object:children-changed", "object:text-changed", "object:announcement"]
APPEAR_SECONDS = 30
FRAMED_SECONDS = 10
STEP_SECONDS = 5
SETTLE_SECONDS = 0.05
END_SECONDS = 20
PUMP_INTERVAL = 0.01
# Qt's double-click time where the desktop sets none, as on the test's display.
DOUBLE_CLICK_SECONDS = 0.4
# A pointer click lands this far above a control's bottom edge, clear of its caption.
POINTER_ABOVE_BOTTOM = 8
MAX_PROBLEMS = 12  # reported a step
PROGRAM_LOG_LINES = 20

# The roles the window's tree holds, by pyatspi's constants (filled in once
# pyatspi is imported), with the word a path shows for each: at-spi2-core's own
# role names change between releases ("push button", then "button").
ROLE_WORDS = {"ROLE_FRAME": "frame", "ROLE_PANEL": "panel", "ROLE_PUSH_BUTTON": "push button",
              "ROLE_IMAGE": "image", "ROLE_LABEL": "label", "ROLE_FILLER": "filler"}


def placed_at(name):
    """How a path names an unnamed box of the window's: by its place in its parent."""
    x, y, _, _ = layout.get().geometry(name)
    return f"@{x},{y}"

# pyatspi, Atspi and GLib are imported by main() once the accessibility bus is
# up: pyatspi finds the bus when it is imported.
pyatspi = Atspi = GLib = None
failures = 0


def ok(message):
    print(f"ok - {message}", flush=True)


def not_ok(message):
    global failures
    failures += 1
    message = message.replace("\r", "\\r").replace("\n", "\\n")
    print(f"not ok - {message}", flush=True)


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: accessible-window.py PROGRAM [WORD-LIST]", file=sys.stderr)
        return 2
    program = arguments()[0]  # the session runs it from a folder of its own
    if not (os.path.isfile(program) and os.access(program, os.X_OK)):
        not_ok(f"{program} is not an executable")
        return 1
    session = desktop.Session("accessibility")
    try:
        session.start_x_desktop()
        # pyatspi and the harness's own calls find the session through these.
        os.environ.update(DISPLAY=session.display, DBUS_SESSION_BUS_ADDRESS=session.bus)
        session.start_a11y_bus()
        import_atspi()
        ScreenReader(session, program).run()
    except StepFailed as failure:
        not_ok(str(failure))
    finally:
        if failures:
            said = desktop.tail(session.log("program.log"), PROGRAM_LOG_LINES)
            print(f"# the program said: {said}")
        session.close()
    return 1 if failures else 0


def import_atspi():
    global pyatspi, Atspi, GLib
    import gi

    gi.require_version("Atspi", "2.0")
    import pyatspi
    from gi.repository import Atspi
    from gi.repository import GLib


class ScreenReader:
    """One run of the steps: the program, the events it sends, and the tree
    as walked after each step."""

    def __init__(self, session, program):
        self.session = session
        self.x = session.x
        self.program_path = program
        self.program = None
        self.context = GLib.MainContext.default()
        self.events = []
        self.clicked_at = None  # when the last pointer click was sent
        self.press_after_click = 0.0  # at most this long between that click and the Press that followed
        self.said = []
        self.labels = {}
        self.frame = None
        self.roles = {getattr(pyatspi, constant): word for constant, word in ROLE_WORDS.items()}

    # -- the bus and the tree

    def pump(self):
        while self.context.iteration(False):
            pass

    def poll(self, test, seconds):
        """As desktop.poll, with pyatspi's events taken in all the while."""
        return poll(lambda: self.pump() or test(), seconds, PUMP_INTERVAL)

    def word(self, role):
        return self.roles.get(role, str(role))

    def path(self, parent, role, key):
        """A node's path: its parent's and the role's word with its name (or place)."""
        return f"{parent}/{self.word(role)}:{key}"

    def label(self, node):
        """A name for an event's object: its own, or for the unnamed help box "help"."""
        try:
            if node.name:
                return node.name
            if node not in self.labels and self.frame is not None:
                place = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                frame_place = self.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if place.width:  # the help box has no caption of its own: know it by its place
                    at = f"@{place.x - frame_place.x},{place.y - frame_place.y}"
                    self.labels[node] = "help" if at == placed_at(layout.get().help) else at
            return self.labels.get(node, "?")
        except Exception:  # an object gone by the time it is asked
            return "?"

    def listen(self, event):
        if event.type == "object:announcement":
            self.said.append(str(event.any_data))
        elif event.type.startswith("object:state-changed:showing") and event.detail1:
            try:
                if event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                    self.said.append(event.source.name)
            except Exception:  # gone by the time it is asked
                pass
        source = self.label(event.source)
        if event.type.startswith("object:children-changed"):
            child = event.any_data if isinstance(event.any_data, Atspi.Accessible) else None
            source = f"{source} > {self.label(child) if child else '?'}"
        self.events.append((event.type, event.detail1, source))

    def find_app(self):
        desktop_node = pyatspi.Registry.getDesktop(0)
        for index in range(desktop_node.childCount):
            app = desktop_node.getChildAtIndex(index)
            if app is not None and app.childCount and app.getChildAtIndex(0).name == WINDOW:
                return app
        return None

    def origin(self):
        """The top left corner of the program's client area on the screen, or None."""
        window = self.x.shown_window(layout.get().title)
        return self.x.geometry(window)[:2] if window else None

    def walk(self):
        """Every node below the frame, keyed by a path of role:name (index for the unnamed).
        What pyatspi keeps of earlier walks stays, as a screen reader's does: only the
        events the program sends keep it right."""
        nodes = {}
        self.visit(self.frame, "frame", nodes)
        return nodes

    def visit(self, node, path, nodes):
        box = self.extents(node)
        nodes[path] = dict(node=node, role=node.getRole(), name=node.name, description=node.description,
                           box=box, actions=actions_of(node), value=asked(lambda: node.queryValue().currentValue),
                           text=asked(lambda: node.queryText().getText(0, -1)), **states_of(node))
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child.getRole() == pyatspi.ROLE_NOTIFICATION:  # one, whatever it says
                key = ""
            elif child.name:
                key = child.name
            else:  # an unnamed box, by its place in its parent
                place = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                key = f"@{place.x - box[0]},{place.y - box[1]}"
            child_path = self.path(path, child.getRole(), key)
            while child_path in nodes:  # named alike, as solved cards are: by their order
                child_path += "#"
            self.visit(child, child_path, nodes)

    @staticmethod
    def extents(node):
        try:
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            return None
        return extents.x, extents.y, extents.width, extents.height

    # -- what a step must show

    def expected_showing(self, step):
        """The paths that must be showing, with the role and name each must have."""
        frame, panel, button = pyatspi.ROLE_FRAME, pyatspi.ROLE_PANEL, pyatspi.ROLE_PUSH_BUTTON
        board = HEADINGS[step["board"]]
        board_path = self.path("frame", panel, board)
        # The board's caption is a line of its own, before its cards.
        expected = {"frame": (frame, WINDOW), board_path: (panel, board),
                    self.path(board_path, pyatspi.ROLE_LABEL, board): (pyatspi.ROLE_LABEL, board)}
        cards = self.card_paths(step)
        # Blanks, named alike, by their order: fillers, which Orca says by their name alone.
        filler = pyatspi.ROLE_FILLER
        blank = self.path(board_path, filler, BLANK)
        for row in range(5):
            for column in range(5):
                if (column, row) in cards:
                    path, name = cards[column, row]
                    expected[path] = (button, name)
                elif not (step["help"] and (column, row) in COVERED[step["board"]]):
                    expected[blank] = (filler, BLANK)
                    blank += "#"
        side = self.path("frame", panel, placed_at(LAID_OUT.part("sidePanel")))
        help_panel, done, errors = (self.path(side, panel, placed_at(box)) for box in ("GroupBox28", "GroupBox30", "GroupBox31"))
        expected.update({side: (panel, ""), help_panel: (panel, ""), done: (panel, ""), errors: (panel, ""),
                         self.path(help_panel, button, HELP_BUTTON): (button, HELP_BUTTON),
                         self.path(help_panel, pyatspi.ROLE_IMAGE, WORDS("owl")): (pyatspi.ROLE_IMAGE, WORDS("owl"))})
        for box, caption, count in zip((done, errors), COUNTER_NAMES, step["counts"]):
            # The counter alone, named by its count in words.
            name = counter_name(caption, count)
            expected[self.path(box, pyatspi.ROLE_LABEL, name)] = (pyatspi.ROLE_LABEL, name)
        for name in (*TASK_BUTTONS.values(), EXIT):
            expected[self.path(side, button, name)] = (button, name)
        if step["help"]:
            help_box = self.path("frame", panel, placed_at(layout.get().help))
            expected.update({help_box: (panel, ""),
                             self.path(help_box, pyatspi.ROLE_LABEL, HELP_TITLE): (pyatspi.ROLE_LABEL, HELP_TITLE),
                             self.path(help_box, pyatspi.ROLE_LABEL, HELP_TEXT): (pyatspi.ROLE_LABEL, HELP_TEXT),
                             self.path(help_box, button, CLOSE_HELP): (button, CLOSE_HELP)})
        return expected

    def card_paths(self, step):
        """The showing cards' paths and names by cell, in the board's order: cards named
        alike (the solved ones) are told apart by it."""
        board_path = self.path("frame", pyatspi.ROLE_PANEL, HEADINGS[step["board"]])
        paths, taken = {}, set()
        for row in range(5):
            for column in range(5):
                text = BOARDS[step["board"]].get((column, row))
                if not text or (step["help"] and (column, row) in COVERED[step["board"]]):
                    continue
                name = card_name(text, step["cards"].get(text, ""))
                path = self.path(board_path, pyatspi.ROLE_PUSH_BUTTON, name)
                while path in taken:
                    path += "#"
                taken.add(path)
                paths[column, row] = path, name
        return paths

    # -- the checks of a step

    def check(self, step, nodes, gone, origin, shot):
        problems = self.check_gone(gone)
        problems += self.check_tree(step, nodes, origin)
        problems += self.check_cards(step, nodes, origin, shot)
        problems += self.check_reading(step, nodes)
        problems += self.check_counters(step, nodes)
        problems += self.check_help_text(step, nodes)
        return problems

    @staticmethod
    def check_gone(gone):
        """What left the screen has left the tree; asked still, it is neither showing nor
        visible, has no place on the screen and nothing to press."""
        problems = []
        for path, node in gone.items():
            try:
                state = node["node"].getState()
                place = node["node"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                action = node["node"].queryAction()
                actions = [action.getName(i) for i in range(action.nActions)]
            except Exception:  # gone from the program as well
                continue
            if state.contains(pyatspi.STATE_SHOWING) or state.contains(pyatspi.STATE_VISIBLE):
                problems.append(f"{path} left the tree but is still showing or visible")
            if place.width * place.height:
                problems.append(f"{path} left the tree but reports extents {(place.x, place.y, place.width, place.height)}")
            if "Press" in actions:
                problems.append(f"{path} left the tree but offers Press")
        return problems

    def check_tree(self, step, nodes, origin):
        """Showing is what the screen shows, each with its role and name, inside the window."""
        problems = []
        expected = self.expected_showing(step)
        showing = {path for path, node in nodes.items()
                   if node["showing"] and node["role"] not in (pyatspi.ROLE_NOTIFICATION, pyatspi.ROLE_STATUS_BAR)}
        for path in sorted(showing - set(expected)):
            problems.append(f"{path} is showing")
        for path in sorted(set(expected) - showing):
            problems.append(f"{path} is not showing" if path in nodes else f"{path} is missing")
        frame_box = nodes["frame"]["box"]
        for path, node in nodes.items():
            if node["showing"] != node["visible"]:
                problems.append(f"{path}: showing {node['showing']} but visible {node['visible']}")
            if path in expected and (node["role"], node["name"]) != expected[path]:
                role, name = expected[path]
                problems.append(f"{path} is {self.word(node['role'])} {node['name']!r}, not {self.word(role)} {name!r}")
            box = node["box"]
            if not node["showing"]:
                if box and box[2] * box[3]:
                    problems.append(f"{path} is off the screen but reports extents {box}")
                if node["actions"]:
                    problems.append(f"{path} is off the screen but offers {node['actions']}")
                continue
            if box is None or not (frame_box[0] <= box[0] and box[0] + box[2] <= frame_box[0] + frame_box[2]
                                   and frame_box[1] <= box[1] and box[1] + box[3] <= frame_box[1] + frame_box[3]):
                problems.append(f"{path} reports extents {box} outside the window {frame_box}")
            # Every card on the screen, a solved one too, is pressed as it is clicked.
            if node["role"] == pyatspi.ROLE_PUSH_BUTTON and "Press" not in node["actions"]:
                problems.append(f"{path} offers no Press action: {node['actions']}")
        if frame_box[:2] != origin:
            problems.append(f"the frame's extents {frame_box} do not start at the window's client origin {origin}")
        return problems

    def check_cards(self, step, nodes, origin, shot):
        """Cards: named as shown, extents on the drawn box."""
        problems = []
        cards = self.card_paths(step)
        for (column, row), text in BOARDS[step["board"]].items():
            node = nodes.get(cards[column, row][0]) if (column, row) in cards else None
            if node is None:
                continue
            want = step["cards"].get(text, "")
            if not node["showing"]:
                continue
            left, top, width, height = layout.get().cell_box(column, row)
            drawn = (origin[0] + left, origin[1] + top, width, height)
            if node["box"] != drawn:
                problems.append(f"card {text!r} reports {node['box']}, drawn at {drawn}")
                continue
            x, y = drawn[0], drawn[1]
            inside = shot.getpixel((x + 100, y + 85))[:3]
            # The box's left edge: its frame, with the white gap before it, unless the help box lies there.
            edge = (step["help"] and (column - 1, row) in COVERED[step["board"]]) or (
                shot.getpixel((x - 1, y + 50))[:3] == WHITE and shot.getpixel((x, y + 50))[:3] != WHITE)
            if not (edge and inside != WHITE and (inside == RED) == (want == WRONG)):
                problems.append(f"card {text!r}: the screen shows no {'red ' if want == WRONG else ''}box at {drawn}")
        return problems

    @staticmethod
    def check_reading(step, nodes):
        """What a review of the screen reads: the text of what has text, the name of the rest.
        Each caption once, a counter's with its count, the board's with its task."""
        problems = []
        read = [node["text"] if node["text"] is not None else node["name"]
                for node in nodes.values() if node["showing"] and not node["node"].childCount
                and node["role"] != pyatspi.ROLE_NOTIFICATION]  # in the status line, which is nowhere on the screen
        shown = collections.Counter([HELP_BUTTON, HEADINGS[step["board"]]] + [HELP_TITLE] * step["help"] + [
            counter_name(caption, count) for caption, count in zip(COUNTER_NAMES, step["counts"])])
        words = {**{caption: 0 for caption in COUNTER_NAMES}, **shown}
        for word, shown in words.items():
            if read.count(word) != shown:
                problems.append(f"{word!r} is read {read.count(word)} times, shown {shown}")
        if any("*" in word for word in read):
            problems.append(f"a '*' is read: {[word for word in read if '*' in word]}")
        return problems

    @staticmethod
    def check_counters(step, nodes):
        """Counters: named by their count in words; no text and no value, either of
        which a review reads in place of the name, and no caption labelling them to be
        read again."""
        problems = []
        for caption, count in zip(COUNTER_NAMES, step["counts"]):
            counts = WORDS.counts["done" if caption == DONE else "errors"]
            counters = [node for node in nodes.values() if node["name"] in counts and node["role"] == pyatspi.ROLE_LABEL]
            if [node["name"] for node in counters] != [counter_name(caption, count)]:
                problems.append(f"the counter {caption!r} reads {[node['name'] for node in counters]}, not {count}")
                continue
            node = counters[0]
            if node["value"] is not None or node["text"] is not None:
                problems.append(f"counter {caption!r} holds value {node['value']} and text {node['text']!r}, "
                                "not none")
            labels = [relation for relation in node["node"].getRelationSet()
                      if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            if labels:
                problems.append(f"the counter {caption!r} is labelled by another node")
        return problems

    def check_help_text(self, step, nodes):
        if not step["help"]:
            return []
        help_text = [node for node in nodes.values() if node["name"] == HELP_TEXT]
        if len(help_text) != 1 or help_text[0]["text"] != HELP_TEXT:
            return ["the help text is not readable as text"]
        return self.check_text_places(help_text[0])

    @staticmethod
    def check_text_places(node):
        """Each character's place lies in the text's box, wrapped lines below one another,
        and the point in a character's middle is that character."""
        problems = []
        text = node["node"].queryText()
        left, top, width, height = node["box"]
        second_paragraph = HELP_TEXT.index("\r\n") + 2
        last_top = None
        for offset in (0, 5, 40, 80, second_paragraph, len(HELP_TEXT) - 2):
            x, y, w, h = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
            if not (w > 0 and h > 0 and left <= x and x + w <= left + width and top <= y and y + h <= top + height):
                problems.append(f"help character {offset} lies at {(x, y, w, h)}, outside the text at {node['box']}")
                continue
            found = text.getOffsetAtPoint(x + w // 2, y + h // 2, pyatspi.DESKTOP_COORDS)
            if found != offset:
                problems.append(f"the middle of help character {offset} is character {found}")
            if last_top is not None and y < last_top:
                problems.append(f"help character {offset} lies above the one before it")
            last_top = y
        return problems

    def check_events(self, step, received):
        problems = [f"no {kind} ({detail}) from {source!r}; got {received}"
                    for kind, detail, source in step["events"] if not sent(received, kind, detail, source)]
        for caption in COUNTER_NAMES:
            told = [e for e in received if e[0] == NAME and e[2].startswith(caption)]
            if len(told) > (step.get("errors_told", 1) if caption == COUNTER_NAMES[1] else 1):
                problems.append(f"{caption!r} told its count {len(told)} times")
        return problems

    def check_point(self, nodes, origin):
        """A flat-review click on task 1's card (2,0) lands on task 2's card there, and is read so."""
        x, y = layout.get().centre(layout.get().cell(2, 0)["box"])
        point = (origin[0] + x, origin[1] + y, pyatspi.DESKTOP_COORDS)
        hit = nodes["frame"]["node"].queryComponent().getAccessibleAtPoint(*point)
        while hit is not None and hit.childCount and hit.getRole() != pyatspi.ROLE_PUSH_BUTTON:
            hit = hit.queryComponent().getAccessibleAtPoint(*point)
        if hit is None or hit.name != spoken(TASK_2_AT_2_0):
            return [f"the point of card (2,0) hits {hit.name if hit else None!r}, not task 2's card"]
        return []

    # -- driving the program

    def node_named(self, nodes, name):
        for node in nodes.values():
            if node["name"] == name and node["showing"]:
                return node
        raise CannotPlay(f"no control named {name!r} is showing")

    @staticmethod
    def do_action(node, action):
        actions = node["node"].queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if action not in names:
            raise CannotPlay(f"{node['name']!r} offers no {action} action, only {names}")
        actions.doAction(names.index(action))

    def drive(self, action, target, nodes):
        if action == "pointer":
            box = self.node_named(nodes, target)["box"]
            self.clicked_at = time.monotonic()
            self.x.click(box[0] + box[2] // 2, box[1] + box[3] - POINTER_ABOVE_BOTTOM)
        elif action == "press":
            self.do_action(self.node_named(nodes, target), "Press")
            if self.clicked_at is not None:
                self.press_after_click = time.monotonic() - self.clicked_at
        elif action == "focus":
            self.do_action(self.node_named(nodes, target), "SetFocus")
            self.poll(lambda: self.node_named(self.walk(), target)["focused"], STEP_SECONDS)
        elif action == "key":
            self.x.key(target)
        elif action == "heard":  # until an event comes from the control of that name
            self.poll(lambda: any(e[2] == target for e in self.events), STEP_SECONDS)

    def settle(self, step):
        """Waits until the step's events have come and the tree shows the step's state."""
        self.poll(lambda: all(sent(self.events, *event) for event in step["events"]), STEP_SECONDS)
        time.sleep(SETTLE_SECONDS)
        self.pump()

    def tab_cycle(self, names):
        focused = []
        for _ in names:
            self.events.clear()
            self.x.key("Tab")
            self.poll(lambda: any(e[0] == FOCUSED and e[1] == 1 for e in self.events), STEP_SECONDS)
            focused += [e[2] for e in self.events if e[0] == FOCUSED and e[1] == 1]
        return focused

    # -- the run

    def start_program(self):
        """Starts the program with Qt's AT-SPI bridge on."""
        environment = dict(self.session.env(), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.program = self.session.spawn([self.program_path], "program.log", environment)

    def open_window(self):
        """Starts the program and waits for its window on the bus, framed and active."""
        started = time.monotonic()
        self.start_program()
        app = self.poll(self.find_app, APPEAR_SECONDS)
        if not app:
            not_ok(f"the program's window did not appear on the accessibility bus within {APPEAR_SECONDS} s "
                   f"(exit {self.program.poll()})")
            return False
        self.frame = app.getChildAtIndex(0)
        # The window manager frames the window after it appears; wait until it is active and placed.
        self.poll(lambda: self.frame.getState().contains(pyatspi.STATE_ACTIVE), FRAMED_SECONDS)
        ok(f"the window is on the accessibility bus {time.monotonic() - started:.2f} s after start")
        return True

    def play(self, step, nodes):
        """Drives one step and checks it; the tree as it is after it, or None if it cannot be played."""
        begun = time.monotonic()
        self.events.clear()
        self.clicked_at, self.press_after_click = None, 0.0
        self.said.clear()
        told = []
        try:
            for (action, target), words in zip(step.get("drive", []), SAID[step["name"]], strict=True):
                self.drive(action, target, nodes)
                # Each drive's words are asked for before the next drive changes them.
                told += words
                self.poll(lambda: len(self.said) >= len(told), STEP_SECONDS if words else 0)
        except CannotPlay as failure:
            not_ok(f"{step['name']}: cannot be played: {failure}")
            return None
        if "late_counts" in step and self.press_after_click > DOUBLE_CLICK_SECONDS:
            print(f"# {step['name']}: the Press came up to {self.press_after_click:.2f} s after the click, "
                  f"past the double-click time; a second error may be right", flush=True)
            # Two errors: the error counter then changes, and tells it, twice.
            late = dict(step, counts=step["late_counts"], errors_told=2)
            self.settle(step)
            if any(node["name"] == counter_name(COUNTER_NAMES[1], late["counts"][1]) for node in self.walk().values()):
                step = late
                told += LATE_SAID[step["name"]]
        self.settle(step)
        received = list(self.events)
        before, nodes = nodes, self.walk()
        # By the node, not the path: a card that changes its name stays in the tree.
        present = {node["node"] for node in nodes.values()}
        gone = {path: node for path, node in before.items() if node["node"] not in present}
        origin = self.origin()
        problems = self.check(step, nodes, gone, origin, self.x.grab_screen())
        problems += self.check_events(step, received)
        if self.said != told:
            problems.append(f"a screen reader is told {self.said}, not {told}")
        if step["name"] == "task 2 shown":
            problems += self.check_point(nodes, origin)
        summary = (f"{len(nodes)} nodes, all showing, {len(gone)} gone, "
                   f"{len(received)} events, {time.monotonic() - begun:.2f} s")
        if problems:
            not_ok(f"{step['name']}: " + "; ".join(problems[:MAX_PROBLEMS]) + f" ({summary})")
        else:
            ok(f"{step['name']}: exposes what the screen shows ({summary})")
        if step["name"] in TAB_CYCLES:
            want = TAB_CYCLES[step["name"]]
            focused = self.tab_cycle(want)
            if focused == want:
                ok(f"{step['name']}: Tab walks {', '.join(focused)}")
            else:
                not_ok(f"{step['name']}: Tab walks {focused}, not {want}")
            nodes = self.walk()
        return nodes

    def end_program(self, nodes):
        """The exit button's Press action ends the program as a click does."""
        if self.program.poll() is not None:
            not_ok(f"the program ended during the run with exit code {self.program.returncode}")
            return
        try:
            self.drive("press", EXIT, nodes)
        except CannotPlay as failure:
            not_ok(f"the program cannot be ended: {failure}")
            return
        try:
            code = self.program.wait(END_SECONDS)
            (ok if code == 0 else not_ok)(f"the exit button's Press action ends the program with exit code {code}")
        except subprocess.TimeoutExpired:
            not_ok("the exit button's Press action left the program running")

    def run(self):
        started = time.monotonic()
        pyatspi.Registry.registerEventListener(self.listen, *EVENT_KINDS)
        if not self.open_window():
            return
        nodes = self.walk()
        for step in STEPS:
            nodes = self.play(step, nodes)
            if nodes is None:
                return
        self.end_program(nodes)
        ok(f"all steps in {time.monotonic() - started:.2f} s")


class CannotPlay(Exception):
    """A step's control is not there to be driven."""


def sent(events, kind, detail, source):
    """Whether the events hold one of the kind (with the detail, unless None) from the source."""
    return any(e[0] == kind and (detail is None or e[1] == detail) and e[2] == source for e in events)


def asked(question):
    """An interface's answer, or None where the node has no such interface."""
    try:
        return question()
    except NotImplementedError:
        return None


def actions_of(node):
    action = asked(node.queryAction)
    return [action.getName(i) for i in range(action.nActions)] if action else []


def states_of(node):
    state = node.getState()
    return dict(showing=state.contains(pyatspi.STATE_SHOWING), visible=state.contains(pyatspi.STATE_VISIBLE),
                focused=state.contains(pyatspi.STATE_FOCUSED))


def on_signal(signum, frame):
    raise SystemExit(f"stopped by signal {signum}")


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGHUP, on_signal)
    sys.exit(main())
