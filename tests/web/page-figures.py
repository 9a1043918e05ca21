#!/usr/bin/python3
"""The browser edition's figures: the sizes of its files and the time from
opening the page to the window's first frame, from a server on this machine
and throttled to 10 Mbit/s, with and without the precompressed files. Each
time is the median of a few opens, each in a fresh browser profile (nothing
cached). Figures, not a pass or fail: docs/figures.md keeps them.

Usage: page-figures.py [--runs N]"""

import argparse
import os
import statistics
import sys

import browser

FIRST_FRAME = ("document.getElementById('screen').style.visibility === 'visible' && "
               "document.querySelector('#qt-shadow-container') && "
               "new Promise(done => requestAnimationFrame(() => done(performance.now())))")
MBIT = 1_000_000 / 8  # bytes a second


def megabytes(size):
    return f"{size / 1e6:.1f} MB" if size >= 100_000 else f"{size / 1e3:.0f} kB"


def first_frame(compressed, throttle):
    """Seconds from the navigation to the window's first frame, and the bytes sent."""
    server = browser.Server(compressed=compressed)
    page = browser.Browser(1280, 800)
    try:
        if throttle:
            page.call("Network.emulateNetworkConditions", offline=False, latency=20,
                      downloadThroughput=throttle * MBIT, uploadThroughput=throttle * MBIT)
        page.call("Page.navigate", url=server.url)
        at = page.wait_for(FIRST_FRAME, 180)
        if not at:
            raise browser.PageFailed("the window did not appear within 180 s")
        return at / 1000, sum(server.sent.values())
    finally:
        page.close()
        server.close()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args(argv)
    folder = browser.PAGE
    print("The browser edition's figures")
    for name in ("tarvik.wasm", "tarvik.wasm.gz", "tarvik.wasm.br", "tarvik.js", "tarvik.js.gz", "tarvik.js.br"):
        print(f"  {name:<18} {megabytes(os.path.getsize(os.path.join(folder, name)))}")
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(folder) for f in files)
    print(f"  {'the folder':<18} {megabytes(total)}")
    zips = [f for f in os.listdir(os.path.dirname(folder)) if f.endswith("-web.zip")]
    for name in zips:
        print(f"  {name:<18} {megabytes(os.path.getsize(os.path.join(os.path.dirname(folder), name)))}")
    try:
        for compressed, throttle in ((False, None), (True, None), (False, 10), (True, 10)):
            runs = [first_frame(compressed, throttle) for _ in range(args.runs)]
            seconds = statistics.median(run[0] for run in runs)
            how = f"throttled to {throttle} Mbit/s" if throttle else "from this machine"
            print(f"  first frame, {how}, {'precompressed' if compressed else 'uncompressed'}: "
                  f"{seconds:.2f} s (median of {args.runs}; {megabytes(runs[0][1])} sent)")
    except browser.PageFailed as e:
        print(f"page-figures: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
