#!/usr/bin/env python3
"""Start-up time of both hosts: from the moment the process is started to its first frame.

- headless: to the reply of the first `step` (the first completed frame), and to the reply of a
  `screenshot` sent instead (the first picture drawn and written);
- desktop under a virtual X server (Xvfb), with the software renderer: to the trace line
  "first frame presented", written after the first SDL_RenderPresent.

Each is run several times (the first run warms the disk cache and is left out); the median,
the best and the worst are printed, in seconds. Target: 0.25 s.

Usage: startup_time.py BUILD_DIR [RUNS] [--first-state]

--first-state waits for the desktop's first "state" trace line instead (written in the frame
before the first present), for builds older than the "first frame presented" line.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def headless(build, command):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    start = time.monotonic()
    proc = subprocess.Popen([os.path.join(build, "hosts/headless/pralvio-headless"), "--assets",
                             os.path.join(build, "assets")], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, env=env)
    proc.stdin.write(command + "\n")
    proc.stdin.flush()
    reply = proc.stdout.readline()
    took = time.monotonic() - start
    proc.stdin.write('{"cmd":"quit"}\n')
    proc.stdin.close()
    proc.wait()
    if '"ok":true' not in reply.replace(" ", ""):
        raise SystemExit(f"headless host answered {reply!r}")
    return took


def start_xvfb():
    if not shutil.which("Xvfb"):
        return None, None
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    if not number.strip().isdigit():
        xvfb.kill()
        return None, None
    return xvfb, ":" + number.strip().decode()


def desktop(build, display, home, marker):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", HOME=home,
               XDG_CONFIG_HOME=home, XDG_DATA_HOME=home)
    env.pop("SDL_VIDEODRIVER", None)
    start = time.monotonic()
    proc = subprocess.Popen([os.path.join(build, "hosts/desktop/pralvio"), "--trace", "--mute", "--assets",
                             os.path.join(build, "assets")], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, env=env)
    took = None
    for line in proc.stderr:
        if line.startswith(marker):
            took = time.monotonic() - start
            break
    proc.kill()
    proc.wait()
    if took is None:
        raise SystemExit("the desktop host never presented a frame")
    return took


def summary(name, times):
    times = times[1:]  # the first run fills the disk cache
    print(f"{name:<46} median {statistics.median(times):.3f} s   best {min(times):.3f}   worst {max(times):.3f}"
          f"   ({len(times)} runs)")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    marker = "pralvio: state " if "--first-state" in sys.argv else "pralvio: first frame presented"
    build = args[0]
    runs = int(args[1]) if len(args) > 1 else 11
    summary("headless: first completed frame", [headless(build, '{"cmd":"step","frames":1}') for _ in range(runs)])
    shot = os.path.join(tempfile.gettempdir(), "pralvio-startup.png")
    summary("headless: first screenshot",
            [headless(build, '{"cmd":"screenshot","path":"%s"}' % shot) for _ in range(runs)])
    xvfb, display = start_xvfb()
    if not xvfb:
        print("desktop: skipped, no Xvfb")
        return
    try:
        with tempfile.TemporaryDirectory() as home:
            summary("desktop under Xvfb: first frame presented", [desktop(build, display, home, marker) for _ in range(runs)])
    finally:
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    main()
