"""The page in a headless Firefox ESR, driven over WebDriver BiDi, with the same private
sound server, web server and capture as the Chromium session: the scenarios that run in
both engines see one interface (open, wait_for, key, canvas, tools.evaluate).

Needs Debian's firefox-esr.
"""

import json
import os
import shutil
import socket
import tempfile
import time

from web_session import ALT, CTRL, SHIFT, Failure, Socket, WebSession

# WebDriver's code points for the keys the scenarios press by name.
NAMED_KEYS = {"Escape": "\uE00C", "Enter": "\uE007", "Backspace": "\uE003", "Tab": "\uE004", "Delete": "\uE017",
              "ArrowLeft": "\uE012", "ArrowUp": "\uE013", "ArrowRight": "\uE014", "ArrowDown": "\uE015",
              "F11": "\uE03B"}
MODIFIER_KEYS = ((ALT, "\uE00A"), (CTRL, "\uE009"), (SHIFT, "\uE008"))

# A quiet profile: no first-run pages, reports or updates; sound allowed only after a
# gesture, as a user's browser does.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "media.autoplay.default": 1,
}


def firefox():
    """The browser: TONQUILL_FIREFOX, or firefox-esr on the PATH."""
    path = os.environ.get("TONQUILL_FIREFOX") or shutil.which("firefox-esr") or shutil.which("firefox")
    if not path:
        raise Failure("no firefox: install Debian's firefox-esr or set TONQUILL_FIREFOX")
    return path


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _value(remote):
    """A BiDi serialized value as Python's."""
    kind = remote.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind == "array":
        return [_value(v) for v in remote.get("value", [])]
    if kind == "object":
        return {(k if isinstance(k, str) else _value(k)): _value(v) for k, v in remote.get("value", [])}
    if kind == "number" and isinstance(remote.get("value"), str):
        return float(remote["value"].replace("Infinity", "inf"))
    return remote.get("value")


class BiDi(Socket):
    """One browsing context over WebDriver BiDi."""

    def __init__(self, ws_url):
        super().__init__(ws_url)
        self.call("session.new", capabilities={})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.call("session.subscribe", events=["log.entryAdded"])

    @staticmethod
    def error_of(answer):
        return f"{answer.get('error')}: {answer.get('message')}" if answer.get("type") == "error" else None

    def evaluate(self, expression, await_promise=True):
        result = self.call("script.evaluate", expression=expression, target={"context": self.context},
                           awaitPromise=await_promise, resultOwnership="none")
        if result.get("type") == "exception":
            details = result["exceptionDetails"]
            raise Failure(f"{expression[:80]}: {details.get('text')}")
        return _value(result["result"])

    def close(self):
        try:
            self.call("session.end")
        except Exception:
            pass
        self.ws.close()


class FirefoxSession(WebSession):
    """WebSession's sound server and site, with a headless Firefox ESR and a new profile."""

    browser_name = "firefox"

    def _start_browser(self):
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.dir)
        with open(os.path.join(profile, "user.js"), "w") as f:
            for name, value in PREFERENCES.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        port = _free_port()
        argv = [firefox(), "--headless", "--no-remote", "--profile", profile, f"--remote-debugging-port={port}",
                "about:blank"]
        self.browser_log = os.path.join(self.dir, "firefox.log")
        with open(self.browser_log, "wb") as log:
            self.browser = self._spawn(argv, env=dict(self.env, MOZ_CRASHREPORTER_DISABLE="1"), stdout=log,
                                       stderr=log)
        deadline = time.monotonic() + 60
        while True:
            with open(self.browser_log, "rb") as log:
                if b"WebDriver BiDi listening on ws://" in log.read():
                    break
            if self.browser.poll() is not None or time.monotonic() > deadline:
                raise Failure("firefox did not start: " + self._tail("firefox.log"))
            time.sleep(0.1)
        self.port = port
        self.tools = BiDi(f"ws://127.0.0.1:{port}/session")

    def open(self, fragment="", url=None, ready="Module.page && typeof _main === 'function'"):
        self.tools.call("browsingContext.navigate", context=self.tools.context, url=(url or self.site.url) + fragment,
                        wait="complete")
        self.wait_for(ready, 20, "the page to load")

    def enable_log(self):
        """The console's errors are kept from the start."""

    def key(self, key, code=None, text=None, modifiers=0, vk=None, hold=0.0):
        """Presses and releases one key, with `modifiers` held around it; the moment the
        press was sent."""
        value = NAMED_KEYS.get(key, key)
        held = [point for bit, point in MODIFIER_KEYS if modifiers & bit]
        down = [{"type": "keyDown", "value": v} for v in held + [value]]
        up = [{"type": "keyUp", "value": v} for v in [value] + held[::-1]]
        sent = time.monotonic()
        if hold:
            self._keys(down)
            time.sleep(hold)
            self._keys(up)
        else:
            self._keys(down + up)
        return sent

    def _keys(self, actions):
        self.tools.call("input.performActions", context=self.tools.context,
                        actions=[{"type": "key", "id": "keyboard", "actions": actions}])

    def __exit__(self, *exc):
        if exc[0] is not None and os.path.exists(os.path.join(self.dir, "firefox.log")):
            print("firefox's log:\n" + self._tail("firefox.log"))
        return super().__exit__(*exc)
