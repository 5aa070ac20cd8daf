#pragma once
// HumanHand: what a person's finger makes of a bot's touches. Every place the bot chooses
// lands off by a normal error (finger sigma, points, each axis), and every touch arrives a
// reaction time late, give or take a normal timing error. A bot playing through a hand is a
// model of a person playing: the hand is how the bots measure whether a level is fair.
// It has its own generator, so the game's srand48 sequence is the same with or without it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <string>

namespace testsupport {

struct HumanNoise {
    /// Error of each place the finger lands on, points, each axis.
    float fingerSigma = 4;
    /// Error of the moment of each touch, seconds.
    float timingSigma = 0.05f;
    /// Every touch arrives this long after the moment the bot saw and chose it, seconds.
    float reactionSec = 0.2f;
};

class HumanHand {
public:
    struct Touch {
        std::string phase;
        float x, y;
        long frame;  // delivered before this frame is stepped
    };

    /// A move farther than this from the finger's last chosen place is a new place, with an
    /// error of its own; a shorter one (a swipe, a small correction) keeps the finger's error.
    static constexpr float newPlacePoints = 8;

    HumanHand(const HumanNoise& noise, uint32_t seed) : noise_(noise), rng_(seed) {}

    /// The bot's touch at frame now, queued for the frame it will reach the game.
    void take(const std::string& phase, float x, float y, long now) {
        const bool began = phase == "began";
        if (began || std::hypot(x - chosenX_, y - chosenY_) > newPlacePoints) {
            errX_ = normal(noise_.fingerSigma);
            errY_ = normal(noise_.fingerSigma);
        }
        chosenX_ = x;
        chosenY_ = y;
        long at;
        if (!pending_.empty() && now == lastTakenFrame_) {
            at = lastFrame_;  // touches the bot gives in one frame are one motion
        } else {
            const float delaySec = std::max(0.0f, noise_.reactionSec + normal(noise_.timingSigma));
            at = std::max(now + std::lround(delaySec * kFramesPerSec), now);
            // Never before an earlier touch; and a lift never closes the gap the bot left before
            // it, so a swipe is still seen with the finger down.
            at = std::max(at, lastFrame_);
            if (phase == "ended" || phase == "cancelled") at = std::max(at, lastFrame_ + (now - lastTakenFrame_));
        }
        pending_.push_back({phase, x + errX_, y + errY_, at});
        lastTakenFrame_ = now;
        lastFrame_ = at;
    }

    /// Takes out the next touch due by frame, if any.
    bool due(long frame, Touch& out) {
        if (pending_.empty() || pending_.front().frame > frame) return false;
        out = pending_.front();
        pending_.pop_front();
        return true;
    }

    /// Takes out the next touch, due or not.
    bool next(Touch& out) {
        if (pending_.empty()) return false;
        out = pending_.front();
        pending_.pop_front();
        return true;
    }

    bool idle() const { return pending_.empty(); }

private:
    static constexpr float kFramesPerSec = 60;

    // Box-Muller on the generator's raw output, whose sequence the standard fixes: the same
    // seed gives the same hand on every library and machine.
    float normal(float sigma) {
        if (sigma <= 0) return 0;
        const double u1 = (double(rng_()) + 1) / 4294967297.0, u2 = double(rng_()) / 4294967296.0;
        return float(std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.14159265358979 * u2)) * sigma;
    }

    HumanNoise noise_;
    std::mt19937 rng_;
    std::deque<Touch> pending_;
    float chosenX_ = -1e9f, chosenY_ = -1e9f;
    float errX_ = 0, errY_ = 0;
    long lastTakenFrame_ = -1, lastFrame_ = 0;
};

}  // namespace testsupport
