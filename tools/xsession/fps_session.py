#!/usr/bin/env python3
"""The desktop host's frame rate on every screen of the career under a virtual X server
(Xvfb), drawn with SDL's software renderer (--software), as on a machine without a GPU. Each
screen is opened with --start, left to run, and the host's own --report-fps figure over the
run is printed; the slowest one-second figure after the scene change is printed beside it,
and the CPU time the process used per frame shown once the screen has settled (from /proc).
The host shows a frame only when it changes: a still screen (a settled menu, a tutorial's
panel between its hand's steps) reads fewer frames a second and more CPU per frame shown.
Exits 77 (skipped, saying why) where Xvfb is missing or no X server starts.

Usage: fps_session.py PRALVIO [SECONDS] [--frame WxH]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import open_display  # noqa: E402

SKIP = 77
SCREENS = ["MainMenuScene", "PassGameScene", "BounceGameScene", "PressConferenceScene", "ScoreScene",
           "DribblingGameScene", "PenaltyGameScene", "MatchScene", "ScoreFinalScene", "CreditsScene"]
SETTLE_SEC = 2  # the host's start and the scene change, left out of the slowest second


def start_xvfb():
    if not shutil.which("Xvfb"):
        print("fps-session: skipped: Xvfb is not installed (scripts/apt-packages.txt lists it)")
        sys.exit(SKIP)
    server = open_display()
    if server is None:
        print("fps-session: skipped: no X server could start here")
        sys.exit(SKIP)
    return server


def measure(pralvio, env, screen, seconds, frame):
    args = [pralvio, "--software", "--report-fps", "--mute", "--start", screen]
    if frame:
        args += ["--frame", frame]
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    time.sleep(SETTLE_SEC)
    cpu_start = cpu_seconds(proc.pid)
    time.sleep(max(seconds - SETTLE_SEC, 0))
    cpu_end = cpu_seconds(proc.pid)
    proc.terminate()  # SDL turns SIGTERM into a quit event: the host reports and leaves
    try:
        _, err = proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
    per_second = [float(m) for m in re.findall(r"^pralvio: fps ([0-9.]+)$", err, re.M)]
    overall = re.search(r"^pralvio: fps over [0-9.]+ s: ([0-9.]+)$", err, re.M)
    settled = per_second[SETTLE_SEC:] or per_second
    # Each per-second line covers about a second: the frames shown while the CPU was counted.
    frames = sum(settled)
    cpu_ms = (cpu_end - cpu_start) * 1000 / frames if frames and cpu_start is not None and cpu_end is not None else None
    return (float(overall.group(1)) if overall else None), (min(settled) if settled else None), cpu_ms


def cpu_seconds(pid):
    """User and system time the process has used so far, seconds (None once it has gone)."""
    try:
        fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    args = [a for a in sys.argv[1:]]
    frame = None
    if "--frame" in args:
        i = args.index("--frame")
        frame = args[i + 1] if i + 1 < len(args) else None
        del args[i:i + 2]
    if not args or not frame and "--frame" in sys.argv:
        print(__doc__)
        return 2
    pralvio = args[0]
    seconds = float(args[1]) if len(args) > 1 else 8
    xvfb, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="pralvio-fps-")
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=home, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    worst = None
    try:
        print(f"{'screen':24s} {'fps':>6s} {'slowest second':>15s} {'cpu ms/frame':>13s}")
        nan = float("nan")
        for screen in SCREENS:
            overall, slowest, cpu_ms = measure(pralvio, env, screen, seconds, frame)
            print(f"{screen:24s} {overall if overall is not None else nan:6.1f} "
                  f"{slowest if slowest is not None else nan:15.1f} {cpu_ms if cpu_ms is not None else nan:13.2f}")
            if slowest is not None:
                worst = slowest if worst is None else min(worst, slowest)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)
    print(f"slowest second on any screen: {worst}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
