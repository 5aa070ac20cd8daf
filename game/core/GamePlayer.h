#pragma once
// The career: score and lives. Each won level adds its points; the pass and penalty games
// take a life on every lost level (nothing reads the lives, and losing never ends a career).

class GamePlayer {
public:
    static constexpr int kStartLives = 3;

    /// Adds points to the score; no upper limit.
    void addScore(int points) { score += points; }
    int getScore() const { return score; }
    int getLives() const { return lives; }
    /// One life less, never below 0; returns the lives left.
    int removeLife() {
        if (lives > 0) --lives;
        return lives;
    }
    /// The career at score and lives (never below 0): a tester opening a screen mid-career.
    void set(int newScore, int newLives) {
        score = newScore;
        lives = newLives > 0 ? newLives : 0;
    }
    /// Score 0, three lives.
    void reset() {
        score = 0;
        lives = kStartLives;
    }

private:
    int score = 0;
    int lives = kStartLives;
};
