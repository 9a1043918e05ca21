#!/usr/bin/python3
"""The README tells an admin the window's size in pixels before anything is
installed: it must be the size the program lays its window out in, as the
build's layout.json has it.

Usage: readme-window-size.py README.md"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layout  # noqa: E402

# As the README says it, wherever its lines break.
STATED = re.compile(r"the window is (\d+) × (\d+) pixels")


def main(readme):
    try:
        width, height = layout.get().client
    except layout.LayoutMissing as e:
        print(f"not ok - {e}")
        return 1
    with open(readme, encoding="utf-8") as f:
        stated = STATED.findall(" ".join(f.read().split()))
    laid_out = f"{width} × {height}"
    if not stated:
        print(f"not ok - {readme} no longer says \"the window is {laid_out} pixels\"")
        return 1
    wrong = [f"{w} × {h}" for w, h in stated if (int(w), int(h)) != (width, height)]
    if wrong:
        print(f"not ok - {readme} says the window is {', '.join(wrong)} pixels, "
              f"but it is laid out at {laid_out}: mend the README")
        return 1
    print(f"ok - {readme} says the window is {laid_out} pixels, as it is laid out")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("Usage: ", 1)[1])
    sys.exit(main(sys.argv[1]))
