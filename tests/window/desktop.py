#!/usr/bin/python3
"""The desktop session that every test, script and benchmark which shows the
program on a screen starts: a private home, an X server of its own, a window
manager, the session bus and the accessibility bus, each started once known
to be ready and stopped with every process it started, whatever ends the
session. Also the X client that finds,
measures and plays the window. Needs Debian's python3-xlib (python3-pil for
pictures only).

From the shell (COMMAND gets DISPLAY, the bus's address, the private home
with --home, and TARVIK_DESKTOP, the session's directory; all is torn down
after it ends):
  desktop.py session [--screen WxH] [--wm openbox] [--bus] [--a11y] [--home] [-- COMMAND [ARG]...]
      without a COMMAND it prints DISPLAY=... (and DBUS_SESSION_BUS_ADDRESS=...)
      once ready, and runs until its standard input ends or it is signalled
  desktop.py wait-window [--class] [--framed] [--settled] [--pid PID] [--seconds N] [NAME]
      prints the id of the first mapped window so titled (the program's
      title if no NAME; with --class, of that WM_CLASS instance)
  desktop.py wait-gone PID [--seconds N]
  desktop.py close-window [TITLE]   WM_DELETE_WINDOW, as a close button sends it"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import layout

# The only variables a session inherits: any other (the caller's desktop,
# theme, locale, scale, display, bus) would let the caller's desktop in.
# TARVIK_LAYOUT is the harness's own: which build's window it plays.
KEPT_VARIABLES = ("PATH", "TMPDIR", "LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                  "TARVIK_LAYOUT")
START_SECONDS = 30
# A session's screen unless it asks for another: the smallest on which the
# window opens at its full size, as the README tells the admin.
SCREEN = (1280, 800)
A11Y_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
STOP_SECONDS = 10
# openbox's first start on a fresh machine is slow: it names itself long
# before it frames anything.
WM_NAMED_SECONDS = 60
WM_FRAMES_SECONDS = 90
OPENBOX = ["openbox", "--sm-disable"]
OPENBOX_SETTINGS = "/etc/xdg/openbox/rc.xml"
# A click as a hand makes one: the pointer rests on the spot before the press,
# the button is held a moment, and a double click's second press follows soon
# after the first release (milliseconds).
HOVER_MS = 50
HOLD_MS = 12
BETWEEN_CLICKS_MS = 80
# The longest another client (a window manager's grab) may hold the pointer after a click.
POINTER_FREE_SECONDS = 30
POINTER_FREE_INTERVAL = 0.005
# A picture has settled once two grabs this far apart agree.
SETTLE_SECONDS = 30
SETTLE_GAP_SECONDS = 0.4


class StepFailed(Exception):
    """A step of setting up the desktop failed: nothing after it can be judged."""

    def __init__(self, step, message):
        super().__init__(f"{step}: {message}")
        self.step = step


def poll(predicate, seconds, interval=0.1):
    """The predicate's first true value within the time, else None."""
    until = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= until:
            return None
        time.sleep(interval)


def tail(path, lines=5):
    """The last lines of a log that say something, on one line."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
    except OSError:
        return "(no log)"
    kept = [line for line in text.splitlines() if line.strip()][-lines:]
    return " | ".join(kept) if kept else "(nothing)"


def end_with_parent():
    """In the child: a harness killed outright (ctest's timeout) takes its
    displays, buses and programs with it."""
    import ctypes

    pr_set_pdeathsig = 1
    ctypes.CDLL(None).prctl(pr_set_pdeathsig, signal.SIGTERM)


def signal_group(proc, number):
    try:
        os.killpg(proc.pid, number)
    except ProcessLookupError:
        pass


def stop(proc):
    """Ends a process of the session still running, and whatever it started
    in its process group (the accessibility bus's daemon, Orca's speech
    modules, a wineserver): politely, so that each can finish what it writes,
    then for good."""
    if proc.poll() is not None:
        return
    signal_group(proc, signal.SIGTERM)
    try:
        proc.wait(STOP_SECONDS)
    except subprocess.TimeoutExpired:
        # One that ignores the polite signal would hang the harness.
        signal_group(proc, signal.SIGKILL)
        proc.wait()


def read_line(fd, proc, seconds):
    """The first line a child writes to the pipe fd (Xvfb's display number,
    the bus's address), or None if the child ends or the time passes first."""
    line = b""
    until = time.monotonic() + seconds
    os.set_blocking(fd, False)
    try:
        while not line.endswith(b"\n"):
            if proc.poll() is not None or time.monotonic() > until:
                return None
            try:
                chunk = os.read(fd, 256)
            except BlockingIOError:
                chunk = b""
            line += chunk
            if not chunk:
                time.sleep(0.05)
    finally:
        os.close(fd)
    return line.decode().strip()


class Session:
    """A private desktop: a directory holding a home, the XDG directories and
    the logs, the display and the session bus started in it, and every process
    started there, which close() stops."""

    def __init__(self, name, locale="C.UTF-8"):
        self.locale = locale  # None: no locale variables at all, the C locale
        self.dir = tempfile.mkdtemp(prefix=f"tarvik-{name}-")
        self.procs = []
        self.display = None  # the X display name, if the session has one
        self.wayland = None
        self.bus = None
        self.x = None
        home = os.path.join(self.dir, "home")
        self.homes = {
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_RUNTIME_DIR": os.path.join(self.dir, "runtime"),
        }
        for path in self.homes.values():
            os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(self.homes["XDG_RUNTIME_DIR"], 0o700)

    def base_env(self):
        env = {k: v for k, v in os.environ.items() if k in KEPT_VARIABLES}
        env.update(self.homes)
        if self.locale:
            env["LANG"] = self.locale
        return env

    def env(self):
        """What a program started on this desktop finds: its display and its bus."""
        env = self.base_env()
        for name, value in (("DISPLAY", self.display), ("WAYLAND_DISPLAY", self.wayland),
                            ("DBUS_SESSION_BUS_ADDRESS", self.bus)):
            if value:
                env[name] = value
        return env

    def log(self, name):
        return os.path.join(self.dir, name)

    def spawn(self, argv, logname, env, **kw):
        """A process of the session, in a process group of its own that
        close() ends with it."""
        with open(self.log(logname), "ab") as out:
            try:
                proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                        env=env, cwd=self.dir, preexec_fn=end_with_parent, process_group=0, **kw)
            except OSError as error:
                raise StepFailed(os.path.basename(argv[0]), f"cannot start {argv[0]} ({error.strerror}): "
                                                            "scripts/install-packages test installs it")
        self.procs.append(proc)
        return proc

    def start_x_desktop(self, screen=SCREEN):
        """Xvfb with openbox on it, then the session bus: what a desktop gives."""
        self.start_xvfb(screen)
        self.start_openbox()
        self.start_bus()
        return self

    def start_xvfb(self, screen=SCREEN):
        w, h = screen
        read, write = os.pipe()
        # Xvfb picks a free display itself, so parallel sessions never collide.
        # Without -noreset it resets whenever its last client leaves, and
        # refuses the next one that comes meanwhile: one program after another
        # on the same display then now and then finds no display at all.
        proc = self.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp", "-noreset"],
                          "xvfb.log", self.base_env(), pass_fds=(write,))
        os.close(write)
        number = read_line(read, proc, START_SECONDS)
        if not number:
            raise StepFailed("Xvfb", f"gave no display within {START_SECONDS} s: {tail(self.log('xvfb.log'))}")
        self.display = ":" + number
        self.x = XClient(self.display)

    def start_openbox(self):
        """openbox with its installed settings, but for the animation of a
        window's way to and from the task bar: a window brought back while
        that still plays (a loaded machine stretches it) stays where the
        animation had got to. The session's own config home holds the copy."""
        try:
            with open(OPENBOX_SETTINGS, encoding="utf-8") as f:
                settings = f.read()
        except OSError:
            settings = None  # openbox then runs on its built-in settings
        if settings:
            own = os.path.join(self.homes["XDG_CONFIG_HOME"], "openbox")
            os.makedirs(own, exist_ok=True)
            with open(os.path.join(own, "rc.xml"), "w", encoding="utf-8") as f:
                f.write(settings.replace("<animateIconify>yes</animateIconify>", "<animateIconify>no</animateIconify>"))
        self.start_window_manager("openbox", OPENBOX)

    def start_window_manager(self, name, argv):
        """A window manager, ready once it has named itself on the root and
        then managed a probe window: it names itself before it manages
        anything. kwin and mutter read their settings over the session bus,
        so they start after it."""
        proc = self.spawn(argv, f"{name}.log", self.env())
        if not poll(self.x.wm_named, WM_NAMED_SECONDS):
            raise StepFailed("window manager", f"{name} did not take the screen within {WM_NAMED_SECONDS} s: "
                                               f"{tail(self.log(name + '.log'))}")
        if not self.x.probe_framed(WM_FRAMES_SECONDS, lambda: proc.poll() is None):
            raise StepFailed("window manager", f"{name} took the screen but framed no window within "
                                               f"{WM_FRAMES_SECONDS} s: {tail(self.log(name + '.log'))}")

    def start_bus(self):
        """A session bus of the session's own, as a desktop gives: without one
        Qt's desktop services and the accessibility bridge give up at start,
        and leave what they had set up behind."""
        read, write = os.pipe()
        proc = self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write}"],
                          "dbus.log", self.env(), pass_fds=(write,))
        os.close(write)
        self.bus = read_line(read, proc, START_SECONDS)
        if not self.bus:
            raise StepFailed("session bus", f"dbus-daemon gave no address within {START_SECONDS} s: "
                                            f"{tail(self.log('dbus.log'))}")

    def start_a11y_bus(self):
        """The accessibility bus, as a desktop starts it at login. Its
        launcher takes org.a11y.Bus on the session bus, starts the bus and
        then publishes the bus's address on the root (AT_SPI_BUS): once that
        is there, a program's or a screen reader's GetAddress finds the bus."""
        proc = self.spawn([A11Y_LAUNCHER, "--launch-immediately"], "at-spi-bus-launcher.log", self.env())
        published = self.x.await_root_change(lambda: proc.poll() is not None or self.x.prop(self.x.root, "AT_SPI_BUS"),
                                             START_SECONDS)
        if proc.poll() is not None:
            raise StepFailed("accessibility bus", f"{A11Y_LAUNCHER} ended (exit {proc.returncode}) without "
                                                  f"starting the bus: {tail(self.log('at-spi-bus-launcher.log'))}")
        if not published:
            raise StepFailed("accessibility bus", f"{A11Y_LAUNCHER} published no bus within {START_SECONDS} s: "
                                                  f"{tail(self.log('at-spi-bus-launcher.log'))}")

    def stop_all(self):
        for proc in reversed(self.procs):
            stop(proc)

    def close(self):
        self.stop_all()
        if self.x:
            self.x.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class XClient:
    """Properties, pixels, the pointer and the keyboard of one X display,
    through python-xlib."""

    def __init__(self, name):
        from Xlib import display

        self.d = display.Display(name)
        self.root = self.d.screen().root

    @classmethod
    def connect(cls, name):
        from Xlib.error import DisplayError

        try:
            return cls(name)
        except (DisplayError, ConnectionError, OSError):
            return None

    def close(self):
        try:
            self.d.close()
        except Exception:
            pass

    def atom(self, name):
        return self.d.intern_atom(name)

    def prop(self, window, name):
        """The property's (type name, value) or None; value is bytes for
        8-bit properties, a list of numbers otherwise."""
        from Xlib.error import XError

        try:
            p = window.get_full_property(self.atom(name), 0)
        except XError:
            return None
        if p is None:
            return None
        value = p.value if p.format != 8 else (p.value if isinstance(p.value, bytes) else p.value.encode("latin-1"))
        return self.d.get_atom_name(p.property_type), value

    def atom_names(self, values):
        return [self.d.get_atom_name(v) for v in values]

    def wm_named(self):
        return self.prop(self.root, "_NET_SUPPORTING_WM_CHECK") is not None

    def client_list(self):
        """The windows the window manager manages, as it lists them on the root."""
        listed = self.prop(self.root, "_NET_CLIENT_LIST")
        return list(listed[1]) if listed else []

    def await_change(self, window, mask, predicate, seconds, start=None):
        """The predicate's first true value, given the list of the events of
        the mask that reached the window so far: judged at once and after each
        of them, and each second too for what no event shows (a process that
        ended); None once the time is up. start, if given, runs once the
        events are selected, so that none of those it causes is missed."""
        import select

        from Xlib import X

        window.change_attributes(event_mask=mask)
        self.d.sync()
        if start:
            start()
        until = time.monotonic() + seconds
        events = []
        try:
            while True:
                value = predicate(events)
                if value:
                    return value
                left = until - time.monotonic()
                if left <= 0:
                    return None
                # Events that came in with a reply are queued already.
                if not self.d.pending_events():
                    select.select([self.d.fileno()], [], [], min(left, 1))
                while self.d.pending_events():
                    events.append(self.d.next_event())
        finally:
            window.change_attributes(event_mask=X.NoEventMask)
            self.d.sync()

    def await_root_change(self, predicate, seconds):
        """The predicate's first true value, judged at once and again after
        each change of the root's properties (where the window manager lists
        its windows and sets the work area), or None once the time is up."""
        from Xlib import X

        return self.await_change(self.root, X.PropertyChangeMask, lambda _: predicate(), seconds)

    def discard(self, window):
        """Destroys a window without handing its number back to python-xlib,
        which gives a freed number to the next window it makes: a window
        manager still behind on the first window's events would take them
        for the new one's (a dock's map then undone by a probe's destroy)."""
        from Xlib.protocol import request

        request.DestroyWindow(display=self.d.display, window=window.id)
        self.d.sync()

    def probe_framed(self, seconds, alive):
        """True once the window manager has managed a probe window and then
        let it go again: it is past its start and keeps up with what it is
        sent. A window mapped while openbox is still starting may never be
        managed, so each probe gets a while (longer each time) and then a
        successor."""
        from Xlib import X

        until = time.monotonic() + seconds
        wait = 2
        while alive() and time.monotonic() < until:
            probe = self.root.create_window(0, 0, 10, 10, 0, X.CopyFromParent)
            probe.set_wm_name("tarvik probe")
            probe.map()
            self.d.sync()
            managed = self.await_root_change(lambda: not alive() or probe.id in self.client_list(),
                                             min(wait, max(0.1, until - time.monotonic())))
            self.discard(probe)
            if managed and alive():
                return bool(self.await_root_change(lambda: not alive() or probe.id not in self.client_list(),
                                                   max(0.1, until - time.monotonic()))) and alive()
            print(f"# the window manager framed no probe window within {wait} s; mapping another", flush=True)
            wait = min(2 * wait, 10)
        return False

    def windows_titled(self, title):
        """Every window of the tree (two levels: frames and their clients)
        whose _NET_WM_NAME is the title."""
        def titled(w):
            name = self.prop(w, "_NET_WM_NAME")
            return name and name[1].decode("utf-8", "replace") == title

        return self.windows_where(titled)

    def windows_of_class(self, instance):
        """Every window of the tree whose WM_CLASS names that instance."""
        def of_class(w):
            names = self.prop(w, "WM_CLASS")
            return names and names[1].split(b"\0")[0].decode("utf-8", "replace") == instance

        return self.windows_where(of_class)

    def windows_where(self, chosen):
        """Every window of the tree (two levels: frames and their clients) the
        predicate chooses."""
        from Xlib.error import XError

        found = []
        try:
            frames = self.root.query_tree().children
        except XError:
            return found
        # kwin puts a wrapper between its frame and the client, a level deeper:
        # the clients a window manager manages are listed on the root too.
        managed = self.prop(self.root, "_NET_CLIENT_LIST")
        managed = [self.d.create_resource_object("window", w) for w in managed[1]] if managed else []
        for frame in frames + managed:
            try:
                candidates = [frame] + list(frame.query_tree().children)
            except XError:
                continue
            for w in candidates:
                if w not in found and chosen(w):
                    found.append(w)
        # mutter 44 and later draw each frame in a client of their own, titled
        # as the window it frames: the innermost window so titled is the one.
        framing = set()
        for w in found:
            try:
                framing.add(w.query_tree().parent)
            except XError:
                pass
        return [w for w in found if w not in framing]

    def shown_window(self, title):
        """The first mapped window so titled, or None."""
        return next((w for w in self.windows_titled(title) if self.viewable(w)), None)

    def framed(self, window):
        """Whether the window manager has framed the window (and said how)."""
        return self.prop(window, "_NET_FRAME_EXTENTS") is not None

    def settled(self, box, unlike=None, seconds=SETTLE_SECONDS):
        """The picture of the box of the screen once two grabs a moment apart
        agree, show more than a blank fill, and differ from the picture
        given: a repaint asked for is then complete. None if the time runs out."""
        last = None
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            shot = self.grab(self.root, box)
            if (last is not None and shot.tobytes() == last.tobytes() and len(shot.getcolors(1 << 20) or []) > 16
                    and (unlike is None or shot.tobytes() != unlike.tobytes())):
                return shot
            last = shot
            time.sleep(SETTLE_GAP_SECONDS)
        return None

    def viewable(self, window):
        from Xlib import X
        from Xlib.error import XError

        try:
            return window.get_attributes().map_state == X.IsViewable
        except XError:
            return False

    def geometry(self, window):
        """The client's origin on the root and its size."""
        g = window.get_geometry()
        t = window.translate_coords(self.root, 0, 0)
        return -t.x, -t.y, g.width, g.height

    def grab(self, window, box):
        """An RGB picture of the box (x, y, w, h) of the window."""
        from PIL import Image
        from Xlib import X

        x, y, w, h = box
        raw = window.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (w, h), raw.data, "raw", "BGRX")

    def grab_screen(self):
        g = self.root.get_geometry()
        return self.grab(self.root, (0, 0, g.width, g.height))

    def move(self, x, y):
        from Xlib import X
        from Xlib.ext import xtest

        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def click(self, x, y, times=1):
        """Moves the pointer there and clicks it as often as asked, as a hand
        does: each press and release reaches the program where the pointer
        was aimed, before any move that follows. The X server spaces the
        presses and releases itself (XTest's delays), so a double click stays
        within the double-click time however late the harness gets the
        processor on a busy machine."""
        from Xlib import X
        from Xlib.ext import xtest

        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        for i in range(times):
            xtest.fake_input(self.d, X.ButtonPress, 1, time=BETWEEN_CLICKS_MS if i else HOVER_MS)
            xtest.fake_input(self.d, X.ButtonRelease, 1, time=HOLD_MS)
        self.await_pointer_free()

    def await_pointer_free(self, seconds=POINTER_FREE_SECONDS):
        """Returns once no client holds the pointer grabbed or frozen, when
        every button event sent before has been handed to its window. A window
        manager that grabs the button to raise the window it is pressed on
        (openbox) freezes the pointer until it lets the press through; the
        server meanwhile queues the release and takes the next move, and the
        release, handled later, lands where the pointer went. The harness's
        own grab is taken on the window the pointer is in, which sends no
        window an enter or leave, and let go at once."""
        from Xlib import X
        from Xlib.error import XError

        until = time.monotonic() + seconds
        while True:
            window = self.root
            try:
                while (child := window.query_pointer().child) != X.NONE:
                    window = child
                status = window.grab_pointer(False, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE,
                                             X.CurrentTime)
            except XError:
                status = None  # the window went between the two requests: ask again
            if status == X.GrabSuccess:
                self.d.ungrab_pointer(X.CurrentTime)
                self.d.sync()
                return
            if time.monotonic() >= until:
                held = {X.AlreadyGrabbed: "grabbed", X.GrabFrozen: "frozen"}.get(status, "unavailable")
                raise StepFailed("pointer", f"another client kept the pointer {held} for {seconds} s after a click")
            # Asked again soon, not at once: a busy server is not kept busier.
            time.sleep(POINTER_FREE_INTERVAL)

    def key(self, keys):
        """Presses a key, or keys held together written as "Insert+KP_Home",
        each by its keysym name, and lets them go in turn. The X server
        spaces them itself, as it does a click's: a harness late on a busy
        machine would otherwise hold a key past the autorepeat delay, and the
        program would get it twice."""
        from Xlib import X, XK
        from Xlib.ext import xtest

        codes = []
        for name in keys.split("+"):
            code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
            if not code:
                raise ValueError(f"the display has no key {name!r}")
            codes.append(code)
        for kind, order in ((X.KeyPress, codes), (X.KeyRelease, reversed(codes))):
            for code in order:
                xtest.fake_input(self.d, kind, code, time=HOLD_MS)
        self.d.sync()

    def resize(self, window, w, h):
        window.configure(width=w, height=h)
        self.d.sync()

    def ask_to_close(self, window):
        """What a window manager's close button does: WM_DELETE_WINDOW."""
        from Xlib import X
        from Xlib.protocol import event

        message = event.ClientMessage(window=window, client_type=self.atom("WM_PROTOCOLS"),
                                      data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.d.sync()


# ---- the command line -------------------------------------------------------

SETUP_FAILED = 125  # the session itself could not be set up, as env and timeout say it


def screen_size(text):
    w, _, h = text.partition("x")
    if not (w.isdigit() and h.isdigit()):
        raise argparse.ArgumentTypeError(f"{text} is not WIDTHxHEIGHT")
    return int(w), int(h)


def session_command(args):
    """Runs COMMAND in a session of its own (or serves one until its input
    ends) and tears it all down after; the command's exit status."""
    session = Session("session")
    command = None

    def ended(number, _frame):
        if command and command.poll() is None:
            command.send_signal(number)  # it ends, then so does the session
        else:
            raise SystemExit(128 + number)

    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, ended)
    try:
        session.start_xvfb(args.screen)
        # openbox before the bus, as the harness's desktop starts them.
        if args.wm == "openbox":
            session.start_openbox()
        if args.bus or args.a11y:
            session.start_bus()
        if args.a11y:
            session.start_a11y_bus()
        given = {"DISPLAY": session.display, "DBUS_SESSION_BUS_ADDRESS": session.bus}
        if args.home:
            given.update(session.homes)
        given = {name: value for name, value in given.items() if value}
        if not args.command:
            print("\n".join(f"{name}={value}" for name, value in given.items()), flush=True)
            sys.stdin.read()
            return 0
        # TARVIK_DESKTOP: the session's directory, for the command's logs;
        # removed with the session.
        env = dict(os.environ, TARVIK_DESKTOP=session.dir, **given)
        # A desktop of its own: the caller's compositor is not part of it.
        env.pop("WAYLAND_DISPLAY", None)
        # The command shares the caller's terminal: Ctrl-C reaches it and
        # this alike, and this waits for it to end before tearing down.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        try:
            command = subprocess.Popen(args.command, env=env, preexec_fn=end_with_parent)
        except OSError as error:
            print(f"desktop session: cannot run {args.command[0]}: {error.strerror}", file=sys.stderr)
            return SETUP_FAILED
        status = command.wait()
        return status if status >= 0 else 128 - status
    except StepFailed as failure:
        print(f"desktop session: {failure}", file=sys.stderr)
        return SETUP_FAILED
    finally:
        session.close()


def window_command(args):
    """Prints the id of the first mapped window of that name once it is as
    asked (framed, settled); fails with a line saying why not."""
    x = XClient.connect(os.environ.get("DISPLAY", ""))
    if not x:
        print(f"desktop wait-window: cannot open the display {os.environ.get('DISPLAY', '(none)')}", file=sys.stderr)
        return 1
    find = x.windows_of_class if args.by_class else x.windows_titled
    name = args.name or program_title()
    if not name:
        return 1

    def ready():
        if args.pid and process_gone(args.pid):
            return "gone"
        window = next((w for w in find(name) if x.viewable(w)), None)
        return window if window and (not args.framed or x.framed(window)) else None

    window = poll(ready, args.seconds)
    if window == "gone" or not window:
        what = "the process ended" if window == "gone" else f"{args.seconds} s passed"
        print(f"desktop wait-window: {what} before a window named {name!r} was shown"
              f"{' and framed' if args.framed else ''}", file=sys.stderr)
        return 1
    if args.settled:
        # Off the window, the pointer cannot leave a hover mark.
        x.move(0, 0)
        left, top, w, h = x.geometry(window)
        if not x.settled((left, top, w, h)):
            print(f"desktop wait-window: the window was still changing after {SETTLE_SECONDS} s", file=sys.stderr)
            return 1
    print(window.id)
    return 0


def process_gone(pid):
    """Whether the process has ended: gone, or a zombie its parent has not
    waited for yet (which signals still find)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (OSError, IndexError):
        return True


def gone_command(args):
    if poll(lambda: process_gone(args.pid), args.seconds):
        return 0
    print(f"desktop wait-gone: process {args.pid} was still running after {args.seconds} s", file=sys.stderr)
    return 1


def program_title():
    """The program's title, from its build's layout; None, said why, where there is none."""
    try:
        return layout.get().title
    except layout.LayoutMissing as e:
        print(f"desktop: {e}", file=sys.stderr)
        return None


def close_command(args):
    title = args.title or program_title()
    if not title:
        return 1
    x = XClient.connect(os.environ.get("DISPLAY", ""))
    window = x and x.shown_window(title)
    if not window:
        print(f"desktop close-window: no window titled {title!r} is shown", file=sys.stderr)
        return 1
    x.ask_to_close(window)
    return 0


def main(argv):
    parser = argparse.ArgumentParser(prog="desktop.py", description="A desktop session of its own, and its windows.")
    commands = parser.add_subparsers(dest="what", required=True)
    p = commands.add_parser("session", help="run COMMAND in a desktop session of its own")
    p.add_argument("--screen", type=screen_size, default=SCREEN,
                   help="the screen's size (default %dx%d)" % SCREEN)
    p.add_argument("--wm", choices=["openbox"], help="start this window manager, ready once it manages windows")
    p.add_argument("--bus", action="store_true", help="a session bus of its own")
    p.add_argument("--a11y", action="store_true", help="the accessibility bus too (and so the session bus)")
    p.add_argument("--home", action="store_true", help="give COMMAND the session's private home and XDG directories")
    p.add_argument("command", nargs=argparse.REMAINDER, help="-- COMMAND [ARG]...")
    p.set_defaults(run=session_command)
    p = commands.add_parser("wait-window", help="print a mapped window's id once it is there")
    p.add_argument("--class", dest="by_class", action="store_true", help="NAME is a WM_CLASS instance, not a title")
    p.add_argument("--framed", action="store_true", help="once the window manager has framed it")
    p.add_argument("--settled", action="store_true", help="once its picture has stopped changing")
    p.add_argument("--pid", type=int, help="give up once this process has ended")
    p.add_argument("--seconds", type=float, default=START_SECONDS)
    p.add_argument("name", nargs="?")
    p.set_defaults(run=window_command)
    p = commands.add_parser("wait-gone", help="wait until a process has ended")
    p.add_argument("pid", type=int)
    p.add_argument("--seconds", type=float, default=START_SECONDS)
    p.set_defaults(run=gone_command)
    p = commands.add_parser("close-window", help="send WM_DELETE_WINDOW to the window so titled")
    p.add_argument("title", nargs="?")
    p.set_defaults(run=close_command)
    args = parser.parse_args(argv)
    if args.what == "session" and args.command[:1] == ["--"]:
        args.command = args.command[1:]
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
