#!/usr/bin/python3
"""The teacher's page (docs/uchitelyu.md) says what the program has: its
table of the tasks is each board's pairs in order, expression and answer as
the cards show them; each words it quotes from the help («в справке сказано
«…»») are the help's; and the width of the fourth column that the help
covers is the one laid out. All from the window's layout (layout.json).
Usage: teachers-page.py PAGE"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layout  # noqa: E402

TASKS = 3


def words(text):
    """A text as it reads, its line breaks and runs of blanks one space."""
    return " ".join(text.split())


def main(page_path):
    page = open(page_path, encoding="utf-8").read()
    lay = layout.get()
    failures = []

    # The table of the tasks: | задание 1 | ответ | задание 2 | ответ | ... |
    header = "| " + " | ".join(f"задание {task} | ответ" for task in range(1, TASKS + 1)) + " |"
    lines = page.splitlines()
    if header not in lines:
        failures.append(f"the page has no table of the tasks headed '{header}'")
    else:
        start = lines.index(header) + 2  # past the |---| line
        rows = []
        for line in lines[start:]:
            if not line.startswith("|"):
                break
            rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
        for task in range(1, TASKS + 1):
            cards = lay.cards(task)
            program = [(cards[expression], cards[answer]) for expression, answer in lay.pairs(task)]
            shown = [(row[2 * task - 2], row[2 * task - 1]) for row in rows]
            if shown != program:
                failures.append(f"the page's task {task} is {shown}; the program's is {program}")

    # Its quotes of the help.
    help_text = words(" ".join(lay.text(name) for name, control in lay.controls.items()
                               if control.get("parent") == lay.help and control["class"] == "QLabel"))
    quotes = re.findall(r"в\s+справке\s+сказано\s+«([^»]+)»", page)
    if not quotes:
        failures.append("the page quotes nothing of the help (в справке сказано «…»)")
    for quote in quotes:
        if words(quote) not in help_text:
            failures.append(f"the page quotes «{words(quote)}» from the help, which says: {help_text}")

    # How far the help reaches into the fourth column, where it covers cards.
    hx, hy, hw, hh = lay.box(lay.help)
    column = 3
    covered = sorted({hx + hw - lay.cell_box(column, row)[0] for row in range(5)
                      if lay.cell_box(column, row)[1] < hy + hh and lay.cell_box(column, row)[1] >= hy})
    said = re.search(r"у\s+карточек\s+четвёртого\s+столбца\s+—\s+полосу\s+шириной\s+(\d+)\s+пиксел", page)
    if not said:
        failures.append("the page does not say how wide a strip of the fourth column the help covers")
    elif covered != [int(said[1])]:
        failures.append(f"the page says the help covers {said[1]} px of the fourth column; it covers {covered}")

    for failure in failures:
        print(f"not ok - {failure}")
    if failures:
        return 1
    print(f"ok - {os.path.basename(page_path)}'s tasks, its quotes of the help and the help's place are the program's")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
