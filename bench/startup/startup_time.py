#!/usr/bin/env python3
"""Start-up time of both hosts: from the moment the process is started to its first frame.

- headless: to the reply of the first `step` (the first completed frame), and to the reply of a
  `screenshot` sent instead (the first picture drawn and written);
- desktop under a virtual X server (Xvfb), with the software renderer: to the trace line
  "first frame presented", written after the first SDL_RenderPresent; and to the first moment
  the X server's screen shows the menu where the window opens (its centre pixel, read from the
  server every millisecond, neither the empty screen's colour nor black), which holds for any
  build, whatever it traces and whether its first present was a blank frame.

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


def screen_probe(display):
    """A function reading the colour (b, g, r) of the screen's centre pixel from the X server."""
    import ctypes
    import ctypes.util

    class XImage(ctypes.Structure):  # its first fields: enough to reach the pixels
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p)]

    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype, x11.XOpenDisplay.argtypes = ctypes.c_void_p, [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype, x11.XDefaultRootWindow.argtypes = ctypes.c_ulong, [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise SystemExit(f"cannot open the X display {display}")
    root = x11.XDefaultRootWindow(dpy)
    x, y = x11.XDisplayWidth(dpy, 0) // 2, x11.XDisplayHeight(dpy, 0) // 2
    z_pixmap, all_planes = 2, 0xFFFFFFFF

    def probe():
        image = x11.XGetImage(dpy, root, x, y, 1, 1, all_planes, z_pixmap)
        colour = tuple(ctypes.string_at(image.contents.data, 3))
        x11.XFree(image.contents.data)
        x11.XFree(image)
        return colour

    return probe


def desktop_menu_on_screen(build, display, home, probe, pralvio=None):
    """Seconds from starting the desktop host to its menu on the screen."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", HOME=home,
               XDG_CONFIG_HOME=home, XDG_DATA_HOME=home)
    env.pop("SDL_VIDEODRIVER", None)
    empty = probe()
    start = time.monotonic()
    proc = subprocess.Popen([pralvio or os.path.join(build, "hosts/desktop/pralvio"), "--mute", "--assets",
                             os.path.join(build, "assets")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=env)
    took = None
    while time.monotonic() - start < 10 and took is None:
        if probe() not in (empty, (0, 0, 0)):
            took = time.monotonic() - start
        else:
            time.sleep(0.001)
    proc.kill()
    proc.wait()
    if took is None:
        raise SystemExit("the desktop host never showed its menu")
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
            probe = screen_probe(display)
            summary("desktop under Xvfb: the menu on the screen",
                    [desktop_menu_on_screen(build, display, home, probe) for _ in range(runs)])
    finally:
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    main()
