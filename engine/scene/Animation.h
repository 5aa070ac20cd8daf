#pragma once
// A list of sprite frames shown in turn, each for the same delay, repeated a number of
// times; the Animate action plays it on a sprite.

#include "base/Ref.h"

#include <vector>

namespace eng {

class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create();
    /// frames are retained; delaySec is the time each frame shows; loops the number of runs.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delaySec,
                                             unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    void setDelayPerUnit(float delaySec) { delay_ = delaySec; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
    /// Frames × delay × loops, in seconds.
    float getDuration() const;

private:
    Animation() = default;
    std::vector<SpriteFrame*> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
};

}  // namespace eng
