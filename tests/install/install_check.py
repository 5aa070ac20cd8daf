#!/usr/bin/env python3
"""Checks the installed game.

install_check.py tree BUILD APP_ID
    cmake --install BUILD into a temporary prefix; lists the tree; checks the files a Linux
    desktop expects are there; validates the launcher entry (desktop-file-validate) and the
    software-centre metadata (appstreamcli validate --no-net); runs the installed headless host
    on a short protocol session from another working directory and proves it reads the pack
    installed beside it (a picture taken out of that pack is missed); keeps and resumes a career
    in a save folder of the test's own.

install_check.py deb BUILD APP_ID
    cpack -G DEB on BUILD's install; shows the package's information and contents, checks its
    dependencies name the libraries the game runs on and are installed here; unpacks it into a
    throw-away root and runs the headless host from there.

Exit 0 when all holds, 1 at the first fault (said on stderr), 77 when a tool is missing.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
SESSION = [{"cmd": "step", "frames": 3}, {"cmd": "state"}, {"cmd": "quit"}]


def fail(why):
    print(f"install-check: FAILED: {why}", file=sys.stderr)
    sys.exit(1)


def need(tool):
    if not shutil.which(tool):
        print(f"install-check: skipped: {tool} is not installed", file=sys.stderr)
        sys.exit(77)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=100, **kw)


def expected_files(app_id):
    files = ["bin/pralvio", "bin/pralvio-headless", "share/pralvio/aliases.txt", "share/pralvio/buttons.png",
             f"share/applications/{app_id}.desktop", f"share/metainfo/{app_id}.metainfo.xml",
             f"share/icons/hicolor/scalable/apps/{app_id}.svg"]
    files += [f"share/icons/hicolor/{n}x{n}/apps/{app_id}.png" for n in ICON_SIZES]
    return files


def list_tree(prefix):
    """Every file but the pack's, which is summed up in one line."""
    pack_files, pack_bytes = 0, 0
    for folder, _, names in sorted(os.walk(prefix)):
        rel = os.path.relpath(folder, prefix)
        for name in sorted(names):
            path = os.path.join(folder, name)
            if rel == "share/pralvio" or rel.startswith("share/pralvio/"):
                pack_files += 1
                pack_bytes += os.path.getsize(path)
            else:
                print(f"  {os.path.join(rel, name)}  ({os.path.getsize(path)} bytes)")
    print(f"  share/pralvio/  ({pack_files} files of the asset pack, {pack_bytes} bytes)")


def session(host, commands, env, cwd):
    """The host's replies to commands, and what it wrote on stderr."""
    text = "".join(json.dumps(c) + "\n" for c in commands)
    done = run([host], input=text, env=env, cwd=cwd)
    if done.returncode != 0:
        fail(f"{host} exited with {done.returncode}: {done.stderr}")
    replies = [json.loads(line) for line in done.stdout.splitlines() if line.strip()]
    if len(replies) != len(commands) or not all(r.get("ok") for r in replies):
        fail(f"{host}: the session was not answered: {done.stdout}{done.stderr}")
    return replies, done.stderr


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("PRALVIO_ASSETS", "PRALVIO_SAVE_DIR")}
    env.update(SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy", **extra)
    return env


def check_runs(root, elsewhere):
    """The installed headless host opens the menu on its own pack, from another folder."""
    host = os.path.join(root, "bin", "pralvio-headless")
    replies, err = session(host, SESSION, clean_env(), elsewhere)
    if replies[1].get("scene") != "MainMenuScene":
        fail(f"the installed host is not on the main menu: {replies[1]}")
    if "not found" in err or "warning" in err:
        fail(f"the installed host misses parts of its pack: {err}")
    print(f"install-check: {host} opens the main menu from {elsewhere}, no warning")
    return host


def check_tree(build, app_id):
    need("desktop-file-validate")
    need("appstreamcli")
    with tempfile.TemporaryDirectory(prefix="pralvio-install-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        done = run(["cmake", "--install", build, "--prefix", prefix])
        if done.returncode != 0:
            fail(f"cmake --install: {done.stdout}{done.stderr}")
        print(f"install-check: cmake --install {build} --prefix {prefix}:")
        list_tree(prefix)
        for f in expected_files(app_id):
            if not os.path.isfile(os.path.join(prefix, f)):
                fail(f"{f} is not installed")
        desktop = os.path.join(prefix, "share/applications", app_id + ".desktop")
        metainfo = os.path.join(prefix, "share/metainfo", app_id + ".metainfo.xml")
        done = run(["desktop-file-validate", desktop])
        if done.returncode != 0 or done.stdout.strip():
            fail(f"desktop-file-validate: {done.stdout}{done.stderr}")
        print(f"install-check: desktop-file-validate {os.path.basename(desktop)}: passed")
        # --no-net: the screenshots' addresses are not fetched.
        done = run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
        if done.returncode != 0:
            fail(f"appstreamcli validate: {done.stdout}{done.stderr}")
        print(f"install-check: appstreamcli validate --no-net --pedantic {os.path.basename(metainfo)}: "
              f"{done.stdout.strip().splitlines()[-1]}")
        text = open(desktop).read()
        for key in ("Categories=Game;", f"Icon={app_id}", "Exec=pralvio"):
            if key not in text:
                fail(f"the launcher entry has no {key}")

        elsewhere = os.path.join(tmp, "elsewhere")
        os.mkdir(elsewhere)
        host = check_runs(prefix, elsewhere)
        # A picture taken out of the installed pack is missed: that pack is the one read, not
        # the build's, which still has it.
        os.remove(os.path.join(prefix, "share/pralvio/buttons.png"))
        _, err = session(host, SESSION, clean_env(), elsewhere)
        if "buttons.png" not in err:
            fail(f"the installed host does not read the pack installed beside it: {err!r}")
        print("install-check: a picture taken out of the installed pack is missed: that pack is the one read")
        shutil.copy(os.path.join(build, "assets", "buttons.png"), os.path.join(prefix, "share/pralvio/buttons.png"))

        # A career kept by one run is offered by the next, in the save folder given.
        saves = os.path.join(tmp, "saves")
        env = clean_env(PRALVIO_SAVE_DIR=saves)
        session(host, [{"cmd": "step", "frames": 2}, {"cmd": "goto", "scene": "BounceGameScene", "score": 1234},
                       {"cmd": "step", "frames": 70}, {"cmd": "quit"}], env, elsewhere)
        replies, _ = session(host, SESSION, env, elsewhere)
        if not replies[1].get("savedCareer"):
            fail(f"the next run offers no kept career: {replies[1]}")
        print(f"install-check: a career kept in {saves} is offered by the next run")

        done = run([os.path.join(prefix, "bin", "pralvio"), "--help"], env=clean_env(), cwd=elsewhere)
        if done.returncode != 0 or "--frame" not in done.stdout:
            fail(f"the installed pralvio --help: {done.stdout}{done.stderr}")
        print("install-check: the installed pralvio answers --help")


def check_deb(build, app_id):
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps", "dpkg-query"):
        need(tool)
    with tempfile.TemporaryDirectory(prefix="pralvio-deb-") as tmp:
        out = os.path.join(tmp, "out")
        done = run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(build, "CPackConfig.cmake")])
        if done.returncode != 0:
            fail(f"cpack: {done.stdout}{done.stderr}")
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        if len(debs) != 1:
            fail(f"cpack made {debs}")
        deb = os.path.join(out, debs[0])
        info = run(["dpkg-deb", "--info", deb]).stdout
        print(f"install-check: dpkg-deb --info {debs[0]}:\n{info}")
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line and
                      line.startswith(" ") and not line.startswith("  "))
        depends = [d.strip().split(" ")[0] for d in fields.get("Depends", "").split(",") if d.strip()]
        for lib in ("libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-mixer-2.0-0", "libsdl2-ttf-2.0-0",
                    "libchipmunk7", "libpugixml1v5", "libc6"):
            if lib not in depends:
                fail(f"the package does not depend on {lib}: {depends}")
        for name in depends:
            if "install ok installed" not in run(["dpkg-query", "-W", "-f=${Status}", name]).stdout:
                fail(f"the dependency {name} is not installed on this machine")
        contents = run(["dpkg-deb", "--contents", deb]).stdout
        paths = [line.split()[-1].lstrip(".") for line in contents.splitlines() if line.strip()]
        outside = [p for p in paths if not p.startswith("/usr/share/pralvio/")]
        print(f"install-check: dpkg-deb --contents {debs[0]}: {len(paths)} entries; besides the pack:")
        for p in outside:
            print(f"  {p}")
        for f in expected_files(app_id):
            if "/usr/" + f not in paths:
                fail(f"the package has no /usr/{f}")
        root = os.path.join(tmp, "root")
        done = run(["dpkg-deb", "-x", deb, root])
        if done.returncode != 0:
            fail(f"dpkg-deb -x: {done.stderr}")
        elsewhere = os.path.join(tmp, "elsewhere")
        os.mkdir(elsewhere)
        check_runs(os.path.join(root, "usr"), elsewhere)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("tree", "deb"):
        print(__doc__)
        return 2
    mode, build, app_id = sys.argv[1:]
    (check_tree if mode == "tree" else check_deb)(os.path.abspath(build), app_id)
    return 0


if __name__ == "__main__":
    sys.exit(main())
