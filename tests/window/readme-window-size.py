#!/usr/bin/python3
"""The README tells an admin the window's size in pixels before anything is
installed, and the screens it opens whole on: the size must be the one the
program lays its window out in, as the build's layout.json has it; the
screen it opens at full size on must be the desktop sessions' own (on which
the screen-reader tests find it at full size), and both that screen and the
smallest it is laid out smaller for must be rows of the screen-fit test,
which holds the window's place and scale on each.

Usage: readme-window-size.py README.md SCREEN-FIT-TESTS"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import layout  # noqa: E402

# As the README says them, wherever its lines break.
WINDOW = re.compile(r"the window is (\d+) × (\d+) pixels")
FULL_SIZE = re.compile(r"on a (\d+) × (\d+) screen or larger at 100 % it opens at full size")
SMALLEST = re.compile(r"down to a (\d+) × (\d+) netbook")
# A row of the screen-fit test's table, as Qt Test lists it: "1280x800, room to spare".
ROW = re.compile(r"^ScreenFitTest \S+ (\d+)x(\d+)\b", re.MULTILINE)


def main(readme, screen_fit_tests):
    try:
        width, height = layout.get().client
    except layout.LayoutMissing as e:
        print(f"not ok - {e}")
        return 1
    with open(readme, encoding="utf-8") as f:
        text = " ".join(f.read().split())
    try:
        rows = subprocess.run([screen_fit_tests, "-datatags"], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        print(f"not ok - the screen-fit test's rows cannot be listed: {e}")
        return 1
    tested = {(int(w), int(h)) for w, h in ROW.findall(rows)}
    failures = 0

    def check(passed, what):
        nonlocal failures
        print(f"{'ok' if passed else 'not ok'} - {readme} {what}")
        failures += not passed

    def stated(pattern, sentence):
        """The sizes the README states in that sentence, or a failure that it no longer does."""
        found = [(int(w), int(h)) for w, h in pattern.findall(text)]
        if not found:
            check(False, f"no longer says \"{sentence}\"")
        return found

    laid_out = f"{width} × {height}"
    for size in stated(WINDOW, f"the window is {laid_out} pixels"):
        check(size == (width, height), f"says the window is {size[0]} × {size[1]} pixels"
              + ("" if size == (width, height) else f", but it is laid out at {laid_out}: mend the README"))
    session = "%d × %d" % desktop.SCREEN
    full_size = stated(FULL_SIZE, f"on a {session} screen or larger at 100 % it opens at full size")
    for size in full_size:
        check(size == desktop.SCREEN, f"says it opens at full size on {size[0]} × {size[1]}"
              + ("" if size == desktop.SCREEN else f", but the desktop sessions' screen is {session}"))
    for size in full_size + stated(SMALLEST, "down to a WIDTH × HEIGHT netbook"):
        check(size in tested, f"names the screen {size[0]} × {size[1]}, "
              + ("a row of the screen-fit test" if size in tested else "which no row of the screen-fit test plays"))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("Usage: ", 1)[1])
    sys.exit(main(*sys.argv[1:]))
