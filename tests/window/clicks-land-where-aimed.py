#!/usr/bin/python3
"""The harness's click lands where it is aimed however late a window manager
lets it through: on a bare Xvfb, a stand-in for openbox grabs the button
with the pointer frozen, as openbox does to raise the window pressed on, and
lets the press through only once the harness is either waiting inside its
click or has gone on to its next move. Two windows side by side stand for
two cards; the click on the left one, followed at once by a move onto the
right one, must reach the left one with its press and its release both
inside it, where a toolkit counts a click."""

import sys
import threading

import desktop

CARD = (200, 100)  # each window's size
LEFT, RIGHT = (100, 100), (100 + CARD[0], 100)  # their places, side by side
SECONDS = 10
failures = 0


def check(ok, what, otherwise=""):
    global failures
    print(f"ok - {what}" if ok else f"not ok - {what}: {otherwise}", flush=True)
    failures += not ok


def main():
    from Xlib import X

    session = desktop.Session("clicks")
    try:
        session.start_xvfb()
        harness = session.x
        program, manager = desktop.XClient(session.display), desktop.XClient(session.display)
        cards = []
        for x, y in (LEFT, RIGHT):
            card = program.root.create_window(x, y, *CARD, 0, X.CopyFromParent,
                                              event_mask=X.ButtonPressMask | X.ButtonReleaseMask)
            card.map()
            cards.append(card)
        program.d.sync()
        manager.root.grab_button(1, X.AnyModifier, False, X.ButtonPressMask, X.GrabModeSync, X.GrabModeAsync,
                                 X.NONE, X.NONE)
        manager.d.sync()

        # The harness has either reached its wait or finished its click and moved on.
        onward = threading.Event()
        waiting = harness.await_pointer_free

        def await_pointer_free(*args, **kwargs):
            onward.set()
            return waiting(*args, **kwargs)

        harness.await_pointer_free = await_pointer_free

        def play():
            try:
                harness.click(LEFT[0] + CARD[0] - 10, LEFT[1] + CARD[1] // 2)
                harness.move(RIGHT[0] + CARD[0] // 2, RIGHT[1] + CARD[1] // 2)
            finally:
                onward.set()

        player = threading.Thread(target=play)
        player.start()
        pressed = manager.await_change(manager.root, X.NoEventMask,
                                       lambda events: any(e.type == X.ButtonPress for e in events), SECONDS)
        check(pressed, "the stand-in window manager's grab takes the press", f"no press within {SECONDS} s")
        onward.wait(SECONDS)
        manager.d.allow_events(X.ReplayPointer, X.CurrentTime)
        manager.d.sync()
        player.join(SECONDS)
        check(not player.is_alive(), "the click returns once the press is let through",
              f"still waiting after {SECONDS} s")

        got = program.await_change(cards[0], X.ButtonPressMask | X.ButtonReleaseMask,
                                   lambda events: [e for e in events if e.type == X.ButtonRelease] and events,
                                   SECONDS) or []
        seen = [(("press" if e.type == X.ButtonPress else "release"), e.event_x, e.event_y)
                for e in got if e.window == cards[0]]
        inside = all(0 <= x < CARD[0] and 0 <= y < CARD[1] for _, x, y in seen)
        check([kind for kind, _, _ in seen] == ["press", "release"] and inside,
              "the left card gets the press and the release, both inside it", f"it got {seen or 'nothing'}")
    except desktop.StepFailed as failure:
        check(False, "the display", str(failure))
    finally:
        session.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
