#!/usr/bin/env python3
"""Writes the cross-processor session (session.jsonl): protocol commands that play each
mini-game and the story scenes with seeded touches, asking for `state` and `tree` after every
stretch. It drives a native pralvio-headless to find where the tutorial and panel buttons are,
so the taps land; the file it writes is then fixed input, played the same on every processor.

usage: make-session.py HEADLESS ASSETS OUT
"""
import json
import random
import subprocess
import sys

SEED = 11                 # --seed of the host and of the touches below
GAME_FRAMES = 3600        # about a minute of play per mini-game
NEXT = [2, 888, 371, 133]     # the tutorial's next button in buttons.png
CLOSE = [908, 888, 371, 133]  # the tutorial's and the result panel's close button


class Host:
    def __init__(self, exe, assets):
        self.p = subprocess.Popen([exe, "--seed", str(SEED), "--assets", assets],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        self.lines = []

    def send(self, cmd, record=True):
        line = json.dumps(cmd, separators=(",", ":"))
        if record:
            self.lines.append(line)
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def step(self, n):
        return self.send({"cmd": "step", "frames": n})

    def touch(self, phase, x, y):
        return self.send({"cmd": "touch", "phase": phase, "x": round(x, 2), "y": round(y, 2)})

    def tap(self, x, y):
        self.touch("began", x, y)
        self.touch("ended", x, y)

    def look(self):
        st = self.send({"cmd": "state"})
        self.send({"cmd": "tree"})
        return st

    def button(self, rect):
        # Peeks without recording: the file keeps only what the player does and asks.
        for n in self.send({"cmd": "tree"}, record=False)["nodes"]:
            b = n["box"]
            cx, cy = b[0] + b[2] / 2, b[1] + b[3] / 2
            if (n["class"] == "MenuItemImage" and n.get("texture") == "buttons.png"
                    and n.get("rect") == rect and n["visible"] and 150 < cx < 330):
                return cx, cy
        return None

    def press(self, rect):
        c = self.button(rect)
        if c:
            self.tap(*c)
            self.step(2)
        return c is not None

    def state(self):
        return self.send({"cmd": "state"}, record=False)


def open_game(h, scene, avatar, shirt):
    h.send({"cmd": "goto", "scene": scene, "avatar": avatar, "shirt": shirt, "score": 0, "lives": 3})
    h.step(90)
    h.look()
    h.press(NEXT)
    h.press(CLOSE)


def after_result(h):
    # A won or lost level shows a panel: close it and let the next level load.
    if h.state().get("status") in (5, 6):
        h.step(90)
        h.press(CLOSE)
        h.step(60)
        h.press(NEXT)
        h.press(CLOSE)


def play_pass_or_penalty(h, rnd):
    frames = 0
    while frames < GAME_FRAMES:
        st = h.state()
        if st.get("status") == 3 and st.get("ball") and not st.get("ballKicked"):
            bx, by = st["ball"]
            h.touch("began", bx, by)
            dx, dy = rnd.uniform(-40, 40), rnd.uniform(-70, -10)
            for i in range(1, 6):
                h.touch("moved", bx + dx * i / 5, max(1, by + dy * i / 5))
                h.step(2)
            h.touch("ended", bx + dx, max(1, by + dy))
        h.step(150)
        frames += 160
        h.look()
        after_result(h)


def play_bounce(h, rnd):
    frames = 0
    while frames < GAME_FRAMES:
        st = h.state()
        x = st["player"][0] if st.get("player") else 240
        h.touch("began", x, 60)
        for _ in range(20):
            target = st["ball"][0] if st.get("ball") else 240
            x += max(-6, min(6, target - x)) + rnd.uniform(-3, 3)
            x = max(155, min(325, x))
            if rnd.random() < 0.2:
                h.touch("moved", x, 90)   # a swipe up: kick or header
            h.touch("moved", x, 60)
            h.step(6)
            st = h.state()
        h.touch("ended", x, 60)
        frames += 120
        h.look()
        after_result(h)


def play_dribbling(h, rnd):
    frames = 0
    while frames < GAME_FRAMES:
        x = rnd.uniform(160, 320)
        h.touch("began", x, 100)
        for _ in range(10):
            x = max(155, min(325, x + rnd.uniform(-15, 15)))
            h.touch("moved", x, 100)
            h.step(12)
        h.touch("ended", x, 100)
        frames += 120
        h.look()
        after_result(h)


def main():
    exe, assets, out = sys.argv[1:4]
    rnd = random.Random(SEED)
    h = Host(exe, assets)
    h.step(120)
    h.look()
    for scene, avatar, shirt, play in (("PassGameScene", 0, 0, play_pass_or_penalty),
                                       ("BounceGameScene", 1, 1, play_bounce),
                                       ("PenaltyGameScene", 2, 0, play_pass_or_penalty),
                                       ("DribblingGameScene", 3, 1, play_dribbling)):
        open_game(h, scene, avatar, shirt)
        play(h, rnd)
    # The match moves on to the final score screen by itself.
    for scene, frames in (("PressConferenceScene", 720), ("MatchScene", 720)):
        h.send({"cmd": "goto", "scene": scene, "score": 4321})
        for _ in range(frames // 60):
            h.step(60)
            h.look()
    h.send({"cmd": "events"})
    h.send({"cmd": "quit"})
    h.p.wait()
    with open(out, "w") as f:
        f.write("\n".join(h.lines) + "\n")


if __name__ == "__main__":
    main()
