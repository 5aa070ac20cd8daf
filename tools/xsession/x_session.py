#!/usr/bin/env python3
"""A scripted session against the real desktop host under a virtual X server (Xvfb), with
real X events from xdotool: a click in the bars does nothing, Escape, M, P, Tab and Enter
act, a lost focus pauses play, the window is repainted after being covered, hidden (as
minimised) the game goes to the background and its audio pauses, the settings survive a
restart, a corrupt settings file falls back to the defaults, and --mute works. The menu
session is recorded with --record, and the headless host must replay it checkpoint for
checkpoint. Exits 77 (skipped, saying why) where Xvfb or xdotool is missing or no X server starts.

Usage: x_session.py PRALVIO PRALVIO_HEADLESS
"""

import json
import os
import queue
import shutil
import struct
import subprocess
import sys
import zlib
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import open_display  # noqa: E402

SKIP = 77
FRAME_W, FRAME_H = 1080, 1920
VIEW_LEFT, VIEW_TOP, POINT_PX = 150, 320, 6  # the 9:16 view: x 150-330, y 0-320, 6 px a point
WAIT_SEC = 15  # only reached when something is wrong


def skip(why):
    print(f"x-session: skipped: {why}")
    sys.exit(SKIP)


def fail(why):
    print(f"x-session: FAILED: {why}")
    sys.exit(1)


def start_xvfb():
    for tool in ("Xvfb", "xdotool", "xwd", "xlogo"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (scripts/apt-packages.txt lists it)")
    server = open_display()
    if server is None:
        skip("no X server could start here")
    return server


class Game:
    """One run of pralvio --trace, its stderr read line by line."""

    def __init__(self, pralvio, env, args=()):
        self.proc = subprocess.Popen([pralvio, "--trace", *args], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.seen = []
        self.last_state = {}
        threading.Thread(target=self._read, daemon=True).start()
        self.env = env
        out = self.xdo("search", "--sync", "--name", "^Pralvio$", timeout=WAIT_SEC)
        self.window = out.split()[0]
        self.xdo("windowfocus", "--sync", self.window)

    def _read(self):
        for line in self.proc.stderr:
            line = line.rstrip("\n")
            if line.startswith("pralvio: state "):
                self.last_state = json.loads(line[len("pralvio: state "):])
            self.lines.put(line)

    def xdo(self, *args, timeout=5):
        try:
            return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, check=True,
                                  timeout=timeout).stdout
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
            fail(f"xdotool {' '.join(args)}: {e}")

    def wait(self, fragment, what):
        """Waits for a trace line containing fragment (lines already read count)."""
        for line in self.seen:
            if fragment in line:
                self.seen.remove(line)
                return line
        deadline = time.monotonic() + WAIT_SEC
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.1)
            except queue.Empty:
                continue
            if fragment in line:
                return line
            self.seen.append(line)
        fail(f"{what}: no line with {fragment!r}; saw {self.seen[-8:]}")

    def state(self):
        """The last state line so far (after letting the game run a moment)."""
        time.sleep(0.3)
        return self.last_state

    def key(self, name):
        self.xdo("windowfocus", "--sync", self.window)
        self.xdo("key", name)

    def click_point(self, x, y):
        """Clicks world point (x, y) of the view in a window of the current size."""
        w, h = self.size()
        box = letterbox(w, h)
        fx, fy = (x - VIEW_LEFT) * POINT_PX, (VIEW_TOP - y) * POINT_PX
        self.click_window(box[0] + fx * box[2] / FRAME_W, box[1] + fy * box[3] / FRAME_H)

    def click_window(self, wx, wy):
        self.xdo("mousemove", "--window", self.window, str(int(wx)), str(int(wy)))
        self.xdo("click", "1")

    def size(self):
        out = self.xdo("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def quit(self):
        self.key("ctrl+q")
        try:
            code = self.proc.wait(timeout=WAIT_SEC)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("Ctrl+Q did not quit")
        if code != 0:
            time.sleep(0.2)
            while not self.lines.empty():
                self.seen.append(self.lines.get())
            fail(f"pralvio exited with {code}; its last lines: {self.seen[-12:]}")


def letterbox(w, h):
    s = min(w / FRAME_W, h / FRAME_H)
    bw, bh = int(FRAME_W * s), int(FRAME_H * s)
    return (w - bw) // 2, (h - bh) // 2, bw, bh


def screen_pixel(env, x, y):
    """The colour (r, g, b) of root-window pixel (x, y), through xwd's dump."""
    data = subprocess.run(["xwd", "-root", "-silent"], env=env, capture_output=True, check=True).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, width, bpp, bytes_per_line, ncolors = header[0], header[4], header[11], header[12], header[19]
    byte_order = header[7]
    start = header_size + ncolors * 12 + y * bytes_per_line + x * (bpp // 8)
    pixel = int.from_bytes(data[start:start + bpp // 8], "little" if byte_order == 0 else "big")
    return (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff


def window_pixels(env, window):
    """The window's pixels as rows of (r, g, b), through xwd's dump."""
    data = subprocess.run(["xwd", "-id", window, "-silent"], env=env, capture_output=True, check=True).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, width, height, bpp, bytes_per_line, ncolors = (header[0], header[4], header[5], header[11],
                                                               header[12], header[19])
    order = "little" if header[7] == 0 else "big"
    step = bpp // 8
    rows = []
    for y in range(height):
        start = header_size + ncolors * 12 + y * bytes_per_line
        row = []
        for x in range(width):
            p = int.from_bytes(data[start + x * step:start + (x + 1) * step], order)
            row.append(((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff))
        rows.append(row)
    return rows


def png_pixels(path):
    """The pixels of an 8-bit RGBA PNG (as the headless host writes them) as rows of (r, g, b)."""
    data = open(path, "rb").read()
    pos, width, height, packed = 8, 0, 0, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                fail(f"{path}: not an 8-bit RGBA PNG")
        elif kind == b"IDAT":
            packed += body
        pos += 12 + length
    raw, stride, rows, above = zlib.decompress(packed), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = above[i], above[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xff
            elif kind == 2:
                line[i] = (line[i] + up) & 0xff
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xff
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xff
        rows.append([tuple(line[x * 4:x * 4 + 3]) for x in range(width)])
        above = line
    return rows


def nearest_stretch(rows, width, height):
    """rows stretched to width x height to the nearest pixel, as SDL's SDL_BlitScaled does
    between surfaces of one format (16.16 steps, each sample at the middle of its step)."""
    def sources(src, dst):
        step = (src << 16) // dst
        return [(step // 2 + i * step) >> 16 for i in range(dst)]
    columns = sources(len(rows[0]), width)
    return [[rows[y][x] for x in columns] for y in sources(len(rows), height)]


def same_picture_as_headless(pralvio, headless, env, frame=(270, 480), scene="PassGameScene",
                              settled=',"status":2'):
    """A screen (the pass game's tutorial), drawn in software in the smallest window, against the
    headless host's screenshot of the same screen once both have settled: shown unscaled when the frame
    is the window's size, otherwise that screenshot stretched to the nearest pixel (where the
    desktop draws only the frame's rows its window shows)."""
    width, height = 270, 480  # the smallest window
    home = tempfile.mkdtemp(prefix="pralvio-xsession-picture-")
    try:
        os.makedirs(os.path.join(home, "Pralvio", "pralvio"))
        with open(os.path.join(home, "Pralvio", "pralvio", "settings.txt"), "w") as f:
            f.write(f"window-width={width}\nwindow-height={height}\nsound=1\n")
        shot = os.path.join(home, "headless.png")
        lines = [{"cmd": "step", "frames": 2}, {"cmd": "goto", "scene": scene}, {"cmd": "step", "frames": 300},
                 {"cmd": "screenshot", "path": shot}, {"cmd": "quit"}]
        frame_size = f"{frame[0]}x{frame[1]}"
        subprocess.run([headless, "--frame", frame_size], input="\n".join(json.dumps(c) for c in lines) + "\n",
                       capture_output=True, text=True, check=True,
                       env=dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy"))
        game = Game(pralvio, dict(env, XDG_DATA_HOME=home),
                    ["--software", "--frame", frame_size, "--start", scene])
        game.wait(f'"scene":"{scene}","transition":false{settled}', scene)
        time.sleep(4)  # the tutorial panel's arrival, well over
        if game.size() != (width, height):
            fail(f"the window is {game.size()}, not {width}x{height}")
        shown, expected = window_pixels(env, game.window), png_pixels(shot)
        if (width, height) != frame:
            expected = nearest_stretch(expected, width, height)
        game.quit()
        differing = sum(1 for a, b in zip(shown, expected) for p, q in zip(a, b) if p != q)
        if len(shown) != height or differing:
            fail(f"the window's picture differs from the headless host's in {differing} pixels")
    finally:
        shutil.rmtree(home, ignore_errors=True)


def item_centres(headless, commands):
    """World centres of the buttons the headless host shows after commands, by their rect."""
    lines = "\n".join(json.dumps(c) for c in commands + [{"cmd": "tree"}, {"cmd": "quit"}]) + "\n"
    out = subprocess.run([headless], input=lines, capture_output=True, text=True, check=True,
                         env=dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")).stdout
    replies = [json.loads(line) for line in out.splitlines()]
    centres = {}
    for n in replies[-2]["nodes"]:
        if n.get("class") == "MenuItemImage" and n.get("visible") and n.get("texture") == "buttons.png":
            x, y, w, h = n["box"]
            if VIEW_LEFT <= x + w / 2 <= VIEW_LEFT + 180:
                centres[tuple(n["rect"])] = (x + w / 2, y + h / 2)
    return centres


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    pralvio, headless = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    xvfb, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="pralvio-xsession-")
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=home, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    # Under the sanitizers: SDL loads the X11 libraries itself and unloads them at exit, so
    # what they keep shows up as leaks of an unknown module, which no suppression can name.
    # Every other check stays on; the unit tests check the game's own code for leaks.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    settings = os.path.join(home, "Pralvio", "pralvio", "settings.txt")
    try:
        start_next = item_centres(headless, [{"cmd": "step", "frames": 2}])[(2, 191, 440, 158)]
        tutorial = [{"cmd": "step", "frames": 2}, {"cmd": "goto", "scene": "PassGameScene"}, {"cmd": "step", "frames": 90}]
        panel_next = item_centres(headless, tutorial)[(2, 888, 371, 133)]
        panel_close = item_centres(headless, tutorial + [
            {"cmd": "touch", "phase": "began", "x": panel_next[0], "y": panel_next[1]},
            {"cmd": "touch", "phase": "ended", "x": panel_next[0], "y": panel_next[1]},
            {"cmd": "step", "frames": 2}])[(908, 888, 371, 133)]

        same_picture_as_headless(pralvio, headless, env)
        print("x-session: drawn in software, the window shows the headless host's picture")
        # A still screen: the pass game's tutorial has a corner still moving after the settle.
        same_picture_as_headless(pralvio, headless, env, frame=(720, 1280), scene="ScoreScene", settled="")
        print("x-session: a larger frame in the window shows the headless host's picture stretched")

        # The pass game: P and Escape pause play as the pause button does.
        game = Game(pralvio, env, ["--start", "PassGameScene"])
        game.wait('"scene":"PassGameScene","transition":false,"status":2', "the pass game's tutorial")
        for key in ("p", "Escape"):
            game.click_point(*panel_next)
            time.sleep(0.2)
            game.click_point(*panel_close)
            game.wait('"status":3', "play after the tutorial")
            game.key(key)
            game.wait(f"{'pause' if key == 'p' else 'back'}: done", f"{key} in play")
            game.wait('"status":2', f"the tutorial again after {key}")
        # Another window takes the focus during play: the game pauses by itself.
        game.click_point(*panel_next)
        time.sleep(0.2)
        game.click_point(*panel_close)
        game.wait('"status":3', "play after the tutorial")
        other = subprocess.Popen(["xlogo", "-geometry", "200x200+0+0"], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            logo = game.xdo("search", "--sync", "--class", "xlogo", timeout=WAIT_SEC).split()[0]
            game.xdo("windowfocus", "--sync", logo)
            game.wait("focus lost: paused", "the focus lost during play")
            game.wait('"status":2', "the tutorial after the focus was lost")
        finally:
            other.kill()
            other.wait()
        game.quit()
        print("x-session: P, Escape and a lost focus pause play")
        # The pass game was a screen of the career: kept beside the settings, and resumable.
        career = os.path.join(home, "Pralvio", "pralvio", "career.json")
        if '"scene":"PassGameScene"' not in open(career).read():
            fail(f"the career was not kept in {career}")
        print("x-session: the career is kept in the preferences folder")

        # The menu, in a window wider than the game: bars at the sides. Recorded as a replay.
        # Without a kept career, the start page has its two buttons only.
        os.remove(settings)
        os.remove(career)
        replay = os.path.join(home, "menu-session.jsonl")
        game = Game(pralvio, env, ["--record", replay])
        game.wait('"scene":"MainMenuScene"', "the menu")
        game.xdo("windowsize", "--sync", game.window, "900", "921")
        time.sleep(0.3)
        game.click_window(40, 460)
        game.wait("click outside the game picture: ignored", "a click in the left bar")
        game.click_window(880, 800)
        game.wait("click outside the game picture: ignored", "a click in the right bar")
        if game.state().get("page") != 0:
            fail("a click in the bars moved the menu")
        game.key("Escape")
        game.wait("back: nothing", "Escape on the start page")
        game.click_point(*start_next)
        game.wait('"page":1', "the next button")
        time.sleep(1.2)  # the slide
        game.key("Escape")
        game.wait("back: done", "Escape on the shirt page")
        game.wait('"page":0', "back to the start page")
        time.sleep(1.2)  # the slide back
        game.key("m")
        game.wait('"sound":false', "M turns the sound off")
        # The keyboard works the menu: with the mouse over a bar (no button lit), Tab lights the
        # credits button, then the next one.
        game.xdo("mousemove", "--window", game.window, "40", "460")
        game.key("Tab")
        game.key("Tab")
        game.key("Return")
        game.wait("enter: done", "Enter on the focused button")
        game.wait('"page":1', "Enter on the next button")
        time.sleep(1.2)
        game.key("Escape")
        game.wait('"page":0', "back to the start page again")
        print("x-session: the bars take no clicks; Escape, M, Tab and Enter act on the menu")

        # Covered by another window and uncovered: repainted.
        w, h = game.size()
        geometry = game.xdo("getwindowgeometry", "--shell", game.window)
        values = dict(line.split("=", 1) for line in geometry.split())
        cx, cy = int(values["X"]) + w // 2, int(values["Y"]) + h // 2
        before = screen_pixel(env, cx, cy)
        if before == (0, 0, 0):
            fail("the menu is not drawn")
        cover = subprocess.Popen(["xlogo", "-geometry", f"400x400+{cx - 200}+{cy - 200}"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.8)
        covered = screen_pixel(env, cx, cy)
        cover.kill()
        cover.wait()
        time.sleep(0.5)
        after = screen_pixel(env, cx, cy)
        if covered == before:
            fail("the cover did not show over the game")
        # Not repainted, the uncovered area would keep the cover's pixels (or the black of an
        # empty window); the menu itself moves a little, so only those two are faults.
        if after in (covered, (0, 0, 0)):
            fail(f"not repainted after being covered: {before} before, {covered} covered, {after} after")

        # Hidden (a minimised window, with no window manager): background and audio paused.
        game.xdo("windowunmap", "--sync", game.window)
        game.wait("in the background, sound paused", "hidden")
        game.wait('"background":true,"fullscreen":false,"audioPaused":true', "the audio paused while hidden")
        game.xdo("windowmap", "--sync", game.window)
        game.wait("back in the foreground, sound resumed", "shown again")
        game.wait('"background":false,"fullscreen":false,"audioPaused":false', "the audio back")
        game.quit()
        print("x-session: repainted after being covered; hidden, the audio pauses")
        checked = subprocess.run([headless, "--replay", replay], env=dict(env, SDL_VIDEODRIVER="dummy"),
                                 capture_output=True, text=True, timeout=120)
        if checked.returncode != 0:
            fail(f"the recorded menu session does not replay: {checked.stdout}{checked.stderr}")
        inputs = sum(1 for line in open(replay) if '"cmd":' in line)
        print(f"x-session: the recorded session ({inputs} inputs) replays: {checked.stdout.strip()}")

        # The settings survive a restart.
        text = open(settings).read()
        if "sound=0" not in text or "window-width=900" not in text:
            fail(f"the settings file does not hold the last run: {text!r}")
        game = Game(pralvio, env)
        game.wait('"sound":false', "the sound switch kept")
        if game.size() != (900, 921):
            fail(f"the window size was not kept: {game.size()}")
        game.quit()
        # A run with a frame of its own leaves the window size of the player's runs alone.
        game = Game(pralvio, env, ["--frame", "720x1280"])
        game.xdo("windowsize", "--sync", game.window, "500", "889")
        time.sleep(0.3)
        game.quit()
        if "window-width=900" not in open(settings).read():
            fail(f"a --frame run changed the kept window size: {open(settings).read()!r}")
        refused = subprocess.run([pralvio, "--frame", "10x10"], env=env, capture_output=True, text=True, timeout=10)
        if refused.returncode != 2 or len(refused.stderr.strip().splitlines()) != 1:
            fail(f"--frame 10x10: exit {refused.returncode}, {refused.stderr!r}")

        # A corrupt settings file: a warning and the defaults.
        with open(settings, "wb") as f:
            f.write(b"\x00\xffwindow-width=12\n")
        game = Game(pralvio, env)
        game.wait("warning: the settings file", "the warning about the damaged file")
        game.wait('"sound":true', "the default sound switch")
        game.quit()
        print("x-session: the settings survive a restart, a --frame run keeps them; a corrupt file gives the defaults")

        # --mute. (Fullscreen needs a window manager to grant it, which this X server has not.)
        game = Game(pralvio, env, ["--mute"])
        game.wait('"sound":false', "--mute")
        game.quit()
        print("x-session: --mute works")
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)
    print(f"x-session: all checks passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
