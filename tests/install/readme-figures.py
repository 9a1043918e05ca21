#!/usr/bin/env python3
"""The README quotes the package figures of docs/figures.md, and those are
this tree's: each README figure is its docs/figures.md line in the README's
unit and rounding, and the lines of the release this runs on are within
NOISE of the packages given (the .deb, or the zip, the MSI and their folder).

Usage: readme-figures.py README FIGURES [--deb FOLDER]   (the one .deb in it)
       readme-figures.py README FIGURES --windows ZIP MSI FOLDER
"""
import argparse
import os
import re
import subprocess
import sys

# What a small change of the program moves a package by, and less than the
# stale figures that misled (7 % off); docs/figures.md says so too.
NOISE = 0.02


def blocks(figures):
    """{(kind, release): lines} of docs/figures.md's marked blocks."""
    found = {}
    for kind, release, body in re.findall(
            r"^<!-- figures: (\w+) debian(\w+) -->\n(.*?)^<!-- end of figures -->$", figures, re.M | re.S):
        found[(kind, release)] = [line.strip() for line in body.splitlines() if line.strip()]
    return found


def packages(lines):
    """{file name: (bytes, installed, unit)} of a packages block."""
    table = {}
    for line in lines:
        match = re.fullmatch(r"(\S+)\s+(\d+) bytes, (?:installed|unpacked) (\d+) (KiB|bytes)", line)
        if match:
            table[match[1]] = (int(match[2]), int(match[3]), match[4])
    return table


def apt(lines):
    """(packages, KiB) of Qt 6 and the fonts in an apt block."""
    for line in lines:
        match = re.fullmatch(r"Qt 6 and the fonts: (\d+) packages, (\d+) KiB", line)
        if match:
            return int(match[1]), int(match[2])
    return None


def this_release():
    with open("/etc/os-release", encoding="utf-8") as release:
        fields = dict(line.rstrip("\n").split("=", 1) for line in release if "=" in line)
    return fields.get("VERSION_ID", '"testing"').strip('"').split(".")[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("readme")
    parser.add_argument("figures")
    parser.add_argument("--deb")
    parser.add_argument("--windows", nargs=3, metavar=("ZIP", "MSI", "FOLDER"))
    args = parser.parse_args()
    readme = open(args.readme, encoding="utf-8").read()
    figures = blocks(open(args.figures, encoding="utf-8").read())
    failures = []

    def figure(kind, release):
        lines = figures.get((kind, release))
        if not lines:
            failures.append(f"docs/figures.md has no {kind} figures of Debian {release} "
                            "(scripts/figures and scripts/fresh-machine-check --write-figures write them)")
        return lines or []

    # The README's table: file, made on Debian 12, made on Debian 13, installed.
    rows = {}
    for line in readme.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("| `tarvik") and len(cells) == 4:
            rows[re.match(r"`([^`]+)`", cells[0])[1]] = cells
    made = {release: packages(figure("packages", release)) for release in ("12", "13")}

    def quoted(what, shown, value, unit, digits):
        """The README's SHOWN figure is VALUE in UNIT, rounded to DIGITS."""
        expected = f"{value / unit:.{digits}f}"
        if shown != expected:
            failures.append(f"the README says {shown} for {what} where docs/figures.md's figure gives {expected}")

    for release in ("12", "13"):
        column = 1 if release == "12" else 2
        for name, (size, installed, unit) in made[release].items():
            key = re.sub(r"~deb\d+", "~deb12", name)
            cells = rows.get(key)
            if not cells:
                failures.append(f"the README's package table has no row for {key}")
                continue
            shown = re.fullmatch(r"([\d.]+) (KB|MB)", cells[column])
            if not shown:
                failures.append(f"the README's {key} made on Debian {release} is '{cells[column]}', not a size in KB or MB")
                continue
            quoted(f"{name} made on Debian {release}", shown[1], size, 1000 if shown[2] == "KB" else 1e6,
                   0 if shown[2] == "KB" else 1)
            if name.endswith(".deb"):
                # One figure for both where they are alike: "N KiB (made on Debian 12 or 13)".
                alike = re.search(r"^(\d+) KiB \(made on Debian 12 or 13\)", cells[3])
                pattern = r"^([\d]+) KiB" if release == "12" else r"\((\d+) KiB made on Debian 13\)"
                match = alike or re.search(pattern, cells[3])
                if not match:
                    failures.append(f"the README's installed size of the .deb made on Debian {release} is missing")
                else:
                    quoted(f"the installed .deb made on Debian {release}", match[1], installed, 1, 0)
            elif name.endswith(".zip"):
                pattern = r"^([\d.]+) MB unpacked" if release == "12" else r"\(([\d.]+) MB made on Debian 13\)"
                match = re.search(pattern, cells[3])
                if not match:
                    failures.append(f"the README's unpacked size of the zip made on Debian {release} is missing")
                else:
                    quoted(f"the unpacked zip made on Debian {release}", match[1], installed, 1e6, 1)

    for release, words in (("12", r"on Debian 12"), ("13", r"on Debian 13")):
        measured = apt(figure("apt", release))
        match = re.search(r"(\d+) packages and ([\d.]+) MiB(?: installed)? " + words, readme)
        if not match:
            failures.append(f"the README does not say what apt brings {words} as 'N packages and X MiB {words}'")
        elif measured:
            quoted(f"the packages apt brings {words}", match[1], measured[0], 1, 0)
            quoted(f"what apt brings {words}", match[2], measured[1], 1024, 1)

    # This tree's own packages, on the release this runs on, where the
    # figures have one (Debian testing has none).
    release = this_release()
    mine = made.get(release, {})
    built = []
    if release not in made:
        print(f"# docs/figures.md gives no figures of Debian {release}: this build's packages are not compared")
        args.deb = args.windows = None
    if args.deb:
        debs = [entry.path for entry in os.scandir(args.deb) if entry.name.endswith(".deb")]
        if len(debs) != 1:
            print(f"not ok - {args.deb} holds {len(debs)} .debs, not one")
            return 1
        args.deb = debs[0]
        info = subprocess.run(["dpkg-deb", "-f", args.deb, "Installed-Size"], capture_output=True, text=True,
                              check=True).stdout.strip()
        built.append((os.path.basename(args.deb), os.path.getsize(args.deb), int(info)))
    if args.windows:
        zip_file, msi, folder = args.windows
        unpacked = int(subprocess.run(["du", "-sb", folder], capture_output=True, text=True,
                                      check=True).stdout.split()[0])
        built += [(os.path.basename(zip_file), os.path.getsize(zip_file), unpacked),
                  (os.path.basename(msi), os.path.getsize(msi), unpacked)]
    for name, size, installed in built:
        if name not in mine:
            failures.append(f"docs/figures.md has no line for {name} of Debian {release}")
            continue
        for what, shown, actual in (("size", mine[name][0], size), ("installed size", mine[name][1], installed)):
            if abs(shown - actual) > NOISE * actual:
                failures.append(f"docs/figures.md gives {shown} as the {what} of {name}; this tree's is {actual}, "
                                f"more than {NOISE:.0%} off (scripts/figures packages | scripts/figures write "
                                f"packages {release}, then the README from it)")
    for failure in failures:
        print(f"not ok - {failure}")
    if failures:
        return 1
    if built:
        print(f"ok - the README quotes docs/figures.md, whose Debian {release} figures are within {NOISE:.0%} "
              f"of {', '.join(name for name, _, _ in built)}")
    else:
        print("ok - the README quotes docs/figures.md (no package of this build given to compare them with)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
