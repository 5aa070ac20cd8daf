#!/usr/bin/env python3
"""The desktop host under a virtual X server (Xvfb): once the main menu has gone still
(nothing new drawn), a window covered and uncovered shows the menu again (drawn in software,
pixel for pixel as the headless host draws it; through SDL's own renderer, as the window
showed it before), resized to twice its size it shows the menu stretched, undrawn (in
software), and a click on the still menu is still taken; then the first level of the
pass game is played in the window with real mouse events (the tutorial closed, the pass
dragged) to its end, recorded with --record, and the headless host verifies the recording
checkpoint for checkpoint, plain and drawing every frame. Exits 77 (skipped,
saying why) where Xvfb or xdotool is missing or no X server starts.

Usage: x_still_session.py PRALVIO PRALVIO_HEADLESS
"""

import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x_session import WAIT_SEC, Game, fail, png_pixels, start_xvfb, window_pixels  # noqa: E402

# The smallest window, with a frame of its size: the picture is shown unscaled, one frame
# pixel a window pixel, 1.5 pixels a point.
WIDTH, HEIGHT = 270, 480
VIEW_LEFT, VIEW_TOP, POINT_PX = 150, 320, WIDTH / 180
# How far the ball rolls per point of the drag on the pass game's pitch (measured in the
# headless host: a 130-point drag sends it 472.5 points).
ROLL_PER_DRAG_POINT = 472.5 / 130


def headless_run(headless, commands):
    """The replies of the headless host to commands, at the window's frame."""
    lines = "\n".join(json.dumps(c) for c in commands + [{"cmd": "quit"}]) + "\n"
    out = subprocess.run([headless, "--frame", f"{WIDTH}x{HEIGHT}"], input=lines, capture_output=True, text=True,
                         check=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")).stdout
    return [json.loads(line) for line in out.splitlines()]


def item_centres(headless, commands):
    """World centres of the buttons the headless host shows after commands, at the window's frame."""
    centres = {}
    for n in headless_run(headless, commands + [{"cmd": "tree"}])[-2]["nodes"]:
        if n.get("class") == "MenuItemImage" and n.get("visible") and n.get("texture") == "buttons.png":
            x, y, w, h = n["box"]
            if VIEW_LEFT <= x + w / 2 <= VIEW_LEFT + 180:
                centres[tuple(n["rect"])] = (x + w / 2, y + h / 2)
    return centres


def to_window(point):
    return (point[0] - VIEW_LEFT) * POINT_PX, (VIEW_TOP - point[1]) * POINT_PX


def forget_lines(game):
    """Drops the trace lines read so far: the next wait sees only what comes after."""
    time.sleep(0.1)
    while not game.lines.empty():
        game.lines.get()
    game.seen.clear()


def differing_pixels(shown, expected):
    if len(shown) != len(expected) or len(shown[0]) != len(expected[0]):
        return max(len(shown), len(expected)) * max(len(shown[0]), len(expected[0]))
    return sum(1 for a, b in zip(shown, expected) for p, q in zip(a, b) if p != q)


def still_menu(pralvio, headless, env, home, software):
    """A still menu repainted after being covered, and a click on it taken. In software the
    picture is the headless host's to the pixel; through SDL's own renderer (here Mesa's
    software GL) it is the one the window showed before it was covered."""
    shot = os.path.join(home, "menu.png")
    headless_run(headless, [{"cmd": "step", "frames": 300}, {"cmd": "screenshot", "path": shot}])
    start_next = item_centres(headless, [{"cmd": "step", "frames": 2}])[(2, 191, 440, 158)]
    game = Game(pralvio, env, (["--software"] if software else []) + ["--frame", f"{WIDTH}x{HEIGHT}"])
    game.wait("still: nothing new to draw", "the menu going still")
    if game.size() != (WIDTH, HEIGHT):
        fail(f"the window is {game.size()}, not the frame's {WIDTH}x{HEIGHT}")
    shown = window_pixels(env, game.window)
    expected = png_pixels(shot) if software else shown
    differing = differing_pixels(shown, expected)
    if differing:
        fail(f"the still menu differs from the headless host's in {differing} pixels")
    # A window over the game's, then gone: the part it covered is exposed and must show the
    # menu again, though nothing on the menu moved.
    forget_lines(game)
    place = dict(line.split("=", 1) for line in game.xdo("getwindowgeometry", "--shell", game.window).split())
    left, top = int(place["X"]) + 20, int(place["Y"]) + 40
    cover = subprocess.Popen(["xlogo", "-geometry", f"{WIDTH - 40}x{HEIGHT - 80}+{left}+{top}"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        game.xdo("search", "--sync", "--onlyvisible", "--class", "xlogo", timeout=15)
        deadline = time.monotonic() + 15  # only reached when something is wrong
        while not differing_pixels(window_pixels(env, game.window), expected):
            if time.monotonic() > deadline:
                fail("the cover did not show over the game")
            time.sleep(0.05)
        # A repaint while the cover was still up (it may settle its own size after it shows)
        # is not the one the uncovering asks for.
        forget_lines(game)
    finally:
        cover.kill()
        cover.wait()
    game.wait("repainted", "the window uncovered")
    # The X server may pass the uncovering on in more than one exposure: the window must come
    # to show the menu, each exposure repainted, however the machine's load spreads them.
    deadline = time.monotonic() + WAIT_SEC
    while differing := differing_pixels(window_pixels(env, game.window), expected):
        if time.monotonic() > deadline:
            fail(f"after being covered the window differs from the menu in {differing} pixels")
        time.sleep(0.05)
    if software:
        # Twice the size: the still picture stretched, every frame pixel two by two, undrawn.
        forget_lines(game)
        game.xdo("mousemove", "1279", "1023")
        game.xdo("windowmove", "--sync", game.window, "0", "0")  # all of it on the screen
        game.xdo("windowsize", "--sync", game.window, str(2 * WIDTH), str(2 * HEIGHT))
        game.wait("repainted", "the window resized")
        doubled = [[p for p in row for _ in (0, 1)] for row in expected for _ in (0, 1)]
        shown = window_pixels(env, game.window)
        if len(shown) != 2 * HEIGHT or differing_pixels(shown, doubled):
            fail(f"resized, the window does not show the menu stretched: {differing_pixels(shown, doubled)} pixels")
        game.xdo("windowsize", "--sync", game.window, str(WIDTH), str(HEIGHT))
    # A click on the still menu: the next page comes, drawn.
    x, y = to_window(start_next)
    game.click_window(x, y)
    game.wait('"page":1', "a click on the still menu")
    game.wait("drawing again", "the page sliding in")
    game.quit()
    way = "in software" if software else "through SDL's own renderer"
    print(f"x-still-session: {way}, a still menu draws nothing, is repainted when uncovered and takes a click")


def recorded_level(pralvio, headless, env, home):
    """The pass game's first level played in the window, recorded, verified by the headless host."""
    tutorial = [{"cmd": "step", "frames": 2}, {"cmd": "goto", "scene": "PassGameScene"}, {"cmd": "step", "frames": 90}]
    panel_next = item_centres(headless, tutorial)[(2, 888, 371, 133)]
    tap = [{"cmd": "touch", "phase": "began", "x": panel_next[0], "y": panel_next[1]},
           {"cmd": "touch", "phase": "ended", "x": panel_next[0], "y": panel_next[1]}, {"cmd": "step", "frames": 60}]
    panel_close = item_centres(headless, tutorial + tap)[(908, 888, 371, 133)]
    state = headless_run(headless, tutorial + [{"cmd": "state"}])[-2]
    ball, mate = state["ball"], state["teammate"]
    dx, dy = mate[0] - ball[0], mate[1] - ball[1]
    distance = math.hypot(dx, dy)
    drag = distance / ROLL_PER_DRAG_POINT
    end = (ball[0] + dx / distance * drag, ball[1] + dy / distance * drag)

    replay = os.path.join(home, "pass-level.jsonl")
    game = Game(pralvio, env, ["--software", "--frame", f"{WIDTH}x{HEIGHT}", "--seed", "7", "--record", replay,
                               "--start", "PassGameScene"])
    game.wait('"scene":"PassGameScene","transition":false,"status":2', "the pass game's tutorial")
    time.sleep(1.5)  # the panel's arrival: a click on a button still moving in misses it
    game.click_window(*to_window(panel_next))
    time.sleep(1.5)  # the panel's next page sliding in
    game.click_window(*to_window(panel_close))
    game.wait('"status":3', "play after the tutorial")
    time.sleep(1)  # the panel gone
    # The pass: pressed on the ball, dragged towards the teammate, released.
    bx, by = to_window(ball)
    ex, ey = to_window(end)
    game.xdo("mousemove", "--window", game.window, str(int(bx)), str(int(by)))
    game.xdo("mousedown", "1")
    steps = 8
    for i in range(1, steps + 1):
        game.xdo("mousemove", "--window", game.window, str(int(bx + (ex - bx) * i / steps)),
                 str(int(by + (ey - by) * i / steps)))
    game.xdo("mouseup", "1")
    line = game.wait('"status":5', "the pass's end: the level won")
    time.sleep(1)  # the result panel's arrival
    game.quit()
    for extra in ([], ["--draw"]):
        checked = subprocess.run([headless, "--replay", replay, *extra], env=dict(env, SDL_VIDEODRIVER="dummy"),
                                 capture_output=True, text=True, timeout=120)
        if checked.returncode != 0:
            fail(f"the level recorded in the window does not replay{' drawn' if extra else ''}: "
                 f"{checked.stdout}{checked.stderr}")
        print(f"x-still-session: the recorded level replays{' drawing every frame' if extra else ''}: "
              f"{checked.stdout.strip()}")
    inputs = sum(1 for text in open(replay) if '"cmd":' in text)
    print(f"x-still-session: the pass game's first level played in the window ({inputs} inputs), {line[:60]}...")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    pralvio, headless = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    xvfb, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="pralvio-xstill-")
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=home, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"  # see x_session.py
    try:
        # The pointer off the game's window: a button it hovers would be lit.
        subprocess.run(["xdotool", "mousemove", "0", "0"], env=env, check=True, timeout=10)
        os.makedirs(os.path.join(home, "Pralvio", "pralvio"))
        with open(os.path.join(home, "Pralvio", "pralvio", "settings.txt"), "w") as f:
            f.write(f"window-width={WIDTH}\nwindow-height={HEIGHT}\nsound=1\n")
        still_menu(pralvio, headless, env, home, software=True)
        still_menu(pralvio, headless, env, home, software=False)
        recorded_level(pralvio, headless, env, home)
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)
    print(f"x-still-session: all checks passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
