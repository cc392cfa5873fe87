"""The page in a headless Chromium, driven over the DevTools protocol, with its sound
captured from a private PulseAudio pipe sink as the window tests capture the desktop's.

Needs Debian's chromium and python3-websocket (a module of /usr/bin/python3). Shared by
the scenarios (web_test.py) and the probe (web_probe.py).
"""

import base64
import functools
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
sys.dont_write_bytecode = True
from window_session import Failure, Image, Session, _env_for_children  # noqa: E402

import websocket  # noqa: E402  (python3-websocket)

W, H = 640, 480
# Modifier bits of Input.dispatchKeyEvent.
ALT, CTRL, SHIFT = 1, 2, 8
FLAGS = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync",
         "--autoplay-policy=user-gesture-required", "--remote-debugging-port=0"]


def chromium():
    """The browser: TONQUILL_CHROMIUM, or chromium on the PATH."""
    path = os.environ.get("TONQUILL_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not path:
        raise Failure("no chromium: install Debian's chromium or set TONQUILL_CHROMIUM")
    return path


class Site:
    """build-web/site/ (or any folder) over HTTP on a free local port, or a page's own files."""

    def __init__(self, folder, port=0):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self.server.server_address[1]
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".webmanifest": "application/manifest+json"})

    def log_message(self, *args):
        pass


class Socket:
    """Commands as JSON over a WebSocket, each waiting for its answer; whatever else comes
    (the protocol's events) is kept in `events`."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=30, suppress_origin=True)
        self.next_id = 0
        self.events = []

    @staticmethod
    def error_of(answer):
        """What went wrong, as the protocol's answer says, or None."""
        return answer["error"].get("message") if "error" in answer else None

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") != mine:
                self.events.append(message)
                continue
            wrong = self.error_of(message)
            if wrong:
                raise Failure(f"{method}: {wrong}")
            return message.get("result", {})


class DevTools(Socket):
    """One page target over the DevTools protocol."""

    def evaluate(self, expression, await_promise=True):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=await_promise, returnByValue=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise Failure(f"{expression[:80]}: {details.get('exception', {}).get('description') or details.get('text')}")
        return result["result"].get("value")

    def close(self):
        self.ws.close()


class WebSession(Session):
    """A private PulseAudio daemon with a pipe sink, a local web server for the site and a
    headless Chromium with a new profile. Everything is ended on exit, even after a failure."""

    def __init__(self, site_dir, keep_dir=None):
        super().__init__(os.devnull, keep_dir)
        self.site = None
        self.site_dir = site_dir
        self.browser = None
        self.tools = None

    def _start_x(self):
        self.env = _env_for_children(os.path.join(self.dir, "home"), os.path.join(self.dir, "run"),
                                     os.path.join(self.dir, "pulse.sock"))

    def __enter__(self):
        super().__enter__()
        try:
            self.site = Site(self.site_dir)
            self._start_browser()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_browser(self):
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.dir)
        argv = [chromium(), *FLAGS, f"--user-data-dir={profile}"]
        if os.geteuid() == 0:
            argv.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.browser_log = os.path.join(self.dir, "chromium.log")
        with open(self.browser_log, "wb") as log:
            self.browser = self._spawn(argv + ["about:blank"], env=self.env, stdout=log, stderr=log)
        deadline = time.monotonic() + 30
        port = None
        while port is None:
            with open(self.browser_log, "rb") as log:
                for line in log.read().decode(errors="replace").splitlines():
                    if line.startswith("DevTools listening on ws://"):
                        port = int(line.split("ws://", 1)[1].split("/", 1)[0].rsplit(":", 1)[1])
            if port is None:
                if self.browser.poll() is not None or time.monotonic() > deadline:
                    raise Failure("chromium did not start: " + self._tail("chromium.log"))
                time.sleep(0.05)
        self.port = port
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as answer:
            pages = [t for t in json.load(answer) if t["type"] == "page"]
        self.tools = DevTools(pages[0]["webSocketDebuggerUrl"])
        self.tools.call("Page.enable")
        self.tools.call("Runtime.enable")

    def new_tab(self, url):
        """Another tab, loaded with `url`: its DevTools connection."""
        target = self.tools.call("Target.createTarget", url=url)["targetId"]
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=10) as answer:
            page = next(t for t in json.load(answer) if t["id"] == target)
        tab = DevTools(page["webSocketDebuggerUrl"])
        tab.target_id = target
        tab.call("Runtime.enable")
        return tab

    def use_tab(self, tab):
        """Drives `tab` from now on; the tab driven so far comes back."""
        previous, self.tools = self.tools, tab
        return previous

    def browser_pids(self):
        """Chromium and every process under it."""
        pids, found = [self.browser.pid], True
        while found:
            found = False
            for entry in os.listdir("/proc"):
                if not entry.isdigit() or int(entry) in pids:
                    continue
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        parent = int(f.read().rsplit(")", 1)[1].split()[1])
                except OSError:
                    continue
                if parent in pids:
                    pids.append(int(entry))
                    found = True
        return pids

    # -- the page ----------------------------------------------------------------------

    def open(self, fragment="", url=None, ready="Module.page && typeof _main === 'function'"):
        """Loads the page (the site's, or `url`) and waits until the program has drawn."""
        self.tools.call("Page.navigate", url=(url or self.site.url) + fragment)
        self.wait_for(ready, 20, "the page to load")

    def enable_log(self):
        """The console's errors are kept from here on, failed loads too."""
        self.tools.call("Log.enable")

    def reload(self):
        self.tools.call("Page.reload", ignoreCache=True)
        time.sleep(0.2)
        self.wait_for("typeof Module === 'object' && Module.page && typeof _main === 'function'", 20, "the reload")

    def wait_for(self, expression, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.tools.evaluate(expression)
            except Failure:
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"waited {timeout} s for {what}")
            time.sleep(0.02)

    def canvas(self):
        """The program's frame as the page holds it before scaling, as an RGB picture; black
        while the page is still loading its program."""
        data = self.tools.evaluate("""(() => {
            if (typeof Module !== 'object' || !Module.page) return '';
            const d = Module.page.screen.getContext('2d').getImageData(0, 0, 640, 480).data;
            let s = '';
            for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return btoa(s);
        })()""")
        rgba = base64.b64decode(data)
        rgb = bytearray(W * H * 3)
        if not rgba:
            return Image(W, H, rgb)
        rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
        return Image(W, H, rgb)

    # The canvas stands for the window's screenshots: Session.wait_for_screen compares it
    # exactly, as the page shows no arrow while the pointer is off the canvas.
    screenshot = canvas

    def cursor_mask(self, shot):
        return None

    def key(self, key, code=None, text=None, modifiers=0, vk=None, hold=0.0):
        """Presses and releases one key; the moment the press was sent."""
        code = code or (f"Key{key.upper()}" if len(key) == 1 and key.isalpha() else
                        f"Digit{key}" if len(key) == 1 and key.isdigit() else key)
        if text is None and len(key) == 1 and not modifiers & (ALT | CTRL):
            text = key
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code, "modifiers": modifiers,
                "windowsVirtualKeyCode": vk or (ord(key.upper()) if len(key) == 1 else 0)}
        if text:
            down["text"] = text
        sent = time.monotonic()
        self.tools.call("Input.dispatchKeyEvent", **down)
        if hold:
            time.sleep(hold)
        self.tools.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, modifiers=modifiers,
                        windowsVirtualKeyCode=down["windowsVirtualKeyCode"])
        return sent

    def type(self, text, gap=0.03):
        for c in text:
            self.key(c, code="Period" if c == "." else None, vk=190 if c == "." else None)
            time.sleep(gap)

    def emulate(self, width, height, scale=1, touch=False):
        """A viewport of width x height CSS pixels at `scale` device pixels to one; with
        `touch`, a phone's: a touch screen and no mouse. Set before the page loads."""
        self.tools.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                        mobile=touch)
        self.tools.call("Emulation.setTouchEmulationEnabled", enabled=touch, **({"maxTouchPoints": 5} if touch else {}))

    def screen_point(self, x, y):
        """Where screen pixel (x, y) is centred on the page, in CSS pixels."""
        r = self.tools.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                                " return [r.left, r.top, r.width, r.height]; })()")
        return r[0] + (x + 0.5) * r[2] / W, r[1] + (y + 0.5) * r[3] / H

    def tap(self, x, y, hold=0.1, offset=(0, 0)):
        """A finger on screen pixel (x, y), `offset` CSS pixels off its centre, for `hold`
        seconds: the moments it landed and lifted."""
        cx, cy = self.screen_point(x, y)
        point = [{"x": cx + offset[0], "y": cy + offset[1], "id": 1}]
        landed = time.monotonic()
        self.tools.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        time.sleep(hold)
        lifted = time.monotonic()
        self.tools.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        return landed, lifted

    def click(self, x, y, hold=0.05, button="left"):
        """A click on screen pixel (x, y), through the canvas's scaling."""
        cx, cy = self.screen_point(x, y)
        self.tools.call("Input.dispatchMouseEvent", type="mouseMoved", x=cx, y=cy)
        self.tools.call("Input.dispatchMouseEvent", type="mousePressed", x=cx, y=cy, button=button, clickCount=1)
        time.sleep(hold)
        self.tools.call("Input.dispatchMouseEvent", type="mouseReleased", x=cx, y=cy, button=button, clickCount=1)

    def __exit__(self, *exc):
        if self.tools:
            try:
                self.tools.close()
            except Exception:
                pass
        if self.site:
            self.site.close()
        if exc[0] is not None and os.path.exists(os.path.join(self.dir, "chromium.log")):
            print("chromium's log:\n" + self._tail("chromium.log"))
        return super().__exit__(*exc)
