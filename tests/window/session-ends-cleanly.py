#!/usr/bin/python3
"""desktop.py's session from the command line: the command gets the
display, the buses and the session's directory, its exit status comes back,
a session that cannot be set up says so with status 125, and however the
session ends (its command done, a polite signal, SIGKILL) no process it
started is left running."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

import desktop

SESSION = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "desktop.py"), "session"]
# What the session starts for --wm openbox --a11y: the accessibility bus's
# daemon is the launcher's child.
STARTED = {"Xvfb", "openbox", "dbus-daemon", "at-spi-bus-laun"}
# The command says what it was given, then waits to be ended.
REPORT = 'printf "%s\\n" "$DISPLAY" "$DBUS_SESSION_BUS_ADDRESS" "$TARVIK_DESKTOP" "$(xprop -root AT_SPI_BUS)" >"$0.part" && mv "$0.part" "$0"; exec sleep 600'
failures = 0


def check(ok, what, otherwise=""):
    global failures
    print(f"ok - {what}" if ok else f"not ok - {what}{': ' + otherwise if otherwise else ''}", flush=True)
    failures += not ok


def descendants(pid):
    """Every process below pid, by pid: its name."""
    parents, names = {}, {}
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as f:
                head, tail = f.read().rsplit(")", 1)
            parents[int(entry)], names[int(entry)] = int(tail.split()[1]), head.split("(", 1)[1]
        except (OSError, ValueError, IndexError):
            pass
    found, grown = {pid}, True
    while grown:
        more = {p for p, q in parents.items() if q in found} - found
        found |= more
        grown = bool(more)
    return {p: names[p] for p in found - {pid}}


def ended_by(how, scratch):
    """Runs a session, ends it so, and checks what it gave and what it left."""
    report = os.path.join(scratch, how)
    session = subprocess.Popen(SESSION + ["--wm", "openbox", "--a11y", "--", "sh", "-c", REPORT, report],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if not desktop.poll(lambda: os.path.exists(report) or session.poll() is not None, 60):
        session.kill()
        return check(False, f"a session ended by {how} runs its command", "nothing within 60 s")
    if session.poll() is not None:
        return check(False, f"a session ended by {how} runs its command", session.stderr.read().decode())
    display, bus, directory, published = open(report).read().splitlines()
    # The report is written just before the shell becomes the sleep.
    started = desktop.poll(lambda: (found := descendants(session.pid)) and "sleep" in found.values() and found,
                           10) or descendants(session.pid)
    check(STARTED <= set(started.values()) and display.startswith(":") and bus.startswith("unix:")
          and "unix:" in published and os.path.isdir(directory),
          f"a session ended by {how} gives its command the display, both buses and its directory",
          f"started {sorted(started.values())}, given {display!r}, {bus!r}, {directory!r}, {published!r}")
    if how == "its command's end":
        command = next((p for p, name in started.items() if name == "sleep"), None)
        if command is None:
            session.kill()
            return check(False, f"a session ended by {how} runs its command", f"no sleep among {started}")
        os.kill(command, signal.SIGTERM)
    else:
        session.send_signal(signal.SIGTERM if how == "SIGTERM" else signal.SIGKILL)
    status = session.wait(60)
    check(status == 128 + signal.SIGTERM if how != "SIGKILL" else status == -signal.SIGKILL,
          f"a session ended by {how} ends with its command's status", f"status {status}")
    left = desktop.poll(lambda: all(desktop.process_gone(p) for p in started), desktop.STOP_SECONDS + 5)
    running = {p: name for p, name in started.items() if not desktop.process_gone(p)}
    check(left, f"a session ended by {how} leaves none of its processes running",
          ", ".join(f"{name} ({p})" for p, name in running.items()))
    for p in running:  # so that a failed run leaves nothing behind either
        os.kill(p, signal.SIGKILL)
    if how != "SIGKILL":
        check(not os.path.exists(directory), f"a session ended by {how} removes its directory")
    # One killed outright cannot.
    shutil.rmtree(directory, ignore_errors=True)


def main():
    with tempfile.TemporaryDirectory(prefix="tarvik-session-test-") as scratch:
        for how in ("its command's end", "SIGTERM", "SIGKILL"):
            ended_by(how, scratch)
        status = subprocess.run(SESSION + ["--", "sh", "-c", "exit 3"]).returncode
        check(status == 3, "the command's own exit status is the session's", f"status {status}")
        # A machine without Xvfb: one line that says so, and no command run.
        ran = os.path.join(scratch, "ran")
        failed = subprocess.run(SESSION + ["--", "touch", ran], capture_output=True, text=True,
                                env=dict(os.environ, PATH=scratch))
        said = failed.stderr.strip().splitlines()
        check(failed.returncode == desktop.SETUP_FAILED and len(said) == 1 and "Xvfb" in said[0]
              and not os.path.exists(ran), "a session without Xvfb says so in one line and runs nothing",
              f"status {failed.returncode}, said {said}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
