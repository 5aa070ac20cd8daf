#pragma once
// Monkey: a player without a plan. Each act() is one random moment (a tap, a drag, a stray
// move, a trip to the background, a social outcome) anywhere on the visible part of the design
// area and a little beyond, followed by a random number of frames. Seeded, so a run repeats.
// A finger the host takes or refuses against where it landed is kept as a complaint.

#include "support/GameHost.h"

#include "director/Director.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

class Monkey {
public:
    Monkey(GameHost& game, unsigned short seed) : game_(game) {
        seed_[0] = seed;
        seed_[1] = 0x5eed;
        seed_[2] = 17;
        const eng::Vec2 o = eng::Director::getInstance()->getVisibleOrigin();
        const eng::Size v = eng::Director::getInstance()->getVisibleSize();
        origin_ = o;
        size_ = {v.width, v.height};
    }

    /// A finger down at x, y; whether the host took it. A finger put down outside the game
    /// picture is refused (nothing there can be touched); the rest of its gesture is still
    /// sent, as a stray finger would be.
    bool down(float x, float y) {
        eng::Json c = eng::Json::object();
        c.set("cmd", "touch");
        c.set("phase", "began");
        c.set("x", x);
        c.set("y", y);
        const bool taken = game_.request(c)["ok"].asBool();
        constexpr float kEdgePoints = 0.5f;  // right on the edge either answer is fair
        const bool inside = x > origin_.x + kEdgePoints && x < origin_.x + size_.x - kEdgePoints &&
                            y > origin_.y + kEdgePoints && y < origin_.y + size_.y - kEdgePoints;
        const bool outside = x < origin_.x - kEdgePoints || x > origin_.x + size_.x + kEdgePoints ||
                             y < origin_.y - kEdgePoints || y > origin_.y + size_.y + kEdgePoints;
        if (inside && !taken) complain("a finger on the picture at", x, y);
        if (outside && taken) complain("a finger beside the picture at", x, y);
        return taken;
    }

    /// One random moment of a player; returns the touches it made.
    long act() {
        const float x = origin_.x + (uniform() * 1.1f - 0.05f) * size_.x;  // a little beyond the edges too
        const float y = origin_.y + (uniform() * 1.1f - 0.05f) * size_.y;
        const int kind = int(uniform() * 100);
        long touches = 0;
        if (kind < 45) {
            if (down(x, y)) game_.touch("ended", x, y);
            touches = 2;
        } else if (kind < 75) {
            down(x, y);
            const int moves = 1 + int(uniform() * 6);
            for (int m = 0; m < moves; ++m) {
                if (uniform() < 0.5f) game_.step(1);
                game_.touch("moved", x + (uniform() - 0.5f) * size_.x, y + (uniform() - 0.5f) * size_.y);
            }
            game_.touch(uniform() < 0.25f ? "cancelled" : "ended", x + (uniform() - 0.5f) * size_.x, y);
            touches = moves + 2;
        } else if (kind < 82) {
            game_.touch(uniform() < 0.5f ? "moved" : "ended", x, y);  // a finger nobody saw go down
            touches = 1;
        } else if (kind < 88) {
            lifecycle("background");
            if (uniform() < 0.5f) {
                // On a game that is not on screen: reaches nobody, whatever the reply.
                for (const char* phase : {"began", "ended"}) {
                    eng::Json c = GameHost::command("touch");
                    c.set("phase", phase);
                    c.set("x", x);
                    c.set("y", y);
                    game_.request(c);
                }
                touches = 2;
            }
            game_.step(int(uniform() * 5));
            lifecycle("foreground");
        } else if (kind < 94) {
            eng::Json c = GameHost::command("social");
            const char* outcomes[] = {"ok", "fail", "cancel"};
            c.set("loggedIn", uniform() < 0.5f);
            c.set("login", outcomes[int(uniform() * 2)]);
            c.set("share", outcomes[int(uniform() * 3)]);
            game_.send(c);
        }
        game_.step(int(uniform() * 12));
        return touches;
    }

    float uniform() { return float(erand48(seed_)); }
    /// Fingers taken where they should have been refused or the other way round, one line each.
    const std::vector<std::string>& complaints() const { return complaints_; }

private:
    void lifecycle(const char* to) {
        eng::Json c = GameHost::command("lifecycle");
        c.set("to", to);
        game_.send(c);
    }
    void complain(const char* what, float x, float y) {
        complaints_.push_back(std::string(what) + " " + std::to_string(x) + ", " + std::to_string(y));
    }

    GameHost& game_;
    unsigned short seed_[3] = {};
    eng::Vec2 origin_;
    eng::Vec2 size_;
    std::vector<std::string> complaints_;
};

}  // namespace testsupport
