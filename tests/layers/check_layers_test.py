#!/usr/bin/env python3
"""Runs scripts/check-layers on small trees made here, each with one fault or none, and on
the repository itself. Usage: check_layers_test.py REPO_ROOT"""

import os
import subprocess
import sys
import tempfile

REPO = os.path.abspath(sys.argv[1])
SCRIPT = os.path.join(REPO, "scripts", "check-layers")

LAYERS = """engine/base
engine
game/core
game/menus game/story
hosts
"""


def tree(files, layers=LAYERS):
    """A repository of files {path: text} with its layer block and include folders."""
    root = tempfile.mkdtemp(prefix="check-layers-")
    files = dict(files)
    files["docs/architecture.md"] = "# Layers\n\n```layers\n" + layers + "```\n"
    files["engine/CMakeLists.txt"] = "target_include_directories(engine PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n"
    files["game/CMakeLists.txt"] = "target_include_directories(game PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n"
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    return root


def run(root):
    p = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


CLEAN = {
    "engine/base/Ref.h": "#pragma once\n",
    "engine/scene/Node.h": '#include "base/Ref.h"\n',
    "game/core/State.h": '#include "scene/Node.h"\n#include <vector>\n#include "Missing.h"\n',
    "game/menus/Menu.cpp": '#include "core/State.h"\n#include "Menu.h"\n',
    "game/menus/Menu.h": "#pragma once\n",
    "hosts/main.cpp": '#include "menus/Menu.h"\n#include "base/Ref.h"\n',
}

CASES = [
    # (what, extra files, expected exit code, texts the report must hold)
    ("a tree that keeps the order", {}, 0, ["keep the layer order"]),
    ("an include of a higher layer", {"game/core/Up.cpp": '#include "a.h"\n#include "menus/Menu.h"\n'}, 1,
     ["game/core/Up.cpp:2: game/core -> game/menus: game/menus is on a higher layer than game/core",
      "check-layers: 2 problem(s)"]),
    ("an include across one layer", {"game/story/Talk.cpp": '#include "menus/Menu.h"\n'}, 1,
     ["game/story/Talk.cpp:1: game/story -> game/menus: both are on one layer"]),
    ("a cycle between a folder and its sub-folder, listed below it",
     {"engine/scene/Scene.h": "#pragma once\n", "engine/base/Log.cpp": '#include "scene/Scene.h"\n'}, 1,
     ["engine/base/Log.cpp:1: engine/base -> engine: engine is on a higher layer than engine/base",
      "include cycle between engine, engine/base, for example engine -> engine/base -> engine:", "  engine/scene/Node.h:1: engine -> engine/base"]),
    ("a file in no listed folder", {"tools/Tool.cpp": "int main() {}\n"}, 1,
     ["tools/Tool.cpp: in no folder of the layers block"]),
]


def main():
    failures = 0
    for what, extra, code, texts in CASES:
        files = dict(CLEAN)
        files.update(extra)
        got, out = run(tree(files))
        missing = [t for t in texts if t not in out]
        if got != code or missing:
            failures += 1
            print(f"FAIL {what}: exit {got} (wanted {code}); missing {missing}\n{out}")
        else:
            print(f"ok   {what}")
    got, out = run(tree(CLEAN, layers="engine\nengine\n"))
    if got != 2 or "listed twice" not in out:
        failures += 1
        print(f"FAIL a folder listed twice: exit {got}\n{out}")
    else:
        print("ok   a folder listed twice")
    got, out = run(REPO)
    if got != 0:
        failures += 1
        print(f"FAIL the repository itself:\n{out}")
    else:
        print("ok   the repository itself")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
