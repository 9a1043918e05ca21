#!/usr/bin/python3
"""Orca in a Russian desktop session (tests/accessibility/orca_session.py:
speech-dispatcher's installed settings, a transcript for a voice) reading
the browser edition in Chromium, through Chromium's own bridge to the
desktop's accessibility bus: the page's window by the names of its controls
with no button to press first, and each result of a click heard once, from
the page's live region.

Usage: orca-reads-the-page.py SPOKEN_WORDS_LIST"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "window"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "accessibility"))
import browser  # noqa: E402
import layout  # noqa: E402
import orca_session  # noqa: E402
from desktop import StepFailed  # noqa: E402
from spoken_words import Words  # noqa: E402

# Down presses at most, from the page's title to the second card of the board.
BROWSE_LINES = 10

WINDOW_RECT = """(() => {
    const host = document.querySelector('#qt-shadow-container');
    const window = host && host.shadowRoot.querySelector('.qt-window');
    if (!window || document.getElementById('screen').style.visibility !== 'visible') return null;
    const r = window.getBoundingClientRect();
    return [r.x, r.y];
})()"""


class PageOrca(orca_session.Orca):
    """Orca speaking into the transcript, and Chromium on the session's
    display showing the page; the steps click through the browser's input."""

    def __init__(self, session, words):
        self.begin(session, words)
        self.start_orca()
        self.server = browser.Server()
        self.page = browser.Browser(1280, 800, headless=False, env=dict(session.env(), ACCESSIBILITY_ENABLED="1"),
                                    url=self.server.url)
        self.origin = self.page.wait_for(WINDOW_RECT, orca_session.START_SECONDS)
        if not self.origin:
            raise StepFailed("page", f"showed no window: {self.page.evaluate('document.body.innerText')!r}")

    def act(self, actions):
        for action in actions:
            if isinstance(action, tuple):
                x, y = action[1]
                self.page.click(self.origin[0] + x, self.origin[1] + y)
            else:
                self.session.x.key(action)
                self.keys += 1
            time.sleep(orca_session.KEY_SECONDS)

    def close(self):
        self.page.close()
        self.server.close()


def play(orca):
    words = orca.words
    lay = layout.get()
    cards = lay.cards()
    (expression1, answer1), (_, answer2) = lay.pairs()[:2]

    def at(place):
        return ("click", orca_session.cell(*place))

    # What Orca says as the page opens: the page's title, and the window's
    # controls by their names as it reads the document, none to press first.
    orca.said.wait_for([words.card(cards[expression1])], orca_session.STEP_SECONDS)
    time.sleep(orca_session.SETTLE_SECONDS)
    opening = orca.said.new()
    english = [line for line in opening if "Enable Screen Reader" in line]
    print(("not ok" if english else "ok") + f" - the page opens with Orca reading it: Orca said: "
          f"{' | '.join(opening) or '(nothing)'}" + (f"; an English button {english}" if english else ""))
    orca.failures += bool(english)
    # Orca's browse mode reads the page line by line, the window's cards among
    # them: each Down once the line before it was said whole, as a pupil
    # listens to one line before going on to the next.
    began = time.monotonic()
    wanted = [words.card(cards[place]) for place in sorted(cards)[:2]]
    lines, whole = orca.said.new(), []
    for _ in range(BROWSE_LINES):
        orca.act(["Down"])
        orca.said.wait_for([orca_session.A_LINE], orca_session.LINE_SECONDS)
        lines += orca.said.new()
        whole += orca.said.ended
        if all(any(orca_session.heard(phrase, line) for line in lines) for phrase in wanted):
            break
    time.sleep(orca_session.SETTLE_SECONDS)
    lines += orca.said.new()
    whole += orca.said.ended
    orca.judge("browse mode reads the window's cards by their words", began, lines, wanted, (), whole)
    orca.step("a click on expression 1 is heard as the card chosen", [at(expression1)],
              [words("chosen", words.card(cards[expression1]))])
    orca.step("a click on its answer is heard as right, with the count", [at(answer1)], [words("right", 1)])
    orca.step("a click on a wrong answer is heard as wrong, with the count", [at(answer2)], [words("wrong", 1)])
    orca.step("\"задание 2\" is heard with its counters", [("click", lay.centre(lay.task_button(2)))],
              [words("task", 2, 0, 0)])
    return 1 if orca.failures else 0


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
    words = Words(argv[0])
    session = orca_session.RussianSession("orca-page")
    orca = None
    try:
        session.build_locale()
        session.start_x_desktop()
        orca = PageOrca(session, words)
        return play(orca)
    except (StepFailed, browser.PageFailed, layout.LayoutMissing) as failure:
        print(f"not ok - {failure}")
        return 1
    finally:
        if orca:
            orca.close()
        session.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
