#!/usr/bin/python3
"""Plays the program in a real window on each desktop of SETUPS, with the real
pointer where the display server takes one, and judges it by what reaches the
screen: placement, fixed size, title, the pupil's clicks, and the contrast of
every text.

Usage: real_window.py --list          the rows, for CMake
       real_window.py ROW PROGRAM     one row; prints ok / not ok lines
"""

import argparse
import colorsys
import hashlib
import os
import re
import signal
import subprocess
import sys
import time
from dataclasses import dataclass

import desktop
import layout
from desktop import StepFailed, XClient, poll, stop, tail

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCE_SHOT = os.path.join(ROOT, "docs", "screenshot.png")
DESKTOP_ENTRY = os.path.join(ROOT, "resources", "org.tarvik.Tarvik.desktop")
OWL_ICONS = os.path.join(ROOT, "resources", "icons")
# Qt hands the icon over through a premultiplied pixmap, which rounds the
# colours of half-transparent pixels.
ICON_SLACK = 3
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
# Adwaita's dark window colour, as the gtk3 platform theme hands it Qt.
DARK_WINDOW = (0x32, 0x32, 0x32)
# The default palette keeps its pixels, whose button-grey expression cards
# stand 1.15 : 1 from the white blanks (Windows' 1.14 : 1); no palette may
# bring them closer: the program's least contrast from the blanks.
REFERENCE_CARD_PAIRS = {("expression cards", "blank cards")}


@dataclass(frozen=True)
class Setup:
    row: str
    test: str  # the ctest name
    catches: str
    server: str = "openbox"  # Xvfb with a window manager of X_WINDOW_MANAGERS; xwayland, wayland: weston headless
    screen: tuple = (1280, 800)
    scale: float = 1.0  # QT_SCALE_FACTOR; under Wine, the prefix's DPI (LogPixels) of 96 times it
    taskbar: int = 0  # the height of a panel along the screen's bottom, reserved as a strut
    palette: str = "light"  # a key of PALETTES
    locale: str = "C.UTF-8"  # None: no locale variables at all, the C locale
    installed: bool = False  # the program is the installed one (install fixture)
    wine: bool = False  # the program is the Windows edition's tarvik.exe, run by Wine
    reference: bool = False  # the start board must match docs/screenshot.png pixel for pixel

    @property
    def on_xvfb(self):
        return self.server in X_WINDOW_MANAGERS


# The window managers a row may start on Xvfb, each as its desktop starts it
# (openbox: desktop.Session.start_openbox).
X_WINDOW_MANAGERS = {
    "openbox": None,
    "xfwm4": ["xfwm4", "--replace"],
    "kwin_x11": ["kwin_x11", "--replace"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
}
# The option that makes a window manager run on an X server; a release that
# dropped X11 altogether (mutter from GNOME 49 on) no longer offers it, and the
# row is skipped there: nothing of the program is judged.
X11_OPTION = {"mutter": "--x11"}
# What ctest counts as skipped (SKIP_RETURN_CODE in CMakeLists.txt).
SKIPPED = 77

# Not every combination: each row catches one fault a school desktop showed.
SETUPS = [
    Setup("light", "RealWindowPlaysTheDrillInTheLightPalette",
          "the reference desktop: every check exact, the pixels of docs/screenshot.png", reference=True),
    Setup("installed", "InstalledProgramPlaysTheDrillInARealWindow",
          "the installed program finds its resources", installed=True, reference=True),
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
          "a screen narrower than the window: the side panel cut off", screen=(1024, 768)),
    Setup("screen-1024x600", "RealWindowFitsAScreenOf1024x600",
          "a netbook screen: too low and too narrow", screen=(1024, 600)),
    Setup("scale-0.9", "RealWindowDrawsCleanlyAtScaleNineTenths",
          "a scale below 1, as a user may set: areas left unpainted, black", scale=0.9),
    Setup("scale-1.5", "RealWindowIsCrispAtScaleOneAndAHalf",
          "fractional scale: card frames stair-stepped at their corners", screen=(1920, 1200), scale=1.5),
    Setup("scale-1.75-1080p", "RealWindowFitsFullHdAt175Percent",
          "1920 x 1080 at 175 %: fractional and too high for the screen", screen=(1920, 1080), scale=1.75),
    Setup("scale-2", "RealWindowPlaysTheSameAtScaleTwo",
          "a high-density screen: everything twice the size", screen=(2560, 1600), scale=2.0),
    Setup("laptop-125", "RealWindowIsWholeOnALaptopAt125Percent",
          "1366 x 768 at 125 % above a taskbar, shrunk to fit: a counter lost its bottom edge",
          screen=(1366, 768), scale=1.25, taskbar=50),
    Setup("laptop-150", "RealWindowIsWholeOnALaptopAt150Percent",
          "1366 x 768 at 150 % above a taskbar, shrunk to fit: the help lost its last line",
          screen=(1366, 768), scale=1.5, taskbar=60),
    Setup("xfwm4", "RealWindowIsWholeOnANetbookUnderXfwm4",
          "Xfce's window manager at 1024 x 600 above a panel: 5 px borders, minimised on request",
          server="xfwm4", screen=(1024, 600), taskbar=28),
    Setup("kwin", "RealWindowIsWholeOnANetbookUnderKwin",
          "KDE's window manager at 1024 x 600 above a panel: Breeze's 41 px title bar, and minimise offered",
          server="kwin_x11", screen=(1024, 600), taskbar=44),
    Setup("mutter", "RealWindowIsWholeOnANetbookUnderMutter",
          "GNOME's window manager at 1024 x 600 above a panel: a 37 px title bar (39 px from mutter 48 on, drawn by a client "
          "of its own that bears the window's title too)",
          server="mutter", screen=(1024, 600), taskbar=32),
    Setup("xwayland", "RealWindowRunsThroughXWaylandUnderWeston",
          "a Wayland session offering X: the program must choose X", server="xwayland"),
    Setup("wayland", "RealWindowRunsNativelyUnderWestonAlone",
          "Wayland alone: no title bar of Qt's own, fixed in size, quiet, survives", server="wayland"),
    Setup("wine", "WindowsEditionPlaysTheDrillUnderWine",
          "the portable Windows folder: its own libraries and plugins, a frame that holds its size", wine=True),
    Setup("wine-high-contrast-black", "WindowsEditionIsBlackInHighContrastBlack",
          "Windows' High Contrast Black: the window left white, texts below 7 : 1 on red cards and buttons", wine=True,
          palette="high-contrast-black"),
    Setup("wine-installed", "InstalledWindowsEditionPlaysTheDrillUnderWine",
          "the MSI's install in Program Files, in the prefix it was installed into", wine=True, installed=True),
    Setup("wine-laptop-125", "WindowsEditionIsWholeOnALaptopAt125Percent",
          "the Windows edition at 120 DPI on 1366 x 768 above a taskbar: a counter lost its bottom edge",
          screen=(1366, 768), scale=1.25, taskbar=50, wine=True),
    Setup("wine-laptop-150", "WindowsEditionIsWholeOnALaptopAt150Percent",
          "the Windows edition at 144 DPI on 1366 x 768 above a taskbar: the help lost its last line",
          screen=(1366, 768), scale=1.5, taskbar=60, wine=True),
]

# The Windows edition: Debian's 64-bit Wine, found by the helper that makes a
# prefix with the fonts a Windows machine has.
WINE_RUN = os.path.join(ROOT, "tests", "windows", "wine-run")
WINE_ENV = {"WINEDEBUG": "-all", "WINEARCH": "win64", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
# Windows 10's button face (the prefix's too) is a step lighter than the
# default palette's: Windows' own scheme is the reference there.
def windows_button_face():
    return layout.get().system("windows-10")["ButtonFace"]


# Wine puts the Windows frame it is given onto openbox's own frame, each Wine
# its own way: the program's frame is expected where this Wine frames a plain
# Win32 window asked for the same place (plain-window.exe). Qt 6.4's frame
# lies a little left of the plain window's: 2 px under Wine 8, 4 px under
# Wine 10 (whose window rectangle for Qt's is at 126 when 130 is asked for).
WINE_FRAME_SLACK = 4
PLAIN_WINDOW_CLIENT = (400, 300)
# How long a window manager and the program may take to answer a resize
# request before the size they leave is judged.
RESIZE_SECONDS = 10
# openbox animates a window's way back from the task bar frame by frame, which
# a loaded machine stretches well past the animation's own time.
RESTORE_SECONDS = 30
# A fractional scale rounds the window's size twice, in Qt's pixels and in the device's.
FIT_SLACK = 1
# Windows' screen scale is the DPI of the prefix, 96 at 100 %. (Windows'
# title bar grows with it, openbox's does not; the plain window's frame sits
# as much lower as the program's.)
WINDOWS_BASE_DPI = 96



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
# qt6ct reads its settings from the session's private config home.
QT6CT_CONF = """[Appearance]
color_scheme_path={scheme}
custom_palette=true
style=Fusion
"""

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


def hexcolour(rgb):
    return "#%02X%02X%02X" % tuple(rgb[:3])


def is_red(rgb):
    h, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in rgb[:3]))
    return (h < 20 / 360 or h > 340 / 360) and s >= 0.6 and v >= 0.4


def text_contrast(image):
    """Background (the region's dominant colour), text (the pixel farthest
    from it in luminance) and their contrast."""
    colours = image.getcolors(image.width * image.height)
    background = max(colours)[1]
    lb = luminance(background)
    text = max((abs(luminance(c) - lb), c) for _, c in colours)[1]
    return background, text, contrast(background, text)


# ---- the session: a private desktop of the row's own (desktop.py), on Xvfb
# with openbox or on weston


class Session(desktop.Session):
    def __init__(self, setup):
        super().__init__(f"window-{setup.row}", setup.locale)
        self.setup = setup

    def start(self):
        if self.setup.server == "openbox":
            self.start_xvfb(self.setup.screen)
            self.start_openbox()
            if self.setup.taskbar:
                self.start_taskbar()
        elif self.setup.on_xvfb:
            self.start_xvfb(self.setup.screen)
            self.start_bus()
            self.start_window_manager(self.setup.server, X_WINDOW_MANAGERS[self.setup.server])
            if self.setup.taskbar:
                self.start_taskbar()
        else:
            self.start_weston()
        if not self.bus:
            self.start_bus()
        if self.setup.wine:
            self.start_wine()
        return self

    def start_taskbar(self):
        """A dock along the screen's bottom that reserves its height, as a
        desktop's taskbar does: openbox leaves it out of _NET_WORKAREA, which
        Qt and Wine take for the available area."""
        from Xlib import X

        x, (w, h), height = self.x, self.setup.screen, self.setup.taskbar
        screen = x.d.screen()
        dock = x.root.create_window(0, h - height, w, height, 0, screen.root_depth, X.InputOutput,
                                    X.CopyFromParent, background_pixel=screen.black_pixel)
        dock.change_property(x.atom("_NET_WM_WINDOW_TYPE"), x.atom("ATOM"), 32,
                             [x.atom("_NET_WM_WINDOW_TYPE_DOCK")])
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
            raise StepFailed("taskbar", f"{self.setup.server} {managed} and did not reserve its {height} px within "
                                        f"{desktop.START_SECONDS} s: _NET_WORKAREA is {x.prop(x.root, '_NET_WORKAREA')}")

    def start_wine(self):
        # The installed program runs in the prefix it was installed into; the
        # portable folder in a fresh one of the session's.
        where = subprocess.run([WINE_RUN, "where"], stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if where.returncode != 0:
            raise StepFailed("Wine", where.stderr.strip())
        self.wine64, self.wineserver = where.stdout.splitlines()[:2]
        self.wine_env = dict(WINE_ENV)
        if self.setup.installed:
            if not os.environ.get("WINEPREFIX"):
                raise StepFailed("Wine", "the installed program's row needs WINEPREFIX, the prefix it is in")
            self.wine_env["WINEPREFIX"] = os.environ["WINEPREFIX"]
            return
        self.wine_env["WINEPREFIX"] = os.path.join(self.dir, "wine-prefix")
        colours = PALETTES[self.setup.palette].wine_colours
        argv = [WINE_RUN, "init", self.wine_env["WINEPREFIX"]] + (["--colours", colours] if colours else [])
        made = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              env=self.base_env())
        if made.returncode != 0:
            raise StepFailed("Wine", f"no Wine prefix: {made.stdout.decode('utf-8', 'replace').strip()}")
        if self.setup.scale != 1:
            self.set_wine_dpi(int(round(WINDOWS_BASE_DPI * self.setup.scale)))

    def set_wine_dpi(self, dpi):
        """The screen scale as Windows' display settings set it."""
        env = dict(self.base_env(), **self.wine_env, DISPLAY=self.display)
        for command in ([self.wine64, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                         "/d", str(dpi), "/f"], [self.wineserver, "-w"]):
            done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, env=env)
            if done.returncode != 0:
                raise StepFailed("Wine", f"could not set {dpi} DPI in the prefix: "
                                         f"{done.stdout.decode('utf-8', 'replace').strip()[-500:]}")

    def start_weston(self):
        w, h = self.setup.screen
        ini = self.log("weston.ini")
        with open(ini, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n")
        self.wayland = f"wayland-tarvik-{os.getpid()}"
        argv = ["weston", "--backend=headless-backend.so", f"--width={w}", f"--height={h}",
                f"--socket={self.wayland}", f"--config={ini}", f"--log={self.log('weston.log')}"]
        if self.setup.server == "xwayland":
            argv.append("--xwayland")
        proc = self.spawn(argv, "weston.out", self.base_env())
        socket = os.path.join(self.homes["XDG_RUNTIME_DIR"], self.wayland)
        if not poll(lambda: os.path.exists(socket) or proc.poll() is not None, 30) or proc.poll() is not None:
            raise StepFailed("Wayland compositor", f"weston made no socket within 30 s: "
                                                   f"{tail(self.log('weston.log'))} {tail(self.log('weston.out'))}")
        if self.setup.server != "xwayland":
            return

        def listening():
            try:
                with open(self.log("weston.log"), encoding="utf-8", errors="replace") as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
            except OSError:
                return None
            return m and m.group(1)

        self.display = poll(listening, 30)
        if not self.display:
            raise StepFailed("XWayland", f"weston offered no X display within 30 s: {tail(self.log('weston.log'))}")
        # The first client starts Xwayland itself.
        self.x = poll(lambda: XClient.connect(self.display), 30, 0.5)
        if not self.x:
            raise StepFailed("XWayland", f"Xwayland on {self.display} took no connection within 30 s: "
                                         f"{tail(self.log('weston.log'))}")

    def program_env(self):
        env = self.env()
        palette = PALETTES[self.setup.palette]
        env.update(palette.env)
        if palette.qt6ct:
            conf = os.path.join(self.homes["XDG_CONFIG_HOME"], "qt6ct")
            os.makedirs(conf, exist_ok=True)
            scheme = palette.qt6ct
            if callable(scheme):
                scheme = os.path.join(conf, "colors.conf")
                with open(scheme, "w") as f:
                    f.write(f"[ColorScheme]\n{palette.qt6ct()}\n")
            with open(os.path.join(conf, "qt6ct.conf"), "w") as f:
                f.write(QT6CT_CONF.format(scheme=scheme))
        if self.setup.scale != 1 and not self.setup.wine:
            env["QT_SCALE_FACTOR"] = f"{self.setup.scale:g}"
        return env

    def start_program(self, program, extra_env=None):
        env = self.program_env()
        env.update(extra_env or {})
        # A fresh log per run, so what a run said is its own.
        log = f"program-{len(self.procs)}.log"
        argv = [program]
        if self.setup.wine:
            env.update(self.wine_env)
            argv = [self.wine64, program]
        proc = self.spawn(argv, log, env)
        proc.logname = log
        return proc

    def wine_frame_offset(self, at, size):
        """How far from the place it asks for this Wine and openbox frame a
        plain Win32 window of the program's styles (plain-window.exe,
        named by TARVIK_PLAIN_WINDOW): Wine 8 frames it where it asks, Wine 10
        a little off (at (128, 71) for (130, 60)). The program is judged by it."""
        plain = os.environ.get("TARVIK_PLAIN_WINDOW")
        if not plain or not os.path.isfile(plain):
            raise StepFailed("Wine", "the Wine rows need TARVIK_PLAIN_WINDOW, the path of plain-window.exe "
                                     "(ctest sets it)")
        env = dict(self.env(), **self.wine_env)
        proc = self.spawn([self.wine64, plain] + [str(n) for n in at + size], "plain-window.log", env)
        try:
            window = poll(lambda: proc.poll() is not None or self.x.shown_window("plain window"), 30)
            if proc.poll() is not None or not window:
                raise StepFailed("Wine", f"no plain Win32 window appeared within 30 s: {tail(self.log('plain-window.log'))}")
            extents = poll(lambda: self.x.prop(window, "_NET_FRAME_EXTENTS"), 20)
            if not extents:
                raise StepFailed("framing", "openbox did not frame the plain Win32 window within 20 s")
            ox, oy, _, _ = self.x.geometry(window)
            el, _, et, _ = extents[1]
            return ox - el - at[0], oy - et - at[1]
        finally:
            stop(proc)

    def output(self, proc):
        with open(self.log(proc.logname), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        self.stop_all()
        if self.setup.wine and getattr(self, "wine_env", None):
            subprocess.run([self.wineserver, "-k"], env=dict(self.base_env(), **self.wine_env),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        super().close()


# ---- what the checks look at, in the program's own pixels relative to the
# client, from the program's layout (layout.py)

DONE, ERRORS, HELP, HEADING = 25, 26, 27, 28
NAMES = [f"cell ({i % 5},{i // 5})" for i in range(25)] + [
    "the done counter", "the error counter", "the help area", "the heading"]


def part(name, dx, dy, w=None, h=None):
    """A box within a control: dx, dy from its top-left corner, w x h large,
    else as far in from its right and bottom edges as from its left and top."""
    x, y, cw, ch = layout.get().box(name)
    return x + dx, y + dy, cw - 2 * dx if w is None else w, ch - 2 * dy if h is None else h


def spot(name, dx, dy):
    """A point within a control, dx, dy from its top-left corner."""
    x, y, _, _ = layout.get().box(name)
    return x + dx, y + dy


def cell_box(i):
    """Task 1's cell i, in reading order."""
    return layout.get().cell_box(i % 5, i // 5)


def cells_of(role):
    """Task 1's cells of a role by tag (1 to 6), as indices in reading order."""
    cells = [c for c in layout.get().boards[0]["cells"] if c["role"] == role]
    return [c["row"] * 5 + c["column"] for c in sorted(cells, key=lambda c: c["tag"])]


def digest_boxes():
    # The heading's strip over the board, left of where the help lies over it.
    return [layout.get().box("Panel1"), layout.get().box("Panel2"), layout.get().box(layout.get().help),
            part("GB1", 0, 0, 520, 22)]


def quoted(name):
    """A control's text, as a check names it."""
    return f"\"{layout.get().control(name)['text']}\""


def side_texts():
    """Every text of the window, with the box that holds it and little else."""
    return [
        ("the heading", part("GB1", 9, 1, 330, 20)),
        (quoted("Label13"), part("Label13", 0, 0, 62, 21)),
        (quoted("BitBtn1"), part("BitBtn1", 4, 4)),
        (quoted("Label16"), part("Label16", 0, 0, 88, 21)),
        ("the done counter", part("Panel1", 2, 2)),
        (quoted("Label17"), part("Label17", 0, 0, 62, 21)),
        ("the error counter", part("Panel2", 2, 2)),
    ] + [(quoted(button), part(button, 16, 3)) for button in ("BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6")]


def window_spots():
    """Bare background: the window's margins, and the counters' corners inside their frames.
    The right and bottom margins are read at their middles: a window manager
    may round the window's corners over the client (kwin 6.7 does)."""
    board_x, board_y, board_w, board_h = layout.get().box("GB1")
    side_x, _, side_w, _ = layout.get().box("GroupBox27")
    client_w, client_h = layout.get().client
    return [(board_x - 6, 71), ((board_x + board_w + side_x) // 2, 300),
            ((side_x + side_w + client_w) // 2, client_h // 2), (board_x + board_w // 2, (board_y + board_h + client_h) // 2),
            spot("Panel1", 4, 4), spot("Panel2", 4, 4)]


def help_spots():
    return [spot(layout.get().help, 14, 286), spot(layout.get().help, 494, 46)]


def help_texts():
    return [
        ("the help's title", part("Label14", 0, 0, 70, 21)),
        ("the help's text", layout.get().box("Label15")),
        (quoted("BitBtn2"), part("BitBtn2", 4, 3)),
    ]


def card_text_box(cell):
    """The line of a card's text, a little in from the card's sides."""
    board = layout.get()
    card = board.cell(cell % 5, cell // 5)
    x, _, _, _ = board.box(card["box"])
    _, y, _, h = board.box(card["label"])
    return x + 6, y, 148, h


class Row:
    def __init__(self, setup, program):
        self.setup = setup
        self.program = program
        self.failures = 0
        self.session = None
        self.shot = None
        self.palette = PALETTES[setup.palette]

    def ok(self, what):
        print(f"ok - {what}", flush=True)

    def not_ok(self, what):
        print(f"not ok - {what}", flush=True)
        self.failures += 1

    def check(self, passed, what, otherwise):
        if passed:
            self.ok(what)
        else:
            self.not_ok(f"{what}: {otherwise}")
        return passed

    # -- starting and finding the window

    def start_window(self):
        """Starts the program and returns (process, window) once its window is
        mapped (and framed, on Xvfb); restarts it once if the window
        never comes up."""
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
        found = poll(lambda: proc.poll() is not None or x.windows_titled(title), 30)
        if proc.poll() is not None:
            raise StepFailed("program start", f"the program ended with {describe_exit(proc.returncode)} "
                                              f"before showing a window; it said: {self.said(proc)}")
        if not found:
            raise StepFailed("program start", f"no X window titled \"{title}\" appeared within 30 s"
                                              f"{self.platform_hint()}; the program said: {self.said(proc)}")
        window = poll(lambda: x.shown_window(title), 20)
        if not window:
            raise StepFailed("mapping", "the window was created but not mapped within 20 s")
        if self.setup.on_xvfb:
            if not poll(lambda: x.prop(window, "_NET_FRAME_EXTENTS"), 20):
                raise StepFailed("framing", f"{self.setup.server} mapped the window but did not frame it within 20 s")
            if not self.setup.wine:
                # Told its real frame, the window lays itself out again to fit;
                # it has when its size is the one its size hints fix, which
                # it sets along with its new size.
                poll(lambda: self.fitted(window) and self.at_hinted_size(window), 10)
        return window

    def fitted_size(self):
        """The client's size in device pixels where its real frame leaves it
        room: as laid out, or scaled down by one factor until the framed window
        fits the available area."""
        q = self.setup.scale
        # Qt fits it in its own pixels, device pixels divided by its scale;
        # below 1 the program itself lays the window out smaller.
        qt = max(q, 1)
        el, er, et, eb = (round(e / qt) for e in self.ext)
        _, _, aw, ah = (round(a / qt) for a in self.available_area())
        client_w, client_h = layout.get().client
        s = min(min(q, 1), (aw - el - er) / client_w, (ah - et - eb) / client_h)
        return round(round(client_w * s) * qt), round(round(client_h * s) * qt)

    def fitted(self, window):
        self.locate(window)
        w, h = self.fitted_size()
        return abs(self.cw - w) <= FIT_SLACK and abs(self.ch - h) <= FIT_SLACK

    def at_hinted_size(self, window):
        hints = window.get_wm_normal_hints()
        return hints and self.hinted_as(hints, (self.cw, self.ch))

    def hinted_as(self, hints, size):
        """The size hints' fixed size is the window's. At a fractional scale
        Qt rounds a size of half a device pixel up in the hints and down in
        the window's geometry (831 x 459 at 1.5: hints 1247 x 689, window
        1246 x 688), so they may differ by that pixel."""
        slack = 0 if float(self.setup.scale).is_integer() else FIT_SLACK
        return all(abs(h - s) <= slack for h, s in zip((hints.min_width, hints.min_height), size))

    def platform_hint(self):
        if self.setup.server == "xwayland":
            return " (with WAYLAND_DISPLAY set too, Qt may have chosen Wayland instead of X)"
        return ""

    def said(self, proc):
        text = self.session.output(proc).strip()
        return text.replace("\n", " | ")[:2000] if text else "(nothing)"

    # -- geometry

    def locate(self, window):
        x = self.session.x
        self.ox, self.oy, self.cw, self.ch = x.geometry(window)
        extents = x.prop(window, "_NET_FRAME_EXTENTS")
        self.ext = tuple(extents[1]) if extents else (0, 0, 0, 0)  # left, right, top, bottom
        # The scale the window really has: scaled down to fit, it is less than asked.
        self.s = self.cw / layout.get().client[0]

    def dev(self, v):
        return int(round(v * self.s))

    def box(self, b):
        x, y, w, h = b
        return self.dev(x), self.dev(y), max(1, self.dev(x + w) - self.dev(x)), max(1, self.dev(y + h) - self.dev(y))

    def at(self, x, y):
        return self.ox + self.dev(x), self.oy + self.dev(y)

    def click(self, x, y, times=1):
        self.session.x.click(*self.at(x, y), times=times)

    def click_cell(self, c, r, times=1):
        self.click_control(layout.get().cell(c, r)["box"], times)

    def click_control(self, name, times=1):
        self.click(*layout.get().centre(name), times=times)

    # -- the screen, read

    def grab(self):
        x = self.session.x
        if self.setup.on_xvfb:
            sw, sh = self.setup.screen
            full = x.grab(x.root, (0, 0, sw, sh))
            self.shot = full.crop((self.ox, self.oy, self.ox + self.cw, self.oy + self.ch))
        else:
            self.shot = x.grab(self.window, (0, 0, self.cw, self.ch))
        return self.shot

    def crop(self, b):
        x, y, w, h = self.box(b)
        return self.shot.crop((x, y, x + w, y + h))

    def read_state(self):
        """A cell reads as (colour, has text); the counters, the help area and
        the heading as digests, good only for comparing: reading digits or
        words off pixels would be guesswork."""
        try:
            self.grab()
        except Exception:
            return None
        state = []
        for i in range(25):
            x, y, _, _ = cell_box(i)
            inside = self.crop((x + 4, y + 14, 150, 80))
            colour = self.shot.getpixel((self.dev(x + 6), self.dev(y + 85)))
            state.append((colour, len(inside.getcolors(1 << 16) or [0, 0]) > 1))
        for b in digest_boxes():
            state.append(hashlib.sha1(self.crop(b).tobytes()).hexdigest()[:16])
        return state

    @staticmethod
    def show(value):
        if isinstance(value, tuple):
            return f"{hexcolour(value[0])}/{'text' if value[1] else 'plain'}"
        return value

    def mismatch(self, state, expect):
        """What differs, in words; an expectation entry is a value to equal,
        ("not", value) for one to differ from, a function to satisfy, or None."""
        if state is None:
            return ["the screen could not be read"]
        words = []
        for i, want in enumerate(expect):
            got = state[i]
            if want is None:
                continue
            if callable(want):
                if not want(got):
                    words.append(f"{NAMES[i]} is {self.show(got)}, expected {want.__doc__}")
            elif isinstance(want, tuple) and want[0] == "not":
                if got == want[1]:
                    words.append(f"{NAMES[i]} did not change")
            elif got != want:
                words.append(f"{NAMES[i]} is {self.show(got)}, expected {self.show(want)}")
        return words

    def await_state(self, what, expect, seconds=10):
        until = time.monotonic() + seconds
        while True:
            state = self.read_state()
            words = self.mismatch(state, expect)
            if not words or time.monotonic() >= until:
                break
            time.sleep(0.1)
        self.check(not words, what, "; ".join(words))
        return state

    def steady(self, what, expect):
        # Time for the program to do the wrong thing before looking.
        time.sleep(1)
        return self.await_state(what, expect, 0)

    def start_board(self, expression, answer):
        expect = [(self.palette.window, False)] * 25 + [None] * 4
        for i in cells_of("expression"):
            expect[i] = (expression, True)
        for i in cells_of("answer"):
            expect[i] = (answer, True)
        return expect

    # -- contrast

    def texts_readable(self, what, texts):
        for name, b in texts:
            background, text, ratio = text_contrast(self.crop(b))
            least = layout.get().contrast[self.palette.least_text]
            self.check(ratio >= least,
                       f"{what}: {name} reads at {ratio:.2f} : 1 ({hexcolour(text)} on {hexcolour(background)})",
                       f"below {least:g} : 1")

    def cards_apart(self, colours):
        names = list(colours)
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                ratio = contrast(colours[a], colours[b])
                # Only a light palette's button face may stand closer to the blanks.
                light = self.palette.window == WHITE
                reference = light and (a, b) in REFERENCE_CARD_PAIRS
                least = layout.get().contrast["blank" if reference else "card"]
                if self.setup.wine and reference:
                    least = contrast(windows_button_face(), WHITE)
                self.check(ratio >= least,
                           f"{a} ({hexcolour(colours[a])}) and {b} ({hexcolour(colours[b])}) are {ratio:.2f} : 1 apart",
                           f"below {least} : 1, they look alike")

    def same_as_reference(self):
        """The default palette keeps its pixels: the client area of the
        screenshot in the README, which shows the frame around it."""
        from PIL import Image, ImageChops

        # The picture's frame is the one of the machine that took it: its
        # title bar's height follows the fonts openbox found there. Side and
        # bottom borders are alike, so the client lies that far from the
        # picture's left, right and bottom edges.
        reference = Image.open(REFERENCE_SHOT).convert("RGB")
        border = (reference.width - self.cw) // 2
        top = reference.height - self.ch - border
        reference = reference.crop((border, top, border + self.cw, top + self.ch))
        diff = ImageChops.difference(reference, self.shot).getbbox()
        self.check(diff is None, "the start board is docs/screenshot.png's pixel for pixel",
                   f"they differ within {diff}; scripts/screenshot remakes the picture for a change meant")
        if diff:
            self.save_shot("start")

    def no_black_blocks(self):
        """Painting that misses device pixels leaves them black (seen when
        scaled below 1); no text stroke is 9 pixels thick."""
        from PIL import ImageFilter

        if self.palette.window == BLACK:
            print("# a black window: unpainted pixels cannot be told from it", flush=True)
            return
        black = self.shot.convert("L").point(lambda v: 255 if v == 0 else 0)
        block = black.filter(ImageFilter.MinFilter(9)).getbbox()
        self.check(block is None, "the window has no unpainted black blocks", f"one lies within {block}")

    def drawn(self):
        """The screen shows the window: its bare spots in the palette's window colour."""
        try:
            self.grab()
        except Exception:
            return False
        return all(self.shot.getpixel((self.dev(x), self.dev(y))) == self.palette.window for x, y in window_spots())

    def window_coloured(self, what, spots):
        """Backgrounds in the palette's window colour: white under a light
        palette, the palette's own under a dark one."""
        want = self.palette.window
        colours = [self.shot.getpixel((self.dev(x), self.dev(y))) for x, y in spots]
        self.check(all(c == want for c in colours), f"{what} {hexcolour(want)}",
                   "its background reads " + ", ".join(hexcolour(c) for c in colours))

    # -- the checks

    def run(self):
        if self.setup.server == "wayland":
            return self.run_wayland()
        proc, self.window = self.start_window()
        self.locate(self.window)
        self.check_placement()
        self.check_window_manager_view()
        self.play(proc)
        if self.setup.on_xvfb:
            self.close_from_title_bar()

    def check_placement(self):
        setup, x = self.setup, self.session.x
        q = setup.scale
        client_w, client_h = layout.get().client
        want_w, want_h = int(round(client_w * q)), int(round(client_h * q))
        el, er, et, eb = self.ext
        fx, fy = self.ox - el, self.oy - et
        fw, fh = self.cw + el + er, self.ch + et + eb
        area = self.available_area()
        ax, ay, aw, ah = area
        fits = want_w + el + er <= aw and want_h + et + eb <= ah
        if fits:
            self.check((self.cw, self.ch) == (want_w, want_h), f"the client is {want_w}x{want_h}",
                       f"it is {self.cw}x{self.ch}, though the framed window fits the area at full size")
        else:
            self.check(self.cw < want_w and abs(self.ch - self.cw * client_h / client_w) <= 2,
                       f"the client, too large for the screen at {want_w}x{want_h}, is scaled down with its "
                       f"proportions kept (scale {self.s:.3f})", f"it is {self.cw}x{self.ch}")
            if not setup.wine:  # Wine's frame lies inside the one the window manager tells
                fit_w, fit_h = self.fitted_size()
                self.check(abs(self.cw - fit_w) <= FIT_SLACK and abs(self.ch - fit_h) <= FIT_SLACK,
                           f"the client is laid out at the scale its real frame {self.ext} leaves room for "
                           f"({fit_w}x{fit_h})", f"it is {self.cw}x{self.ch}")
        inside = fx >= ax and fy >= ay and fx + fw <= ax + aw and fy + fh <= ay + ah
        self.check(inside, f"the whole frame is on the screen's available area {aw}x{ah}+{ax}+{ay}",
                   f"the frame is {fw}x{fh}+{fx}+{fy}")
        if not setup.on_xvfb:
            return  # the compositor places windows where it likes
        # Qt places windows in its own pixels too, so the frame moves with the scale.
        want_x, want_y = (int(round(v * q)) for v in layout.get().position)
        if not fits:
            exp_x, exp_y, how = ax, ay, " (the area's top-left, as it is scaled down)"
        else:
            # The place the window needs at the size it should have.
            exp_x = max(ax, min(want_x, ax + aw - (want_w + el + er)))
            exp_y = max(ay, min(want_y, ay + ah - (want_h + et + eb)))
            how = "" if (exp_x, exp_y) == (want_x, want_y) else " (moved the least to fit)"
        slack = 2 if how else 0
        if setup.wine:
            # Small, and asked for the place the program asks for first: clear
            # of the screen's edges, which openbox keeps a frame inside.
            dx, dy = self.session.wine_frame_offset((want_x, want_y), PLAIN_WINDOW_CLIENT)
            exp_x, exp_y = exp_x + dx, exp_y + dy
            slack = max(slack, WINE_FRAME_SLACK)
            how += f" (where this Wine frames a plain Win32 window asked for there, within {slack} px)"
        self.check(abs(fx - exp_x) <= slack and abs(fy - exp_y) <= slack, f"the frame is at ({exp_x},{exp_y}){how}",
                   f"it is at ({fx},{fy})")

    def available_area(self):
        x = self.session.x
        work = x.prop(x.root, "_NET_WORKAREA")
        if work and len(work[1]) >= 4:
            return tuple(work[1][:4])
        return (0, 0) + tuple(self.setup.screen)

    def check_window_manager_view(self):
        x, w = self.session.x, self.window
        name = x.prop(w, "_NET_WM_NAME")
        got = name[1].decode("utf-8", "replace") if name else None
        title = layout.get().title
        self.check(got == title, f"_NET_WM_NAME is \"{title}\"", f"it reads {got!r}")
        legacy = x.prop(w, "WM_NAME")
        self.check(legacy is not None and decode_text_property(*legacy) == title, f"WM_NAME is \"{title}\"",
                   f"it reads {legacy[1] if legacy else None!r} as {legacy[0] if legacy else 'nothing'}")

        state = x.prop(w, "_NET_WM_STATE")
        states = x.atom_names(state[1]) if state else []
        supported = x.prop(x.root, "_NET_SUPPORTED")
        if supported and "_NET_WM_STATE_ABOVE" in x.atom_names(supported[1]):
            self.check("_NET_WM_STATE_ABOVE" in states, "the window stays on top", f"_NET_WM_STATE is {states}")
        else:
            print("# this window manager offers no staying on top (_NET_WM_STATE_ABOVE)", flush=True)

        hints = w.get_wm_normal_hints()
        size = (self.cw, self.ch)
        fixed = hints and (hints.min_width, hints.min_height) == (hints.max_width, hints.max_height) \
            and self.hinted_as(hints, size)
        self.check(fixed, f"WM_NORMAL_HINTS fix the size at {self.cw}x{self.ch}",
                   f"min {hints.min_width}x{hints.min_height}, max {hints.max_width}x{hints.max_height}"
                   if hints else "no hints")

        # Window managers draw their buttons whatever these say, so read them
        # as sent. Bit 0 of the functions field turns the list into the
        # functions taken away.
        motif = x.prop(w, "_MOTIF_WM_HINTS")
        if not motif or not motif[1][0] & 1:
            self.not_ok(f"_MOTIF_WM_HINTS set no functions: {motif}")
        else:
            functions = motif[1][1]

            def allows(bit):
                return bool(functions & bit) != bool(functions & 1)

            self.check(not allows(0x8) and not allows(0x10), "_MOTIF_WM_HINTS offer neither minimise nor maximise",
                       f"functions {functions:#x} allow one")

        if self.setup.on_xvfb:
            actions = x.prop(w, "_NET_WM_ALLOWED_ACTIONS")
            names = x.atom_names(actions[1]) if actions else []
            allowed = [a for a in names if a.startswith("_NET_WM_ACTION_MAXIMIZE") or a == "_NET_WM_ACTION_RESIZE"]
            self.check(names and not allowed, f"{self.setup.server} allows neither maximising nor resizing",
                       f"it allows {allowed or names}")

        if not self.setup.wine:  # Wine gives a Windows program a class and an icon of its own
            self.check_desktop_ties()

        # The window manager answers the request with a ConfigureNotify,
        # whether it refuses it or passes it on; a size passed on, the
        # program puts back.
        from Xlib import X

        x.await_change(w, X.StructureNotifyMask,
                       lambda events: any(e.type == X.ConfigureNotify for e in events) and x.geometry(w)[2:] == size,
                       RESIZE_SECONDS, start=lambda: x.resize(w, self.dev(700), self.dev(400)))
        self.locate(w)
        if not self.check((self.cw, self.ch) == size, f"a resize request leaves the client {size[0]}x{size[1]}",
                          f"it made it {self.cw}x{self.ch}"):
            # Back to its size, so the rest of the row is judged on its own.
            x.resize(w, *size)
            poll(lambda: x.geometry(w)[2:] == size, 5)
            self.locate(w)

    def check_desktop_ties(self):
        """A dock ties the window to its launcher by WM_CLASS, as the desktop
        entry's StartupWMClass names it, and shows the owl of _NET_WM_ICON:
        each icon there of a size the owl comes in must be that owl."""
        x, w = self.session.x, self.window
        with open(DESKTOP_ENTRY, encoding="utf-8") as f:
            entry = re.search(r"^StartupWMClass=(.*)$", f.read(), re.M)
        wanted = entry.group(1) if entry else None
        wm_class = x.prop(w, "WM_CLASS")
        names = wm_class[1].decode("latin-1").split("\0") if wm_class else []
        got = names[1] if len(names) > 1 else None
        self.check(wanted and got == wanted, f"WM_CLASS's class is the desktop entry's StartupWMClass ({wanted})",
                   f"WM_CLASS is {names}")

        from PIL import Image

        data = x.prop(w, "_NET_WM_ICON")
        data = list(data[1]) if data else []
        icons, matched, wrong = [], [], []
        while len(data) >= 2:
            width, height = data[0], data[1]
            pixels, data = data[2:2 + width * height], data[2 + width * height:]
            icons.append(f"{width}x{height}")
            path = os.path.join(OWL_ICONS, str(width), "app-icon.png")
            if width != height or not os.path.exists(path):
                continue
            owl = Image.open(path).convert("RGBA")
            worst = 0
            for (r, g, b, a), argb in zip(owl.getdata(), pixels):
                got_argb = ((argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255)
                worst = max(worst, abs(got_argb[0] - a), *(abs(p - q) for p, q in zip(got_argb[1:], (r, g, b)) if a))
            (matched if worst <= ICON_SLACK and len(pixels) == width * height else wrong).append(f"{width}x{height}")
        self.check(matched and not wrong, f"_NET_WM_ICON holds the owl ({', '.join(matched)} of {', '.join(icons)})",
                   f"icons {icons or 'none'}; unlike the owl: {wrong or 'none'}")

    def play(self, proc):
        light = self.setup.palette == "light"
        expressions, answers = cells_of("expression"), cells_of("answer")
        # The expression cards wear the style's button colour, so it is read
        # off the first paint rather than assumed; so is the answer colour on
        # a palette other than the default.
        def painted():
            state = self.read_state()
            if not state:
                return None
            expression, answer = state[expressions[0]][0], state[answers[0]][0]
            return not self.mismatch(state, self.start_board(expression, answer)) and state

        state = poll(painted, 30) or self.read_state()
        expression, answer = state[expressions[0]][0], state[answers[0]][0]
        if light:
            light_answer = layout.get().colour("light", "answer")
            self.check(answer == light_answer, f"the answer cards are {hexcolour(light_answer)}",
                       f"they are {hexcolour(answer)}")
        words = self.mismatch(state, self.start_board(expression, answer))
        self.check(not words, f"the start board: expressions {hexcolour(expression)}, answers {hexcolour(answer)}, "
                              f"the rest {hexcolour(self.palette.window)}", "; ".join(words))
        self.window_coloured("the window and the counters are", window_spots())
        self.no_black_blocks()
        if self.setup.reference:
            self.same_as_reference()
        self.texts_readable("the start board",
                            side_texts() + [(f"the card at cell {i}", card_text_box(i)) for i in expressions + answers])
        self.frames_meet(state)
        self.counters_closed()

        if not self.setup.on_xvfb:
            self.cards_apart({"expression cards": expression, "answer cards": answer, "blank cards": self.palette.window})
            # No pointer here (Xwayland on a seatless headless weston takes
            # none), so the window is closed the way its close box would.
            self.session.x.ask_to_close(self.window)
            self.await_end(proc, "a close request (WM_DELETE_WINDOW, what a close box sends)")
            return

        expect = list(state)
        self.click_cell(0, 0)
        self.steady("selecting expression 1 shows nothing", expect)

        expect[expressions[0]] = (answer, False)
        expect[answers[0]] = (expression, False)
        expect[DONE] = ("not", state[DONE])
        expect[HELP] = None
        self.click_cell(3, 3)
        state = self.await_state("answer 1 swaps colours with expression 1, both lose their texts, "
                                 "the done counter moves", expect)

        def red_with_text(got):
            """a red card with its text"""
            if light:
                return got[1] and got[0] == layout.get().colour("light", "error")
            return got[1] and is_red(got[0]) and got[0] != answer

        expect = list(state)
        expect[answers[1]] = red_with_text
        expect[ERRORS] = ("not", state[ERRORS])
        self.click_cell(4, 4, times=2)
        state = self.await_state("a double click on answer 2 turns it red and moves the error counter", expect)
        error = state[answers[1]][0]
        self.check(is_red(error), f"the error card ({hexcolour(error)}) is red", "its hue is no red")
        self.texts_readable("a red card", [("the red card's text", card_text_box(answers[1]))])
        self.cards_apart({"expression cards": expression, "answer cards": answer, "the error card": error,
                          "blank cards": self.palette.window})
        self.minimised_and_back(state)

        expect = list(state)
        self.click_cell(3, 3)
        self.click_cell(0, 0)
        self.steady("the matched pair ignores clicks", expect)

        before_help = list(state)
        expect = list(state)
        expect[HELP] = ("not", state[HELP])
        for c in range(4):
            for r in range(1, 4):
                expect[r * 5 + c] = None
        self.click_control("BitBtn1")
        self.await_state("\"?\" opens the help over the board", expect)
        self.texts_readable("the help", help_texts())
        self.window_coloured("the help is", help_spots())
        self.help_whole()

        self.click_control("BitBtn2")
        state = self.await_state("\"закрыть\" closes the help and leaves the board as it was", before_help)

        expect = self.start_board(expression, answer)
        expect[HEADING] = ("not", state[HEADING])
        self.click_control("BitBtn4")
        self.await_state("\"задание 2\" shows a fresh board under a new heading", expect)

        self.click_control("BitBtn6")
        self.await_end(proc, "\"выход\"")

    def minimised_and_back(self, state):
        """The window cannot be minimised, yet kwin and openbox offer it (a
        title-bar button, a task bar's menu): minimised all the same, it comes
        back from the task bar as it was, at its place and size, on top, and
        with the board it showed."""
        from Xlib import X
        from Xlib.protocol import event

        x, w = self.session.x, self.window
        before = (self.ox, self.oy, self.cw, self.ch)
        iconic_state = 3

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
            self.check(not offered, f"{self.setup.server} does not offer minimise and leaves the window shown",
                       "it offers minimise but did not minimise the window within 5 s")
        else:
            # What a task bar asks for on a click on the window's button.
            to_root("_NET_ACTIVE_WINDOW", [2, X.CurrentTime])
            if not self.check(poll(lambda: x.viewable(w), 10),
                              f"minimised by {self.setup.server}, the window is shown again from the task bar",
                              "it stayed hidden for 10 s"):
                return
            # openbox draws the way back, the window moving as it grows.
            poll(lambda: x.geometry(w) == before, RESTORE_SECONDS)
        self.locate(w)
        now = (self.ox, self.oy, self.cw, self.ch)
        self.check(now == before, "after a request to minimise, the client is where it was, as large",
                   f"it was {before[2]}x{before[3]} at ({before[0]},{before[1]}), now {now[2]}x{now[3]} at "
                   f"({now[0]},{now[1]})")
        above = x.prop(w, "_NET_WM_STATE")
        if "_NET_WM_STATE_ABOVE" in x.atom_names(x.prop(x.root, "_NET_SUPPORTED")[1]):
            self.check(above and "_NET_WM_STATE_ABOVE" in x.atom_names(above[1]),
                       "after a request to minimise, the window stays on top", f"_NET_WM_STATE is {above}")
        self.await_state("after a request to minimise, the board is as it was", state)

    def frames_meet(self, state):
        """Each blank card's frame must be one closed outline: its dark lines
        meet at all four corners, with no step and no overhang where they
        join (a fractional scale rounds each line on its own)."""
        broken = []
        for i in range(25):
            if state[i] != (self.palette.window, False):
                continue
            x, y, w, h = self.box(cell_box(i))
            top_of_frame = self.dev(4)  # below the frame's top: clear of the caption's line
            card = self.shot.crop((x - 1, y + top_of_frame - 1, x + w + 1, y + h + 1))
            dark = [[card.getpixel((cx, cy)) != self.palette.window for cx in range(card.width)]
                    for cy in range(card.height)]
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
            overhangs = [p for p in around if 0 <= p[0] < card.width and 0 <= p[1] < card.height
                         and dark[p[1]][p[0]]]
            if gaps or overhangs:
                broken.append(f"cell {i} ({len(gaps)} gap and {len(overhangs)} overhanging pixels)")
        self.check(not broken, "the blank cards' frames are closed outlines, meeting at every corner",
                   "a step where the lines join at " + ", ".join(broken))

    def counters_closed(self):
        """Each counter's frame shows all four edges: away from the count, in
        the outer quarters of each side, every column of pixels meets a line
        at the top and at the bottom, and every row one at the left and right
        (a pen's line at a fractional scale may fall between pixels)."""
        for name, b in (("the done counter", layout.get().box("Panel1")),
                        ("the error counter", layout.get().box("Panel2"))):
            x, y, w, h = self.box(b)
            counter = self.shot.crop((x - 1, y - 1, x + w + 1, y + h + 1))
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
            self.check(not gaps, f"{name}'s frame shows all four edges", "it lacks " + ", ".join(gaps))
            if gaps:
                self.save_shot("counters")

    def help_whole(self):
        """The help reads in the five lines it has as laid out, and its last
        line is whole: it and the third ("ответом.") have letters of the
        x-height alone, so they stand equally high, unless a box too low for
        the font cuts the last one off at its foot."""
        text = self.crop((32, 206, 476, 189))  # the text and the room below it, above "закрыть"
        background = max(text.getcolors(text.width * text.height))[1]
        inked = [any(text.getpixel((cx, cy)) != background for cx in range(text.width)) for cy in range(text.height)]
        bands = []
        for cy, ink in enumerate(inked):
            if ink and (cy == 0 or not inked[cy - 1]):
                bands.append([cy, cy])
            elif ink:
                bands[-1][1] = cy
        if not self.check(len(bands) == 5, "the help shows its text in five lines",
                          f"it shows {len(bands)} bands of text at rows {bands}"):
            self.save_shot("help")
            return
        third, last = (bottom - top + 1 for top, bottom in (bands[2], bands[4]))
        if not self.check(last >= third - 1, f"the help's last line is whole ({last} px high, the third {third} px)",
                          "it is cut off at its foot"):
            self.save_shot("help")

    def await_end(self, proc, what):
        try:
            proc.wait(15)
        except subprocess.TimeoutExpired:
            self.not_ok(f"{what} left the program running after 15 s")
            stop(proc)
            return
        self.check(proc.returncode == 0, f"{what} ends the program with exit code 0",
                   f"it ended with {describe_exit(proc.returncode)}; it said: {self.said(proc)}")

    def close_from_title_bar(self):
        proc, self.window = self.start_window()
        self.locate(self.window)
        # mutter shows a new window a moment after mapping it; a click before
        # that missed its close box in a loaded run.
        poll(self.drawn, 10)
        el, er, et, _ = self.ext
        # Each of these window managers draws the close button last at the right end of the title bar.
        frame_right = self.ox + self.cw + er - 1
        frame_top = self.oy - et
        self.session.x.click(frame_right - et // 2, frame_top + et // 2)
        self.await_end(proc, "the title bar's close button")

    # -- Wayland alone: no pointer and no pixels (weston's headless
    # screenshooter hangs), so the protocol the program speaks tells its size.

    def run_wayland(self):
        proc = self.session.start_program(self.program, {"WAYLAND_DEBUG": "1"})
        log = self.session.log(proc.logname)

        def protocol():
            with open(log, "rb") as f:
                return f.read().decode("utf-8", "replace")

        def configured():
            return proc.poll() is not None or "ack_configure" in protocol()

        poll(configured, 30)
        if proc.poll() is not None:
            raise StepFailed("program start", f"the program ended with {describe_exit(proc.returncode)}; "
                                              f"it said: {other_lines(protocol())}")
        text = protocol()
        self.check("ack_configure" in text, "the window is configured by the compositor",
                   "no configure within 30 s")
        client_w, client_h = layout.get().client
        want = f"({client_w}, {client_h})"
        mins = sent(text, "xdg_toplevel.set_min_size", r"(\(\d+, \d+\))")
        maxs = sent(text, "xdg_toplevel.set_max_size", r"(\(\d+, \d+\))")
        self.check(mins[-1:] == [want] and maxs[-1:] == [want], f"the toplevel is fixed at {client_w}x{client_h}",
                   f"min sizes {mins}, max sizes {maxs}")
        # Qt's own title bar always offers maximise, which ends the program
        # with a protocol error, and minimise, which it cannot undo; drawn, it
        # widens the window's geometry beyond the client.
        geometry = sent(text, "xdg_surface.set_window_geometry", r"\((-?\d+, -?\d+, \d+, \d+)\)")
        self.check(geometry[-1:] == [f"0, 0, {client_w}, {client_h}"],
                   "the window has no title bar of Qt's own (its geometry is the client's)",
                   f"window geometries sent: {geometry}")
        titles = sent(text, "xdg_toplevel.set_title", r'\("(.*)"\)')
        title = layout.get().title
        self.check(titles[-1:] == [title], f"the title is \"{title}\"", f"titles sent: {titles}")
        # The compositor's dock finds the launcher and its icon by the app id.
        entry = os.path.basename(DESKTOP_ENTRY).removesuffix(".desktop")
        app_ids = sent(text, "xdg_toplevel.set_app_id", r'\("(.*)"\)')
        self.check(app_ids[-1:] == [entry], f"the app id is the desktop entry's name, {entry}",
                   f"app ids sent: {app_ids}")
        time.sleep(3)
        code = proc.poll()
        self.check(code is None, "the program is still running 3 s after its window came up",
                   code is not None and f"it ended with {describe_exit(code)}")
        said = other_lines(protocol())
        self.check(said == "(nothing)", "the program says nothing on stderr", f"it said: {said}")

    def save_shot(self, tag):
        if self.shot is not None:
            name = f"{self.setup.row}-{tag}.png"
            self.shot.save(name)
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
    for part in re.split(rb"(\x1b-[A-Z]|\x1b\(B)", value):
        if part.startswith(b"\x1b-"):
            right = sets.get(part[2:], None)
            if right is None:
                return None
        elif part and not part.startswith(b"\x1b"):
            out.append(decode_halves(part, right))
    return "".join(out)


def decode_halves(part, right):
    return "".join(chr(b) if b < 0x80 else bytes([b]).decode(right) for b in part)


def no_x11_window_manager(setup):
    """Why the row's window manager cannot manage X11 windows at all, or None."""
    option = X11_OPTION.get(setup.server)
    if not option:
        return None
    argv = X_WINDOW_MANAGERS[setup.server]
    try:
        offered = subprocess.run([argv[0], "--help"], capture_output=True, text=True, timeout=30).stdout
        version = subprocess.run([argv[0], "--version"], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None  # a missing or hanging window manager fails the row as it starts
    if re.search(rf"^\s*{re.escape(option)}(?![\w-])", offered, re.MULTILINE):
        return None
    name = version.strip().splitlines()[0] if version.strip() else argv[0]
    return f"{name} cannot run as an X11 window manager: it runs only as a Wayland compositor (its --help offers no {option})"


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
            print(f"{s.test} {s.row} {('wine-' if s.wine else '') + ('installed' if s.installed else 'build')}")
        return 0
    if not args.row or not args.program:
        parser.error("give a row and the program")
    setup = next(s for s in SETUPS if s.row == args.row)
    if not (os.path.isfile(args.program) and (setup.wine or os.access(args.program, os.X_OK))):
        print(f"not ok - {args.program} is not an executable")
        return 1
    print(f"# {setup.row}: {setup.catches}")
    if setup.on_xvfb and (reason := no_x11_window_manager(setup)):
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
        row.not_ok(str(failure))
    finally:
        if row.failures:
            row.save_shot("failure")
        if row.session:
            row.session.close()
    print(f"# {setup.row}: {row.failures} check(s) failed in {time.monotonic() - started:.1f} s")
    return 1 if row.failures else 0


if __name__ == "__main__":
    sys.exit(main())
