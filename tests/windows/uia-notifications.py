#!/usr/bin/python3
"""What the Windows edition tells a Windows screen reader, seen from the
program's side under Wine 10, whose UI Automation logs each call a program
makes (its UiaRaiseNotificationEvent is a stub that logs its arguments, and
it delivers no event to a client, so no screen reader can run here).

Runs in a `wine-run session PREFIX --wm` display. A first WM_GETOBJECT with
UiaRootObjectId (uia-client connect, as a screen reader's first request)
switches the program's UI Automation on; then a pupil's keys and clicks
(uia-client key, click) move over task 1's board with the arrows from the
first card, where the window puts the focus, and play: a selection, a wrong
answer, a right answer, the help opened and closed, task 2 started, and
"выход". Each arrow move that reaches a card must raise one focus event on
it, and each announcement one notification, in order, on the window, waiting
its turn (NotificationProcessing_All), in the words a Linux screen reader
gets (the program's own list of them, WORDS).

Usage: uia-notifications.py TARVIK_EXE UIA_CLIENT_EXE WORDS
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(TESTS, "window"), os.path.join(TESTS, "accessibility")]
import layout  # noqa: E402
from desktop import poll  # noqa: E402
from spoken_words import Words  # noqa: E402

# UiaRaiseNotificationEvent's NotificationKind_ActionCompleted and
# NotificationProcessing_All, as Windows numbers them.
ACTION_COMPLETED, PROCESSING_ALL = 2, 2
FOCUS_CHANGED = 20005  # UIA_AutomationFocusChangedEventId
WAIT_SECONDS = 30

# Wine's log line for each call (the fixme of the notification stub, the
# trace of an automation event); a long string is cut short with "...".
NOTIFICATION = re.compile(r'fixme:uiautomation:UiaRaiseNotificationEvent \((\w+), (\d+), (\d+), '
                          r'(L"(?:[^"\\]|\\.)*"(?:\.\.\.)?|\(null\)), ')
AUTOMATION_EVENT = re.compile(r'trace:uiautomation:UiaRaiseAutomationEvent \((\w+), (\d+)\)')

def steps(words):
    """What the pupil does, and the words of each announcement it makes."""
    window = layout.get()
    # The help as the Linux test hears it: its title, then its text in one
    # line; Wine logs its first sentence or so.
    help_words = f"{window.text(window.part('helpTitle'))}. {' '.join(window.text(window.part('helpText')).split())}"

    def centre(column, row):
        return window.centre(window.cell(column, row)["box"])

    return [
        ("a click on expression 1 selects it", ("click",) + centre(0, 0),
         [words("chosen", words.card(window.cards(1)[0, 0]))]),
        ("a click on answer 2 is wrong", ("click",) + centre(4, 4), [words("wrong", 1)]),
        ("a click on answer 1 is right", ("click",) + centre(3, 3), [words("right", 1)]),
        ("\"?\" opens the help", ("click",) + window.centre(window.part("helpButton")), [help_words]),
        ("Esc closes the help", ("key", "escape"), [words("help closed")]),
        ("\"задание 2\" starts task 2", ("click",) + window.centre(window.task_button(2)), [words("task", 2, 0, 0)]),
    ]


def decode(logged):
    """The text of one of Wine's debugstr_w strings, and whether Wine cut it short."""
    if logged == "(null)":
        return None, False
    cut = logged.endswith("...")
    body = logged[2:-4] if cut else logged[2:-1]
    escapes = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}
    text = re.sub(r'\\([0-9a-fA-F]{4}|.)',
                  lambda m: chr(int(m.group(1), 16)) if len(m.group(1)) == 4 else escapes.get(m.group(1), m.group(1)),
                  body)
    return text, cut


class Run:
    def __init__(self, program, client, words):
        self.steps = steps(Words(words))
        self.wine = os.environ["TARVIK_WINE"]
        self.client = client
        self.failures = 0
        self.log_path = os.path.join(tempfile.mkdtemp(), "tarvik-uia.log")
        self.log = open(self.log_path, "w")
        env = dict(os.environ, WINEDEBUG="fixme+uiautomation,trace+uiautomation", QT_QPA_PLATFORM="windows")
        self.proc = subprocess.Popen([self.wine, program], stdout=subprocess.DEVNULL, stderr=self.log, env=env)

    def check(self, passed, what, otherwise):
        print(f"ok - {what}" if passed else f"not ok - {what}: {otherwise}", flush=True)
        self.failures += 0 if passed else 1

    def calls(self):
        """The program's notifications and focus events so far, in order."""
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            text = log.read()
        found = []
        for line in text.splitlines():
            if m := NOTIFICATION.search(line):
                words, cut = decode(m.group(4))
                found.append(("notification", m.group(1), int(m.group(2)), int(m.group(3)), words, cut))
            elif (m := AUTOMATION_EVENT.search(line)) and int(m.group(2)) == FOCUS_CHANGED:
                found.append(("focus", m.group(1)))
        return found

    def notifications(self):
        return [call for call in self.calls() if call[0] == "notification"]

    def focus_events(self):
        return [call[1] for call in self.calls() if call[0] == "focus"]

    def client_does(self, *action):
        # Into a file, not a pipe: Wine's own processes that the client
        # starts keep a pipe open long after it has ended.
        with tempfile.TemporaryFile("w+") as out:
            done = subprocess.run([self.wine, self.client] + [str(a) for a in action], stdout=out, stderr=out,
                                  env=dict(os.environ, WINEDEBUG="-all", TARVIK_TITLE=layout.get().title),
                                  timeout=WAIT_SECONDS * 2)
            out.seek(0)
            said = out.read().strip()
        if done.returncode != 0:
            raise SystemExit(f"uia-client {' '.join(map(str, action))} failed: {said}")
        return said

    def same_words(self, got, cut, want):
        """Wine logs the first 57 or so characters of a long string: those must match."""
        if got is None:
            return False
        return want.startswith(got) and len(got) >= 40 if cut else got == want

    def play(self):
        print("# " + self.client_does("connect"), flush=True)
        self.check(self.proc.poll() is None, "the program answers a screen reader's first request",
                   f"it ended with {self.proc.returncode}")
        self.arrows()
        said = 0
        for what, action, words in self.steps:
            self.client_does(*action)
            want = said + len(words)
            poll(lambda: len(self.notifications()) >= want or None, WAIT_SECONDS)
            got = self.notifications()[said:want]
            for index, expected in enumerate(words):
                if index >= len(got):
                    self.check(False, f"{what}: \"{expected}\"", "no notification was raised")
                    continue
                _, provider, kind, processing, text, cut = got[index]
                self.check(self.same_words(text, cut, expected) and int(provider, 16) != 0
                           and (kind, processing) == (ACTION_COMPLETED, PROCESSING_ALL),
                           f"{what}: \"{expected}\", raised on the window as an action completed, queued after "
                           f"what the reader is saying" + (f" (Wine logs its first {len(text)} characters)" if cut else ""),
                           f"it says {text!r} (kind {kind}, processing {processing}, provider {provider})")
            said = want
        self.client_does("click", *layout.get().centre(layout.get().part("exitButton")))
        self.proc.wait(timeout=WAIT_SECONDS)
        self.check(self.proc.returncode == 0, "\"выход\" ends the program", f"exit code {self.proc.returncode}")
        extra = [call[4] for call in self.notifications()[said:]]
        self.check(not extra, "each announcement was raised once, and nothing else", f"then also {extra}")

    def arrows(self):
        """From the first card: Right, Right, Left, Up at the top row (no
        move), Left, Down. Each move that reaches a card raises one focus
        event on it: on the second, third, second, first and sixth cards."""
        moves = [("right", "the second card"), ("right", "the third card"), ("left", "the second card again"),
                 ("up", None), ("left", "the first card"), ("down", "the first card of the second row")]
        reached = []
        for key, card in moves:
            before = len(self.focus_events())
            self.client_does("key", key)
            if card is None:
                continue  # no event to wait for: the next move's shows whether this one raised any
            poll(lambda: len(self.focus_events()) > before or None, WAIT_SECONDS)
            events = self.focus_events()[before:]
            self.check(len(events) == 1, f"{key} to {card}: one focus event", f"{len(events)} focus events")
            reached.append(events[0] if events else None)
        second, third, again, first, below = reached
        self.check(None not in reached and again == second and len({second, third, first, below}) == 4,
                   "the focus events fall on the second, third, second, first and sixth cards in turn",
                   f"their providers are {reached}")


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__.split("Usage: ")[1])
    version = subprocess.run([os.environ["TARVIK_WINE"], "--version"], capture_output=True, text=True).stdout.strip()
    major = re.match(r"wine-(\d+)", version)
    if not major or int(major.group(1)) < 10:
        raise SystemExit(f"uia-notifications: needs Wine 10 or later, whose UI Automation logs a program's calls; "
                         f"this is {version or 'no Wine'}")
    print(f"# {version}", flush=True)
    run = Run(*sys.argv[1:4])
    try:
        run.play()
    finally:
        if run.proc.poll() is None:
            run.proc.kill()
    if run.failures:
        print(f"# Wine's log: {run.log_path}", flush=True)
    else:
        shutil.rmtree(os.path.dirname(run.log_path))
    sys.exit(1 if run.failures else 0)


if __name__ == "__main__":
    main()
