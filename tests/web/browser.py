"""The browser edition as a pupil's browser shows it: the page's folder served
on this machine's loopback alone, Debian's Chromium started headless on it
and driven through the DevTools protocol (python3-websocket), with clicks,
taps and keys at a place of the page, and the page read off its pixels, its
accessibility tree and its script.

The page's folder is build-web/web/ (make web), or $TARVIK_WEB."""

import base64
import functools
import http.server
import io
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket
from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.environ.get("TARVIK_WEB") or os.path.join(ROOT, "build-web", "web")
# Chromium's own traffic to the world stays off: this machine reaches nothing
# else, and a page test must not depend on it.
QUIET_FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync"]


class PageFailed(Exception):
    pass


def chromium():
    """Chromium on PATH, or $TARVIK_CHROMIUM."""
    found = os.environ.get("TARVIK_CHROMIUM") or shutil.which("chromium")
    if not found:
        raise PageFailed("no chromium on PATH: make test-web installs Debian's (the web-test packages)")
    return found


class Handler(http.server.SimpleHTTPRequestHandler):
    """A static server as the README asks of one: .wasm as application/wasm,
    and a precompressed file where the browser accepts its encoding."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}
    sent = None  # the bytes sent for each path, for the figures

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = self.headers.get("Accept-Encoding", "")
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if self.server.compressed and encoding in accepted and os.path.isfile(path + suffix):
                with open(path + suffix, "rb") as f:
                    body = f.read()
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.server.sent[self.path] = len(body)
                return io.BytesIO(body)
        if os.path.isfile(path):
            self.server.sent[self.path] = os.path.getsize(path)
        return super().send_head()

    def log_message(self, *args):
        pass


class Server:
    """The page's folder on 127.0.0.1, at a port of its own."""

    def __init__(self, folder=PAGE, compressed=True, port=0):
        if not os.path.isfile(os.path.join(folder, "index.html")):
            raise PageFailed(f"no page in {folder}: build the browser edition first (make web)")
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                                     functools.partial(Handler, directory=folder))
        self.httpd.compressed = compressed
        self.httpd.sent = {}
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def sent(self):
        return self.httpd.sent

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Headless Chromium with a fresh profile, one page, its DevTools socket."""

    def __init__(self, width, height, headless=True, env=None, url="about:blank"):
        """headless=False: in a window of the display env names, its
        accessibility on the desktop's bus for a screen reader."""
        self.profile = tempfile.mkdtemp(prefix="tarvik-chromium-")
        flags = [f for f in QUIET_FLAGS if headless or f != "--headless"]
        flags += [f"--user-data-dir={self.profile}", f"--window-size={width},{height}", "--window-position=0,0",
                               "--remote-debugging-port=0", "--remote-allow-origins=*",
                               "--force-device-scale-factor=1", "--force-renderer-accessibility",
                  "--disable-features=Translate,TranslateUI",
                  # A window of the page alone, as a page opened from a desktop's shortcut.
                  url if headless else f"--app={url}"]
        # Chromium refuses to start as root with its sandbox; users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen([chromium()] + flags, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, env=env, start_new_session=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        port = poll(lambda: os.path.isfile(port_file) and open(port_file).read().split("\n")[0], 60)
        if not port:
            raise PageFailed(f"Chromium gave no DevTools port within 60 s; its output: {self.log_tail()}")
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=30))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = queue.Queue()
        self.console = []
        for domain in ("Page", "Runtime", "Network"):
            self.call(f"{domain}.enable")

    def log_tail(self):
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read()[-2000:].decode(errors="replace")

    def call(self, method, **params):
        """A DevTools command's result; the events that come before it are kept."""
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise PageFailed(f"{method}: {message['error'].get('message')}")
                return message.get("result", {})
            self.keep(message)

    def keep(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in
                                         message["params"]["args"]))
        self.events.put(message)

    def wait_event(self, method, seconds):
        """The next event of that name, or None once the time is up."""
        until = time.monotonic() + seconds
        self.socket.settimeout(1)
        try:
            while time.monotonic() < until:
                try:
                    message = self.events.get_nowait()
                except queue.Empty:
                    try:
                        message = json.loads(self.socket.recv())
                    except websocket.WebSocketTimeoutException:
                        continue
                    self.keep(message)
                    self.events.get_nowait()
                if message.get("method") == method:
                    return message["params"]
        finally:
            self.socket.settimeout(60)
        return None

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise PageFailed(f"the page's script failed on {expression!r}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def open(self, url, seconds=60):
        """Goes to the page and waits until its load event."""
        self.call("Page.navigate", url=url)
        if not self.wait_event("Page.loadEventFired", seconds):
            raise PageFailed(f"{url} did not load within {seconds:g} s")

    def wait_for(self, expression, seconds):
        """The expression's value once truthy, else None when the time is up;
        the page is asked again at each of its animation frames (and anew in
        the next document, should the page be replaced meanwhile)."""
        until = time.monotonic() + seconds
        while True:
            try:
                return self.ask_until(expression, seconds)
            except PageFailed as e:
                if "context" not in str(e) or time.monotonic() >= until:
                    raise
            seconds = max(0.1, until - time.monotonic())

    def ask_until(self, expression, seconds):
        return self.evaluate(f"""new Promise(done => {{
            const until = performance.now() + {seconds * 1000};
            const ask = async () => {{
                let value = null;
                try {{ value = await ({expression}); }} catch (e) {{}}
                if (value || performance.now() > until) done(value || null); else requestAnimationFrame(ask);
            }};
            ask();
        }})""")

    # -- input, at a place of the page in CSS pixels

    def click(self, x, y, times=1):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for count in range(1, times + 1):
            for kind in ("mousePressed", "mouseReleased"):
                self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", buttons=1,
                          clickCount=count)

    def tap(self, x, y, times=1):
        for _ in range(times):
            self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
            self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    KEYS = {"Escape": 27, "Tab": 9, "Return": 13, "space": 32, "Left": 37, "Up": 38, "Right": 39, "Down": 40}

    def key(self, name):
        code = self.KEYS[name]
        key = {"Return": "Enter", "space": " ", "Left": "ArrowLeft", "Up": "ArrowUp", "Right": "ArrowRight",
               "Down": "ArrowDown"}.get(name, name)
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code={" ": "Space"}.get(key, key),
                      windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)

    # -- the page, read

    def screenshot(self, rect):
        x, y, w, h = rect
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": x, "y": y, "width": w, "height": h, "scale": 1})
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")

    def accessible_nodes(self):
        """Every node of the page's accessibility tree that is not ignored, as (role, name)."""
        nodes = self.call("Accessibility.getFullAXTree")["nodes"]
        return [(n.get("role", {}).get("value", ""), n.get("name", {}).get("value", ""))
                for n in nodes if not n.get("ignored")]

    def text_fields(self):
        """The values of the page's text fields in its accessibility tree."""
        nodes = self.call("Accessibility.getFullAXTree")["nodes"]
        return [n.get("value", {}).get("value", "") for n in nodes
                if not n.get("ignored") and n.get("role", {}).get("value") == "textbox"]

    def close(self):
        try:
            self.socket.close()
        except Exception:
            pass
        # Chromium's helper processes too (its own process group), before its
        # profile goes: one still writing there would leave it behind.
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                break
            try:
                self.process.wait(30)
                poll(lambda: not group_alive(self.process.pid), 10)
                break
            except subprocess.TimeoutExpired:
                continue
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def group_alive(group):
    """Whether any process of the process group is left."""
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


def poll(check, seconds, every=0.05):
    """check()'s value once truthy, else None when the time is up (for what
    the browser's process does before its socket can tell)."""
    until = time.monotonic() + seconds
    while True:
        value = check()
        if value or time.monotonic() >= until:
            return value or None
        time.sleep(every)
