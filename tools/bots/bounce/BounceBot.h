#pragma once
// A bot that plays a bounce level from what `state` shows, as a finger would: it follows the
// falling ball forward in time (gravity, the ball's damping, the side walls) to where it will
// meet the head, picks the spot on the head that sends it back up drifting toward the
// middle, holds a finger there to walk, and swipes up just before the
// ball arrives. With the level's target reached it lets the ball land, which wins at once.

#include "BounceSession.h"

#include <cmath>
#include <optional>

namespace bouncetest {

struct BotLevelResult {
    int hits = 0;
    int targetHits = 0;
    int frames = 0;  // from the start of play to the end of the level
    int endStatus = 0;
};

class BounceBot {
public:
    /// The header window opens this long before the ball is due, seconds.
    static constexpr float kSwipeLeadSec = 0.3f;

    explicit BounceBot(BounceSession& session) : s(session) {}

    /// Plays until the level ends (or maxSeconds pass).
    BotLevelResult playLevel(float maxSeconds = 120) {
        BotLevelResult r;
        bool down = false;
        int liftIn = 0;
        float fingerX = 0;
        for (; r.frames < int(maxSeconds * kFramesPerSec); ++r.frames) {
            const eng::Json st = s.game.state();
            r.hits = int(st["hits"].asNumber());
            r.targetHits = int(st["targetHits"].asNumber());
            r.endStatus = int(st["status"].asNumber());
            if (r.endStatus != MiniGameHandlerStatusPlaying) break;
            const bool done = r.hits >= r.targetHits;
            const std::optional<Meeting> m = done ? std::nullopt : predict(vec(st["ball"]), vec(st["ballVelocity"]));
            if (liftIn > 0) {
                if (--liftIn == 0) {
                    s.game.touch("ended", fingerX, kFingerY);
                    down = false;
                }
            } else if (m) {
                const float headX = std::clamp(m->x - aim(*m), kMinX, kMaxX);
                if (!down) {
                    s.game.touch("began", headX, kFingerY);
                    down = true;
                    fingerX = headX;
                }
                if (m->seconds < kSwipeLeadSec && !st["headActive"].asBool()) {
                    s.game.touch("moved", fingerX, kFingerY + kSwipeStep);
                    liftIn = 2;
                } else if (std::abs(headX - fingerX) > 0.5f) {
                    s.game.touch("moved", headX, kFingerY);
                    fingerX = headX;
                }
            } else if (down) {
                s.game.touch("ended", fingerX, kFingerY);
                down = false;
            }
            s.game.step(1);
        }
        if (down) s.game.touch("ended", fingerX, kFingerY);
        return r;
    }

private:
    static constexpr float kGravity = -98, kDampingPerSec = 0.6f, kFrameSec = 1.0f / 60;
    static constexpr float kBallRadius = 9.375f, kHeadY = 65.625f, kMaxAimOffset = 8;
    static constexpr float kLeftWall = 150 + kBallRadius, kRightWall = 330 - kBallRadius;
    static constexpr float kMinX = 155, kMaxX = 325, kMiddleX = 240;
    static constexpr float kFingerY = 150, kSwipeStep = 3;

    struct Meeting {
        float seconds, x, vx, vy;
    };

    // The ball's flight frame by frame until it comes down to the head's height.
    static std::optional<Meeting> predict(eng::Vec2 p, eng::Vec2 v) {
        const float damp = std::exp(-kDampingPerSec * kFrameSec);
        for (float t = 0; t < 10; t += kFrameSec) {
            v.y += kGravity * kFrameSec;
            v = v * damp;
            p = p + v * kFrameSec;
            if (p.x < kLeftWall) p.x = 2 * kLeftWall - p.x, v.x = -v.x;
            if (p.x > kRightWall) p.x = 2 * kRightWall - p.x, v.x = -v.x;
            if (v.y < 0 && p.y <= kHeadY + kHeadReach) return Meeting{t, p.x, v.x, v.y};
        }
        return std::nullopt;
    }

    // How far off the head's centre the ball should meet it, points, so that it goes back up
    // drifting toward the middle: a header keeps part of the ball's sideways speed and adds
    // some for each point off centre.
    static float aim(const Meeting& m) {
        const float wantVx = std::clamp((kMiddleX - m.x) * 0.8f, -50.0f, 50.0f);
        const float off = (wantVx - m.vx * BounceGameHandler::hitKeepSideShare) / BounceGameHandler::hitSidePerSec;
        return std::clamp(off, -kMaxAimOffset, kMaxAimOffset);
    }

    BounceSession& s;
};

}  // namespace bouncetest
