#!/usr/bin/python3
"""Has Orca read the real window in a Russian locale and records what it
says (orca_session.py: the desktop, Orca and the transcript). Each step
presses the keys a pupil uses (the arrows, Orca's flat review on the keypad
and its click, Tab, Return) or clicks, waits until Orca has said what it
must, and compares what Orca said with what it must say, once, and must not
say; no step may hear a sign read out or a number with a decimal comma.
Part of `make test` (about a minute).
Usage: tests/accessibility/orca-reads-the-window.py [PROGRAM [WORD-LIST]]
       (default build/tarvik and build/tests/accessibility/spoken_words_list)
"""

import re
import sys

from orca_session import button, cell, layout, run

# Wrong answers given by Orca's flat-review click, each of which must count
# one error: where Orca does not see the pointer move, its click tries the
# pointer twice and then the card's Press.
WRONG_BY_ORCA = 8


def play(orca):
    w = orca.words
    laid_out = layout.get()
    # The buttons by their captions, the help button by the one beside it;
    # the help by its first words.
    help_button, close_help, task_2 = (laid_out.text(name) for name in (
        laid_out.part("helpCaption"), laid_out.part("closeHelpButton"), laid_out.task_button(2)))
    help_begins = " ".join(laid_out.text(laid_out.part("helpText")).split()[:3])
    at = laid_out.cards  # a board's texts by (column, row)
    first_row = [at(1)[column, 0] for column in range(3)]
    # Orca's first words run on to the card it starts on.
    orca.step("Orca, started after the program, finds its window and the first card", [],
              [w("window"), button(w.card(at(1)[0, 0]))])
    orca.step("the arrows move along the row", ["Right"], [button(w.card(at(1)[1, 0]))])
    orca.step("and down the column", ["Down"], [button(w.card(at(1)[1, 1]))], [w.card(at(1)[1, 0])])
    orca.step("to a blank", ["Down"], [w("blank")])
    orca.step("along the row to its end", ["Left"], [button(w.card(at(1)[0, 2]))], [w("blank")])
    orca.step("and no further at the board's edge, which is said", ["Left"], [w("edge")],
              [w("blank"), w.card(at(1)[0, 2])])
    orca.review("flat review finds the board's caption, then its top line, the cards one by one",
                [w("board", 1), " ".join(w.card(text) for text in first_row)], [w.card(at(2)[0, 0])])
    orca.step("a flat-review click on the first card selects it, and says so once", ["KP_Divide"],
              [w("chosen", w.card(at(1)[0, 0]))])
    orca.step("a click on its answer matches, and says the count",
              [("click", laid_out.centre(laid_out.card(1, 1, "answer")))],
              [w("right", 1)], [w("wrong", 1)])
    orca.step("a click on the solved card changes nothing, and says so",
              [("click", laid_out.centre(laid_out.card(1, 1, "expression")))],
              [w("already solved")], [re.compile(w("chosen", ""))])
    # The focus comes to the card, which Orca says as it now is: «неверно» once, then the count.
    orca.step("a click on a wrong answer says so once, and the count", [("click", cell(4, 3))],
              [button(w.wrong_card(at(1)[4, 3])), w.count("errors", 1)], [w("wrong", 1), w("right", 2)])
    # The click put the focus on the red card. From it a review starts, and
    # Orca's click there counts one error each time; the pointer goes from
    # card to card, so Orca may not see it move and try again.
    for errors in range(2, 2 + WRONG_BY_ORCA):
        key, card = ("Up", at(1)[4, 2]) if errors % 2 == 0 else ("Down", at(1)[4, 3])
        orca.step(f"an arrow to {card}", [key], [re.compile(re.escape(w.card(card)) + ".* кнопка")])
        # The focus is on the card already: the announcement says «неверно», the card is not said again.
        orca.step(f"Orca's click on it in flat review counts one error, {errors}, said once", ["KP_Up", "KP_Divide"],
                  [w("wrong", errors)], [w("wrong", errors + 1), w.wrong_card(card) + "."])
    # Orca keeps its flat review's copy of the window until the focus moves,
    # and the clicks were on the card with the focus: leaving flat review
    # (KP_Subtract) renews it.
    orca.step("KP_Subtract leaves flat review", ["KP_Subtract"], [])
    # Each review starts again from the top, as «решено» is said on more
    # than one line.
    orca.review("flat review reads the board as it now is", [w("solved")], [w.card(at(1)[0, 0])])
    orca.review("and the counters, in words", [w.count("done", 1), w.count("errors", 1 + WRONG_BY_ORCA)],
                [w.card(at(1)[0, 0]), w.count("errors", 0)])
    orca.step("Tab reaches the help button", ["Tab"], [button(help_button)])
    orca.step("Return opens the help, says its text and takes the focus to its close button", ["Return"],
              [help_begins, button(close_help)])
    orca.step("Esc closes the help, says so, and the focus is back on the help button", ["Escape"],
              [w("help closed"), button(help_button)])
    orca.step("Tab reaches the task 2 button", ["Tab", "Tab"], [button(task_2)])
    orca.step("Return starts task 2 with the counts back at 0", ["Return"], [w("task", 2, 0, 0)])
    orca.step("and the arrows play on from its first card", ["Right"], [button(w.card(at(2)[1, 0]))])
    orca.review("flat review finds task 2's caption, then task 2's board only",
                [w("board", 2), " ".join(w.card(at(2)[column, 0]) for column in range(3))],
                [w.card(at(1)[0, 0])])
    orca.step("the help opened again by the keys", ["Tab", "Return"],
              [help_begins, button(close_help)])
    orca.step("its close button closes it, and says so", ["Return"], [w("help closed")])
    return 1 if orca.failures else 0


if __name__ == "__main__":
    sys.exit(run(play))
