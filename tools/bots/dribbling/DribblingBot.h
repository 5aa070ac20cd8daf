#pragma once
// DribblingBot: plays the dribbling run from what the protocol's `state` shows (the character,
// the run's speed and the objects on screen) with a small model of the pitch: every object
// comes up at the run's speed (a runner 40 points/s faster), the character steers at the
// run's speed between the side bounds, and its body circle must stay clear of the opponents'
// boxes. A few times a second it tries every place it could steer to, follows the path
// that stays clear longest (taking bonuses on the way when that costs nothing) and holds the
// finger there; while the run is thrown back it lifts the finger.

#include "DribblingSession.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace dribblingtest {

// What the game's art and bodies make of the pitch, in points, at the scale of the run.
struct PitchModel {
    float k = 1, scale = 1;
    float bodyDx = 0, bodyDy = 0, bodyRadius = 0;  // the character's body circle from its centre
    float headDy = 0, headRadius = 0;              // its head circle
    float boxHalfW = 0, boxHalfH = 0, boxDy = 0;   // an opponent's box from its centre
    float bonusRadius = 0;

    static PitchModel make() {
        PitchModel m;
        m.k = eng::Director::getInstance()->getContentScaleFactor();
        m.scale = kViewHeight / (2048 / m.k);
        m.bodyDx = 75 / m.k * m.scale;
        m.bodyDy = -162 / m.k * m.scale;
        m.bodyRadius = 65 / m.k * m.scale;
        m.headDy = 100 / m.k * m.scale;
        m.headRadius = 60 / m.k * m.scale;
        m.boxHalfW = 65 / m.k * m.scale;
        m.boxHalfH = 62.5f / m.k * m.scale;
        m.boxDy = -25 * m.scale;
        m.bonusRadius = 100 / m.k * 0.65f;
        return m;
    }
};

struct LevelReport {
    int level = 0;
    bool won = false;
    float timeLeft = 0;  // when the goal line came
    int impacts = 0;
    int bonuses = 0;
};

class DribblingBot {
public:
    explicit DribblingBot(DribblingSession& session) : s(session), m(PitchModel::make()) {}

    /// Plays the level on show until it is decided (at most limitSec); the report of the run.
    LevelReport playLevel(float limitSec = 90) {
        LevelReport report;
        report.level = int(s.game.state()["level"].asNumber());
        bool wasHit = false;
        bool fingerDown = false;
        int frame = 0;
        float target = 0, sentTarget = 0;
        for (; frame < int(limitSec * kFramesPerSec); ++frame) {
            const eng::Json st = s.game.state();
            const int status = int(st["status"].asNumber());
            if (status == MiniGameHandlerStatusVictory || status == MiniGameHandlerStatusLose) break;
            if (status == MiniGameHandlerStatusResolving) {
                if (st["goalReached"].asBool()) report.timeLeft = float(st["timeLeft"].asNumber());
                s.game.step(1);
                continue;
            }
            const bool hit = st["isHit"].asBool();
            if (hit && !wasHit) ++report.impacts;
            wasHit = hit;
            read(st);
            // Whole half points: a finger that stays put sends nothing, and a recorded run stays small.
            if (frame % kPlanEveryFrames == 0) target = std::round(plan() * 2) / 2;
            const float y = 100;
            if (speed <= 0.5f) {
                if (fingerDown) s.game.touch("ended", target, y);
                fingerDown = false;
            } else if (!fingerDown) {
                s.game.touch("began", target, y);
                fingerDown = true;
            } else if (target != sentTarget) {
                s.game.touch("moved", target, y);
            }
            if (fingerDown) sentTarget = target;
            s.game.step(1);
        }
        if (fingerDown) s.game.touch("ended", target, 100);
        for (const eng::Json& e : s.events())
            report.bonuses += e["type"].asString() == "sfx" && e["path"].asString() == kBonusSound;
        report.won = s.status() == MiniGameHandlerStatusVictory;
        return report;
    }

private:
    struct Object {
        float x, y;
        bool opponent, runner;
        std::string bonus;
    };
    static constexpr int kPlanEveryFrames = 2;
    static constexpr float kHorizonSec = 2.5f;
    static constexpr float kMarginPoints = 2.5f;

    void read(const eng::Json& st) {
        px = float(st["player"][0].asNumber());
        py = float(st["player"][1].asNumber());
        speed = float(st["runSpeed"].asNumber());
        objects.clear();
        for (const auto& o : st["objects"].items()) {
            const std::string kind = o["kind"].asString();
            objects.push_back({float(o["x"].asNumber()), float(o["y"].asNumber()), kind != "bonus",
                               kind == "movingOpponent", kind == "bonus" ? o["bonus"].asString() : ""});
        }
    }

    // The run's speed t seconds from now, as the game accelerates it.
    float speedIn(float t) const {
        if (speed >= DribblingGameHandler::cruisingSpeed) return speed;
        return std::min(DribblingGameHandler::cruisingSpeed, speed + 15 * t);
    }

    bool bodyTouches(float bx, float by, float ox, float oy, float margin) const {
        const float cx = ox, cy = oy + m.boxDy;
        const float dx = std::max(std::fabs(bx - cx) - m.boxHalfW, 0.0f);
        const float dy = std::max(std::fabs(by - cy) - m.boxHalfH, 0.0f);
        return dx * dx + dy * dy < (m.bodyRadius + margin) * (m.bodyRadius + margin);
    }

    // Follows the path to target: how long it stays clear (the horizon when it does) and the
    // worth of the bonuses it collects.
    void judge(const std::vector<Object>& near, float target, float& clearFor, float& worth) const {
        const float dt = 1.0f / kFramesPerSec;
        float x = px, risen = 0;
        std::vector<bool> taken(near.size(), false);
        clearFor = kHorizonSec;
        worth = 0;
        for (float t = 0; t < kHorizonSec; t += dt) {
            const float v = speedIn(t);
            const float step = v * dt;
            if (std::fabs(target - x) <= step)
                x = target;
            else
                x += target > x ? step : -step;
            risen += step;
            const float bx = x + m.bodyDx, by = py + m.bodyDy;
            for (size_t i = 0; i < near.size(); ++i) {
                const Object& o = near[i];
                const float oy = o.y + risen + (o.runner ? 40 * (t + dt) : 0);
                if (o.opponent) {
                    if (bodyTouches(bx, by, o.x, oy, kMarginPoints)) {
                        clearFor = t;
                        return;
                    }
                } else if (!taken[i]) {
                    // Squared distances: this runs for every place, frame and object of each plan.
                    const float headReach = m.bonusRadius + m.headRadius, bodyReach = m.bonusRadius + m.bodyRadius;
                    const float hx = x - o.x, hy = py + m.headDy - oy, cx = bx - o.x, cy = by - oy;
                    const bool head = hx * hx + hy * hy < headReach * headReach;
                    const bool body = cx * cx + cy * cy < bodyReach * bodyReach;
                    if (head || body) {
                        taken[i] = true;
                        worth += o.bonus == "speed" ? 3.0f : o.bonus == "shield" ? 2.0f : 1.0f;
                    }
                }
            }
        }
    }

    // The objects the character can meet within the horizon: objects only come up, so one
    // already above its reach never meets it, nor one too far below to come up in time. Each
    // plan follows every place for every frame, so this is most of the bot's cost.
    std::vector<Object> withinReach() const {
        constexpr float slackPoints = 1;
        const float by = py + m.bodyDy;
        const float bodyReach = m.bonusRadius + m.bodyRadius;
        const float opponentAbove = by + m.boxHalfH + m.bodyRadius + kMarginPoints - m.boxDy + slackPoints;
        const float bonusAbove = std::max(py + m.headDy + m.bonusRadius + m.headRadius, by + bodyReach) + slackPoints;
        const float rise = (std::max(speed, DribblingGameHandler::cruisingSpeed) + 40) * (kHorizonSec + 0.1f);
        const float opponentBelow = by - m.boxHalfH - m.bodyRadius - kMarginPoints - m.boxDy - rise - slackPoints;
        const float bonusBelow =
            std::min(py + m.headDy - m.bonusRadius - m.headRadius, by - bodyReach) - rise - slackPoints;
        std::vector<Object> out;
        for (const Object& o : objects)
            if (o.opponent ? o.y < opponentAbove && o.y > opponentBelow : o.y < bonusAbove && o.y > bonusBelow)
                out.push_back(o);
        return out;
    }

    float plan() const {
        const float lo = kViewLeft + DribblingGameHandler::steerMinFraction * kViewWidth;
        const float hi = kViewLeft + DribblingGameHandler::steerMaxFraction * kViewWidth;
        const std::vector<Object> near = withinReach();
        float best = px, bestClear = -1, bestScore = -1e9f;
        for (float target = lo; target <= hi + 1e-3f; target += 1.5f) {
            float clearFor = 0, worth = 0;
            judge(near, target, clearFor, worth);
            // Clear for longest first; then the bonuses; then the shortest move.
            const float score = worth * 10 - std::fabs(target - px) * 0.05f;
            if (clearFor > bestClear + 1e-4f || (std::fabs(clearFor - bestClear) <= 1e-4f && score > bestScore)) {
                best = target;
                bestClear = clearFor;
                bestScore = score;
            }
        }
        return best;
    }

    DribblingSession& s;
    PitchModel m;
    float px = 0, py = 0, speed = 0;
    std::vector<Object> objects;
};

}  // namespace dribblingtest
