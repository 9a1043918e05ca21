#!/usr/bin/python3
"""Has Orca read the real window and records what it says: Orca runs with the
speech server of orca-customizations.py, which writes each utterance to a
transcript instead of speaking it, in a private desktop of its own
(desktop.py). Each step presses keys (Orca's flat review on the keypad, Tab,
Return) or clicks, then compares what Orca said with what it must and must
not say. Not part of `make test`: it needs the Debian package orca
(scripts/install-packages orca) and takes about half a minute.
Usage: tests/accessibility/orca-reads-the-window.py [PROGRAM]   (default build/tarvik)
"""

import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "window"))
import desktop  # noqa: E402
from desktop import TITLE, StepFailed, cell_box  # noqa: E402

SCREEN = (1280, 800)
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
START_SECONDS = 30
KEY_SECONDS = 0.6  # Orca's time to speak after a key or a click


def cell(column, row):
    """A cell's middle in the client area."""
    x, y, w, h = cell_box(column, row)
    return x + w // 2, y + h // 2


# (what the step does, keys or clicks, what Orca must say, what it must not say);
# a phrase starting with "=" is a whole utterance, any other a part of one.
# Orca's own click takes seconds to come through, so the step waits for it.
STEPS = [
    ("the window comes up", [], [f"{TITLE} frame", "1,2 * 0,1 push button"], []),
    ("flat review reads the top line of the shown board", ["Insert+KP_Home"],
     ["1,2 * 0,1 31,4 * 0,1 0,1 * 0,1"], ["2,4 * 0,1", "1,2 * 0,2"]),
    ("a flat-review click on the first card selects it", ["KP_Divide", ("wait", 4)], [], []),
    ("a click on its answer matches", [("click", cell(3, 3))], [], []),
    ("the next lines read the side panel and the second row", ["KP_Prior", "KP_Prior", "KP_Prior", "KP_Prior"],
     ["справка", "120,6 * 0,1 0,4 * 0,1", "выполнено", "1"], ["56,1 * 0,001"]),
    ("Tab reaches the help button", ["Tab"], ["справка push button"], []),
    ("Return opens the help; flat review reads it, and the count", ["Return", "Insert+KP_Home"] + ["KP_Prior"] * 6,
     ["При выполнении работы", "выполнено", "=1"], ["120,6 * 0,1"]),
    ("Tab reaches the task 2 button, Return starts task 2", ["Tab", "Tab", "Return"], ["задание 2 push button"], []),
    ("flat review reads task 2's board only", ["Insert+KP_Home"], ["2,4 * 0,1 4,8 *0,01 7,5 * 0,01"],
     ["1,2 * 0,1"]),
]


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "tarvik"))
    if not os.access(program, os.X_OK):
        print(f"not ok - {program} is not an executable")
        return 1
    if not shutil.which("orca"):
        print("not ok - Orca is missing: scripts/install-packages orca")
        return 1
    session = desktop.Session("orca")
    try:
        session.start_x_desktop(SCREEN)
        return read_aloud(session, program)
    except StepFailed as failure:
        print(f"not ok - {failure}")
        return 1
    finally:
        session.close()


def read_aloud(session, program):
    prefs = session.log("prefs")
    os.makedirs(prefs)
    shutil.copy(os.path.join(HERE, "orca-customizations.py"), prefs)
    transcript = session.log("transcript")
    open(transcript, "w").close()
    failures = 0
    session.spawn([LAUNCHER, "--launch-immediately"], "at-spi-bus-launcher.log", session.env())
    time.sleep(0.5)
    debug = ["--debug-file", os.environ["TARVIK_ORCA_DEBUG"]] if "TARVIK_ORCA_DEBUG" in os.environ else []
    session.spawn(["orca", "--replace", "-u", prefs, "-d", "braille"] + debug, "orca.log",
                  dict(session.env(), TARVIK_ORCA_TRANSCRIPT=transcript))
    said = Transcript(transcript)
    if not said.wait_for("Screen reader on", START_SECONDS):
        print(f"not ok - Orca did not start within {START_SECONDS} s: {desktop.tail(session.log('orca.log'))}")
        return 1
    session.spawn([program], "program.log", dict(session.env(), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    said.wait_for("push button", START_SECONDS)
    window = session.x.shown_window(TITLE)
    if window is None:
        print(f"not ok - the program showed no window: {desktop.tail(session.log('program.log'))}")
        return 1
    origin = session.x.geometry(window)[:2]
    for name, actions, must, must_not in STEPS:
        for action in actions:
            if isinstance(action, tuple) and action[0] == "wait":
                time.sleep(action[1])
            elif isinstance(action, tuple):
                x, y = action[1]
                session.x.click(origin[0] + x, origin[1] + y)
            else:
                session.x.key(action)
            time.sleep(KEY_SECONDS)
        time.sleep(KEY_SECONDS)
        words = said.new()
        missing = [phrase for phrase in must
                   if not any(line == phrase[1:] if phrase.startswith("=") else phrase in line for line in words)]
        wrong = [phrase for phrase in must_not if any(phrase in line for line in words)]
        heard = " | ".join(words) or "(nothing)"
        if missing or wrong:
            failures += 1
            print(f"not ok - {name}: Orca said: {heard}; missing {missing}, should not say {wrong}")
        else:
            print(f"ok - {name}: Orca said: {heard}")
    return 1 if failures else 0


class Transcript:
    """What Orca has said so far."""

    def __init__(self, path):
        self.path = path
        self.seen = 0

    def lines(self):
        with open(self.path, encoding="utf-8", errors="replace") as transcript:
            return transcript.read().splitlines()

    def new(self):
        lines = self.lines()
        fresh, self.seen = lines[self.seen:], len(lines)
        return [line for line in fresh if line.strip()]

    def wait_for(self, phrase, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if any(phrase in line for line in self.lines()):
                return True
            time.sleep(0.1)
        return False


if __name__ == "__main__":
    sys.exit(main())
