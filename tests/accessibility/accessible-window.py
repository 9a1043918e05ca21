#!/usr/bin/python3
"""Plays the program as a screen reader and a switch device see it: through
AT-SPI with pyatspi, on the private session bus and X display that
accessible-window.sh gives it. Each step of the table below drives the program
by the real pointer, by the keyboard or by an accessible Press action, then
walks the whole accessible tree and checks what it exposes (what is showing,
names, roles, descriptions, values, text, actions, extents against the drawn
boxes) and the events the step sent.

Usage: accessible-window.py PROGRAM (DISPLAY and DBUS_SESSION_BUS_ADDRESS set)
"""

import os
import signal
import subprocess
import sys
import time

from session import client_origin, stop

PROGRAM = sys.argv[1]
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TITLE = "ТАРВИК (Умножение десятичных дробей)"
HEADINGS = {n: f"Умножение десятичных дробей (задание {n})" for n in (1, 2, 3)}
HELP_TEXT = ("     При выполнении работы следует нажать на фигуру с выражением задания и затем на фигуру с ответом. \r\n"
             "     При верном решении прямоугольники поменяются местами. ")
SOLVED, WRONG = "решено", "неверно"

# The boards as the exercise tables lay them out: (column, row) -> text.
BOARDS = {
    1: {(0, 0): "1,2 * 0,1", (1, 0): "31,4 * 0,1", (2, 0): "0,1 * 0,1", (0, 1): "120,6 * 0,1",
        (1, 1): "0,4 * 0,1", (0, 2): "28,3 * 0,1", (3, 3): "0,12", (4, 4): "3,14", (4, 2): "0,01",
        (3, 4): "12,06", (4, 3): "0,04", (2, 4): "2,83"},
    2: {(0, 0): "2,4 * 0,1", (1, 0): "4,8 *0,01", (2, 0): "7,5 * 0,01", (0, 1): "56,1 * 0,001",
        (1, 1): "636,2 * 0,001", (0, 2): "11,7 * 0,1", (3, 4): "0,24", (4, 3): "0,048", (3, 3): "0,075",
        (2, 4): "0,0561", (4, 2): "0,6362", (4, 4): "1,17"},
    3: {(0, 0): "1,2 * 0,2", (1, 0): "0,7 * 0,4", (2, 0): "2,4 * 1,2", (0, 1): "3,6 * 3,5",
        (1, 1): "12,1 * 0,6", (0, 2): "0,3 * 2,3", (4, 3): "0,24", (3, 3): "0,28", (2, 4): "2,88",
        (4, 2): "12,6", (4, 4): "7,26", (3, 4): "0,69"},
}
# Cells the open help box covers whole: columns 0 to 2 of rows 1 to 3.
COVERED = {(c, r) for c in range(3) for r in range(1, 4)}


def cell_box(column, row):
    """A cell's box in the window's client area."""
    return (16 + 164 * column, 52 + 102 * row, 160, 100)


# What each step does, and what the window must then expose. `cards` holds the
# descriptions that differ from a fresh board; `events` the events the step
# must send, as (event type, detail, source name).
STEPS = [
    dict(name="start", board=1, help=False, counts=(0, 0), cards={}, events=[]),
    dict(name="after a match", drive=[("pointer", "1,2 * 0,1"), ("pointer", "0,12")],
         board=1, help=False, counts=(1, 0), cards={"1,2 * 0,1": SOLVED, "0,12": SOLVED},
         events=[("object:property-change:accessible-value", None, "выполнено"),
                 ("object:text-changed:insert", None, "выполнено"),
                 ("object:property-change:accessible-description", None, "1,2 * 0,1"),
                 ("object:property-change:accessible-description", None, "0,12")]),
    dict(name="after an error", drive=[("press", "3,14")],
         board=1, help=False, counts=(1, 1), cards={"1,2 * 0,1": SOLVED, "0,12": SOLVED, "3,14": WRONG},
         events=[("object:property-change:accessible-value", None, "ошибки"),
                 ("object:property-change:accessible-description", None, "3,14")]),
    dict(name="task 2 shown", drive=[("press", "задание 2")],
         board=2, help=False, counts=(0, 0), cards={},
         events=[("object:state-changed:showing", 0, HEADINGS[1]),
                 ("object:state-changed:showing", 1, HEADINGS[2]),
                 ("object:children-changed:remove", None, f"{TITLE} > {HEADINGS[1]}"),
                 ("object:children-changed:add", None, f"{TITLE} > {HEADINGS[2]}"),
                 ("object:property-change:accessible-value", None, "выполнено"),
                 ("object:property-change:accessible-value", None, "ошибки")]),
    dict(name="help open", drive=[("focus", "справка"), ("key", "Return")],
         board=2, help=True, counts=(0, 0), cards={},
         events=[("object:state-changed:showing", 1, "help"),
                 ("object:children-changed:add", None, f"{TITLE} > help"),
                 ("object:children-changed:remove", None, f"{HEADINGS[2]} > 56,1 * 0,001"),
                 ("object:children-changed:remove", None, f"{HEADINGS[2]} > 11,7 * 0,1")]),
    dict(name="help closed", drive=[("pointer", "закрыть")],
         board=2, help=False, counts=(0, 0), cards={},
         events=[("object:state-changed:showing", 0, "help"),
                 ("object:children-changed:remove", None, f"{TITLE} > help"),
                 ("object:children-changed:add", None, f"{HEADINGS[2]} > 56,1 * 0,001")]),
]
TAB_CYCLES = {  # focused names walking Tab from the given step
    "start": ["справка", "задание 1", "задание 2", "задание 3", "выход", "справка"],
    "help open": ["задание 1", "задание 2", "задание 3", "выход", "закрыть", "справка"],
}

failures = 0


def ok(message):
    print(f"ok - {message}", flush=True)


def not_ok(message):
    global failures
    failures += 1
    message = message.replace("\r", "\\r").replace("\n", "\\n")
    print(f"not ok - {message}", flush=True)


def poll(test, seconds, pump):
    until = time.monotonic() + seconds
    while True:
        pump()
        value = test()
        if value or time.monotonic() > until:
            return value
        time.sleep(0.01)


def main():
    started = []
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        # pyatspi finds the accessibility bus through the launcher: import it once that is up.
        address = lambda: subprocess.run(  # noqa: E731
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0
        if not poll(address, 20, lambda: None):
            not_ok("the accessibility bus did not start within 20 s")
            return
        run(started)
    finally:
        stop(started + [launcher])


def start_program(processes):
    """Starts the program with Qt's AT-SPI bridge on; it is added to `processes`."""
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    with open(os.path.join(os.environ.get("TARVIK_LOG_DIR", "/tmp"), "program.log"), "w") as log:
        processes.append(subprocess.Popen([PROGRAM], env=environment, stdout=log, stderr=log))
    return processes[-1]


def run(processes):
    import gi
    gi.require_version("Atspi", "2.0")
    import pyatspi
    from gi.repository import Atspi
    from gi.repository import GLib
    from PIL import ImageGrab

    context = GLib.MainContext.default()

    def pump():
        while context.iteration(False):
            pass

    events = []
    labels = {}
    window = {}

    def label(node):
        """A name for an event's object: its own, or for the unnamed help box "help"."""
        try:
            if node.name:
                return node.name
            if node not in labels and "frame" in window:
                place = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                frame_place = window["frame"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if place.width:  # the help box has no caption of its own: know it by its place
                    at = (place.x - frame_place.x, place.y - frame_place.y)
                    labels[node] = "help" if at == (16, 154) else f"@{at[0]},{at[1]}"
            return labels.get(node, "?")
        except Exception:  # an object gone by the time it is asked
            return "?"

    def listen(event):
        source = label(event.source)
        if event.type.startswith("object:children-changed"):
            child = event.any_data if isinstance(event.any_data, Atspi.Accessible) else None
            source = f"{source} > {label(child) if child else '?'}"
        events.append((event.type, event.detail1, source))

    kinds = ["object:state-changed:showing", "object:state-changed:focused",
             "object:property-change:accessible-value", "object:property-change:accessible-description",
             "object:property-change:accessible-name", "object:children-changed", "object:text-changed"]
    pyatspi.Registry.registerEventListener(listen, *kinds)

    started = time.monotonic()
    program = start_program(processes)

    def find_app():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.childCount and app.getChildAtIndex(0).name == TITLE:
                return app
        return None

    app = poll(find_app, 30, pump)
    if not app:
        not_ok(f"the program's window did not appear on the accessibility bus within 30 s (exit {program.poll()})")
        return
    frame = app.getChildAtIndex(0)
    window["frame"] = frame
    # The window manager frames the window after it appears; wait until it is active and placed.
    poll(lambda: frame.getState().contains(pyatspi.STATE_ACTIVE), 10, pump)
    ok(f"the window is on the accessibility bus {time.monotonic() - started:.2f} s after start")

    def walk():
        """Every node below the frame, keyed by a path of role:name (index for the unnamed).
        What pyatspi keeps of earlier walks stays, as a screen reader's does: only the
        events the program sends keep it right."""
        nodes = {}

        def visit(node, path, parent_box=(0, 0, 0, 0)):
            state = node.getState()
            try:
                extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                box = (extents.x, extents.y, extents.width, extents.height)
            except NotImplementedError:
                box = None
            try:
                action = node.queryAction()
                actions = [action.getName(i) for i in range(action.nActions)]
            except NotImplementedError:
                actions = []
            try:
                value = node.queryValue().currentValue
            except NotImplementedError:
                value = None
            try:
                text = node.queryText().getText(0, -1)
            except NotImplementedError:
                text = None
            nodes[path] = dict(node=node, role=node.getRoleName(), name=node.name, description=node.description,
                               showing=state.contains(pyatspi.STATE_SHOWING),
                               visible=state.contains(pyatspi.STATE_VISIBLE),
                               focused=state.contains(pyatspi.STATE_FOCUSED), box=box, actions=actions,
                               value=value, text=text)
            for index in range(node.childCount):
                child = node.getChildAtIndex(index)
                if child.name:
                    key = child.name
                else:  # an unnamed box, by its place in its parent
                    place = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    key = f"@{place.x - box[0]},{place.y - box[1]}"
                child_path = f"{path}/{child.getRoleName()}:{key}"
                visit(child, child_path + "#" if child_path in nodes else child_path, box)

        visit(frame, "frame")
        return nodes

    def expected_showing(step):
        """The paths that must be showing, with the role and name each must have."""
        board = HEADINGS[step["board"]]
        expected = {"frame": ("frame", TITLE), f"frame/panel:{board}": ("panel", board)}
        for row in range(5):
            for column in range(5):
                if step["help"] and (column, row) in COVERED:
                    continue
                text = BOARDS[step["board"]].get((column, row))
                if text:
                    expected[f"frame/panel:{board}/push button:{text}"] = ("push button", text)
                else:
                    left, top, _, _ = cell_box(column, row)
                    expected[f"frame/panel:{board}/panel:@{left - 8},{top - 28}"] = ("panel", "")
        side = "frame/panel:@846,38"
        expected.update({side: ("panel", ""), f"{side}/panel:@8,14": ("panel", ""),
                         f"{side}/panel:@8,14/push button:справка": ("push button", "справка"),
                         f"{side}/panel:@8,14/image:сова": ("image", "сова"),
                         f"{side}/panel:@8,116": ("panel", ""), f"{side}/panel:@8,218": ("panel", "")})
        for box, caption in (("@8,116", "выполнено"), ("@8,218", "ошибки")):
            # The caption, and the counter it names.
            expected[f"{side}/panel:{box}/label:{caption}"] = ("label", caption)
            expected[f"{side}/panel:{box}/label:{caption}#"] = ("label", caption)
        for button in ("задание 1", "задание 2", "задание 3", "выход"):
            expected[f"{side}/push button:{button}"] = ("push button", button)
        if step["help"]:
            help_box = "frame/panel:@16,154"
            expected.update({help_box: ("panel", ""), f"{help_box}/label:справка": ("label", "справка"),
                             f"{help_box}/label:{HELP_TEXT}": ("label", HELP_TEXT),
                             f"{help_box}/push button:закрыть": ("push button", "закрыть")})
        return expected

    def check(step, nodes, gone, origin, shot):
        problems = []
        # What left the screen has left the tree; asked still, it is neither showing nor visible,
        # has no place on the screen and nothing to press.
        for path, node in gone.items():
            try:
                state = node["node"].getState()
                place = node["node"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                action = node["node"].queryAction()
                actions = [action.getName(i) for i in range(action.nActions)]
            except Exception:  # gone from the program as well
                continue
            if state.contains(pyatspi.STATE_SHOWING) or state.contains(pyatspi.STATE_VISIBLE):
                problems.append(f"{path} left the tree but is still showing or visible")
            if place.width * place.height:
                problems.append(f"{path} left the tree but reports extents {(place.x, place.y, place.width, place.height)}")
            if "Press" in actions:
                problems.append(f"{path} left the tree but offers Press")
        expected = expected_showing(step)
        showing = {path for path, node in nodes.items() if node["showing"]}
        for path in sorted(showing - set(expected)):
            problems.append(f"{path} is showing")
        for path in sorted(set(expected) - showing):
            problems.append(f"{path} is not showing" if path in nodes else f"{path} is missing")
        frame_box = nodes["frame"]["box"]
        for path, node in nodes.items():
            if node["showing"] != node["visible"]:
                problems.append(f"{path}: showing {node['showing']} but visible {node['visible']}")
            if path in expected and (node["role"], node["name"]) != expected[path]:
                problems.append(f"{path} is {node['role']} {node['name']!r}, not {expected[path]}")
            box = node["box"]
            if not node["showing"]:
                if box and box[2] * box[3]:
                    problems.append(f"{path} is off the screen but reports extents {box}")
                if node["actions"]:
                    problems.append(f"{path} is off the screen but offers {node['actions']}")
                continue
            if box is None or not (frame_box[0] <= box[0] and box[0] + box[2] <= frame_box[0] + frame_box[2]
                                   and frame_box[1] <= box[1] and box[1] + box[3] <= frame_box[1] + frame_box[3]):
                problems.append(f"{path} reports extents {box} outside the window {frame_box}")
            if node["role"] == "push button" and "Press" not in node["actions"]:
                problems.append(f"{path} offers no Press action: {node['actions']}")
        if frame_box[:2] != origin:
            problems.append(f"the frame's extents {frame_box} do not start at the window's client origin {origin}")

        # Cards: named by their exercise, state in the description, extents on the drawn box.
        board = HEADINGS[step["board"]]
        white = (255, 255, 255)
        for (column, row), text in BOARDS[step["board"]].items():
            node = nodes.get(f"frame/panel:{board}/push button:{text}")
            if node is None:
                continue
            want = step["cards"].get(text, "")
            if node["description"] != want:
                problems.append(f"card {text!r} is described {node['description']!r}, not {want!r}")
            if not node["showing"]:
                continue
            left, top, width, height = cell_box(column, row)
            drawn = (origin[0] + left, origin[1] + top, width, height)
            if node["box"] != drawn:
                problems.append(f"card {text!r} reports {node['box']}, drawn at {drawn}")
                continue
            x, y = drawn[0], drawn[1]
            inside = shot.getpixel((x + 100, y + 85))[:3]
            # The box's left edge: its frame, with the white gap before it, unless the help box lies there.
            edge = (step["help"] and (column - 1, row) in COVERED) or (
                shot.getpixel((x - 1, y + 50))[:3] == white and shot.getpixel((x, y + 50))[:3] != white)
            if not (edge and inside != white and (inside == (255, 0, 0)) == (want == WRONG)):
                problems.append(f"card {text!r}: the screen shows no {'red ' if want == WRONG else ''}box at {drawn}")
        # What a review of the screen reads: the text of what has text, the name of the rest.
        read = [node["text"] if node["text"] is not None else node["name"]
                for node in nodes.values() if node["showing"] and not node["node"].childCount]
        for word in ("справка", "выполнено", "ошибки"):
            shown = 2 if word == "справка" and step["help"] else 1  # the open help has it as its title
            if read.count(word) != shown:
                problems.append(f"{word!r} is read {read.count(word)} times, shown {shown}")
        # Counters: named by the caption, which labels them; the count as value and text.
        for caption, count in zip(("выполнено", "ошибки"), step["counts"]):
            counters = [node for node in nodes.values() if node["name"] == caption and node["value"] is not None]
            captions = [node for node in nodes.values() if node["name"] == caption and node["value"] is None]
            if len(counters) != 1 or len(captions) != 1:
                problems.append(f"{len(counters)} counters and {len(captions)} captions named {caption!r}")
                continue
            node = counters[0]
            if node["value"] != count or node["text"] != str(count):
                problems.append(f"counter {caption!r} holds value {node['value']} and text {node['text']!r}, "
                                f"not {count}")
            labelled = [target for relation in captions[0]["node"].getRelationSet()
                        if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR
                        for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
            if [target.name for target in labelled] != [caption] or labelled[0].queryValue() is None:
                problems.append(f"the caption {caption!r} labels {[target.name for target in labelled]}")
        help_text = [node for path, node in nodes.items() if node["name"] == HELP_TEXT]
        if step["help"] and (len(help_text) != 1 or help_text[0]["text"] != HELP_TEXT):
            problems.append("the help text is not readable as text")
        elif step["help"]:
            problems += check_text_places(help_text[0])
        return problems

    def check_text_places(node):
        """Each character's place lies in the text's box, wrapped lines below one another,
        and the point in a character's middle is that character."""
        problems = []
        text = node["node"].queryText()
        left, top, width, height = node["box"]
        second_paragraph = HELP_TEXT.index("\n") + 1
        last_top = None
        for offset in (0, 5, 40, 80, second_paragraph, len(HELP_TEXT) - 2):
            place = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
            x, y, w, h = place
            if not (w > 0 and h > 0 and left <= x and x + w <= left + width and top <= y and y + h <= top + height):
                problems.append(f"help character {offset} lies at {(x, y, w, h)}, outside the text at {node['box']}")
                continue
            found = text.getOffsetAtPoint(x + w // 2, y + h // 2, pyatspi.DESKTOP_COORDS)
            if found != offset:
                problems.append(f"the middle of help character {offset} is character {found}")
            if last_top is not None and y < last_top:
                problems.append(f"help character {offset} lies above the one before it")
            last_top = y
        return problems

    class StepFailed(Exception):
        pass

    def node_named(nodes, name):
        for path, node in nodes.items():
            if node["name"] == name and node["showing"]:
                return node
        raise StepFailed(f"no control named {name!r} is showing")

    def do_action(node, action):
        actions = node["node"].queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if action not in names:
            raise StepFailed(f"{node['name']!r} offers no {action} action, only {names}")
        actions.doAction(names.index(action))

    def drive(action, target, nodes, origin):
        if action == "pointer":
            box = node_named(nodes, target)["box"]
            subprocess.run(["xdotool", "mousemove", str(box[0] + box[2] // 2), str(box[1] + box[3] - 8),
                            "click", "1"], check=True)
        elif action == "press":
            do_action(node_named(nodes, target), "Press")
        elif action == "focus":
            do_action(node_named(nodes, target), "SetFocus")
            poll(lambda: node_named(walk(), target)["focused"], 5, pump)
        elif action == "key":
            subprocess.run(["xdotool", "key", target], check=True)

    def settle(step):
        """Waits until the step's events have come and the tree shows the step's state."""
        def arrived():
            return all(any(e[0] == kind and (detail is None or e[1] == detail) and e[2] == source
                           for e in events) for kind, detail, source in step["events"])
        poll(arrived, 5, pump)
        time.sleep(0.05)
        pump()

    def tab_cycle(names):
        focused = []
        for _ in names:
            events.clear()
            subprocess.run(["xdotool", "key", "Tab"], check=True)
            poll(lambda: any(e[0] == "object:state-changed:focused" and e[1] == 1 for e in events), 5, pump)
            focused += [e[2] for e in events if e[0] == "object:state-changed:focused" and e[1] == 1]
        return focused

    nodes = walk()
    for step in STEPS:
        begun = time.monotonic()
        events.clear()
        origin = client_origin()
        try:
            for action, target in step.get("drive", []):
                drive(action, target, nodes, origin)
                pump()
        except StepFailed as failure:
            not_ok(f"{step['name']}: cannot be played: {failure}")
            return
        settle(step)
        received = list(events)
        before = nodes
        nodes = walk()
        gone = {path: node for path, node in before.items() if path not in nodes}
        origin = client_origin()
        problems = check(step, nodes, gone, origin, ImageGrab.grab())
        for kind, detail, source in step["events"]:
            if not any(e[0] == kind and (detail is None or e[1] == detail) and e[2] == source for e in received):
                problems.append(f"no {kind} ({detail}) from {source!r}; got {received}")
        for caption in ("выполнено", "ошибки"):
            told = [e for e in received if e[0] == "object:property-change:accessible-value" and e[2] == caption]
            if len(told) > 1:
                problems.append(f"{caption!r} told its value {len(told)} times")
        if step["name"] == "task 2 shown":
            # A flat-review click on task 1's card (0,1) lands on task 2's card there, and is read so.
            x, y, _, _ = cell_box(2, 0)
            hit = nodes["frame"]["node"].queryComponent().getAccessibleAtPoint(
                origin[0] + x + 80, origin[1] + y + 50, pyatspi.DESKTOP_COORDS)
            while hit is not None and hit.childCount and hit.getRoleName() != "push button":
                hit = hit.queryComponent().getAccessibleAtPoint(origin[0] + x + 80, origin[1] + y + 50,
                                                               pyatspi.DESKTOP_COORDS)
            if hit is None or hit.name != "7,5 * 0,01":
                problems.append(f"the point of card (2,0) hits {hit.name if hit else None!r}, not task 2's card")
        summary = (f"{len(nodes)} nodes, all showing, {len(gone)} gone, "
                   f"{len(received)} events, {time.monotonic() - begun:.2f} s")
        if problems:
            not_ok(f"{step['name']}: " + "; ".join(problems[:12]) + f" ({summary})")
        else:
            ok(f"{step['name']}: exposes what the screen shows ({summary})")
        if step["name"] in TAB_CYCLES:
            focused = tab_cycle(TAB_CYCLES[step["name"]])
            if focused == TAB_CYCLES[step["name"]]:
                ok(f"{step['name']}: Tab walks {', '.join(focused)}")
            else:
                not_ok(f"{step['name']}: Tab walks {focused}, not {TAB_CYCLES[step['name']]}")
            nodes = walk()

    if program.poll() is not None:
        not_ok(f"the program ended during the run with exit code {program.returncode}")
        return
    # The exit button's Press action ends the program as a click does.
    try:
        drive("press", "выход", nodes, None)
    except StepFailed as failure:
        not_ok(f"the program cannot be ended: {failure}")
        return
    try:
        code = program.wait(20)
        (ok if code == 0 else not_ok)(f"the exit button's Press action ends the program with exit code {code}")
    except subprocess.TimeoutExpired:
        not_ok("the exit button's Press action left the program running")
    ok(f"all steps in {time.monotonic() - started:.2f} s")


def on_signal(signum, frame):
    raise SystemExit(f"stopped by signal {signum}")


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGHUP, on_signal)
    main()
    sys.exit(1 if failures else 0)
