"""The window's layout as the program lays it out: layout.json, which the
build writes at the top of its tree (layout/). Every harness and script takes
the title, the client size, a control's rectangle and text by its name, the
controls by the part each plays (the help button, the answer card of pair 2 of
task 1), a board's cells, cards and pairs, each palette's colours and what its
red must stay from here, in the program's own pixels relative to the client
area. A check that means a part asks for the part; one that checks a name
writes the name.

The file is $TARVIK_LAYOUT, else build/layout.json (make run's tree)."""

USAGE = """usage: layout.py [--layout FILE] COMMAND
  title                         the window's title
  client                        the client area's width and height
  box NAME                      a control's x, y, width and height in the client area
  centre NAME                   a control's centre
  cell TASK COLUMN ROW          the name of a board's cell's box
  card TASK TAG ROLE            the name of a pair's card's box (ROLE: expression or answer)
  part PART [TASK]              the name of the control that plays a part (helpButton, taskButtons 2, ...)
  colour PALETTE ROLE [PART]    a palette's colour as r g b
  system PALETTE                a Windows scheme's system colours"""

import colorsys
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT = os.path.join(ROOT, "build", "layout.json")


class LayoutMissing(Exception):
    pass


class Layout:
    def __init__(self, data):
        self.data = data
        self.title = data["title"]
        self.position = tuple(data["position"])
        self.client = tuple(data["client"])
        self.help = data["help"]  # the box of the help that lies over the board
        self.contrast = data["contrast"]
        self.controls = data["controls"]
        self.boards = data["boards"]
        self.palettes = data["palettes"]
        self.red = data["red"]  # what a wrong answer's card stays: hueSlack, leastSaturation, leastValue
        self.parts = data["parts"]

    def part(self, part, task=None):
        """The name of the control that plays a part: "helpButton", or ("taskButtons", 2)."""
        try:
            name = self.parts[part]
        except KeyError:
            raise KeyError(f"the window has no part {part!r}: one of {', '.join(sorted(self.parts))}") from None
        if isinstance(name, list):
            if task is None:
                raise TypeError(f"the part {part!r} is one for each task: name the task")
            return name[int(task) - 1]
        return name

    def task_panel(self, task):
        return self.part("taskPanels", task)

    def task_button(self, task):
        return self.part("taskButtons", task)

    def card(self, task, tag, role):
        """The name of the box of pair tag's card of task in role "expression" or "answer"."""
        for cell in self.boards[int(task) - 1]["cells"]:
            if cell["tag"] == int(tag) and cell["role"] == role:
                return cell["box"]
        raise KeyError(f"task {task} has no {role} card of pair {tag}")

    def card_label(self, task, tag, role):
        """The name of the label that shows the text of pair tag's card of task in role."""
        for cell in self.boards[int(task) - 1]["cells"]:
            if cell["tag"] == int(tag) and cell["role"] == role:
                return cell["label"]
        raise KeyError(f"task {task} has no {role} card of pair {tag}")

    def card_text(self, task, tag, role):
        """The text pair tag's card of task shows in role at a task's start."""
        return self.text(self.card_label(task, tag, role))

    def blank(self, task, index=0):
        """The name of a board's blank, by its place in reading order."""
        return [cell["box"] for cell in self.boards[int(task) - 1]["cells"] if cell["role"] == "blank"][index]

    def is_red(self, rgb):
        """Whether an (r, g, b) is the red a wrong answer's card must stay, as the program defines it."""
        h, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in rgb))
        slack = self.red["hueSlack"] / 360
        return (h <= slack or h >= 1 - slack) and s >= self.red["leastSaturation"] and v >= self.red["leastValue"]

    def control(self, name):
        try:
            return self.controls[name]
        except KeyError:
            raise KeyError(f"the window has no control named {name!r}") from None

    def box(self, name):
        """A control's (x, y, width, height) in the client area."""
        return tuple(self.control(name)["rect"])

    def geometry(self, name):
        """A control's (x, y, width, height) in its parent, as the program places it."""
        return tuple(self.control(name)["geometry"])

    def text(self, name):
        """A control's text as the program sets it: a label's, a button's caption."""
        return self.control(name)["text"]

    def cards(self, task=1):
        """A board's cards as (column, row) -> the text each shows; blanks have none."""
        return {(cell["column"], cell["row"]): self.text(cell["label"])
                for cell in self.boards[task - 1]["cells"] if cell["label"]}

    def pairs(self, task=1):
        """A board's pairs in tag order, each as (expression's (column, row), answer's)."""
        places = {(cell["role"], cell["tag"]): (cell["column"], cell["row"])
                  for cell in self.boards[task - 1]["cells"] if cell["tag"]}
        return [(places["expression", tag], places["answer", tag])
                for tag in sorted({tag for _, tag in places})]

    def centre(self, name):
        x, y, w, h = self.box(name)
        return x + w // 2, y + h // 2

    def inset(self, name, dx, dy):
        """A control's box, dx in from its left and right, dy from its top and bottom."""
        x, y, w, h = self.box(name)
        return x + dx, y + dy, w - 2 * dx, h - 2 * dy

    def cell(self, column, row, task=1):
        """The name of a board's cell's box, its label's, and its role."""
        for cell in self.boards[task - 1]["cells"]:
            if (cell["column"], cell["row"]) == (column, row):
                return cell
        raise KeyError(f"task {task}'s board has no cell ({column}, {row})")

    def cell_box(self, column, row, task=1):
        return self.box(self.cell(column, row, task)["box"])

    def scheme(self, palette):
        return self.palettes[palette]["scheme"]

    def colour(self, palette, role, part="background"):
        """A colour of a palette's scheme as (r, g, b): role "answer", part "background"."""
        value = self.scheme(palette)[role]
        return rgb(value if isinstance(value, str) else value[part])

    def system(self, palette):
        """A Windows scheme's system colours by their registry names, as (r, g, b)."""
        return {name: rgb(value) for name, value in self.palettes[palette]["system"].items()}


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


_loaded = {}


def get(path=None):
    """The layout, read once."""
    path = path or os.environ.get("TARVIK_LAYOUT") or DEFAULT
    if path not in _loaded:
        try:
            with open(path, encoding="utf-8") as f:
                _loaded[path] = Layout(json.load(f))
        except FileNotFoundError:
            raise LayoutMissing(f"the window's layout {path} is missing: build the program first (make), "
                                "or set TARVIK_LAYOUT to a build's layout.json") from None
    return _loaded[path]


def main(argv):
    path = None
    if argv[:1] in (["--help"], ["-h"]):
        print(USAGE)
        return 0
    if argv[:1] == ["--layout"] and len(argv) >= 2:
        path, argv = argv[1], argv[2:]
    commands = {
        "title": lambda l: l.title,
        "client": lambda l: "%d %d" % l.client,
        "box": lambda l, name: "%d %d %d %d" % l.box(name),
        "centre": lambda l, name: "%d %d" % l.centre(name),
        "cell": lambda l, task, column, row: l.cell(int(column), int(row), int(task))["box"],
        "card": lambda l, task, tag, role: l.card(task, tag, role),
        "part": lambda l, part, task=None: l.part(part, task),
        "colour": lambda l, palette, role, part="background": "%d %d %d" % l.colour(palette, role, part),
        "system": lambda l, palette: "\n".join(f"{name}=%d %d %d" % c for name, c in l.system(palette).items()),
    }
    if not argv or argv[0] not in commands:
        print(USAGE, file=sys.stderr)
        return 2
    try:
        print(commands[argv[0]](get(path), *argv[1:]))
    except (LayoutMissing, KeyError, TypeError, ValueError) as e:
        print(f"layout.py: {e.args[0] if e.args else e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
