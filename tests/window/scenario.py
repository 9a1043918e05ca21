#!/usr/bin/python3
"""The pupil's play in a real window: each step the clicks a pupil makes and
what the screen shows after them, and the player that takes the steps by the
window's own layout (layout.py) and reads the screen to see them happen. The
real-window test, the screenshots and memcheck play these same steps.

Usage: scenario.py play [--seconds N]
    plays PLAY in the program's window on $DISPLAY (light palette, Xvfb),
    each step awaited up to N seconds; prints ok / not ok lines and ends
    with the click on "выход" (the caller waits for the program's end)."""

import argparse
import hashlib
import os
import sys
import time
from dataclasses import dataclass
from typing import Callable, Optional

import layout
from desktop import StepFailed, XClient, poll

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# What the player reads off the screen: a tuple (colour, has text) for each of
# task 1's 25 cells in reading order, then digests of these.
DONE, ERRORS, HELP, HEADING = 25, 26, 27, 28
NAMES = [f"cell ({i % 5},{i // 5})" for i in range(25)] + [
    "the done counter", "the error counter", "the help area", "the heading"]


def hexcolour(rgb):
    return "#%02X%02X%02X" % tuple(rgb[:3])


def is_red(rgb):
    return layout.get().is_red(rgb[:3])


def part(name, dx, dy, w=None, h=None):
    """A box within a control: dx, dy from its top-left corner, w x h large,
    else as far in from its right and bottom edges as from its left and top."""
    x, y, cw, ch = layout.get().box(name)
    return x + dx, y + dy, cw - 2 * dx if w is None else w, ch - 2 * dy if h is None else h


def cell_box(i):
    """Task 1's cell i, in reading order."""
    return layout.get().cell_box(i % 5, i // 5)


def cells_of(role):
    """Task 1's cells of a role ("expression", "answer") by tag, as indices in reading order."""
    side = ("expression", "answer").index(role)
    return [pair[side][1] * 5 + pair[side][0] for pair in layout.get().pairs()]


def digest_boxes():
    # The heading's strip over the board, left of where the help lies over it.
    return [layout.get().box(layout.get().part("doneCounter")), layout.get().box(layout.get().part("errorCounter")),
            layout.get().box(layout.get().help), part(layout.get().task_panel(1), 0, 0, 520, 22)]


def card(tag, role):
    """A click target: task 1's card of pair tag in role ("expression", "answer")."""
    return ("card", tag, role)


def control(part, task=None):
    """A click target: the control that plays a part (layout.py's parts)."""
    return ("part", part, task)


def control_of(target):
    kind, *where = target
    return layout.get().card(1, *where) if kind == "card" else layout.get().part(*where)


# ---- what each step shows, from the board before it


def unchanged(player, before):
    return list(before)


def first_pair_matched(player, before):
    expect = list(before)
    expression, answer = cells_of("expression")[0], cells_of("answer")[0]
    expect[expression] = (player.answer, False)
    expect[answer] = (player.expression, False)
    expect[DONE] = ("not", before[DONE])
    expect[HELP] = None
    return expect


def second_answer_wrong(player, before):
    def red_with_text(got):
        """a red card with its text"""
        if player.light:
            return got[1] and got[0] == layout.get().colour("light", "error")
        return got[1] and is_red(got[0]) and got[0] != player.answer

    expect = list(before)
    expect[cells_of("answer")[1]] = red_with_text
    expect[ERRORS] = ("not", before[ERRORS])
    return expect


def help_shown(player, before):
    """The help over the left of the board, the rest as it was."""
    expect = list(before)
    expect[HELP] = ("not", before[HELP])
    for c in range(4):
        for r in range(1, 4):
            expect[r * 5 + c] = None
    return expect


def as_before_the_help(player, before):
    return list(player.remembered["under the help"])


def fresh_board(player, before):
    expect = player.start_board()
    expect[HEADING] = ("not", before[HEADING])
    return expect


@dataclass(frozen=True)
class Step:
    says: str
    clicks: tuple  # targets: control(part), or card(tag, role) of task 1's board
    shows: Optional[Callable]  # the expectation after it, from (player, the state before); None: the program ends
    times: int = 1  # clicks on each target: 2 is a double click
    # Nothing is to change. A wait cannot see nothing happen, so the help is
    # opened ("?") and closed (Esc) after it: the program handles clicks in
    # turn and paints all it was asked to with the help, so the help showing
    # means the step's clicks were handled and their changes, if any, are on
    # the screen.
    quiet: bool = False
    remembers: str = None  # keeps the state before it under this name


SELECT_FIRST = Step("selecting expression 1 shows nothing", (card(1, "expression"),), unchanged, quiet=True)
MATCH_FIRST = Step("answer 1 swaps colours with expression 1, both lose their texts, the done counter moves",
                   (card(1, "answer"),), first_pair_matched)
WRONG_SECOND = Step("answer 2 turns red and the error counter moves", (card(2, "answer"),), second_answer_wrong)
WRONG_SECOND_TWICE = Step("a double click on answer 2 turns it red and moves the error counter", (card(2, "answer"),),
                          second_answer_wrong, times=2)
MATCHED_IGNORED = Step("the matched pair ignores clicks", (card(1, "answer"), card(1, "expression")), unchanged,
                       quiet=True)
OPEN_HELP = Step("\"?\" opens the help over the board", (control("helpButton"),), help_shown,
                 remembers="under the help")
CLOSE_HELP = Step("\"закрыть\" closes the help and leaves the board as it was", (control("closeHelpButton"),),
                  as_before_the_help)
TASK_2 = Step("\"задание 2\" shows a fresh board under a new heading", (control("taskButtons", 2),), fresh_board)
EXIT = Step("\"выход\"", (control("exitButton"),), None)

# The pupil's play from the start board, as the real window and memcheck take it.
PLAY = [SELECT_FIRST, MATCH_FIRST, WRONG_SECOND_TWICE, MATCHED_IGNORED, OPEN_HELP, CLOSE_HELP, TASK_2, EXIT]


class Player:
    """Plays and reads the window: the program's own pixels, from its layout,
    scaled to the window's real size; the screen read off the root window of
    the display (grab_root) or off the program's window itself."""

    def __init__(self, x, window, window_colour=WHITE, light=True, grab_root=True):
        self.x = x
        self.window = window
        self.window_colour = window_colour
        self.light = light  # the default palette: its colours are known exactly
        self.grab_root = grab_root
        self.shot = None
        self.state = None
        self.remembered = {}
        self.locate()

    # -- geometry

    def locate(self):
        x = self.x
        self.ox, self.oy, self.cw, self.ch = x.geometry(self.window)
        extents = x.prop(self.window, "_NET_FRAME_EXTENTS")
        self.ext = tuple(extents[1]) if extents else (0, 0, 0, 0)  # left, right, top, bottom
        # The scale the window really has: scaled down to fit, it is less than asked.
        self.s = self.cw / layout.get().client[0]

    def dev(self, v):
        return int(round(v * self.s))

    def box(self, b):
        x, y, w, h = b
        return self.dev(x), self.dev(y), max(1, self.dev(x + w) - self.dev(x)), max(1, self.dev(y + h) - self.dev(y))

    def at(self, x, y):
        return self.ox + self.dev(x), self.oy + self.dev(y)

    def click(self, x, y, times=1):
        self.x.click(*self.at(x, y), times=times)

    def click_target(self, target, times=1):
        self.click(*layout.get().centre(control_of(target)), times=times)

    # -- the screen, read

    def grab(self):
        if self.grab_root:
            root = self.x.root.get_geometry()
            full = self.x.grab(self.x.root, (0, 0, root.width, root.height))
            self.shot = full.crop((self.ox, self.oy, self.ox + self.cw, self.oy + self.ch))
        else:
            self.shot = self.x.grab(self.window, (0, 0, self.cw, self.ch))
        return self.shot

    def crop(self, b):
        x, y, w, h = self.box(b)
        return self.shot.crop((x, y, x + w, y + h))

    def read_state(self):
        """A cell reads as (colour, has text); the counters, the help area and
        the heading as digests, good only for comparing: reading digits or
        words off pixels would be guesswork."""
        try:
            self.grab()
        except Exception:
            return None
        state = []
        for i in range(25):
            x, y, w, h = cell_box(i)
            # Inside the card's frame and below its caption's line; its
            # colour read near the bottom, clear of the text.
            inside = self.crop((x + 4, y + 14, w - 10, h - 20))
            colour = self.shot.getpixel((self.dev(x + 6), self.dev(y + h - 15)))
            state.append((colour, len(inside.getcolors(1 << 16) or [0, 0]) > 1))
        for b in digest_boxes():
            state.append(hashlib.sha1(self.crop(b).tobytes()).hexdigest()[:16])
        return state

    @staticmethod
    def show(value):
        if isinstance(value, tuple):
            return f"{hexcolour(value[0])}/{'text' if value[1] else 'plain'}"
        return value

    def mismatch(self, state, expect):
        """What differs, in words; an expectation entry is a value to equal,
        ("not", value) for one to differ from, a function to satisfy, or None."""
        if state is None:
            return ["the screen could not be read"]
        words = []
        for i, want in enumerate(expect):
            got = state[i]
            if want is None:
                continue
            if callable(want):
                if not want(got):
                    words.append(f"{NAMES[i]} is {self.show(got)}, expected {want.__doc__}")
            elif isinstance(want, tuple) and want[0] == "not":
                if got == want[1]:
                    words.append(f"{NAMES[i]} did not change")
            elif got != want:
                words.append(f"{NAMES[i]} is {self.show(got)}, expected {self.show(want)}")
        return words

    def await_state(self, expect, seconds):
        """The state once it meets the expectation, and what still differs
        (nothing) when it does, or when the time is up. A state read while the
        program is still putting its repaint on the screen may meet a "not"
        entry half drawn, so it counts once a second read agrees with it."""
        until = time.monotonic() + seconds
        last = None
        while True:
            state = self.read_state()
            words = self.mismatch(state, expect)
            if (not words and state == last) or time.monotonic() >= until:
                return state, words
            last = state if not words else None
            time.sleep(0.1)

    # -- the board

    def start_board(self):
        expect = [(self.window_colour, False)] * 25 + [None] * 4
        for i in cells_of("expression"):
            expect[i] = (self.expression, True)
        for i in cells_of("answer"):
            expect[i] = (self.answer, True)
        return expect

    def first_paint(self, seconds):
        """The start board once painted, and what differs from it. The
        expression cards wear the style's button colour, so it is read off
        the paint rather than assumed; so is the answer colour on a palette
        other than the default."""
        expression, answer = cells_of("expression")[0], cells_of("answer")[0]
        previous = [None]

        def painted():
            state = self.read_state()
            if not state:
                return None
            self.expression, self.answer = state[expression][0], state[answer][0]
            # Whole once a second read agrees, as in await_state.
            whole = state == previous[0] and not self.mismatch(state, self.start_board())
            previous[0] = state
            return whole and state

        self.state = poll(painted, seconds) or self.read_state()
        if self.state is None:
            return None, ["the screen could not be read"]
        self.expression, self.answer = self.state[expression][0], self.state[answer][0]
        return self.state, self.mismatch(self.state, self.start_board())

    def take(self, step, seconds, judge=True):
        """Makes the step's clicks and waits until the screen shows what it
        should; returns what still differs then (nothing once it does). A
        quiet step is only clicked when not judged."""
        before = self.state
        if step.remembers:
            self.remembered[step.remembers] = before
        for target in step.clicks:
            self.click_target(target, step.times)
        if step.shows is None or (step.quiet and not judge):
            return []
        if not step.quiet:
            state, words = self.await_state(step.shows(self, before), seconds)
        else:
            self.click_target(OPEN_HELP.clicks[0])
            state, words = self.await_state(help_shown(self, before), seconds)
            words = [f"{w} (seen with the help opened after it)" for w in words]
            if state and state[HELP] != before[HELP]:
                # Esc, as the pointer left on "закрыть" would leave it drawn
                # hovered when the help opens again.
                self.x.key("Escape")
                state, closed = self.await_state(step.shows(self, before), seconds)
                words = words or [f"{w} (seen once the help opened after it had closed)" for w in closed]
        self.state = state
        return words


def play_command(args):
    """Plays PLAY in the program's window, for memcheck."""
    x = XClient.connect(os.environ.get("DISPLAY", ""))
    if not x:
        print(f"scenario: cannot open the display {os.environ.get('DISPLAY', '(none)')}", file=sys.stderr)
        return 1
    title = layout.get().title
    window = poll(lambda: x.shown_window(title), args.seconds)
    if not window:
        print(f"scenario: no window titled {title!r} was shown within {args.seconds:g} s", file=sys.stderr)
        return 1
    player = Player(x, window)
    failed = 0

    def report(what, words):
        nonlocal failed
        print(f"ok - {what}" if not words else f"not ok - {what}: {'; '.join(words)}", flush=True)
        failed += bool(words)

    _, words = player.first_paint(args.seconds)
    report("the start board", words)
    for step in PLAY:
        if failed:
            break
        report(step.says, player.take(step, args.seconds))
    return 1 if failed else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="what", required=True)
    p = commands.add_parser("play", help="play the pupil's steps in the program's window")
    p.add_argument("--seconds", type=float, default=30, help="how long each step may take to show (default 30)")
    p.set_defaults(run=play_command)
    args = parser.parse_args(argv)
    sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
    try:
        return args.run(args)
    except (StepFailed, layout.LayoutMissing) as e:
        print(f"scenario: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
