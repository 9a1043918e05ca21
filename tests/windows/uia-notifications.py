#!/usr/bin/python3
"""What the Windows edition tells a Windows screen reader under Wine 10, seen
from the program's side, as Wine's UI Automation logs each call a program
makes (its UiaRaiseNotificationEvent is a stub that logs its arguments and
delivers nothing to a client), and as a UI Automation client sees it
(uia-client tree and listen, on IUIAutomation as NVDA and Narrator are):
the tree, and the focus events Wine does deliver to a client.

Runs in a `wine-run session PREFIX --wm` display. A first WM_GETOBJECT with
UiaRootObjectId (uia-client connect, as a screen reader's first request)
switches the program's UI Automation on; then a pupil's keys and clicks
(uia-client key, click) move over task 1's board with the arrows from the
first card, where the window puts the focus, and play: a selection, a wrong
answer, a right answer, the help opened and closed, task 2 started, and
"выход". Each arrow move that reaches a card must raise one focus event on
it, which the client hears with the card's name, keyboard-focusable and
focused, and each announcement one notification, in order, on the window,
waiting its turn (NotificationProcessing_All), in the words a Linux screen
reader gets (the program's own list of them, WORDS). The client's tree, at
the start and with the help open, names every element but the panes that
only frame others, and holds every card on the screen by its name.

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
BUTTON, GROUP, PANE = 50000, 50026, 50033  # UIA_ButtonControlTypeId and the others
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

    # Each step: what it is, the pupil's action, the announcements, and
    # whether the client's tree is read after it.
    return [
        ("a click on expression 1 selects it", ("click",) + centre(0, 0),
         [words("chosen", words.card(window.cards(1)[0, 0]))], False),
        # The focus comes to the card, named «… неверно»: the announcement adds the count.
        ("a click on answer 2 is wrong", ("click",) + centre(4, 4), [words.count("errors", 1)], False),
        ("a click on answer 1 is right", ("click",) + centre(3, 3), [words("right", 1)], False),
        ("\"?\" opens the help", ("click",) + window.centre(window.part("helpButton")), [help_words], True),
        ("Esc closes the help", ("key", "escape"), [words("help closed")], False),
        ("\"задание 2\" starts task 2", ("click",) + window.centre(window.task_button(2)), [words("task", 2, 0, 0)],
         False),
    ]


def under(box, cover):
    """Whether a box lies wholly under another, as a card under the open help."""
    x, y, w, h = box
    cx, cy, cw, ch = cover
    return cx <= x and cy <= y and x + w <= cx + cw and y + h <= cy + ch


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
        self.words = Words(words)
        self.steps = steps(self.words)
        self.listener = None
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

    def client_env(self):
        return dict(os.environ, WINEDEBUG="-all", TARVIK_TITLE=layout.get().title)

    def listen(self):
        """Starts the client's listener, ready once it says so."""
        self.heard_path = os.path.join(os.path.dirname(self.log_path), "client-heard.txt")
        with open(self.heard_path, "w") as heard:
            self.listener = subprocess.Popen([self.wine, self.client, "listen"], stdout=heard,
                                             stderr=subprocess.STDOUT, env=self.client_env())
        ready = poll(lambda: "listening" in self.heard_lines() or self.listener.poll() is not None or None,
                     WAIT_SECONDS)
        if not ready or self.listener.poll() is not None:
            try:  # what Wine says of a crash comes after its first line
                self.listener.wait(timeout=WAIT_SECONDS)
            except subprocess.TimeoutExpired:
                pass
            raise SystemExit("uia-client listen did not start listening:\n" + "\n".join(self.heard_lines()[:40]))

    def heard_lines(self):
        with open(self.heard_path, encoding="utf-8", errors="replace") as heard:
            return heard.read().splitlines()

    def heard_focus(self):
        """The focus events the client has heard: (control type, focusable, focused, name) each."""
        return [tuple(line.split("\t")[1:5]) for line in self.heard_lines() if line.startswith("focus\t")]

    def tree(self, when, board, help_open=False, renamed=None):
        """The client's tree: every element named but the panes that frame
        others, and every card of the board that is on the screen by its
        name (renamed: {cell: name} for those the steps have solved or
        turned red)."""
        renamed = renamed or {}
        lines = [line.split("\t") for line in self.client_does("tree").splitlines() if line.startswith("element\t")]
        elements = [(int(kind) if kind.isdigit() else kind, name) for _, kind, _, _, name in lines]
        print(f"# the tree {when}: {len(elements)} elements", flush=True)
        unnamed = [kind for kind, name in elements if not name.strip() and kind != PANE]
        self.check(elements and not unnamed, f"the tree {when}: every element is named but the panes that frame others",
                   f"unnamed elements of control types {unnamed}" if elements else "the client found no tree")
        buttons = {name for kind, name in elements if kind == BUTTON}
        window = layout.get()
        missing = [text for (column, row), text in window.cards(board).items()
                   if not (help_open and under(window.cell_box(column, row, board), window.box(window.help)))
                   and renamed.get((column, row), self.words.card(text)) not in buttons]
        self.check(not missing, f"the tree {when}: each card on the screen is a button named by its words",
                   f"no button for {missing}")

    def client_does(self, *action):
        # Into a file, not a pipe: Wine's own processes that the client
        # starts keep a pipe open long after it has ended.
        with tempfile.TemporaryFile("w+") as out:
            done = subprocess.run([self.wine, self.client] + [str(a) for a in action], stdout=out, stderr=out,
                                  env=self.client_env(),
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
        self.listen()
        self.tree("at the start", 1)
        self.arrows()
        # Up at the top row moved nothing and said so, once.
        poll(lambda: self.notifications() or None, WAIT_SECONDS)
        edge = [call[4] for call in self.notifications()]
        self.check(edge == [self.words("edge")], "Up at the board's edge says so, once", f"it says {edge}")
        said = len(edge)
        for what, action, words, read_tree in self.steps:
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
            if read_tree:
                # After expression 1 and answer 1 were matched and answer 2 was wrong.
                (expression, answer), (_, wrong) = layout.get().pairs(1)[:2]
                self.tree("with the help open", 1, help_open=True,
                          renamed={expression: self.words("solved"), answer: self.words("solved"),
                                   wrong: self.words.wrong_card(layout.get().cards(1)[wrong])})
        self.client_does("click", *layout.get().centre(layout.get().part("exitButton")))
        self.proc.wait(timeout=WAIT_SECONDS)
        self.check(self.proc.returncode == 0, "\"выход\" ends the program", f"exit code {self.proc.returncode}")
        extra = [call[4] for call in self.notifications()[said:]]
        self.check(not extra, "each announcement was raised once, and nothing else", f"then also {extra}")
        self.listener.wait(timeout=WAIT_SECONDS)
        self.check(self.listener.returncode == 0, "the client's listener ends with the program",
                   f"exit code {self.listener.returncode}: {self.heard_lines()[-3:]}")

    def arrows(self):
        """From the first card: Right, Right, Left, Up at the top row (no
        move, «край поля» said), Left, Down. Each move that reaches a card raises one focus
        event on it: on the second, third, second, first and sixth cards; the
        client hears each with the card's name, focusable and focused."""
        moves = [("right", "the second card", (1, 0)), ("right", "the third card", (2, 0)),
                 ("left", "the second card again", (1, 0)), ("up", None, None), ("left", "the first card", (0, 0)),
                 ("down", "the first card of the second row", (0, 1))]
        cards = layout.get().cards(1)
        reached = []
        for key, card, cell in moves:
            before = len(self.focus_events())
            heard_before = len(self.heard_focus())
            self.client_does("key", key)
            if card is None:
                continue  # no event to wait for: the next move's shows whether this one raised any
            poll(lambda: len(self.focus_events()) > before and len(self.heard_focus()) > heard_before or None,
                 WAIT_SECONDS)
            events = self.focus_events()[before:]
            self.check(len(events) == 1, f"{key} to {card}: one focus event", f"{len(events)} focus events")
            reached.append(events[0] if events else None)
            heard = self.heard_focus()[heard_before:]
            want = (str(BUTTON), "1", "1", self.words.card(cards[cell]))
            self.check(heard == [want], f"{key} to {card}: the client hears one focus event, on a button named "
                       f"\"{want[3]}\", keyboard-focusable and focused",
                       f"it heard {heard} (control type, focusable, focused, name)")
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
        for process in (run.proc, run.listener):
            if process and process.poll() is None:
                process.kill()
    if run.failures:
        print(f"# Wine's log: {run.log_path}", flush=True)
    else:
        shutil.rmtree(os.path.dirname(run.log_path))
    sys.exit(1 if run.failures else 0)


if __name__ == "__main__":
    main()
