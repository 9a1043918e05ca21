"""The program's words for a screen reader, as its own list of them
(spoken_words_list) gives them: the tests hear what the program says from
the same place the window takes it."""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "..", "build")


class Words:
    def __init__(self, lister):
        """From the lister, or from a file of what it printed (the Windows
        edition's, run under Wine beforehand)."""
        if lister.endswith(".json"):
            with open(lister, "rb") as listed:
                listed = json.load(listed)
        else:
            listed = json.loads(subprocess.run([lister], check=True, capture_output=True).stdout)
        self.phrases = listed["phrases"]
        self.exercises = listed["exercises"]
        self.counts = listed["counts"]
        # The controls' texts read as names and the help as said; the number words.
        self.controls = listed.get("controls", {})
        self.numbers = listed.get("numbers", [])

    # The phrases whose parts are counts, and what each part counts.
    COUNTED = {"right": ["done"], "wrong": ["errors"], "task": [None, "done", "errors"]}

    def __call__(self, key, *parts):
        """A phrase, its parts filled in, a count in words: words("right", 1)
        is «верно, выполнен один пример»."""
        kinds = self.COUNTED.get(key, [])
        parts = [self.count(kind, part) if kind and isinstance(part, int) else part
                 for kind, part in zip(kinds + [None] * len(parts), parts)]
        return self.phrases[key].format(*parts)

    def count(self, kind, number):
        """A count in words: count("errors", 2) is «две ошибки»."""
        return self.counts[kind][number]

    def card(self, text):
        """An exercise or answer text in words."""
        return self.exercises[text]

    def wrong_card(self, text):
        return self("wrong card", self.card(text))


def arguments():
    """The program and the word list: from the command line, else from build/."""
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(BUILD, "tarvik"))
    lister = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                             else os.path.join(BUILD, "tests", "accessibility", "spoken_words_list"))
    return program, lister
