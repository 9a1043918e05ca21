"""What the harnesses that play the program on a desktop of their own share:
a private session (an X server with openbox, a
home and a session bus of its own), the X client that finds, measures and
plays the window, and stopping what they started. Needs Debian's
python3-xlib and python3-pil only."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

# The only variables a session inherits: any other (the caller's desktop,
# theme, locale, scale, display, bus) would let the caller's desktop in.
KEPT_VARIABLES = ("PATH", "TMPDIR", "LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
START_SECONDS = 30
STOP_SECONDS = 10
# openbox's first start on a fresh machine is slow: it names itself long
# before it frames anything.
WM_NAMED_SECONDS = 60
WM_FRAMES_SECONDS = 90
# A click as a hand makes one: the pointer rests on the spot before the press,
# the button is held a moment, and a double click's second press follows soon
# after the first release (milliseconds).
HOVER_MS = 50
HOLD_MS = 12
BETWEEN_CLICKS_MS = 80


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


def stop(proc):
    """Ends a process still running: politely, then for good."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(STOP_SECONDS)
    except subprocess.TimeoutExpired:
        # One that ignores the polite signal would hang the harness.
        proc.kill()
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
        with open(self.log(logname), "ab") as out:
            proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                    env=env, cwd=self.dir, preexec_fn=end_with_parent, **kw)
        self.procs.append(proc)
        return proc

    def start_x_desktop(self, screen):
        """Xvfb with openbox on it, then the session bus: what a desktop gives."""
        self.start_xvfb(screen)
        self.start_openbox()
        self.start_bus()
        return self

    def start_xvfb(self, screen):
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
        self.start_window_manager("openbox", ["openbox", "--sm-disable"])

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
                if w in found:
                    continue
                name = self.prop(w, "_NET_WM_NAME")
                if name and name[1].decode("utf-8", "replace") == title:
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
        """Moves the pointer there and clicks it as often as asked. The X
        server spaces the presses and releases itself (XTest's delays), so a
        double click stays within the double-click time however late the
        harness gets the processor on a busy machine."""
        from Xlib import X
        from Xlib.ext import xtest

        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        for i in range(times):
            xtest.fake_input(self.d, X.ButtonPress, 1, time=BETWEEN_CLICKS_MS if i else HOVER_MS)
            xtest.fake_input(self.d, X.ButtonRelease, 1, time=HOLD_MS)
        self.d.sync()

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
