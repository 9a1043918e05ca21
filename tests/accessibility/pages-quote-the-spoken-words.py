#!/usr/bin/python3
"""The pages quote what a screen reader hears as the program says it: the
window's name wherever a page quotes it (a «…» that begins with the window's
name and goes on), and each card's words quoted for an exercise («…» for
"1,2 * 0,1"), whose exercise must still be on a board. A title, an exercise or
a word changed in the program and not on the page fails here, naming both.

Usage: pages-quote-the-spoken-words.py SPOKEN_WORDS_LIST PAGE..."""

import re
import sys

from spoken_words import Words


def main(lister, pages):
    words = Words(lister)
    window = words("window")
    name = window.split(",")[0].split(" ")[0]  # the program's name, which a quote of the window begins with
    problems, quotes = [], 0
    for page in pages:
        with open(page, encoding="utf-8") as f:
            text = re.sub(r"\s+", " ", f.read())
        for quoted in re.findall(r"«([^»]+)»", text):
            if quoted.startswith(name) and quoted != name:
                quotes += 1
                if quoted != window:
                    problems.append(f"{page} calls the window «{quoted}»; a screen reader hears «{window}»")
        for said, shown in re.findall(r"«([^»]+)» for \"([^\"]+)\"", text):
            quotes += 1
            if shown not in words.exercises:
                problems.append(f"{page} quotes the words for \"{shown}\", which no board shows")
            elif said != words.card(shown):
                problems.append(f"{page} says \"{shown}\" is read «{said}»; it is «{words.card(shown)}»")
    for problem in problems:
        print(f"not ok - {problem}")
    if not quotes:
        print("not ok - the pages quote no spoken words at all: the patterns above no longer find them")
        return 1
    print(f"{'not ok' if problems else 'ok'} - {quotes} quotes of the spoken words checked")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.split("Usage: ", 1)[1])
    sys.exit(main(sys.argv[1], sys.argv[2:]))
