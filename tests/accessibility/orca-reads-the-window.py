#!/usr/bin/python3
"""Has Orca read the real window and records what it says: Orca speaks through
speech-dispatcher, its own speech server, to a daemon of the test's own whose
output module writes each utterance to a transcript instead of sounding it,
in a private desktop of its own (desktop.py), beside any screen reader of the
user's, which it never stops (orca-beside-others.py). The program starts
first, as from a desktop's menu before the pupil turns Orca on. Each step of
the table presses the keys a pupil uses (Orca's flat review on the keypad and
its click, Tab, Return) or clicks, waits until Orca has said what it must, and
compares what Orca said with what it must say, once, and must not say. Part
of `make test` (about 15 s).
Usage: tests/accessibility/orca-reads-the-window.py [PROGRAM]   (default build/tarvik)
"""

import os
import re
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "window"))
import desktop  # noqa: E402
from desktop import TITLE, StepFailed, cell_box  # noqa: E402

SCREEN = (1280, 800)
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ORCA = os.path.join(HERE, "orca-beside-others.py")
SPEECH_DISPATCHER = "speech-dispatcher"
# The daemon of the session: its own configuration and socket, never stopping
# for want of clients. It is given no symbol tables, so the transcript holds
# Orca's own words; libao opens no sound device until something plays, and
# nothing does.
SPEECHD_CONF = """\
AddModule "transcript" "sd_generic" "transcript.conf"
DefaultModule "transcript"
AudioOutputMethod "libao"
LogLevel 3
"""
# The generic module puts the text into the command single-quoted, each quote
# in it as '\'', so nothing in it is run. Every language it knows is UTF-8,
# as any other would be recoded to Latin-1, Cyrillic lost: Orca names the
# language by the locale, C.UTF-8 as "c" (speech-dispatcher lowercases it) on
# Debian 13 and as "en" on Debian 12, a Russian desktop's as "ru".
TRANSCRIPT_MODULE = """\
GenericExecuteSynth "printf '%s\\\\n' '$DATA' >> \\"$TARVIK_ORCA_TRANSCRIPT\\""
GenericMaxChunkLength 100000
GenericLanguage "c" "c" "utf-8"
GenericLanguage "en" "english" "utf-8"
GenericLanguage "ru" "russian" "utf-8"
AddVoice "en" "MALE1" "transcript"
AddVoice "ru" "MALE1" "transcript"
"""
START_SECONDS = 30
STEP_SECONDS = 8  # the longest a step may take to be heard: Orca's own click takes seconds
SETTLE_SECONDS = 0.4  # after the last phrase looked for, for anything said twice or wrongly
KEY_SECONDS = 0.15  # between the keys of one step


def button(name):
    """What Orca says of a focused button: its name and role, "push button"
    before Orca 44 and "button" from then on."""
    return re.compile(re.escape(name) + " (push )?button")


def cell(column, row):
    """A cell's middle in the client area."""
    x, y, w, h = cell_box(column, row)
    return x + w // 2, y + h // 2


# (what the step does, keys or clicks, what Orca must say, each once, what it
# must not say); a phrase is a part of an utterance, or a pattern one matches.
# A step ends where a pupil waits to hear: speech that a key cuts short is
# never heard.
# The program starts before Orca, as from a desktop's menu before the pupil
# turns the screen reader on.
CAPTION = "Умножение десятичных дробей (задание {})"
STEPS = [
    # Orca's first words run on to the card it starts on; the next step waits for them.
    ("Orca, started after the program, finds its window", [],
     [f"{TITLE} frame", button("1,2 умножить на 0,1")], []),
    ("flat review reads the board's caption", ["Insert+KP_Home"], [CAPTION.format(1)], ["*", "2,4 умножить"]),
    ("then the board's top line, the sign said as a word", ["KP_Page_Up"],
     ["1,2 умножить на 0,1 31,4 умножить на 0,1 0,1 умножить на 0,1"], ["*", "2,4 умножить"]),
    ("a flat-review click on the first card selects it, and says so", ["KP_Divide"],
     ["выбрано: 1,2 умножить на 0,1"], []),
    ("a click on its answer matches, and says the count", [("click", cell(3, 3))], ["верно, выполнено: 1"],
     ["ошибки"]),
    ("a click on a wrong answer says so, and the count", [("click", cell(4, 3))], ["неверно, ошибки: 1"],
     ["выполнено"]),
    ("Tab reaches the help button", ["Tab"], [button("справка")], []),
    ("Return opens the help, says its text and takes the focus to its close button", ["Return"],
     ["При выполнении работы", button("закрыть")], []),
    ("Esc closes the help, says so, and the focus is back on the help button", ["Escape"],
     ["справка закрыта", button("справка")], []),
    ("Tab reaches the task 2 button", ["Tab", "Tab"], [button("задание 2")], []),
    ("Return starts task 2 with the counts back at 0", ["Return"], ["задание 2, выполнено: 0, ошибки: 0"], []),
    ("flat review reads task 2's caption", ["Insert+KP_Home"], [CAPTION.format(2)], ["1,2 умножить"]),
    ("then task 2's board only", ["KP_Page_Up"],
     ["2,4 умножить на 0,1 4,8 умножить на 0,01 7,5 умножить на 0,01"], ["1,2 умножить"]),
    ("the help opened again by the keys", ["Shift_L+Tab", "Shift_L+Tab", "Return"],
     ["При выполнении работы", button("закрыть")], []),
    ("its close button closes it, and says so", ["Return"], ["справка закрыта"], []),
]


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "tarvik"))
    if not os.access(program, os.X_OK):
        print(f"not ok - {program} is not an executable")
        return 1
    if not shutil.which("orca"):
        print("not ok - Orca is missing: scripts/install-packages test")
        return 1
    if not shutil.which(SPEECH_DISPATCHER):
        print(f"not ok - {SPEECH_DISPATCHER} is missing: scripts/install-packages test")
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
    transcript = session.log("transcript")
    open(transcript, "w").close()
    failures = 0
    speechd = start_speech(session, transcript)
    if speechd is None:
        return 1
    session.spawn([LAUNCHER, "--launch-immediately"], "at-spi-bus-launcher.log", session.env())
    if not desktop.poll(lambda: bus_has(session, "org.a11y.Bus"), START_SECONDS):
        print(f"not ok - the accessibility bus did not start: {desktop.tail(session.log('at-spi-bus-launcher.log'))}")
        return 1
    session.spawn([program], "program.log", session.env())
    window = desktop.poll(lambda: session.x.shown_window(TITLE), START_SECONDS)
    if window is None:
        print(f"not ok - the program showed no window: {desktop.tail(session.log('program.log'))}")
        return 1
    debug = ["--debug-file", os.environ["TARVIK_ORCA_DEBUG"]] if "TARVIK_ORCA_DEBUG" in os.environ else []
    session.spawn([ORCA, "-u", prefs, "-d", "braille"] + debug, "orca.log",
                  dict(session.env(), SPEECHD_ADDRESS=speechd))
    said = Transcript(transcript)
    if not said.wait_for(["Screen reader on"], START_SECONDS):
        print(f"not ok - Orca did not start within {START_SECONDS} s: {desktop.tail(session.log('orca.log'))}")
        return 1
    origin = session.x.geometry(window)[:2]
    for name, actions, must, must_not in STEPS:
        began = time.monotonic()
        for action in actions:
            if isinstance(action, tuple):
                x, y = action[1]
                session.x.click(origin[0] + x, origin[1] + y)
            else:
                session.x.key(action)
            time.sleep(KEY_SECONDS)
        said.wait_for(must, STEP_SECONDS)
        time.sleep(SETTLE_SECONDS)
        words = said.new()
        seconds = time.monotonic() - began
        counts = {phrase: sum(1 for line in words if heard(phrase, line)) for phrase in must}
        missing = [phrase for phrase, count in counts.items() if count == 0]
        twice = [phrase for phrase, count in counts.items() if count > 1]
        wrong = [phrase for phrase in must_not if any(phrase in line for line in words)]
        said_all = " | ".join(words) or "(nothing)"
        missing, twice = ([getattr(phrase, "pattern", phrase) for phrase in found] for found in (missing, twice))
        if missing or twice or wrong:
            failures += 1
            print(f"not ok - {name} ({seconds:.1f} s): Orca said: {said_all}; missing {missing}, "
                  f"said more than once {twice}, should not say {wrong}")
        else:
            print(f"ok - {name} ({seconds:.1f} s): Orca said: {said_all}")
    return 1 if failures else 0


def start_speech(session, transcript):
    """The session's speech-dispatcher, writing into the transcript; its
    address, for Orca, or None when it did not start."""
    config = session.log("speech-dispatcher")
    os.makedirs(os.path.join(config, "modules"))
    with open(os.path.join(config, "speechd.conf"), "w") as conf:
        conf.write(SPEECHD_CONF)
    with open(os.path.join(config, "modules", "transcript.conf"), "w") as conf:
        conf.write(TRANSCRIPT_MODULE)
    socket = os.path.join(session.homes["XDG_RUNTIME_DIR"], "speechd.sock")
    session.spawn([SPEECH_DISPATCHER, "--run-single", "--timeout", "0", "--config-dir", config,
                   "--communication-method", "unix_socket", "--socket-path", socket, "--log-dir", config],
                  "speech-dispatcher.log", dict(session.env(), TARVIK_ORCA_TRANSCRIPT=transcript))
    if not desktop.poll(lambda: os.path.exists(socket), START_SECONDS):
        print(f"not ok - speech-dispatcher did not start within {START_SECONDS} s: "
              f"{desktop.tail(session.log('speech-dispatcher.log'))}")
        return None
    return f"unix_socket:{socket}"


def heard(phrase, line):
    return phrase.search(line) is not None if isinstance(phrase, re.Pattern) else phrase in line


def bus_has(session, name):
    import subprocess

    reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                            "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                           env=session.env(), capture_output=True, text=True)
    return "boolean true" in reply.stdout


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

    def wait_for(self, phrases, seconds):
        """Whether each phrase has been said since what new() last returned,
        within the time."""
        until = time.monotonic() + seconds
        while True:
            fresh = self.lines()[self.seen:]
            if all(any(heard(phrase, line) for line in fresh) for phrase in phrases):
                return True
            if time.monotonic() >= until:
                return False
            time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
