#!/usr/bin/python3
"""The game in a real browser, driven as a phone: Debian's Chromium, headless, through the
DevTools protocol (python3-websocket), the page served from 127.0.0.1 only.

    browser_test.py WEB_DIR REPLAY_DIR [--screenshots DIR] [--expect-version V]
                    [--headless PRALVIO_HEADLESS --assets PACK]

As a 360 x 640 phone at three device pixels a point, with touch: the main menu comes up; a
real touch on its first button moves the menu on; the browser's back goes back; real touches
win the pass game's first level; the page reports its frame times (the menu, the pass game);
the page comes up offline from its service worker's cache and keeps the sound switch; the
protocol answers in the page, and its pictures (SDL's software renderer compiled for the
browser) are the native headless host's within two levels a colour; every committed replay verifies in the page with the
checkpoints recorded on the desktop. Exit 0 when all hold, 1 at the first that does not; 77 (skipped)
when Chromium or python3-websocket is missing.
"""

import argparse
import base64
import functools
import glob
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
try:
    import websocket  # python3-websocket
except ImportError:
    print("skipped: python3-websocket is not installed (scripts/web installs it)")
    sys.exit(SKIP)

CHROMIUM = "/usr/bin/chromium"
# The phone: a 360 x 640 viewport at three device pixels a CSS pixel, touch, mobile.
PHONE = {"width": 360, "height": 640, "deviceScaleFactor": 3, "mobile": True}
# Loading 40 MB of pack and compiling the wasm on a busy machine.
LOAD_TIMEOUT_SEC = 180
# The menu button every committed career replay presses first, in game points.
MENU_FIRST_BUTTON = (288.545, 33.09)
# The pass game's first level, in game points: the tutorial panel's button, and the drag from
# the ball straight up the pitch that the career bot plans for it (a pass to the feet).
TUTORIAL_CLOSE = (269.635, 56.02)
PASS_LEVEL1_DRAG = [(240, 15), (240, 22.88), (240, 30.75), (240, 38.63), (240, 46.51)]
STATUS_TUTORIAL, STATUS_PLAYING, STATUS_VICTORY = 2, 3, 5
# The first score screen's share button, in game points.
SCORE_SHARE_BUTTON = (250.8, 27.2)
# The browser's share sheet, stood in for: what the page hands it is kept, and it reports a share.
FAKE_SHARE_SHEET = ("navigator.canShare = function (d) { return true; };"
                    " navigator.share = function (d) { window.pralvioShared = {title: d.title, text: d.text,"
                    "   url: d.url, files: (d.files || []).map(function (f) { return [f.name, f.type, f.size]; })};"
                    "   return Promise.resolve(); }; true")
# The sessions whose pictures the page draws as the native headless host does: the same software
# renderer compiled for the browser. A colour may differ by this much; this share of the pixels may.
PIXEL_TOLERANCE = 2
MAX_PIXELS_OFF = 0.001
PICTURE_SESSIONS = {
    "menu": [{"cmd": "step", "frames": 90}],
    "pass": [{"cmd": "step", "frames": 10}, {"cmd": "goto", "scene": "PassGameScene"}, {"cmd": "step", "frames": 150}],
}
# Whether the service worker's cache holds the build's largest file.
CACHED_BUILD = ("caches.keys().then(function (names) {"
                " var mine = names.filter(function (n) { return n.indexOf('pralvio-') === 0; });"
                " if (!mine.length) return false;"
                " return caches.open(mine[0]).then(function (c) { return c.match('index.data'); })"
                "   .then(function (r) { return !!r; }); })")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        # A test reads the files of this build, never a cached copy.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Page:
    """One DevTools connection to a page: commands with replies, events dropped."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=600, suppress_origin=True)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == self.next_id:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('exception', {}).get('description')}")
        return r["result"].get("value")

    def key(self, char):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=char, code="Key" + char.upper(),
                      windowsVirtualKeyCode=ord(char.upper()), text=char if kind == "keyDown" else "")

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        time.sleep(0.05)
        self.touch("touchEnd", x, y)

    def to_page(self, point):
        return self.eval(f"pralvio.pointToPage({point[0]}, {point[1]})")

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def screenshot(self, path):
        # Half the phone's device pixels, the size of the README's other screenshots.
        clip = {"x": 0, "y": 0, "width": PHONE["width"], "height": PHONE["height"], "scale": 0.5}
        data = self.call("Page.captureScreenshot", format="png", clip=clip)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


def wait_for(page, expression, timeout_sec, what):
    end = time.monotonic() + timeout_sec
    while time.monotonic() < end:
        try:
            if page.eval(expression):
                return
        except RuntimeError:
            pass  # the page is being loaded again
        time.sleep(0.2)
    raise AssertionError(f"timed out after {timeout_sec} s waiting for {what}")


def start_chromium(profile):
    args = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--remote-debugging-port=0",
            "--remote-debugging-address=127.0.0.1", f"--user-data-dir={profile}", "about:blank"]
    # Chromium refuses to run as root inside its sandbox.
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    end = time.monotonic() + 60
    while time.monotonic() < end and not os.path.exists(port_file):
        time.sleep(0.1)
    time.sleep(0.2)
    with open(port_file) as f:
        port = int(f.readline())
    return proc, port


def page_target(port):
    import urllib.request
    end = time.monotonic() + 30
    while time.monotonic() < end:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as r:
            for t in json.load(r):
                if t.get("type") == "page":
                    return t["webSocketDebuggerUrl"]
        time.sleep(0.2)
    raise AssertionError("Chromium shows no page")


def png_pixels(data):
    """Width, height, channels and the rows of an 8-bit, non-interlaced PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    assert depth == 8 and interlace == 0 and colour in (2, 6), "only 8-bit RGB or RGBA PNGs"
    n = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), w * n, [], bytearray(w * n)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b, c = prev[i], prev[i - n] if i >= n else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, n, rows


def picture_difference(png_a, png_b):
    """The share of pixels that differ by more than PIXEL_TOLERANCE in some colour, the share that
    differ at all, and the largest difference."""
    wa, ha, na, a = png_pixels(png_a)
    wb, hb, nb, b = png_pixels(png_b)
    assert (wa, ha) == (wb, hb), f"sizes differ: {wa}x{ha} and {wb}x{hb}"
    off, differ, worst = 0, 0, 0
    for ra, rb in zip(a, b):
        if ra == rb:
            continue
        for x in range(wa):
            d = max(abs(ra[x * na + k] - rb[x * nb + k]) for k in range(3))
            worst = max(worst, d)
            off += d > PIXEL_TOLERANCE
            differ += d > 0
    return off / (wa * ha), differ / (wa * ha), worst


def headless_screenshot(headless, assets, commands, path):
    """The native headless host's picture after commands (protocol lines), written to path."""
    lines = [json.dumps(c) for c in commands] + [json.dumps({"cmd": "screenshot", "path": path})]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    out = subprocess.run([headless, "--assets", assets], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, env=env, timeout=300).stdout
    assert all(json.loads(r).get("ok") for r in out.splitlines()), f"the headless host refused: {out}"
    with open(path, "rb") as f:
        return f.read()


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(p / 100.0 * len(s)))] if s else float("nan")


def run(web_dir, replay_dir, shots, headless, assets):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=web_dir))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # A fixed seed, as the headless host's, for the same pitch every run.
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html?seed=1"
    profile = tempfile.mkdtemp(prefix="pralvio-chromium-")
    proc = None
    try:
        proc, port = start_chromium(profile)
        page = Page(page_target(port))
        page.call("Emulation.setDeviceMetricsOverride", **PHONE)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.call("Runtime.enable")
        t0 = time.monotonic()
        page.call("Page.navigate", url=url)
        wait_for(page, "window.pralvio && window.pralvio.ready === true", LOAD_TIMEOUT_SEC, "the first frame")
        print(f"page up in {time.monotonic() - t0:.1f} s")

        # Let the menu's entrance finish before looking at it.
        time.sleep(2)
        state = page.eval("pralvio.state()")
        assert state.get("scene") == "MainMenuScene", f"the page does not show the main menu: {state}"
        print(f"menu up: {json.dumps(state)}")
        if shots:
            page.screenshot(os.path.join(shots, "web-menu.png"))
        times = page.eval("pralvio.frameTimes()")
        time.sleep(3)
        times = page.eval("pralvio.frameTimes()")
        print(f"menu: {len(times)} frames drawn in 3 s, work per frame p50 {percentile(times, 50):.2f} ms, p99 {percentile(times, 99):.2f} ms")

        # A real touch on the menu's first button: the menu moves on to its next page.
        before = page.eval("JSON.stringify(pralvio.state().page)")
        x, y = page.eval(f"pralvio.pointToPage({MENU_FIRST_BUTTON[0]}, {MENU_FIRST_BUTTON[1]})")
        page.touch("touchStart", x, y)
        time.sleep(0.1)
        page.touch("touchEnd", x, y)
        wait_for(page, f"JSON.stringify(pralvio.state().page) !== {json.dumps(before)}", 10,
                 f"the menu to answer a touch at ({x:.0f}, {y:.0f}) CSS px")
        after = page.eval("pralvio.state()")
        print(f"touch at ({x:.0f}, {y:.0f}) px: menu page {before} -> {json.dumps(after.get('page'))}")
        # The new page slides in; the way back waits for it.
        time.sleep(1.5)
        if shots:
            page.screenshot(os.path.join(shots, "web-menu-touched.png"))

        # The browser's back is the game's back key: the menu goes back a page.
        page.eval("history.back()")
        wait_for(page, f"JSON.stringify(pralvio.state().page) === {json.dumps(before)}", 10,
                 "the browser's back to take the menu back")
        print("the browser's back took the menu back")

        # The pass game's first level, won by real touches: close the tutorial, drag from the
        # ball up the pitch, let go; the ball stops on the receiver's feet.
        r = page.eval('pralvio.start("PassGameScene")')
        assert r.get("ok"), f"the page cannot open the pass game: {r}"
        wait_for(page, f"pralvio.state().status === {STATUS_TUTORIAL}", 15, "the pass game's tutorial")
        time.sleep(1)
        if shots:
            page.screenshot(os.path.join(shots, "web-pass-tutorial.png"))
        for _ in range(5):
            page.tap(*page.to_page(TUTORIAL_CLOSE))
            time.sleep(0.5)
            if page.eval("pralvio.state().status") == STATUS_PLAYING:
                break
        wait_for(page, f"pralvio.state().status === {STATUS_PLAYING}", 5, "the tutorial to close at a tap")
        time.sleep(0.5)
        times = page.eval("pralvio.frameTimes()")
        time.sleep(3)
        game_times = page.eval("pralvio.frameTimes()")
        points = [page.to_page(p) for p in PASS_LEVEL1_DRAG]
        page.touch("touchStart", *points[0])
        for p in points[1:]:
            time.sleep(0.05)
            page.touch("touchMove", *p)
        time.sleep(0.2)
        if shots:
            page.screenshot(os.path.join(shots, "web-pass-aim.png"))
        page.touch("touchEnd", *points[-1])
        wait_for(page, f"pralvio.state().status === {STATUS_VICTORY}", 30, "the pass to win the level")
        st = page.eval("pralvio.state()")
        print(f"pass game, level 1 won by touches: score {st.get('score')}, distance {st.get('distance')}")
        print(f"pass game: {len(game_times)} frames drawn in 3 s, work per frame p50 {percentile(game_times, 50):.2f} ms, "
              f"p99 {percentile(game_times, 99):.2f} ms")
        time.sleep(1)
        if shots:
            page.screenshot(os.path.join(shots, "web-pass-victory.png"))

        # A share hands the score screen as a PNG card, the texts and the link to the browser's
        # share sheet (stood in for: the test reaches nothing beyond 127.0.0.1).
        r = page.eval('pralvio.start("ScoreScene")')
        assert r.get("ok"), f"the page cannot open the score screen: {r}"
        wait_for(page, "pralvio.state().scene === 'ScoreScene'", 10, "the score screen")
        time.sleep(3)
        page.eval(FAKE_SHARE_SHEET)
        page.tap(*page.to_page(SCORE_SHARE_BUTTON))
        wait_for(page, "!!window.pralvioShared", 10, "a tap on share to reach the browser's share sheet")
        shared = page.eval("window.pralvioShared")
        assert shared["files"] and shared["files"][0][1] == "image/png" and shared["files"][0][2] > 0, \
            f"the share carries no PNG card: {shared}"
        print(f"share: card {shared['files'][0][0]} ({shared['files'][0][2]} bytes), link {shared.get('url')}")
        if shots:
            time.sleep(1)
            page.screenshot(os.path.join(shots, "web-score-shared.png"))

        # Every sound and picture the screens so far asked for was there and could be read.
        warnings = page.eval("pralvio.warnings")
        missing = [w for w in warnings if "sounds/" in w or "not found" in w or "cannot" in w]
        assert not missing, f"the page warned: {missing}"
        print(f"no missing or unreadable asset; the page's warnings: {warnings}")

        # A hidden page is the game's background: its sound paused; shown again, it plays on.
        hide = ("(function (hidden) {"
                " Object.defineProperty(document, 'hidden', {configurable: true, get: function () { return hidden; }});"
                " Object.defineProperty(document, 'visibilityState', {configurable: true,"
                "   get: function () { return hidden ? 'hidden' : 'visible'; }});"
                " document.dispatchEvent(new Event('visibilitychange')); })")
        page.eval(hide + "(true)")
        wait_for(page, "pralvio.state().background === true && pralvio.state().audioPaused === true", 5,
                 "a hidden page to send the game to the background")
        page.eval(hide + "(false)")
        wait_for(page, "pralvio.state().background === false && pralvio.state().audioPaused === false", 5,
                 "a shown page to bring the game back")
        print("hidden page: background, sound paused; shown: foreground again")

        # The sound switch (M, as on the desktop) is kept in the browser's storage across a reload.
        assert page.eval("pralvio.state().sound") is True, "the sound starts on"
        page.key("m")
        wait_for(page, "pralvio.state().sound === false", 5, "M to switch the sound off")
        # The reload is made offline: the service worker has the whole build in its cache.
        wait_for(page, CACHED_BUILD, LOAD_TIMEOUT_SEC, "the service worker to cache the build")
        page.call("Network.enable")
        page.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                  uploadThroughput=-1)
        page.eval("window.pralvioOldPage = true")
        page.call("Page.reload")
        wait_for(page, "!window.pralvioOldPage && window.pralvio && window.pralvio.ready === true", LOAD_TIMEOUT_SEC,
                 "the page again, offline")
        page.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                  uploadThroughput=-1)
        print("the page comes up offline from the service worker's cache")
        assert page.eval("pralvio.state().sound") is False, "the sound switch was not kept across a reload"
        page.key("m")
        wait_for(page, "pralvio.state().sound === true", 5, "M to switch the sound back on")
        print("the sound switch is kept across a reload")

        # The automation protocol answers in the page.
        reply = json.loads(page.eval('pralvio.command(\'{"cmd":"state"}\')'))
        assert reply.get("ok") and reply.get("scene") == "MainMenuScene", f"state in the page: {reply}"
        reply = json.loads(page.eval("pralvio.command('not json')"))
        assert reply.get("ok") is False, f"a malformed line is refused: {reply}"
        print("protocol: state and a refused line answered")

        # Under the protocol the page draws with SDL's software renderer, compiled for the browser:
        # its pictures are the native headless host's.
        if headless:
            for name, commands in PICTURE_SESSIONS.items():
                page.eval('pralvio.command(\'{"cmd":"quit"}\')')
                for c in commands:
                    r = json.loads(page.eval(f"pralvio.command({json.dumps(json.dumps(c))})"))
                    assert r.get("ok"), f"{c} in the page: {r}"
                shot = {"cmd": "screenshot", "path": f"/tmp/{name}.png"}
                r = json.loads(page.eval(f"pralvio.command({json.dumps(json.dumps(shot))})"))
                assert r.get("ok"), f"a screenshot in the page: {r}"
                web_png = base64.b64decode(page.eval(
                    f"(function () {{ var b = Module.FS.readFile('/tmp/{name}.png'); var s = '';"
                    f" for (var i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));"
                    f" return btoa(s); }})()"))
                with tempfile.TemporaryDirectory() as tmp:
                    native_png = headless_screenshot(headless, assets, commands, os.path.join(tmp, f"{name}.png"))
                share, differ, worst = picture_difference(web_png, native_png)
                print(f"picture {name} against the native headless host's: {differ * 100:.3f}% of the pixels "
                      f"differ, {share * 100:.3f}% by more than {PIXEL_TOLERANCE}, at most by {worst}")
                assert share <= MAX_PIXELS_OFF, f"the page's {name} picture is not the headless host's"
                if shots:
                    with open(os.path.join(shots, f"web-protocol-{name}.png"), "wb") as f:
                        f.write(web_png)
            page.eval('pralvio.command(\'{"cmd":"quit"}\')')

        failed = 0
        for path in sorted(glob.glob(os.path.join(replay_dir, "*.jsonl"))):
            with open(path) as f:
                text = f.read()
            t = time.monotonic()
            r = page.eval(f"pralvio.verifyReplay({json.dumps(text)})")
            name = os.path.basename(path)
            print(f"replay {name}: ok={r['ok']} frames={r['frames']} checkpoints={r['checkpoints']} "
                  f"mismatches={r['mismatches']} ({time.monotonic() - t:.1f} s)")
            if not r["ok"]:
                print("  " + r.get("output", "").strip().replace("\n", "\n  "))
                failed += 1
        assert failed == 0, f"{failed} replays do not verify in the browser"
        print("browser test passed")
        return 0
    finally:
        if proc:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("web_dir")
    ap.add_argument("replay_dir")
    ap.add_argument("--screenshots")
    ap.add_argument("--headless", help="the native pralvio-headless, to compare the page's pictures with")
    ap.add_argument("--assets", help="the native asset pack, for --headless")
    ap.add_argument("--expect-version", help="skip a page built from another version of the sources")
    a = ap.parse_args()
    if not os.access(CHROMIUM, os.X_OK):
        print(f"skipped: {CHROMIUM} is not installed (scripts/web installs it)")
        return SKIP
    if not os.path.exists(os.path.join(a.web_dir, "index.html")):
        print(f"skipped: no web build in {a.web_dir} (scripts/web makes it)")
        return SKIP
    if a.expect_version:
        try:
            with open(os.path.join(a.web_dir, "version.txt")) as f:
                built = f.read().strip()
        except OSError:
            built = "an unknown version"
        if built != a.expect_version:
            print(f"skipped: the page in {a.web_dir} was built from {built}, these sources are "
                  f"{a.expect_version} (scripts/web builds it again and tests it)")
            return SKIP
    if a.screenshots:
        os.makedirs(a.screenshots, exist_ok=True)
    try:
        return run(a.web_dir, a.replay_dir, a.screenshots, a.headless, a.assets)
    except (AssertionError, RuntimeError) as e:
        print(f"FAILED: {e}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
