#!/usr/bin/python3
"""Has Orca read the real window and records what it says: Orca runs with the
speech server of orca-customizations.py, which writes each utterance to a
transcript instead of speaking it. Each step presses keys (Orca's flat review on the keypad, Tab,
Return) or clicks, then compares what Orca said with what it must and must
not say. Usage: orca-reads-the-window.py PROGRAM (under orca-reads-the-window.sh)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from session import client_origin, stop

PROGRAM = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))
CELL = lambda column, row: (16 + 164 * column + 80, 52 + 102 * row + 50)  # noqa: E731

# (what the step does, keys or clicks, what Orca must say, what it must not say);
# a phrase starting with "=" is a whole utterance, any other a part of one.
# Orca's own click takes seconds to come through, so the step waits for it.
STEPS = [
    ("the window comes up", [], ["ТАРВИК (Умножение десятичных дробей) frame", "1,2 * 0,1 push button"], []),
    ("flat review reads the top line of the shown board", ["Insert+KP_Home"],
     ["1,2 * 0,1 31,4 * 0,1 0,1 * 0,1"], ["2,4 * 0,1", "1,2 * 0,2"]),
    ("a flat-review click on the first card selects it", ["KP_Divide", ("wait", 4)], [], []),
    ("a click on its answer matches", [("click", CELL(3, 3))], [], []),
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
    work = tempfile.mkdtemp(prefix="tarvik-orca.")
    prefs = os.path.join(work, "prefs")
    os.makedirs(prefs)
    shutil.copy(os.path.join(HERE, "orca-customizations.py"), prefs)
    transcript = os.path.join(work, "transcript")
    open(transcript, "w").close()
    processes = []
    failures = 0
    try:
        processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]))
        time.sleep(0.5)
        processes.append(subprocess.Popen(["orca", "--replace", "-u", prefs, "-d", "braille"] + (["--debug-file", os.environ["TARVIK_ORCA_DEBUG"]] if "TARVIK_ORCA_DEBUG" in os.environ else []),
                                          env=dict(os.environ, TARVIK_ORCA_TRANSCRIPT=transcript),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        said = Transcript(transcript)
        if not said.wait_for("Screen reader on", 30):
            print("not ok - Orca did not start within 30 s")
            return 1
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        processes.append(subprocess.Popen([PROGRAM], env=environment))
        said.wait_for("push button", 30)
        origin = client_origin()
        for name, actions, must, must_not in STEPS:
            for action in actions:
                if isinstance(action, tuple) and action[0] == "wait":
                    time.sleep(action[1])
                elif isinstance(action, tuple):
                    x, y = action[1]
                    subprocess.run(["xdotool", "mousemove", str(origin[0] + x), str(origin[1] + y), "click", "1"])
                else:
                    subprocess.run(["xdotool", "key", action])
                time.sleep(0.6)
            time.sleep(0.6)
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
    finally:
        stop(reversed(processes))
        shutil.rmtree(work, ignore_errors=True)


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
