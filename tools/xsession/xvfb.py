"""A private virtual X server for the desktop host's scripted sessions and measurements: started
on a display number it picks itself (-displayfd), so sessions running side by side never meet."""

import os
import subprocess
import time

SCREEN = "1280x1024x24"
START_SEC = 5  # how long the server may take to say its display number


def open_display(prefix=()):
    """Starts Xvfb (under the command prefix, e.g. taskset) and returns (process, ":N"), or None
    where no X server could start here."""
    read_fd, write_fd = os.pipe()
    command = list(prefix) + ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", SCREEN, "-nolisten", "tcp"]
    xvfb = subprocess.Popen(command, pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + START_SEC
    os.set_blocking(read_fd, False)
    while time.monotonic() < deadline and not number.endswith(b"\n"):
        try:
            number += os.read(read_fd, 16)
        except BlockingIOError:
            if xvfb.poll() is not None:
                break
            time.sleep(0.02)
    os.close(read_fd)
    if not number.strip().isdigit():
        xvfb.kill()
        return None
    return xvfb, ":" + number.strip().decode()
