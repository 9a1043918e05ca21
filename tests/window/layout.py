"""The window's layout as the program lays it out: layout.json, which the
build writes at the top of its tree (layout/). Every harness and script takes
the title, the client size, a control's rectangle and text by its name, a
board's cells, cards and pairs, and each palette's colours from here, in the program's own pixels
relative to the client area.

The file is $TARVIK_LAYOUT, else build/layout.json (make run's tree). From a
shell:  layout.py [--layout FILE] title | client | box NAME | centre NAME |
        cell TASK COLUMN ROW | colour PALETTE ROLE [PART] | system PALETTE"""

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
    if argv[:1] == ["--layout"]:
        path, argv = argv[1], argv[2:]
    commands = {
        "title": lambda l: l.title,
        "client": lambda l: "%d %d" % l.client,
        "box": lambda l, name: "%d %d %d %d" % l.box(name),
        "centre": lambda l, name: "%d %d" % l.centre(name),
        "cell": lambda l, task, column, row: l.cell(int(column), int(row), int(task))["box"],
        "colour": lambda l, palette, role, part="background": "%d %d %d" % l.colour(palette, role, part),
        "system": lambda l, palette: "\n".join(f"{name}=%d %d %d" % c for name, c in l.system(palette).items()),
    }
    if not argv or argv[0] not in commands:
        print(__doc__.split("From a shell:", 1)[1].strip(), file=sys.stderr)
        return 2
    try:
        print(commands[argv[0]](get(path), *argv[1:]))
    except (LayoutMissing, KeyError, TypeError, ValueError) as e:
        print(f"layout.py: {e.args[0] if e.args else e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
