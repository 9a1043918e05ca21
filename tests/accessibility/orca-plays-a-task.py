#!/usr/bin/python3
"""Plays all three tasks with Orca from the keyboard alone, as a blind pupil
does (orca_session.py: the desktop, Orca in a Russian locale and the
transcript): from the first card, where the window puts the focus, the
arrows to each expression card and Orca's click (KP_Divide) on it, then the
arrows to its answer and Orca's click there, pair after pair; then Tab to
the next task's button and Return, which puts the focus on that task's
first card. Each card must be heard as the focus reaches it, as it now is;
each click answered once and heard whole, its counts in words; an arrow at
the board's edge says so; no sign may be read out. Reports how many keys
task 1 took as the teacher's page plays it and how many seconds of speech
they made. Part of `make test` (a few
minutes).
Usage: tests/accessibility/orca-plays-a-task.py [PROGRAM [WORD-LIST]]
"""

import re
import subprocess
import sys

from orca_session import button, layout, run

# espeak-ng's samples a second: the seconds an utterance takes to say.
SAMPLES = 22050


def speech_seconds(utterances):
    """How long espeak-ng's Russian voice, at its own rate, takes to say them."""
    total = 0
    for words in utterances:
        wave = subprocess.run(["espeak-ng", "-v", "ru", "--stdout", words], capture_output=True, check=True).stdout
        total += max(len(wave) - 44, 0) / 2 / SAMPLES
    return total


def play(orca):
    w = orca.words

    # What the steps beyond the teacher's page's keys had said whole, kept out of task 1's seconds.
    beyond = []

    def said_whole():
        return orca.said.of(orca.said.raw(), "< ")

    def beyond_the_page(*step):
        before = len(said_whole())
        orca.step(*step)
        beyond.extend(said_whole()[before:])

    def play_task(task, first):
        """The task played from its first card; the cell the focus ends on."""
        board, pairs = layout.get().cards(task), layout.get().pairs(task)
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
                orca.step(f"task {task}: {key} to ({column},{row})", [key], [heard_at((column, row))])
            return to

        first(heard_at((0, 0)))
        beyond_the_page(f"task {task}: Up at the board's edge says so", ["Up"], [w("edge")], [heard_at((0, 0))])
        at = (0, 0)
        for tag, (expression, answer) in enumerate(pairs, start=1):
            at = go(at, expression)
            orca.step(f"task {task}: Orca's click chooses {board[expression]}", ["KP_Divide"],
                      [w("chosen", w.card(board[expression]))])
            if tag == 1:
                beyond_the_page(f"task {task}: Orca's click on it again says so again", ["KP_Divide"],
                          [w("chosen", w.card(board[expression]))])
            at = go(at, answer)
            orca.step(f"task {task}: Orca's click on {board[answer]} matches it, {tag} done", ["KP_Divide"],
                      [w("right", tag)], [re.compile(re.escape(w("wrong", 1)).replace(re.escape(w.count("errors", 1)), ".*"))])
            solved.update({expression, answer})
            if tag == 1:
                beyond_the_page(f"task {task}: Orca's click on the solved card says so", ["KP_Divide"],
                          [w("already solved")], [w("right", 2)])
        return at

    def started(task):
        def first(card):
            return orca.step(f"task {task} is started, its first card focused", [], [w("task", task, 0, 0)])
        return first

    def first_of_run(card):
        orca.step("Orca, started after the program, finds the first card", [], [w("window"), card])

    at = play_task(1, first_of_run)
    keys = orca.keys - 3  # Up at the edge and the two clicks that change nothing are beyond the page
    spoken = speech_seconds(said_whole()) - speech_seconds(beyond)
    print(f"# the whole of task 1 took {keys} keys and {spoken:.0f} s of speech (espeak-ng's Russian voice "
          f"at its own rate, what was said whole, Orca's start included), not counting the test's own "
          f"{len(beyond)} utterances at its 3 keys beyond the teacher's page")
    # A blank clicked is answered too.
    blank = next((column, 0) for column in range(5) if (column, 0) not in layout.get().cards(1))
    orca.step("back on the top row", ["Up"] * at[1], [])
    keys_to_blank = ["Left" if at[0] > blank[0] else "Right"] * abs(at[0] - blank[0])
    orca.step("to a blank", keys_to_blank, [re.compile("^" + re.escape(w("blank")))])
    orca.step("Orca's click on a blank says it is blank", ["KP_Divide"], [w("blank")])
    for task in (2, 3):
        # From the board, Tab reaches «справка» first, then the task buttons in their order.
        orca.step(f"Tab from the board to the button of task {task}", ["Tab"] * (1 + task),
                  [button(layout.get().text(layout.get().task_button(task)))])
        orca.act(["Return"])
        play_task(task, started(task))
    return 1 if orca.failures else 0


if __name__ == "__main__":
    sys.exit(run(play))
