#pragma once
// PassBot: plans a winning pass from what the protocol shows (the ball and the teammate in
// `state`, the opponents, bonuses and walls in `tree`) with a small model of the pitch: the
// ball slides in straight lines, loses 1 point/s of speed per point travelled (damping 1/s),
// keeps its speed along a wall and loses a fifth of it across, and a power bonus it crosses
// speeds it up by half. It tries straight passes first, then passes off a side wall, and
// waits for the walking opponent to be out of the way before it releases.

#include "PassSession.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace passtest {

struct Obstacle {
    eng::Rect box;  // its body, world points
};

struct BonusSpot {
    eng::Vec2 centre;
    float radius;
    int type;  // 0 points, 1 boost, 2 power
};

struct PitchLayout {
    eng::Vec2 ball;
    float ballRadius = 0;
    eng::Vec2 feet;
    std::vector<Obstacle> standing;
    std::optional<Obstacle> walker;  // its body now
    std::vector<BonusSpot> bonuses;
    float leftWall = 0, rightWall = 0;  // inner edges of the boards
    float arrowLength = 0;              // the drag for full power, points
};

struct PassPlan {
    std::vector<eng::Vec2> path;  // ball, (wall point), rest point
    eng::Vec2 direction;
    float speed = 0;  // at the kick, points per second
    float power = 0;  // 0..1
    int expectedBonus = 0;
    int waitFrames = 0;  // before the release, for the walking opponent
};

// What the pitch's physics does, as the game sets it up.
constexpr float kKickSpeedFull = 800;  // points per second at power 1
constexpr float kRestSpeed = 0.5f;
constexpr float kWallRestitution = 0.8f;  // ball 0.8 × wall 1
constexpr float kPowerBonusFactor = 1.5f;
constexpr float kFrameSec = 1.0f / 60;
// The world moves the ball, then damps it: each point of travel takes 1/C of its speed.
const float kTravelPerSpeed = kFrameSec / (1 - std::exp(-kFrameSec));
constexpr float kWalkerSpeed = 60;  // points per second

inline eng::Rect boxOf(const eng::Json& n) {
    const eng::Json& b = n["box"];
    return {float(b[0].asNumber()), float(b[1].asNumber()), float(b[2].asNumber()), float(b[3].asNumber())};
}

// A body of size (w, h) of a sprite cell (cw, ch), centred on the sprite's box.
inline eng::Rect bodyIn(const eng::Rect& sprite, float w, float h, float cw, float ch) {
    const float bw = sprite.size.width * w / cw, bh = sprite.size.height * h / ch;
    return {sprite.midX() - bw / 2, sprite.midY() - bh / 2, bw, bh};
}

inline PitchLayout readLayout(GameHost& game) {
    PitchLayout p;
    const eng::Json st = game.state();
    p.ball = {float(st["ball"][0].asNumber()), float(st["ball"][1].asNumber())};
    p.feet = {float(st["teammate"][0].asNumber()), float(st["teammate"][1].asNumber())};
    p.arrowLength = 473.0f / eng::Director::getInstance()->getContentScaleFactor();
    const eng::Json nodes = game.tree();
    bool leftSeen = false;
    for (const auto& n : nodes.items()) {
        const std::string& cls = n["class"].asString();
        const eng::Rect box = boxOf(n);
        if (cls == "PassLevelOpponentEntity") p.standing.push_back({bodyIn(box, 130, 330, 228, 420)});
        if (cls == "PassLevelMovingOpponentEntity") p.walker = Obstacle{bodyIn(box, 130, 330, 228, 420)};
        if (cls == "BonusEntity" && n["visible"].asBool())
            p.bonuses.push_back(
                {{box.midX(), box.midY()}, box.size.width * 100 / 292, int(n["rect"][0].asNumber()) / 292});
        if (cls == "Sprite" && n["tag"].asNumber() == 32) p.ballRadius = box.size.width * 60 / 119;
        if (cls == "SpriteEntity" && n["tag"].asNumber() == 64) {
            if (!leftSeen)
                p.leftWall = box.maxX();
            else
                p.rightWall = box.minX();
            leftSeen = true;
        }
    }
    return p;
}

// Smallest distance from a point of segment a-b to the rectangle.
inline float segmentToBox(eng::Vec2 a, eng::Vec2 b, const eng::Rect& r) {
    float best = 1e9f;
    const int samples = std::max(2, int(a.distance(b) * 2));
    for (int i = 0; i <= samples; ++i) {
        const eng::Vec2 p = a + (b - a) * (float(i) / float(samples));
        const float dx = std::max({r.minX() - p.x, 0.0f, p.x - r.maxX()});
        const float dy = std::max({r.minY() - p.y, 0.0f, p.y - r.maxY()});
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    return best;
}

// Where along a-b (0..1) the ball first touches a circle, or nothing.
inline std::optional<float> segmentMeetsCircle(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, float reach) {
    const int samples = std::max(2, int(a.distance(b) * 4));
    for (int i = 0; i <= samples; ++i) {
        const float t = float(i) / float(samples);
        if ((a + (b - a) * t).distance(c) < reach) return t;
    }
    return std::nullopt;
}

// Speed at the kick for the ball to come to rest at the end of path, with the speed-ups of
// the bonuses it crosses and the loss at the wall; also the bonus points it collects.
inline bool speedFor(const PitchLayout& p, PassPlan& plan) {
    struct Event {
        float s;       // distance along the path
        float factor;  // speed after = factor × speed before
    };
    std::vector<Event> events;
    float s = 0;
    plan.expectedBonus = 0;
    std::vector<bool> taken(p.bonuses.size(), false);
    for (size_t leg = 0; leg + 1 < plan.path.size(); ++leg) {
        const eng::Vec2 a = plan.path[leg], b = plan.path[leg + 1];
        for (size_t i = 0; i < p.bonuses.size(); ++i) {
            if (taken[i]) continue;
            if (auto t = segmentMeetsCircle(a, b, p.bonuses[i].centre, p.ballRadius + p.bonuses[i].radius)) {
                taken[i] = true;
                if (p.bonuses[i].type == 0) plan.expectedBonus += 1000;
                if (p.bonuses[i].type == 1) return false;  // the model does not cross opponents
                if (p.bonuses[i].type == 2) events.push_back({s + *t * a.distance(b), kPowerBonusFactor});
            }
        }
        s += a.distance(b);
        if (leg + 2 < plan.path.size()) {
            const eng::Vec2 u = (b - a).normalized();
            events.push_back({s, std::sqrt(kWallRestitution * kWallRestitution * u.x * u.x + u.y * u.y)});
        }
    }
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.s > y.s; });
    float v = kRestSpeed, at = s;
    for (const Event& e : events) {
        v += (at - e.s) / kTravelPerSpeed;
        v /= e.factor;
        at = e.s;
    }
    v += at / kTravelPerSpeed;
    plan.speed = v;
    plan.power = v / kKickSpeedFull;
    plan.direction = (plan.path[1] - plan.path[0]).normalized();
    return plan.power <= 1;
}

inline bool clearOfStanding(const PitchLayout& p, const PassPlan& plan, float margin) {
    for (size_t leg = 0; leg + 1 < plan.path.size(); ++leg)
        for (const Obstacle& o : p.standing)
            if (segmentToBox(plan.path[leg], plan.path[leg + 1], o.box) < p.ballRadius + margin) return false;
    return true;
}

/// The ball's centre frame by frame from the kick to its rest, in the model.
inline std::vector<eng::Vec2> flight(const PitchLayout& p, const PassPlan& plan) {
    std::vector<eng::Vec2> out;
    eng::Vec2 pos = plan.path[0];
    eng::Vec2 vel = plan.direction * plan.speed;
    std::vector<bool> taken(p.bonuses.size(), false);
    for (int frame = 0; frame < 60 * 30 && vel.length() > kRestSpeed; ++frame) {
        pos += vel * kFrameSec;
        if (pos.x < p.leftWall + p.ballRadius && vel.x < 0) vel.x = -vel.x * kWallRestitution;
        if (pos.x > p.rightWall - p.ballRadius && vel.x > 0) vel.x = -vel.x * kWallRestitution;
        for (size_t i = 0; i < p.bonuses.size(); ++i)
            if (!taken[i] && pos.distance(p.bonuses[i].centre) < p.ballRadius + p.bonuses[i].radius) {
                taken[i] = true;
                if (p.bonuses[i].type == 2) vel = vel * kPowerBonusFactor;
            }
        vel = vel * std::exp(-kFrameSec);
        out.push_back(pos);
    }
    return out;
}

/// Frames to wait so that the walking opponent (now at x, going dir) is away from the ball's flight.
inline std::optional<int> waitForWalker(const PitchLayout& p, const PassPlan& plan, float dir, int kickFrames) {
    if (!p.walker) return 0;
    const eng::Rect w = p.walker->box;
    const float half = w.size.width / 2;
    const float lo = p.leftWall + half, hi = p.rightWall - half;
    const std::vector<eng::Vec2> ball = flight(p, plan);
    const float margin = 4;
    for (int wait = 0; wait < 60 * 8; ++wait) {
        float x = w.midX(), d = dir;
        bool safe = true;
        for (int f = 1; f <= wait + kickFrames + int(ball.size()) && safe; ++f) {
            x += d * kWalkerSpeed * kFrameSec;
            if (x > hi) d = -1;
            if (x < lo) d = 1;
            const int b = f - wait - kickFrames;
            if (b < 0) continue;
            const eng::Vec2& c = ball[size_t(b)];
            const bool rows = c.y > w.minY() - p.ballRadius - margin && c.y < w.maxY() + p.ballRadius + margin;
            if (rows && std::fabs(c.x - x) < half + p.ballRadius + margin) safe = false;
        }
        if (safe) return wait;
    }
    return std::nullopt;
}

/// A pass that ends on the teammate's feet (or as near as the opponents allow), or nothing.
inline std::optional<PassPlan> planPass(const PitchLayout& p) {
    const float margin = 1.0f;
    // Rest points nearest the feet first.
    std::vector<float> offsets{0};
    for (float d = 1; d <= 30; d += 1) {
        offsets.push_back(d);
        offsets.push_back(-d);
    }
    for (float dx : offsets) {
        const eng::Vec2 end = p.feet + eng::Vec2(dx, 0);
        PassPlan direct;
        direct.path = {p.ball, end};
        if (clearOfStanding(p, direct, margin) && speedFor(p, direct)) return direct;
        // Off a wall: the slope across is kept along, and shrinks by the restitution after it.
        for (float wallX : {p.leftWall + p.ballRadius, p.rightWall - p.ballRadius}) {
            const float rise = end.y - p.ball.y;
            const float across = (std::fabs(p.ball.x - wallX) + std::fabs(end.x - wallX) / kWallRestitution) / rise;
            const float hitY = p.ball.y + std::fabs(p.ball.x - wallX) / across;
            PassPlan bank;
            bank.path = {p.ball, {wallX, hitY}, end};
            if (hitY < end.y && clearOfStanding(p, bank, margin) && speedFor(p, bank)) return bank;
        }
    }
    return std::nullopt;
}

/// A straight pass from the ball to end, at the speed that stops it there (obstacles ignored).
inline PassPlan straightPass(const PitchLayout& p, eng::Vec2 end) {
    PassPlan plan;
    plan.path = {p.ball, end};
    PitchLayout bare = p;
    bare.bonuses.clear();  // the model only has to find the speed
    speedFor(bare, plan);
    return plan;
}

/// Drags from the ball along the plan's direction for its power and releases.
inline void release(PassSession& s, const PitchLayout& p, const PassPlan& plan, const char* endPhase = "ended") {
    const eng::Vec2 to = p.ball + plan.direction * (plan.power * p.arrowLength);
    s.game.touch("began", p.ball.x, p.ball.y);
    s.game.touch("moved", to.x, to.y);
    s.game.touch(endPhase, to.x, to.y);
}

/// The direction the walking opponent goes now (+1 right, -1 left), from two frames; 0 without one.
inline float walkerDirection(GameHost& game) {
    auto x = [&]() -> std::optional<float> {
        const eng::Json nodes = game.tree();
        for (const auto& n : nodes.items())
            if (n["class"].asString() == "PassLevelMovingOpponentEntity") return boxOf(n).midX();
        return std::nullopt;
    };
    const auto a = x();
    game.step(1);
    const auto b = x();
    if (!a || !b) return 0;
    return *b >= *a ? 1.0f : -1.0f;
}

/// Plans and plays the level's pass: waits for the walker, drags from the ball and releases.
/// Returns the plan it played (with power 0 when it found none).
inline PassPlan playLevel(PassSession& s) {
    const float dir = walkerDirection(s.game);
    const PitchLayout layout = readLayout(s.game);
    auto plan = planPass(layout);
    require(plan.has_value(),
            "pass game level " + std::to_string(int(s.game.state()["level"].asNumber())) + ": no pass found");
    const auto wait = waitForWalker(layout, *plan, dir, kKickFrames);
    require(wait.has_value(), "pass game: the walking opponent is always in the way");
    plan->waitFrames = *wait;
    if (*wait > 0) s.game.step(*wait);
    s.pass(layout.ball, layout.ball + plan->direction * (plan->power * layout.arrowLength));
    return *plan;
}

}  // namespace passtest
