#pragma once
// The career: score and lives. Each won level adds its points; the pass and penalty games
// take a life on every lost level (nothing reads the lives, and losing never ends a career).

#include <cstdint>

class GamePlayer {
public:
    static constexpr int kStartLives = 3;
    /// The highest score a career holds, far above what any career earns (tens of thousands
    /// of points): scores given from outside (goto, a replay's start, --score) are 0 to this,
    /// and the score stops here instead of wrapping.
    static constexpr int kMaxScore = 999999999;

    /// Adds points to the score, which stays between 0 and kMaxScore.
    void addScore(int points) { score = clampScore(int64_t(score) + points); }
    int getScore() const { return score; }
    int getLives() const { return lives; }
    /// One life less, never below 0; returns the lives left.
    int removeLife() {
        if (lives > 0) --lives;
        return lives;
    }
    /// The career at score and lives (never below 0): a tester opening a screen mid-career.
    void set(int newScore, int newLives) {
        score = clampScore(newScore);
        lives = newLives > 0 ? newLives : 0;
    }
    /// Score 0, three lives.
    void reset() {
        score = 0;
        lives = kStartLives;
    }

private:
    static int clampScore(int64_t v) { return int(v < 0 ? 0 : v > kMaxScore ? kMaxScore : v); }

    int score = 0;
    int lives = kStartLives;
};
