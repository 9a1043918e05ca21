#!/usr/bin/python3
"""Plays the whole of task 1 with Orca from the keyboard alone, as a blind
pupil does (orca_session.py: the desktop, Orca in a Russian locale and the
transcript): from the first card, where the window puts the focus, the
arrows to each expression card and Orca's click (KP_Divide) on it, then the
arrows to its answer and Orca's click there, pair after pair. Each card must
be heard as the focus reaches it, as it now is, and each answer said once;
no sign may be read out. Reports how many keys the task took. Part of
`make test` (about a minute).
Usage: tests/accessibility/orca-plays-a-task.py [PROGRAM [WORD-LIST]]
"""

import re
import sys

from orca_session import button, layout, run


def play(orca):
    w = orca.words
    # Task 1's board as laid out: (column, row) -> text, and its pairs in tag order.
    board, pairs = layout.get().cards(1), layout.get().pairs(1)
    solved = set()

    def heard_at(place):
        """What Orca must say as the focus reaches a cell."""
        if place not in board:
            return re.compile("^" + re.escape(w("blank")))
        return button(w("solved") if place in solved else w.card(board[place]))

    def go(at, to):
        """The arrows from one cell to another, a column's way first, then a row's, each cell heard."""
        column, row = at
        while (column, row) != to:
            if row != to[1]:
                step = 1 if to[1] > row else -1
                row += step
                key = "Down" if step > 0 else "Up"
            else:
                step = 1 if to[0] > column else -1
                column += step
                key = "Right" if step > 0 else "Left"
            orca.step(f"{key} to ({column},{row})", [key], [heard_at((column, row))])
        return to

    orca.step("Orca, started after the program, finds the first card", [],
              [w("window"), heard_at((0, 0))])
    at = (0, 0)
    for tag, (expression, answer) in enumerate(pairs, start=1):
        at = go(at, expression)
        orca.step(f"Orca's click chooses {board[expression]}", ["KP_Divide"],
                  [w("chosen", w.card(board[expression]))])
        at = go(at, answer)
        orca.step(f"Orca's click on {board[answer]} matches it, {tag} done", ["KP_Divide"],
                  [w("right", tag)], [w("wrong", 1)])
        solved.update({expression, answer})
    keys = orca.keys
    # Back over the solved cards, each heard as it now is.
    go(at, (0, 0))
    print(f"# the whole of task 1 took {keys} keys: {keys - 2 * len(pairs)} arrows and "
          f"{2 * len(pairs)} of Orca's clicks, no other key")
    return 1 if orca.failures else 0


if __name__ == "__main__":
    sys.exit(run(play))
