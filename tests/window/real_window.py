#!/usr/bin/python3
"""Plays the program in a real window on each desktop of SETUPS, with the real
pointer where the display server takes one, and judges it by what reaches the
screen: placement, fixed size, title, the pupil's clicks, and the contrast of
every text.

A desktop is made of parts: where the window shows (a display), how the
program is started (a launcher) and its colours (a palette), each with what it
starts, what it gives the program and what a check can do there. The checks
are named functions that return findings, each run where what it needs is
offered; the pupil's clicks are the steps of scenario.py.

Usage: real_window.py --list          the rows, for CMake
       real_window.py ROW PROGRAM     one row; prints ok / not ok lines
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import time
from dataclasses import dataclass

import desktop
import layout
import scenario
from desktop import StepFailed, XClient, poll, stop, tail
from scenario import BLACK, WHITE, cell_box, cells_of, hexcolour, is_red, part

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCE_SHOT = os.path.join(ROOT, "docs", "screenshot.png")
DESKTOP_ENTRY = os.path.join(ROOT, "resources", "org.tarvik.Tarvik.desktop")
OWL_ICONS = os.path.join(ROOT, "resources", "icons")
# Qt hands the icon over through a premultiplied pixmap, which rounds the
# colours of half-transparent pixels.
ICON_SLACK = 3
# Adwaita's dark window colour, as the gtk3 platform theme hands it Qt.
DARK_WINDOW = (0x32, 0x32, 0x32)
# The default palette keeps its pixels, whose button-grey expression cards
# stand 1.15 : 1 from the white blanks (Windows' 1.14 : 1); no palette may
# bring them closer: the program's least contrast from the blanks.
REFERENCE_CARD_PAIRS = {("expression cards", "blank cards")}
# How long the program may take to show what a step or a start asks for.
STEP_SECONDS = 10
START_SECONDS = 30
# How long a window manager and the program may take to answer a resize
# request before the size they leave is judged.
RESIZE_SECONDS = 10
# A window manager may draw a window's way back from the task bar frame by
# frame, which a loaded machine stretches well past the animation's own time.
RESTORE_SECONDS = 30
# A fractional scale rounds the window's size twice, in Qt's pixels and in the device's.
FIT_SLACK = 1
# What ctest counts as skipped (SKIP_RETURN_CODE in CMakeLists.txt).
SKIPPED = 77


# ---- displays: where the window shows


@dataclass(frozen=True)
class Xvfb:
    """Xvfb with an X window manager as its desktop starts it, and a panel
    along the screen's bottom that reserves its height (taskbar px). Its
    screen may be turned to other sizes under the running program (changes,
    each no larger than the screen it starts at: Xvfb's most), or have no
    output active when the program starts (dark), until the check turns it on."""
    wm: str = "openbox"
    screen: tuple = desktop.SCREEN
    taskbar: int = 0
    changes: tuple = ()
    dark: bool = False
    # What a check can do here: click with the real pointer, read the
    # screen's pixels, and judge the frame the window manager puts round the
    # window and where it places it.
    pointer = True
    pixels = True
    frames = True
    protocol = False

    @property
    def name(self):
        return self.wm

    def start(self, session):
        session.start_xvfb(self.screen)
        if self.wm == "openbox":
            session.start_openbox()
        else:
            # kwin and mutter read their settings over the session bus.
            session.start_bus()
            session.start_window_manager(self.wm, X_WINDOW_MANAGERS[self.wm])
        if self.taskbar:
            start_taskbar(session, self.wm, self.screen, self.taskbar)
        if self.dark:
            turn_screen(session, None, self.screen)

    @property
    def screen_changes(self):
        return bool(self.changes) or self.dark

    def unavailable(self):
        """Why this window manager cannot manage X11 windows at all, or None."""
        option = X11_OPTION.get(self.wm)
        if not option:
            return None
        argv = X_WINDOW_MANAGERS[self.wm]
        try:
            offered = subprocess.run([argv[0], "--help"], capture_output=True, text=True, timeout=30).stdout
            version = subprocess.run([argv[0], "--version"], capture_output=True, text=True, timeout=30).stdout
        except (OSError, subprocess.TimeoutExpired):
            return None  # a missing or hanging window manager fails the row as it starts
        if re.search(rf"^\s*{re.escape(option)}(?![\w-])", offered, re.MULTILINE):
            return None
        name = version.strip().splitlines()[0] if version.strip() else argv[0]
        return (f"{name} cannot run as an X11 window manager: it runs only as a Wayland compositor "
                f"(its --help offers no {option})")

    def platform_hint(self):
        return ""


# The window managers an Xvfb display may start, each as its desktop starts it
# (openbox: desktop.Session.start_openbox).
X_WINDOW_MANAGERS = {
    "openbox": desktop.OPENBOX,
    "xfwm4": ["xfwm4", "--replace"],
    "kwin_x11": ["kwin_x11", "--replace"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
}
# The option that makes a window manager run on an X server; a release that
# dropped X11 altogether (mutter from GNOME 49 on) no longer offers it, and the
# row is skipped there: nothing of the program is judged.
X11_OPTION = {"mutter": "--x11"}


def start_taskbar(session, wm, screen, height):
    """A dock along the screen's bottom that reserves its height, as a
    desktop's taskbar does: the window manager leaves it out of
    _NET_WORKAREA, which Qt and Wine take for the available area."""
    from Xlib import X

    x, (w, h) = session.x, screen
    root_screen = x.d.screen()
    dock = x.root.create_window(0, h - height, w, height, 0, root_screen.root_depth, X.InputOutput,
                                X.CopyFromParent, background_pixel=root_screen.black_pixel)
    dock.change_property(x.atom("_NET_WM_WINDOW_TYPE"), x.atom("ATOM"), 32, [x.atom("_NET_WM_WINDOW_TYPE_DOCK")])
    dock.change_property(x.atom("_NET_WM_STRUT"), x.atom("CARDINAL"), 32, [0, 0, 0, height])
    dock.change_property(x.atom("_NET_WM_STRUT_PARTIAL"), x.atom("CARDINAL"), 32,
                         [0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, w - 1])
    dock.map()
    x.d.sync()

    # The window manager reserves the strut when it manages the dock, and
    # then sets the work area that Qt and Wine read.
    def reserved():
        work = x.prop(x.root, "_NET_WORKAREA")
        return dock.id in x.client_list() and work and list(work[1][:4]) == [0, 0, w, h - height]

    if not x.await_root_change(reserved, desktop.START_SECONDS):
        managed = "manages the dock" if dock.id in x.client_list() else "never managed the dock"
        raise StepFailed("taskbar", f"{wm} {managed} and did not reserve its {height} px within "
                                    f"{desktop.START_SECONDS} s: _NET_WORKAREA is {x.prop(x.root, '_NET_WORKAREA')}")


def turn_screen(session, size, screen):
    """The output of the session's Xvfb at this size, as a laptop's resolution
    is changed or its lid opened (None: no output active, the screen's frame
    buffer kept at screen), through RandR as xrandr sets it."""
    def xrandr(*args):
        done = subprocess.run(["xrandr", "-display", session.display, *args], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True)
        return done.returncode, (done.stdout + done.stderr).strip()

    code, listed = xrandr()
    output = re.search(r"^(\S+) connected", listed, re.MULTILINE)
    if code != 0 or not output:
        raise StepFailed("screen change", f"xrandr found no output: {listed[-500:]}")
    if size is None:
        args = ["--output", output.group(1), "--off", "--fb", "%dx%d" % screen]
    else:
        mode = "%dx%d" % size
        if not re.search(rf"^\s+{mode}\s", listed, re.MULTILINE):
            # Xvfb takes any mode it is given.
            xrandr("--newmode", mode, "0", str(size[0]), "0", "0", "0", str(size[1]), "0", "0", "0")
            xrandr("--addmode", output.group(1), mode)
        args = ["--output", output.group(1), "--mode", mode, "--fb", mode]
    code, said = xrandr(*args)
    if code != 0:
        raise StepFailed("screen change", f"xrandr {' '.join(args)} failed: {said[-500:]}")


@dataclass(frozen=True)
class Weston:
    """weston's headless compositor: with xwayland, a Wayland session that
    offers X too (pixels, but no pointer: a seatless headless weston takes
    none); without, Wayland alone, where the protocol the program speaks is
    all there is to read (weston's headless screenshooter hangs)."""
    xwayland: bool = False
    screen: tuple = desktop.SCREEN
    pointer = False
    frames = False

    @property
    def name(self):
        return "xwayland" if self.xwayland else "wayland"

    screen_changes = False

    @property
    def pixels(self):
        return self.xwayland

    @property
    def protocol(self):
        return not self.xwayland

    def unavailable(self):
        return None

    def platform_hint(self):
        if self.xwayland:
            return " (with WAYLAND_DISPLAY set too, Qt may have chosen Wayland instead of X)"
        return ""

    def start(self, session):
        w, h = self.screen
        ini = session.log("weston.ini")
        with open(ini, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n")
        session.wayland = f"wayland-tarvik-{os.getpid()}"
        argv = ["weston", "--backend=headless-backend.so", f"--width={w}", f"--height={h}",
                f"--socket={session.wayland}", f"--config={ini}", f"--log={session.log('weston.log')}"]
        if self.xwayland:
            argv.append("--xwayland")
        proc = session.spawn(argv, "weston.out", session.base_env())
        socket = os.path.join(session.homes["XDG_RUNTIME_DIR"], session.wayland)
        if not poll(lambda: os.path.exists(socket) or proc.poll() is not None, 30) or proc.poll() is not None:
            raise StepFailed("Wayland compositor", f"weston made no socket within 30 s: "
                                                   f"{tail(session.log('weston.log'))} {tail(session.log('weston.out'))}")
        if not self.xwayland:
            return

        def listening():
            try:
                with open(session.log("weston.log"), encoding="utf-8", errors="replace") as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
            except OSError:
                return None
            return m and m.group(1)

        session.display = poll(listening, 30)
        if not session.display:
            raise StepFailed("XWayland", f"weston offered no X display within 30 s: {tail(session.log('weston.log'))}")
        # The first client starts Xwayland itself.
        session.x = poll(lambda: XClient.connect(session.display), 30, 0.5)
        if not session.x:
            raise StepFailed("XWayland", f"Xwayland on {session.display} took no connection within 30 s: "
                                         f"{tail(session.log('weston.log'))}")


# ---- launchers: how the program is started


@dataclass(frozen=True)
class Native:
    """The Linux program: the build's, or the installed one (install fixture)."""
    installed: bool = False
    wine = False
    # Told its real frame, the window lays itself out again to fit; it sets
    # WM_CLASS and the owl's icon from the desktop entry's names.
    refits = True
    tied_to_desktop_entry = True

    @property
    def kind(self):
        return "installed" if self.installed else "build"

    def start(self, session, setup):
        pass

    def argv(self, session, program):
        return [program]

    def env(self, session, setup):
        return {"QT_SCALE_FACTOR": f"{setup.scale:g}"} if setup.scale != 1 else {}

    def frame_offset(self, session, at):
        """The window manager frames the window where the program asks: nothing to allow for."""
        return None

    def stop(self, session):
        pass


# The Windows edition: Debian's 64-bit Wine, found by the helper that makes a
# prefix with the fonts a Windows machine has.
WINE_RUN = os.path.join(ROOT, "tests", "windows", "wine-run")
WINE_ENV = {"WINEDEBUG": "-all", "WINEARCH": "win64", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
# Wine puts the Windows frame it is given onto openbox's own frame, each Wine
# its own way: the program's frame is expected where this Wine frames a plain
# Win32 window asked for the same place (plain-window.exe). Qt 6.4's frame
# lies a little left of the plain window's: 2 px under Wine 8, 4 px under
# Wine 10 (whose window rectangle for Qt's is at 126 when 130 is asked for).
WINE_FRAME_SLACK = 4
PLAIN_WINDOW_CLIENT = (400, 300)
# Windows' screen scale is the DPI of the prefix, 96 at 100 %. (Windows'
# title bar grows with it, openbox's does not; the plain window's frame sits
# as much lower as the program's.)
WINDOWS_BASE_DPI = 96


@dataclass(frozen=True)
class Wine:
    """The Windows edition's tarvik.exe run by Wine: the portable folder in a
    fresh prefix of the session's, or the MSI's install in the prefix it was
    installed into (WINEPREFIX)."""
    installed: bool = False
    wine = True
    # Wine's frame lies inside the one the window manager tells, and Wine
    # gives a Windows program a class and an icon of its own.
    refits = False
    tied_to_desktop_entry = False

    @property
    def kind(self):
        return "wine-installed" if self.installed else "wine-build"

    def start(self, session, setup):
        where = subprocess.run([WINE_RUN, "where"], stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if where.returncode != 0:
            raise StepFailed("Wine", where.stderr.strip())
        session.wine64, session.wineserver = where.stdout.splitlines()[:2]
        session.wine_env = dict(WINE_ENV)
        if self.installed:
            if not os.environ.get("WINEPREFIX"):
                raise StepFailed("Wine", "the installed program's row needs WINEPREFIX, the prefix it is in")
            session.wine_env["WINEPREFIX"] = os.environ["WINEPREFIX"]
            return
        session.wine_env["WINEPREFIX"] = os.path.join(session.dir, "wine-prefix")
        colours = PALETTES[setup.palette].wine_colours
        argv = [WINE_RUN, "init", session.wine_env["WINEPREFIX"]] + (["--colours", colours] if colours else [])
        made = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              env=session.base_env())
        if made.returncode != 0:
            raise StepFailed("Wine", f"no Wine prefix: {made.stdout.decode('utf-8', 'replace').strip()}")
        if setup.scale != 1:
            self.set_dpi(session, int(round(WINDOWS_BASE_DPI * setup.scale)))

    def set_dpi(self, session, dpi):
        """The screen scale as Windows' display settings set it."""
        env = dict(session.base_env(), **session.wine_env, DISPLAY=session.display)
        for command in ([session.wine64, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                         "REG_DWORD", "/d", str(dpi), "/f"], [session.wineserver, "-w"]):
            done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, env=env)
            if done.returncode != 0:
                raise StepFailed("Wine", f"could not set {dpi} DPI in the prefix: "
                                         f"{done.stdout.decode('utf-8', 'replace').strip()[-500:]}")

    def argv(self, session, program):
        return [session.wine64, program]

    def env(self, session, setup):
        return dict(session.wine_env)

    def frame_offset(self, session, at):
        """How far from the place it asks for this Wine and openbox frame a
        plain Win32 window of the program's styles (plain-window.exe, named
        by TARVIK_PLAIN_WINDOW), the slack the program's frame has from it,
        and the words for it: Wine 8 frames it where it asks, Wine 10 a little off (at (128,
        71) for (130, 60)). Asked for the place the program asks for first,
        small: clear of the screen's edges, which openbox keeps a frame inside."""
        plain = os.environ.get("TARVIK_PLAIN_WINDOW")
        if not plain or not os.path.isfile(plain):
            raise StepFailed("Wine", "the Wine rows need TARVIK_PLAIN_WINDOW, the path of plain-window.exe "
                                     "(ctest sets it)")
        env = dict(session.env(), **session.wine_env)
        proc = session.spawn([session.wine64, plain] + [str(n) for n in at + PLAIN_WINDOW_CLIENT],
                             "plain-window.log", env)
        try:
            window = poll(lambda: proc.poll() is not None or session.x.shown_window("plain window"), 30)
            if proc.poll() is not None or not window:
                raise StepFailed("Wine", f"no plain Win32 window appeared within 30 s: "
                                         f"{tail(session.log('plain-window.log'))}")
            extents = poll(lambda: session.x.prop(window, "_NET_FRAME_EXTENTS"), 20)
            if not extents:
                raise StepFailed("framing", "openbox did not frame the plain Win32 window within 20 s")
            ox, oy, _, _ = session.x.geometry(window)
            el, _, et, _ = extents[1]
            return (ox - el - at[0], oy - et - at[1], WINE_FRAME_SLACK,
                    "where this Wine frames a plain Win32 window asked for there")
        finally:
            stop(proc)

    def stop(self, session):
        if getattr(session, "wine_env", None):
            subprocess.run([session.wineserver, "-k"], env=dict(session.base_env(), **session.wine_env),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ---- palettes: the program's colours


@dataclass(frozen=True)
class Palette:
    env: dict  # what the palette sets in the program's environment
    window: tuple = WHITE  # the window's colour: its background, blanks, counters and help
    # The least contrast of every text, by the program's name for it: under a
    # dark palette that pairs its own text and window at 7 : 1 or more, every
    # text of the window reaches that too ("highText").
    least_text: str = "text"
    wine_colours: str = None  # the colour scheme of the Wine prefix (wine-run init --colours)
    qt6ct: object = None  # qt6ct's colour scheme: a file of qt6ct's own, or what makes the lines of the harness's

    def start(self, session):
        """qt6ct reads its settings from the session's private config home."""
        if not self.qt6ct:
            return
        conf = os.path.join(session.homes["XDG_CONFIG_HOME"], "qt6ct")
        os.makedirs(conf, exist_ok=True)
        scheme = self.qt6ct
        if callable(scheme):
            scheme = os.path.join(conf, "colors.conf")
            with open(scheme, "w") as f:
                f.write(f"[ColorScheme]\n{self.qt6ct()}\n")
        with open(os.path.join(conf, "qt6ct.conf"), "w") as f:
            f.write(QT6CT_CONF.format(scheme=scheme))


QT6CT_CONF = """[Appearance]
color_scheme_path={scheme}
custom_palette=true
style=Fusion
"""
# A dark high-contrast scheme for qt6ct, as Windows' High Contrast Black: each
# of Qt's colour roles in the order of qt6ct's files, by the Windows system
# colour it takes.
QT6CT_ROLES = ("WindowText", "ButtonFace", "ButtonHilight", "ButtonShadow", "ButtonShadow", "ButtonShadow",
               "WindowText", "ButtonHilight", "ButtonText", "Window", "ButtonFace", "ButtonDkShadow", "Hilight",
               "HilightText", "HotTrackingColor", "HotTrackingColor", "Window", "WindowText", "InfoWindow",
               "InfoText", "GrayText")


def qt6ct_high_contrast():
    colours = layout.get().system("high-contrast-black")
    line = ", ".join("#ff%02x%02x%02x" % colours[role] for role in QT6CT_ROLES)
    return "\n".join(f"{group}_colors={line}" for group in ("active", "disabled", "inactive"))


PALETTES = {
    "light": Palette({}),
    "gtk-dark": Palette({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}, DARK_WINDOW, "highText"),
    "qt6ct-darker": Palette({"QT_QPA_PLATFORMTHEME": "qt6ct"}, (0x22, 0x20, 0x20), "highText",
                            qt6ct="/usr/share/qt6ct/colors/darker.conf"),
    "high-contrast": Palette({"QT_STYLE_OVERRIDE": "Adwaita-HighContrast"}),
    "qt6ct-high-contrast": Palette({"QT_QPA_PLATFORMTHEME": "qt6ct"}, BLACK, "highText", qt6ct=qt6ct_high_contrast),
    "high-contrast-black": Palette({}, BLACK, "highText", wine_colours="high-contrast-black"),
}


# Windows 10's button face (the prefix's too) is a step lighter than the
# default palette's: Windows' own scheme is the reference there.
def windows_button_face():
    return layout.get().system("windows-10")["ButtonFace"]


# ---- the desktops


@dataclass(frozen=True)
class Setup:
    row: str
    test: str  # the ctest name
    catches: str
    display: object = Xvfb()
    launcher: object = Native()
    palette: str = "light"  # a key of PALETTES
    scale: float = 1.0  # QT_SCALE_FACTOR; under Wine, the prefix's DPI (LogPixels) of 96 times it
    locale: str = "C.UTF-8"  # None: no locale variables at all, the C locale
    reference: bool = False  # the start board must match docs/screenshot.png pixel for pixel
    env: tuple = ()  # (name, value) pairs more in the program's environment


INSTALLED, WINE, WINE_INSTALLED = Native(installed=True), Wine(), Wine(installed=True)

# Not every combination: each row catches one fault a school desktop showed.
SETUPS = [
    Setup("light", "RealWindowPlaysTheDrillInTheLightPalette",
          "the reference desktop: every check exact, the pixels of docs/screenshot.png", reference=True),
    Setup("installed", "InstalledProgramPlaysTheDrillInARealWindow",
          "the installed program finds its resources", launcher=INSTALLED, reference=True),
    Setup("c-locale", "RealWindowPlaysTheDrillInTheCLocale",
          "no UTF-8 locale: the title, WM_NAME and texts still arrive", locale=None, reference=True),
    Setup("gtk-dark", "RealWindowIsDarkInGnomeDark",
          "dark palette through the gtk3 platform theme: the window left white, light text on white", palette="gtk-dark"),
    Setup("qt6ct-darker", "RealWindowIsDarkInQt6ctDarker",
          "dark palette through qt6ct's \"darker\" scheme: the window left white", palette="qt6ct-darker"),
    Setup("high-contrast", "RealWindowKeepsCardsApartInHighContrast",
          "Adwaita-HighContrast: cards alike, dark text on red", palette="high-contrast"),
    Setup("qt6ct-high-contrast", "RealWindowIsBlackInADarkHighContrastScheme",
          "a dark high-contrast scheme through qt6ct: the window left white, texts below 7 : 1 on red cards",
          palette="qt6ct-high-contrast"),
    Setup("screen-1024x768", "RealWindowFitsAScreenOf1024x768",
          "a screen narrower than the window: the side panel cut off", display=Xvfb(screen=(1024, 768))),
    Setup("screen-1024x600", "RealWindowFitsAScreenOf1024x600",
          "a netbook screen: too low and too narrow", display=Xvfb(screen=(1024, 600))),
    Setup("scale-0.9", "RealWindowDrawsCleanlyAtScaleNineTenths",
          "a scale below 1, as a user may set: areas left unpainted, black", scale=0.9),
    Setup("scale-1.5", "RealWindowIsCrispAtScaleOneAndAHalf",
          "fractional scale: card frames stair-stepped at their corners", display=Xvfb(screen=(1920, 1200)), scale=1.5),
    Setup("scale-1.75-1080p", "RealWindowFitsFullHdAt175Percent",
          "1920 x 1080 at 175 %: fractional and too high for the screen", display=Xvfb(screen=(1920, 1080)), scale=1.75),
    Setup("scale-2", "RealWindowPlaysTheSameAtScaleTwo",
          "a high-density screen: everything twice the size", display=Xvfb(screen=(2560, 1600)), scale=2.0),
    Setup("laptop-125", "RealWindowIsWholeOnALaptopAt125Percent",
          "1366 x 768 at 125 % above a taskbar, shrunk to fit: a counter lost its bottom edge",
          display=Xvfb(screen=(1366, 768), taskbar=50), scale=1.25),
    Setup("laptop-150", "RealWindowIsWholeOnALaptopAt150Percent",
          "1366 x 768 at 150 % above a taskbar, shrunk to fit: the help lost its last line",
          display=Xvfb(screen=(1366, 768), taskbar=60), scale=1.5),
    Setup("xfwm4", "RealWindowIsWholeOnANetbookUnderXfwm4",
          "Xfce's window manager at 1024 x 600 above a panel: 5 px borders, minimised on request",
          display=Xvfb("xfwm4", (1024, 600), taskbar=28)),
    Setup("kwin", "RealWindowIsWholeOnANetbookUnderKwin",
          "KDE's window manager at 1024 x 600 above a panel: Breeze's 41 px title bar, and minimise offered",
          display=Xvfb("kwin_x11", (1024, 600), taskbar=44)),
    Setup("mutter", "RealWindowIsWholeOnANetbookUnderMutter",
          "GNOME's window manager at 1024 x 600 above a panel: a 37 px title bar (39 px from mutter 48 on, drawn by a client "
          "of its own that bears the window's title too)",
          display=Xvfb("mutter", (1024, 600), taskbar=32)),
    Setup("screen-turned", "RealWindowFollowsItsScreenTurnedSmallerAndBack",
          "the screen turned 1024 x 600 and back under the running program: the window kept its place and size, "
          "its side panel and bottom row off the screen", display=Xvfb(changes=((1024, 600), desktop.SCREEN))),
    Setup("screen-turned-xfwm4", "RealWindowFollowsItsScreenTurnedSmallerAndBackUnderXfwm4",
          "the same under Xfce's window manager, with its own frame",
          display=Xvfb("xfwm4", changes=((1024, 600), desktop.SCREEN))),
    Setup("no-output", "RealWindowTakesItsSizeOnceAnOutputIsActive",
          "started while no output was active (a laptop's lid shut on a dock): a 10 x 6 window that stayed so",
          display=Xvfb(dark=True)),
    Setup("scales-set-aside", "RealWindowOpensAsIfUnsetWithScalesOutOfRange",
          "QT_SCALE_FACTOR=nan and QT_FONT_DPI=100000: no window at all, or one of 10417 x 6250",
          env=(("QT_SCALE_FACTOR", "nan"), ("QT_FONT_DPI", "100000")), reference=True),
    Setup("xwayland", "RealWindowRunsThroughXWaylandUnderWeston",
          "a Wayland session offering X: the program must choose X", display=Weston(xwayland=True)),
    Setup("wayland", "RealWindowRunsNativelyUnderWestonAlone",
          "Wayland alone: no title bar of Qt's own, fixed in size, quiet, survives", display=Weston()),
    Setup("wine", "WindowsEditionPlaysTheDrillUnderWine",
          "the portable Windows folder: its own libraries and plugins, a frame that holds its size", launcher=WINE),
    Setup("wine-high-contrast-black", "WindowsEditionIsBlackInHighContrastBlack",
          "Windows' High Contrast Black: the window left white, texts below 7 : 1 on red cards and buttons",
          launcher=WINE, palette="high-contrast-black"),
    Setup("wine-installed", "InstalledWindowsEditionPlaysTheDrillUnderWine",
          "the MSI's install in Program Files, in the prefix it was installed into", launcher=WINE_INSTALLED),
    Setup("wine-laptop-125", "WindowsEditionIsWholeOnALaptopAt125Percent",
          "the Windows edition at 120 DPI on 1366 x 768 above a taskbar: a counter lost its bottom edge",
          display=Xvfb(screen=(1366, 768), taskbar=50), launcher=WINE, scale=1.25),
    Setup("wine-laptop-150", "WindowsEditionIsWholeOnALaptopAt150Percent",
          "the Windows edition at 144 DPI on 1366 x 768 above a taskbar: the help lost its last line",
          display=Xvfb(screen=(1366, 768), taskbar=60), launcher=WINE, scale=1.5),
]


class Session(desktop.Session):
    """A private desktop of the row's own (desktop.py), made of its parts."""

    def __init__(self, setup):
        super().__init__(f"window-{setup.row}", setup.locale)
        self.setup = setup

    def start(self):
        self.setup.display.start(self)
        if not self.bus:
            self.start_bus()
        PALETTES[self.setup.palette].start(self)
        self.setup.launcher.start(self, self.setup)
        return self

    def start_program(self, program, extra_env=None):
        setup = self.setup
        env = dict(self.env(), **PALETTES[setup.palette].env, **setup.launcher.env(self, setup), **dict(setup.env),
                   **(extra_env or {}))
        # A fresh log per run, so what a run said is its own.
        log = f"program-{len(self.procs)}.log"
        proc = self.spawn(setup.launcher.argv(self, program), log, env)
        proc.logname = log
        return proc

    def output(self, proc):
        with open(self.log(proc.logname), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        self.stop_all()
        self.setup.launcher.stop(self)
        super().close()


# ---- colours


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(c) for c in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def text_contrast(image):
    """Background (the region's dominant colour), text (the pixel farthest
    from it in luminance) and their contrast."""
    colours = image.getcolors(image.width * image.height)
    background = max(colours)[1]
    lb = luminance(background)
    text = max((abs(luminance(c) - lb), c) for _, c in colours)[1]
    return background, text, contrast(background, text)


# ---- what the checks look at, in the program's own pixels relative to the
# client, from the program's layout (layout.py)


def spot(name, dx, dy):
    """A point within a control, dx, dy from its top-left corner."""
    x, y, _, _ = layout.get().box(name)
    return x + dx, y + dy


def quoted(name):
    """A control's text, as a check names it."""
    return f"\"{layout.get().text(name)}\""


def side_texts():
    """Every text of the window, with the box that holds it and little else."""
    laid_out = layout.get()
    named = {key: laid_out.part(key) for key in ("helpCaption", "helpButton", "doneCaption", "errorCaption")}
    return [
        ("the heading", part(laid_out.task_panel(1), 9, 1, 330, 20)),
        (quoted(named["helpCaption"]), part(named["helpCaption"], 0, 0, 62, 21)),
        (quoted(named["helpButton"]), part(named["helpButton"], 4, 4)),
        (quoted(named["doneCaption"]), part(named["doneCaption"], 0, 0, 88, 21)),
        ("the done counter", part(laid_out.part("doneCounter"), 2, 2)),
        (quoted(named["errorCaption"]), part(named["errorCaption"], 0, 0, 62, 21)),
        ("the error counter", part(laid_out.part("errorCounter"), 2, 2)),
    ] + [(quoted(button), part(button, 16, 3))
         for button in [laid_out.task_button(task) for task in (1, 2, 3)] + [laid_out.part("exitButton")]]


def window_spots():
    """Bare background: the window's margins, and the counters' corners inside their frames.
    The right and bottom margins are read at their middles: a window manager
    may round the window's corners over the client (kwin 6.7 does)."""
    board_x, board_y, board_w, board_h = layout.get().box(layout.get().task_panel(1))
    side_x, _, side_w, _ = layout.get().box(layout.get().part("sidePanel"))
    client_w, client_h = layout.get().client
    return [(board_x - 6, 71), ((board_x + board_w + side_x) // 2, 300),
            ((side_x + side_w + client_w) // 2, client_h // 2), (board_x + board_w // 2, (board_y + board_h + client_h) // 2),
            spot(layout.get().part("doneCounter"), 4, 4), spot(layout.get().part("errorCounter"), 4, 4)]


def help_spots():
    return [spot(layout.get().help, 14, 286), spot(layout.get().help, 494, 46)]


def help_texts():
    return [
        ("the help's title", part(layout.get().part("helpTitle"), 0, 0, 70, 21)),
        ("the help's text", layout.get().box(layout.get().part("helpText"))),
        (quoted(layout.get().part("closeHelpButton")), part(layout.get().part("closeHelpButton"), 4, 3)),
    ]


def card_text_box(cell):
    """The line of a card's text, a little in from the card's sides."""
    board = layout.get()
    card = board.cell(cell % 5, cell // 5)
    x, _, w, _ = board.box(card["box"])
    _, y, _, h = board.box(card["label"])
    return x + 6, y, w - 12, h


# ---- the checks: each a function of the row that returns its findings, run
# where the row's parts offer what it needs


@dataclass(frozen=True)
class Finding:
    passed: object  # True, False, or None for a note that judges nothing
    what: str
    otherwise: str = ""


def found(passed, what, otherwise):
    return Finding(bool(passed), what, otherwise)


def note(text):
    return Finding(None, text)


def needs(*capabilities):
    """What a check needs of the row: a capability of its display (pointer,
    pixels, frames, protocol), "desktop entry" (a launcher whose window the
    desktop entry names), "reference" (a reference row); "no ..." for its absence."""
    def mark(check):
        check.needs = capabilities
        return check
    return mark


# -- the window, as the window manager sees it


@needs("pixels")
def client_at_its_size(row):
    v, q = row.view, row.setup.scale
    client_w, client_h = layout.get().client
    want_w, want_h = int(round(client_w * q)), int(round(client_h * q))
    if row.fits_at_full_size():
        yield found((v.cw, v.ch) == (want_w, want_h), f"the client is {want_w}x{want_h}",
                    f"it is {v.cw}x{v.ch}, though the framed window fits the area at full size")
        return
    yield found(v.cw < want_w and abs(v.ch - v.cw * client_h / client_w) <= 2,
                f"the client, too large for the screen at {want_w}x{want_h}, is scaled down with its "
                f"proportions kept (scale {v.s:.3f})", f"it is {v.cw}x{v.ch}")
    if row.launcher.refits:
        fit_w, fit_h = row.fitted_size(v)
        yield found(abs(v.cw - fit_w) <= FIT_SLACK and abs(v.ch - fit_h) <= FIT_SLACK,
                    f"the client is laid out at the scale its real frame {v.ext} leaves room for "
                    f"({fit_w}x{fit_h})", f"it is {v.cw}x{v.ch}")


@needs("pixels")
def frame_on_the_available_area(row):
    fx, fy, fw, fh = row.frame()
    ax, ay, aw, ah = row.available_area()
    inside = fx >= ax and fy >= ay and fx + fw <= ax + aw and fy + fh <= ay + ah
    yield found(inside, f"the whole frame is on the screen's available area {aw}x{ah}+{ax}+{ay}",
                f"the frame is {fw}x{fh}+{fx}+{fy}")


@needs("frames")
def frame_where_the_program_puts_it(row):
    """Qt places windows in its own pixels, so the frame moves with the scale;
    a compositor places windows where it likes."""
    v, q = row.view, row.setup.scale
    el, er, et, eb = v.ext
    fx, fy, _, _ = row.frame()
    ax, ay, aw, ah = row.available_area()
    client_w, client_h = layout.get().client
    want_w, want_h = int(round(client_w * q)), int(round(client_h * q))
    want_x, want_y = (int(round(c * q)) for c in layout.get().position)
    if not row.fits_at_full_size():
        exp_x, exp_y, how = ax, ay, " (the area's top-left, as it is scaled down)"
    else:
        # The place the window needs at the size it should have.
        exp_x = max(ax, min(want_x, ax + aw - (want_w + el + er)))
        exp_y = max(ay, min(want_y, ay + ah - (want_h + et + eb)))
        how = "" if (exp_x, exp_y) == (want_x, want_y) else " (moved the least to fit)"
    slack = 2 if how else 0
    if offset := row.launcher.frame_offset(row.session, (want_x, want_y)):
        dx, dy, launcher_slack, why = offset
        exp_x, exp_y = exp_x + dx, exp_y + dy
        slack = max(slack, launcher_slack)
        how += f" ({why}, within {slack} px)"
    yield found(abs(fx - exp_x) <= slack and abs(fy - exp_y) <= slack, f"the frame is at ({exp_x},{exp_y}){how}",
                f"it is at ({fx},{fy})")


@needs("pixels")
def named_by_its_title(row):
    x, w, title = row.session.x, row.view.window, layout.get().title
    name = x.prop(w, "_NET_WM_NAME")
    got = name[1].decode("utf-8", "replace") if name else None
    yield found(got == title, f"_NET_WM_NAME is \"{title}\"", f"it reads {got!r}")
    legacy = x.prop(w, "WM_NAME")
    yield found(legacy is not None and decode_text_property(*legacy) == title, f"WM_NAME is \"{title}\"",
                f"it reads {legacy[1] if legacy else None!r} as {legacy[0] if legacy else 'nothing'}")


@needs("pixels")
def stays_on_top(row):
    x, w = row.session.x, row.view.window
    if not row.offers_staying_on_top():
        yield note("this window manager offers no staying on top (_NET_WM_STATE_ABOVE)")
        return
    state = x.prop(w, "_NET_WM_STATE")
    states = x.atom_names(state[1]) if state else []
    yield found("_NET_WM_STATE_ABOVE" in states, "the window stays on top", f"_NET_WM_STATE is {states}")


@needs("pixels")
def size_fixed_by_its_hints(row):
    v = row.view
    hints = v.window.get_wm_normal_hints()
    fixed = hints and (hints.min_width, hints.min_height) == (hints.max_width, hints.max_height) \
        and row.hinted_as(hints, (v.cw, v.ch))
    yield found(fixed, f"WM_NORMAL_HINTS fix the size at {v.cw}x{v.ch}",
                f"min {hints.min_width}x{hints.min_height}, max {hints.max_width}x{hints.max_height}"
                if hints else "no hints")


@needs("pixels")
def asks_for_no_minimise_or_maximise(row):
    """Window managers draw their buttons whatever these say, so read them as
    sent. Bit 0 of the functions field turns the list into the functions
    taken away."""
    motif = row.session.x.prop(row.view.window, "_MOTIF_WM_HINTS")
    if not motif or not motif[1][0] & 1:
        yield found(False, "_MOTIF_WM_HINTS take functions away", f"they set none: {motif}")
        return
    functions = motif[1][1]

    def allows(bit):
        return bool(functions & bit) != bool(functions & 1)

    yield found(not allows(0x8) and not allows(0x10), "_MOTIF_WM_HINTS offer neither minimise nor maximise",
                f"functions {functions:#x} allow one")


@needs("frames")
def window_manager_allows_no_resizing(row):
    x = row.session.x
    actions = x.prop(row.view.window, "_NET_WM_ALLOWED_ACTIONS")
    names = x.atom_names(actions[1]) if actions else []
    allowed = [a for a in names if a.startswith("_NET_WM_ACTION_MAXIMIZE") or a == "_NET_WM_ACTION_RESIZE"]
    yield found(names and not allowed, f"{row.display.name} allows neither maximising nor resizing",
                f"it allows {allowed or names}")


@needs("pixels", "desktop entry")
def tied_to_its_desktop_entry(row):
    """A dock ties the window to its launcher by WM_CLASS, as the desktop
    entry's StartupWMClass names it, and shows the owl of _NET_WM_ICON: each
    icon there of a size the owl comes in must be that owl."""
    x, w = row.session.x, row.view.window
    with open(DESKTOP_ENTRY, encoding="utf-8") as f:
        entry = re.search(r"^StartupWMClass=(.*)$", f.read(), re.M)
    wanted = entry.group(1) if entry else None
    wm_class = x.prop(w, "WM_CLASS")
    names = wm_class[1].decode("latin-1").split("\0") if wm_class else []
    got = names[1] if len(names) > 1 else None
    yield found(wanted and got == wanted, f"WM_CLASS's class is the desktop entry's StartupWMClass ({wanted})",
                f"WM_CLASS is {names}")

    from PIL import Image
    from Xlib import X

    # The program hands its icon over once the window is on the screen.
    data = x.await_change(w, X.PropertyChangeMask, lambda _: x.prop(w, "_NET_WM_ICON"), STEP_SECONDS)
    data = list(data[1]) if data else []
    icons, matched, wrong = [], [], []
    while len(data) >= 2:
        width, height = data[0], data[1]
        pixels, data = data[2:2 + width * height], data[2 + width * height:]
        icons.append(f"{width}x{height}")
        path = os.path.join(OWL_ICONS, str(width), "app-icon.png")
        if width != height or not os.path.exists(path):
            continue
        owl = Image.open(path).convert("RGBA").tobytes()
        worst = 0
        for i, argb in enumerate(pixels):
            r, g, b, a = owl[4 * i:4 * i + 4]
            got_argb = ((argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255)
            worst = max(worst, abs(got_argb[0] - a), *(abs(p - q) for p, q in zip(got_argb[1:], (r, g, b)) if a))
        (matched if worst <= ICON_SLACK and len(pixels) == width * height else wrong).append(f"{width}x{height}")
    yield found(matched and not wrong, f"_NET_WM_ICON holds the owl ({', '.join(matched)} of {', '.join(icons)})",
                f"icons {icons or 'none'}; unlike the owl: {wrong or 'none'}")


@needs("pixels")
def keeps_its_size_when_asked_to_resize(row):
    """The window manager answers the request with a ConfigureNotify, whether
    it refuses it or passes it on; a size passed on, the program puts back."""
    from Xlib import X

    x, v = row.session.x, row.view
    w, size = v.window, (v.cw, v.ch)
    x.await_change(w, X.StructureNotifyMask,
                   lambda events: any(e.type == X.ConfigureNotify for e in events) and x.geometry(w)[2:] == size,
                   RESIZE_SECONDS, start=lambda: x.resize(w, v.dev(700), v.dev(400)))
    v.locate()
    kept = (v.cw, v.ch) == size
    yield found(kept, f"a resize request leaves the client {size[0]}x{size[1]}", f"it made it {v.cw}x{v.ch}")
    if not kept:
        # Back to its size, so the rest of the row is judged on its own.
        x.resize(w, *size)
        poll(lambda: x.geometry(w)[2:] == size, 5)
        v.locate()


# -- Wayland alone: the protocol the program speaks tells its window


@needs("protocol")
def configured_by_the_compositor(row):
    yield found("ack_configure" in row.trace(), "the window is configured by the compositor",
                "no configure within 30 s")


@needs("protocol")
def toplevel_fixed_in_size(row):
    text, (client_w, client_h) = row.trace(), layout.get().client
    want = f"({client_w}, {client_h})"
    mins = sent(text, "xdg_toplevel.set_min_size", r"(\(\d+, \d+\))")
    maxs = sent(text, "xdg_toplevel.set_max_size", r"(\(\d+, \d+\))")
    yield found(mins[-1:] == [want] and maxs[-1:] == [want], f"the toplevel is fixed at {client_w}x{client_h}",
                f"min sizes {mins}, max sizes {maxs}")


@needs("protocol")
def no_title_bar_of_qts_own(row):
    """Qt's own title bar always offers maximise, which ends the program with
    a protocol error, and minimise, which it cannot undo; drawn, it widens
    the window's geometry beyond the client."""
    client_w, client_h = layout.get().client
    geometry = sent(row.trace(), "xdg_surface.set_window_geometry", r"\((-?\d+, -?\d+, \d+, \d+)\)")
    yield found(geometry[-1:] == [f"0, 0, {client_w}, {client_h}"],
                "the window has no title bar of Qt's own (its geometry is the client's)",
                f"window geometries sent: {geometry}")


@needs("protocol")
def toplevel_titled_and_named(row):
    """The compositor's dock finds the launcher and its icon by the app id."""
    text, title = row.trace(), layout.get().title
    titles = sent(text, "xdg_toplevel.set_title", r'\("(.*)"\)')
    yield found(titles[-1:] == [title], f"the title is \"{title}\"", f"titles sent: {titles}")
    entry = os.path.basename(DESKTOP_ENTRY).removesuffix(".desktop")
    app_ids = sent(text, "xdg_toplevel.set_app_id", r'\("(.*)"\)')
    yield found(app_ids[-1:] == [entry], f"the app id is the desktop entry's name, {entry}", f"app ids sent: {app_ids}")


@needs("protocol")
def survives_its_first_frame(row):
    """The compositor answers a frame callback once it has shown what was
    committed with it, and a protocol error would have reached the program
    before that answer: the first frame's callback done, the window was
    accepted whole."""
    proc = row.proc

    def shown():
        text = row.trace()
        return proc.poll() is not None or any(re.search(rf"wl_callback[@#]{n}\.done\(", text)
                                              for n in re.findall(r"\.frame\(new id wl_callback[@#](\d+)\)", text))

    poll(shown, START_SECONDS)
    code = proc.poll()
    yield found(code is None and shown(), "the program is still running once the compositor has shown its first frame",
                f"it ended with {describe_exit(code)}" if code is not None else
                f"no frame was shown within {START_SECONDS} s")
    said = other_lines(row.trace())
    yield found(said == "(nothing)", "the program says nothing on stderr", f"it said: {said}")


@needs("frames", "screen changes")
def follows_its_screen(row):
    """The screen changes under the running program, as a laptop's resolution
    is changed or it is plugged into a projector: once the window manager has
    the new work area, the window is fitted again as at start, whole on the
    screen, shrunk where it has to be and at full size again where there is
    room. A screen with no output active at start gets one; the checks that
    follow judge the window on it."""
    from Xlib import X

    x, v, display = row.session.x, row.view, row.display

    def turned(size):
        def work_area():
            return row.available_area() == (0, 0) + tuple(size)

        x.await_root_change(work_area, desktop.START_SECONDS)
        # The program answers the screen's change after the window manager has
        # answered it; it has once its client has the size its frame leaves room for.
        x.await_change(v.window, X.StructureNotifyMask, lambda _: row.refitted(row.player(v.window)), RESIZE_SECONDS)
        v.locate()

    if display.dark:
        turn_screen(row.session, display.screen, display.screen)
        turned(display.screen)
        yield note(f"an output of {display.screen[0]}x{display.screen[1]} is active now, where none was at start")
        return
    for size in display.changes:
        turn_screen(row.session, size, display.screen)
        turned(size)
        yield note(f"the screen is {size[0]}x{size[1]} now")
        for check in (client_at_its_size, frame_on_the_available_area, frame_where_the_program_puts_it):
            yield from check(row)


WINDOW_CHECKS = [
    follows_its_screen, client_at_its_size, frame_on_the_available_area, frame_where_the_program_puts_it, named_by_its_title,
    stays_on_top, size_fixed_by_its_hints, asks_for_no_minimise_or_maximise, window_manager_allows_no_resizing,
    tied_to_its_desktop_entry, keeps_its_size_when_asked_to_resize,
    configured_by_the_compositor, toplevel_fixed_in_size, no_title_bar_of_qts_own, toplevel_titled_and_named,
    survives_its_first_frame,
]


# -- the board on the screen


@needs("pixels")
def start_board_painted(row):
    v = row.view
    if row.palette is PALETTES["light"]:
        light_answer = layout.get().colour("light", "answer")
        yield found(v.answer == light_answer, f"the answer cards are {hexcolour(light_answer)}",
                    f"they are {hexcolour(v.answer)}")
    yield found(not row.start_words, f"the start board: expressions {hexcolour(v.expression)}, answers "
                                     f"{hexcolour(v.answer)}, the rest {hexcolour(row.palette.window)}",
                "; ".join(row.start_words))


@needs("pixels")
def window_and_counters_coloured(row):
    yield row.window_coloured("the window and the counters are", window_spots())


@needs("pixels")
def no_black_blocks(row):
    """Painting that misses device pixels leaves them black (seen when scaled
    below 1); no text stroke is 9 pixels thick."""
    from PIL import ImageFilter

    if row.palette.window == BLACK:
        yield note("a black window: unpainted pixels cannot be told from it")
        return
    black = row.view.shot.convert("L").point(lambda v: 255 if v == 0 else 0)
    block = black.filter(ImageFilter.MinFilter(9)).getbbox()
    yield found(block is None, "the window has no unpainted black blocks", f"one lies within {block}")


@needs("pixels", "reference")
def same_as_the_reference(row):
    """The default palette keeps its pixels: the client area of the
    screenshot in the README, which shows the frame around it. The picture's
    frame is the one of the machine that took it: its title bar's height
    follows the fonts openbox found there. Side and bottom borders are
    alike, so the client lies that far from the picture's left, right and
    bottom edges."""
    from PIL import Image, ImageChops

    v = row.view
    reference = Image.open(REFERENCE_SHOT).convert("RGB")
    border = (reference.width - v.cw) // 2
    top = reference.height - v.ch - border
    reference = reference.crop((border, top, border + v.cw, top + v.ch))
    diff = ImageChops.difference(reference, v.shot).getbbox()
    if diff:
        row.save_shot("start")
    yield found(diff is None, "the start board is docs/screenshot.png's pixel for pixel",
                f"they differ within {diff}; scripts/screenshot remakes the picture for a change meant")


@needs("pixels")
def start_texts_readable(row):
    cards = cells_of("expression") + cells_of("answer")
    return row.texts_readable("the start board",
                              side_texts() + [(f"the card at cell {i}", card_text_box(i)) for i in cards])


@needs("pixels")
def blank_frames_closed(row):
    """Each blank card's frame must be one closed outline: its dark lines meet
    at all four corners, with no step and no overhang where they join (a
    fractional scale rounds each line on its own)."""
    v, window = row.view, row.palette.window
    broken = []
    for i in range(25):
        if v.state[i] != (window, False):
            continue
        x, y, w, h = v.box(cell_box(i))
        top_of_frame = v.dev(4)  # below the frame's top: clear of the caption's line
        card = v.shot.crop((x - 1, y + top_of_frame - 1, x + w + 1, y + h + 1))
        dark = [[card.getpixel((cx, cy)) != window for cx in range(card.width)] for cy in range(card.height)]
        mid_x, mid_y = card.width // 2, card.height // 2
        top = next((cy for cy in range(card.height) if dark[cy][mid_x]), None)
        bottom = next((cy for cy in reversed(range(card.height)) if dark[cy][mid_x]), None)
        left = next((cx for cx in range(card.width) if dark[mid_y][cx]), None)
        right = next((cx for cx in reversed(range(card.width)) if dark[mid_y][cx]), None)
        if None in (top, bottom, left, right) or top >= bottom or left >= right:
            broken.append(f"cell {i} (no frame)")
            continue
        outline = [(cx, cy) for cx in range(left, right + 1) for cy in (top, bottom)]
        outline += [(cx, cy) for cy in range(top, bottom + 1) for cx in (left, right)]
        around = [(cx, cy) for cx in range(left - 1, right + 2) for cy in (top - 1, bottom + 1)]
        around += [(cx, cy) for cy in range(top - 1, bottom + 2) for cx in (left - 1, right + 1)]
        gaps = [p for p in outline if not dark[p[1]][p[0]]]
        overhangs = [p for p in around if 0 <= p[0] < card.width and 0 <= p[1] < card.height and dark[p[1]][p[0]]]
        if gaps or overhangs:
            broken.append(f"cell {i} ({len(gaps)} gap and {len(overhangs)} overhanging pixels)")
    yield found(not broken, "the blank cards' frames are closed outlines, meeting at every corner",
                "a step where the lines join at " + ", ".join(broken))


@needs("pixels")
def counters_closed(row):
    """Each counter's frame shows all four edges: away from the count, in the
    outer quarters of each side, every column of pixels meets a line at the
    top and at the bottom, and every row one at the left and right (a pen's
    line at a fractional scale may fall between pixels)."""
    v = row.view
    for name, b in (("the done counter", layout.get().box(layout.get().part("doneCounter"))),
                    ("the error counter", layout.get().box(layout.get().part("errorCounter")))):
        x, y, w, h = v.box(b)
        counter = v.shot.crop((x - 1, y - 1, x + w + 1, y + h + 1))
        cw, ch = counter.size
        fill = counter.getpixel((cw // 2, ch // 6))

        def line(points):
            return any(counter.getpixel(p) != fill for p in points)

        qw, qh = cw // 4, ch // 4
        missing = {
            "top": [cx for cx in range(qw, cw - qw) if not line((cx, cy) for cy in range(qh))],
            "bottom": [cx for cx in range(qw, cw - qw) if not line((cx, cy) for cy in range(ch - qh, ch))],
            "left": [cy for cy in range(qh, ch - qh) if not line((cx, cy) for cx in range(qw))],
            "right": [cy for cy in range(qh, ch - qh) if not line((cx, cy) for cx in range(cw - qw, cw))],
        }
        gaps = [f"its {edge} edge at {len(at)} pixels" for edge, at in missing.items() if at]
        if gaps:
            row.save_shot("counters")
        yield found(not gaps, f"{name}'s frame shows all four edges", "it lacks " + ", ".join(gaps))


@needs("pixels", "no pointer")
def start_cards_apart(row):
    v = row.view
    return row.cards_apart({"expression cards": v.expression, "answer cards": v.answer,
                            "blank cards": row.palette.window})


BOARD_CHECKS = [start_board_painted, window_and_counters_coloured, no_black_blocks, same_as_the_reference,
                start_texts_readable, blank_frames_closed, counters_closed, start_cards_apart]


# -- after the pupil's steps


def error_card_red(row):
    error = row.view.state[cells_of("answer")[1]][0]
    yield found(is_red(error), f"the error card ({hexcolour(error)}) is red", "its hue is no red")


def red_card_readable(row):
    return row.texts_readable("a red card", [("the red card's text", card_text_box(cells_of("answer")[1]))])


def cards_apart_beside_the_red_one(row):
    v = row.view
    return row.cards_apart({"expression cards": v.expression, "answer cards": v.answer,
                            "the error card": v.state[cells_of("answer")[1]][0], "blank cards": row.palette.window})


@needs("frames")
def minimised_and_back(row):
    """The window cannot be minimised, yet kwin and openbox offer it (a
    title-bar button, a task bar's menu): minimised all the same, it comes
    back from the task bar as it was, at its place and size, on top, and
    with the board it showed."""
    from Xlib import X
    from Xlib.protocol import event

    x, v = row.session.x, row.view
    w = v.window
    before = (v.ox, v.oy, v.cw, v.ch)
    iconic_state = 3
    wm = row.display.name

    def to_root(name, data):
        message = event.ClientMessage(window=w, client_type=x.atom(name), data=(32, data + [0] * (5 - len(data))))
        x.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        x.d.sync()

    def wm_state():
        prop = x.prop(w, "WM_STATE")
        return prop and prop[1][0]

    actions = x.prop(w, "_NET_WM_ALLOWED_ACTIONS")
    offered = actions and "_NET_WM_ACTION_MINIMIZE" in x.atom_names(actions[1])
    # What a minimise button asks for, as ICCCM puts it.
    to_root("WM_CHANGE_STATE", [iconic_state])
    if not poll(lambda: wm_state() == iconic_state and not x.viewable(w), 5 if offered else 2):
        yield found(not offered, f"{wm} does not offer minimise and leaves the window shown",
                    "it offers minimise but did not minimise the window within 5 s")
    else:
        # What a task bar asks for on a click on the window's button.
        to_root("_NET_ACTIVE_WINDOW", [2, X.CurrentTime])
        shown = poll(lambda: x.viewable(w), 10)
        yield found(shown, f"minimised by {wm}, the window is shown again from the task bar", "it stayed hidden for 10 s")
        if not shown:
            return
        # The window manager may draw the way back, the window moving as it grows.
        poll(lambda: x.geometry(w) == before, RESTORE_SECONDS)
    v.locate()
    now = (v.ox, v.oy, v.cw, v.ch)
    yield found(now == before, "after a request to minimise, the client is where it was, as large",
                f"it was {before[2]}x{before[3]} at ({before[0]},{before[1]}), now {now[2]}x{now[3]} at "
                f"({now[0]},{now[1]})")
    if row.offers_staying_on_top():
        above = x.prop(w, "_NET_WM_STATE")
        yield found(above and "_NET_WM_STATE_ABOVE" in x.atom_names(above[1]),
                    "after a request to minimise, the window stays on top", f"_NET_WM_STATE is {above}")
    _, words = v.await_state(v.state, STEP_SECONDS)
    yield found(not words, "after a request to minimise, the board is as it was", "; ".join(words))


def help_readable(row):
    return row.texts_readable("the help", help_texts())


def help_coloured(row):
    yield row.window_coloured("the help is", help_spots())


def help_whole(row):
    """The help reads in the five lines it has as laid out, and its last line
    is whole: it and the third ("ответом.") have letters of the x-height
    alone, so they stand equally high, unless a box too low for the font
    cuts the last one off at its foot."""
    # The text and the room below it, down to just above "закрыть".
    x, y, w, _ = layout.get().box(layout.get().part("helpText"))
    _, button_y, _, _ = layout.get().box(layout.get().part("closeHelpButton"))
    text = row.view.crop((x, y - 4, w + 8, button_y - 7 - (y - 4)))
    background = max(text.getcolors(text.width * text.height))[1]
    inked = [any(text.getpixel((cx, cy)) != background for cx in range(text.width)) for cy in range(text.height)]
    bands = []
    for cy, ink in enumerate(inked):
        if ink and (cy == 0 or not inked[cy - 1]):
            bands.append([cy, cy])
        elif ink:
            bands[-1][1] = cy
    if len(bands) != 5:
        row.save_shot("help")
        yield found(False, "the help shows its text in five lines", f"it shows {len(bands)} bands of text at rows {bands}")
        return
    yield found(True, "the help shows its text in five lines", "")
    third, last = (bottom - top + 1 for top, bottom in (bands[2], bands[4]))
    if last < third - 1:
        row.save_shot("help")
    yield found(last >= third - 1, f"the help's last line is whole ({last} px high, the third {third} px)",
                "it is cut off at its foot")


# What is judged once a step of the play is seen done.
AFTER_STEP = {
    scenario.WRONG_SECOND_TWICE: [error_card_red, red_card_readable, cards_apart_beside_the_red_one, minimised_and_back],
    scenario.OPEN_HELP: [help_readable, help_coloured, help_whole],
}


class Row:
    """One desktop of SETUPS, its program and what was found there."""

    def __init__(self, setup, program):
        self.setup = setup
        self.display, self.launcher = setup.display, setup.launcher
        self.palette = PALETTES[setup.palette]
        self.program = program
        self.failures = 0
        self.session = None
        self.view = None  # the window, located and read (scenario.Player)
        self.proc = None
        self.start_words = []

    def offers(self, need):
        have = {"pointer": self.display.pointer, "pixels": self.display.pixels, "frames": self.display.frames,
                "protocol": self.display.protocol, "desktop entry": self.launcher.tied_to_desktop_entry,
                "reference": self.setup.reference, "screen changes": self.display.screen_changes}
        if need.startswith("no "):
            return not have[need[3:]]
        return have[need]

    def report(self, findings):
        for f in findings:
            if f.passed is None:
                print(f"# {f.what}", flush=True)
            elif f.passed:
                print(f"ok - {f.what}", flush=True)
            else:
                print(f"not ok - {f.what}: {f.otherwise}", flush=True)
                self.failures += 1

    def judge(self, checks):
        for check in checks:
            if all(self.offers(need) for need in getattr(check, "needs", ())):
                self.report(check(self))

    # -- the row

    def run(self):
        if self.display.protocol:
            self.proc = self.start_configured()
        else:
            self.proc, window = self.start_window()
            self.view = self.player(window)
        self.judge(WINDOW_CHECKS)
        if not self.display.pixels:
            return
        state, self.start_words = self.view.first_paint(START_SECONDS)
        if state is None:
            raise StepFailed("painting", "the screen could not be read")
        self.judge(BOARD_CHECKS)
        if not self.display.pointer:
            # No pointer, so the window is closed the way its close box would.
            self.session.x.ask_to_close(self.view.window)
            self.await_end(self.proc, "a close request (WM_DELETE_WINDOW, what a close box sends)")
            return
        for step in scenario.PLAY:
            words = self.view.take(step, STEP_SECONDS)
            if step.shows is None:
                self.await_end(self.proc, step.says)
                continue
            self.report([found(not words, step.says, "; ".join(words))])
            self.judge(AFTER_STEP.get(step, []))
        if self.display.frames:
            self.close_from_title_bar()

    def player(self, window):
        return scenario.Player(self.session.x, window, self.palette.window, self.palette is PALETTES["light"],
                               grab_root=self.display.frames)

    # -- starting and finding the window

    def start_window(self):
        """Starts the program and returns (process, window) once its window is
        mapped (and framed, where a window manager frames it); restarts it
        once if the window never comes up."""
        for attempt in (1, 2):
            proc = self.session.start_program(self.program)
            try:
                return proc, self.await_window(proc)
            except StepFailed as failure:
                # A window shown while the window manager was still busy
                # starting may never be mapped; a second start is mapped.
                if attempt == 2 or failure.step not in ("mapping", "framing"):
                    raise
                print(f"# {failure}; starting the program once more", flush=True)
                stop(proc)

    def await_window(self, proc):
        x = self.session.x
        title = layout.get().title
        found_one = poll(lambda: proc.poll() is not None or x.windows_titled(title), START_SECONDS)
        if proc.poll() is not None:
            raise StepFailed("program start", f"the program ended with {describe_exit(proc.returncode)} "
                                              f"before showing a window; it said: {self.said(proc)}")
        if not found_one:
            raise StepFailed("program start", f"no X window titled \"{title}\" appeared within {START_SECONDS} s"
                                              f"{self.display.platform_hint()}; the program said: {self.said(proc)}")
        window = poll(lambda: x.shown_window(title), 20)
        if not window:
            raise StepFailed("mapping", "the window was created but not mapped within 20 s")
        if self.display.frames:
            if not poll(lambda: x.prop(window, "_NET_FRAME_EXTENTS"), 20):
                raise StepFailed("framing", f"{self.display.name} mapped the window but did not frame it within 20 s")
            if self.launcher.refits:
                # Told its real frame, the window lays itself out again to fit;
                # it has when its size is the one its size hints fix, which
                # it sets along with its new size.
                poll(lambda: self.refitted(self.player(window)), RESIZE_SECONDS)
        return window

    def start_configured(self):
        """The program on Wayland alone, once the compositor has configured its window."""
        proc = self.session.start_program(self.program, {"WAYLAND_DEBUG": "1"})
        self.trace_log = self.session.log(proc.logname)
        self.proc = proc
        poll(lambda: proc.poll() is not None or "ack_configure" in self.trace(), START_SECONDS)
        if proc.poll() is not None:
            raise StepFailed("program start", f"the program ended with {describe_exit(proc.returncode)}; "
                                              f"it said: {other_lines(self.trace())}")
        return proc

    def trace(self):
        with open(self.trace_log, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def said(self, proc):
        text = self.session.output(proc).strip()
        return text.replace("\n", " | ")[:2000] if text else "(nothing)"

    # -- geometry

    def available_area(self):
        x = self.session.x
        work = x.prop(x.root, "_NET_WORKAREA")
        if work and len(work[1]) >= 4:
            return tuple(work[1][:4])
        return (0, 0) + tuple(self.display.screen)

    def frame(self):
        v = self.view
        el, er, et, eb = v.ext
        return v.ox - el, v.oy - et, v.cw + el + er, v.ch + et + eb

    def fits_at_full_size(self):
        client_w, client_h = layout.get().client
        q = self.setup.scale
        el, er, et, eb = self.view.ext
        _, _, aw, ah = self.available_area()
        return int(round(client_w * q)) + el + er <= aw and int(round(client_h * q)) + et + eb <= ah

    def fitted_size(self, view):
        """The client's size in device pixels where its real frame leaves it
        room: as laid out, or scaled down by one factor until the framed window
        fits the available area."""
        q = self.setup.scale
        # Qt fits it in its own pixels, device pixels divided by its scale;
        # below 1 the program itself lays the window out smaller.
        qt = max(q, 1)
        el, er, et, eb = (round(e / qt) for e in view.ext)
        _, _, aw, ah = (round(a / qt) for a in self.available_area())
        client_w, client_h = layout.get().client
        s = min(min(q, 1), (aw - el - er) / client_w, (ah - et - eb) / client_h)
        return round(round(client_w * s) * qt), round(round(client_h * s) * qt)

    def refitted(self, view):
        w, h = self.fitted_size(view)
        hints = view.window.get_wm_normal_hints()
        return (abs(view.cw - w) <= FIT_SLACK and abs(view.ch - h) <= FIT_SLACK
                and hints and self.hinted_as(hints, (view.cw, view.ch)))

    def hinted_as(self, hints, size):
        """The size hints' fixed size is the window's. At a fractional scale
        Qt rounds a size of half a device pixel up in the hints and down in
        the window's geometry (831 x 459 at 1.5: hints 1247 x 689, window
        1246 x 688), so they may differ by that pixel."""
        slack = 0 if float(self.setup.scale).is_integer() else FIT_SLACK
        return all(abs(h - s) <= slack for h, s in zip((hints.min_width, hints.min_height), size))

    def offers_staying_on_top(self):
        x = self.session.x
        supported = x.prop(x.root, "_NET_SUPPORTED")
        return bool(supported) and "_NET_WM_STATE_ABOVE" in x.atom_names(supported[1])

    # -- judging what is on the screen

    def texts_readable(self, what, texts):
        least = layout.get().contrast[self.palette.least_text]
        for name, b in texts:
            background, text, ratio = text_contrast(self.view.crop(b))
            yield found(ratio >= least,
                        f"{what}: {name} reads at {ratio:.2f} : 1 ({hexcolour(text)} on {hexcolour(background)})",
                        f"below {least:g} : 1")

    def cards_apart(self, colours):
        names = list(colours)
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                ratio = contrast(colours[a], colours[b])
                # Only a light palette's button face may stand closer to the blanks.
                reference = self.palette.window == WHITE and (a, b) in REFERENCE_CARD_PAIRS
                least = layout.get().contrast["blank" if reference else "card"]
                if self.launcher.wine and reference:
                    least = contrast(windows_button_face(), WHITE)
                yield found(ratio >= least,
                            f"{a} ({hexcolour(colours[a])}) and {b} ({hexcolour(colours[b])}) are {ratio:.2f} : 1 apart",
                            f"below {least} : 1, they look alike")

    def window_coloured(self, what, spots):
        """Backgrounds in the palette's window colour: white under a light
        palette, the palette's own under a dark one."""
        v, want = self.view, self.palette.window
        colours = [v.shot.getpixel((v.dev(x), v.dev(y))) for x, y in spots]
        return found(all(c == want for c in colours), f"{what} {hexcolour(want)}",
                     "its background reads " + ", ".join(hexcolour(c) for c in colours))

    def drawn(self, view):
        """The screen shows the window: its bare spots in the palette's window colour."""
        try:
            view.grab()
        except Exception:
            return False
        return all(view.shot.getpixel((view.dev(x), view.dev(y))) == self.palette.window for x, y in window_spots())

    # -- the end

    def await_end(self, proc, what):
        try:
            proc.wait(15)
        except subprocess.TimeoutExpired:
            self.report([found(False, f"{what} ends the program", "it was still running after 15 s")])
            stop(proc)
            return
        self.report([found(proc.returncode == 0, f"{what} ends the program with exit code 0",
                           f"it ended with {describe_exit(proc.returncode)}; it said: {self.said(proc)}")])

    def close_from_title_bar(self):
        proc, window = self.start_window()
        view = self.player(window)
        # mutter shows a new window a moment after mapping it; a click before
        # that missed its close box in a loaded run.
        poll(lambda: self.drawn(view), 10)
        el, er, et, _ = view.ext
        # Each of these window managers draws the close button last at the right end of the title bar.
        frame_right = view.ox + view.cw + er - 1
        frame_top = view.oy - et
        self.session.x.click(frame_right - et // 2, frame_top + et // 2)
        self.await_end(proc, "the title bar's close button")

    def save_shot(self, tag):
        if self.view is not None and self.view.shot is not None:
            name = f"{self.setup.row}-{tag}.png"
            self.view.shot.save(name)
            print(f"# the screen is in {os.path.abspath(name)}")


def sent(text, request, arguments):
    """The arguments of each such request in a WAYLAND_DEBUG trace, matched by
    the pattern `arguments`. libwayland names an object xdg_toplevel@15 up to
    1.22 and xdg_toplevel#15 from 1.23 on."""
    interface, name = request.split(".")
    return re.findall(rf"{interface}[@#]\d+\.{name}{arguments}", text)


def other_lines(text):
    """Lines other than WAYLAND_DEBUG's protocol trace, each of whose lines
    libwayland starts with a time in brackets: milliseconds ([ 1234.567]) up
    to 1.25, the clock's time ([09:58:00.657039] {Default Queue}) from 1.26 on."""
    lines = [line for line in text.splitlines() if line.strip() and not re.match(r"^\[\s*[\d:]+\.\d+\]", line)]
    return " | ".join(lines)[:2000] if lines else "(nothing)"


def decode_text_property(type_name, value):
    """The text of an 8-bit text property: UTF8_STRING, STRING (Latin-1) or
    COMPOUND_TEXT in the ISO 8859 sets that Xlib writes for a Cyrillic title."""
    if type_name == "UTF8_STRING":
        return value.decode("utf-8", "replace")
    if type_name == "STRING":
        return value.decode("latin-1")
    if type_name != "COMPOUND_TEXT":
        return None
    right = "latin-1"
    sets = {b"A": "latin-1", b"L": "iso8859-5"}
    out = []
    for piece in re.split(rb"(\x1b-[A-Z]|\x1b\(B)", value):
        if piece.startswith(b"\x1b-"):
            right = sets.get(piece[2:], None)
            if right is None:
                return None
        elif piece and not piece.startswith(b"\x1b"):
            out.append(decode_halves(piece, right))
    return "".join(out)


def decode_halves(piece, right):
    return "".join(chr(b) if b < 0x80 else bytes([b]).decode(right) for b in piece)


def describe_exit(code):
    return f"signal {-code}" if code < 0 else f"exit code {code}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="print test name, row and which program it is for "
                                                            "(build, installed, wine-build, wine-installed), "
                                                            "one row a line")
    parser.add_argument("row", nargs="?", choices=[s.row for s in SETUPS])
    parser.add_argument("program", nargs="?")
    args = parser.parse_args()
    sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
    # A polite end still closes the session.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if args.list:
        for s in SETUPS:
            print(f"{s.test} {s.row} {s.launcher.kind}")
        return 0
    if not args.row or not args.program:
        parser.error("give a row and the program")
    setup = next(s for s in SETUPS if s.row == args.row)
    if not (os.path.isfile(args.program) and (setup.launcher.wine or os.access(args.program, os.X_OK))):
        print(f"not ok - {args.program} is not an executable")
        return 1
    print(f"# {setup.row}: {setup.catches}")
    if reason := setup.display.unavailable():
        print(f"ok - # SKIP {reason}")
        return SKIPPED
    for tag in ("start", "failure"):
        # A picture of an earlier run's failure would mislead.
        if os.path.exists(f"{setup.row}-{tag}.png"):
            os.remove(f"{setup.row}-{tag}.png")
    row = Row(setup, os.path.abspath(args.program))
    started = time.monotonic()
    try:
        row.session = Session(setup)
        row.session.start()
        row.run()
    except StepFailed as failure:
        row.report([found(False, str(failure.step), str(failure).split(": ", 1)[-1])])
    finally:
        if row.failures:
            row.save_shot("failure")
        if row.session:
            row.session.close()
    print(f"# {setup.row}: {row.failures} check(s) failed in {time.monotonic() - started:.1f} s")
    return 1 if row.failures else 0


if __name__ == "__main__":
    sys.exit(main())
