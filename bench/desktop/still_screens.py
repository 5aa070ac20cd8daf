#!/usr/bin/env python3
"""What a still screen costs in the desktop host: the share of one core the game's process
(and the virtual X server showing it) uses once a screen has settled, read from /proc over
SECONDS, with the frames presented meanwhile. The still screens are the main menu, the score
screen and the final score screen, each opened with --start in its own run of
`pralvio --software --mute --report-fps` under Xvfb; the game frames keep running 60 a second
all the same. Exits 77 (skipped, saying why) where Xvfb is missing or no X server starts.

Usage: still_screens.py PRALVIO [SECONDS] [--frame WxH] [--xvfb-cpu N] [--sound] [--sdl-renderer]

SECONDS defaults to 10; --xvfb-cpu pins the X server to core N (the game runs where this
script was pinned, e.g. with taskset); --sound leaves the sound on (the menu's music is mixed);
--sdl-renderer leaves --software out, so the game draws through SDL's own renderer where one
opens (under Xvfb, OpenGL on Mesa's software rasteriser).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'xsession'))
from xvfb import open_display  # noqa: E402

SKIP = 77
SCREENS = ["MainMenuScene", "ScoreScene", "ScoreFinalScene"]
# The screen's arrival: the host's start, the scene change, the score counted up and the
# buttons' entrance, all over by then.
SETTLE_SEC = 8


def start_xvfb(cpu):
    if not shutil.which("Xvfb"):
        print("still-screens: skipped: Xvfb is not installed (scripts/apt-packages.txt lists it)")
        sys.exit(SKIP)
    server = open_display(["taskset", "-c", cpu] if cpu is not None else [])
    if server is None:
        print("still-screens: skipped: no X server could start here")
        sys.exit(SKIP)
    return server


def cpu_seconds(pid):
    """User and system time the process has used so far, seconds (None once it has gone)."""
    try:
        fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(pralvio, env, xvfb_pid, screen, seconds, frame, sound, software):
    args = [pralvio, "--report-fps"] + (["--software"] if software else [])
    if not sound:
        args.append("--mute")
    if screen != "MainMenuScene":
        args += ["--start", screen]
    if frame:
        args += ["--frame", frame]
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    time.sleep(SETTLE_SEC)
    start, game0, x0 = time.monotonic(), cpu_seconds(proc.pid), cpu_seconds(xvfb_pid)
    time.sleep(seconds)
    wall, game1, x1 = time.monotonic() - start, cpu_seconds(proc.pid), cpu_seconds(xvfb_pid)
    proc.terminate()  # SDL turns SIGTERM into a quit event: the host reports and leaves
    try:
        _, err = proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
    if None in (game0, game1):
        raise SystemExit(f"still-screens: pralvio ended on {screen}: {err}")
    # --report-fps writes a line at the end of each second with frames in it: the seconds
    # measured are the last ones before the run's own total.
    per_second = [float(m) for m in re.findall(r"^pralvio: fps ([0-9.]+)$", err, re.M)]
    measured = per_second[-int(seconds):] if len(per_second) > SETTLE_SEC else []
    shown = sum(measured) / len(measured) if measured else 0.0
    return 100 * (game1 - game0) / wall, 100 * (x1 - x0) / wall, shown


def main():
    args = sys.argv[1:]
    options = {}
    for name in ("--frame", "--xvfb-cpu"):
        if name in args:
            i = args.index(name)
            if i + 1 >= len(args):
                print(__doc__)
                return 2
            options[name] = args[i + 1]
            del args[i:i + 2]
    sound, software = "--sound" in args, "--sdl-renderer" not in args
    args = [a for a in args if a not in ("--sound", "--sdl-renderer")]
    if not args:
        print(__doc__)
        return 2
    pralvio = args[0]
    seconds = float(args[1]) if len(args) > 1 else 10
    xvfb, display = start_xvfb(options.get("--xvfb-cpu"))
    home = tempfile.mkdtemp(prefix="pralvio-still-")
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=home, XDG_CONFIG_HOME=home, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    try:
        print(f"{'screen':18s} {'game % of a core':>17s} {'X server %':>11s} {'frames shown/s':>15s}")
        for screen in SCREENS:
            game, server, shown = measure(pralvio, env, xvfb.pid, screen, seconds, options.get("--frame"), sound,
                                          software)
            print(f"{screen:18s} {game:17.2f} {server:11.2f} {shown:15.1f}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
