#pragma once

#include "Draw.h"

namespace pralvio::artgen {

enum class Hair { Short, Curly, Ponytail, Bun, Buzz, Cap };
enum class Facing { Front, Back };
enum class Mouth { Smile, Open, Oh, Grit, Flat };

// How a person looks: skin, hair and kit. Every character of the pack is one of these.
struct Look {
    Rgb skin = Rgb{0.96, 0.8, 0.66};
    Rgb hairColour = palette::ink;
    Hair hair = Hair::Short;
    Rgb shirt = palette::blue;
    Rgb trim = palette::white;
    Rgb shorts = palette::white;
    Rgb socks = palette::blue;
    Rgb boots = palette::ink;
    bool stripes = false;  // vertical stripes of `trim` across the shirt
    bool gloves = false;   // goalkeeper gloves in `gloveColour`
    Rgb gloveColour = palette::green;
    bool headband = false;
    bool armband = false;    // captain's armband
    bool tracksuit = false;  // long sleeves and trousers (the coach)
    int number = 10;
    bool lashes = false;
};

// One frame of a character: where the feet and hands go and what the face does. Offsets are in
// pixels of a 228 x 420 cell; arm angles in degrees, 0 hanging down, +90 pointing to screen right.
struct Pose {
    double dx = 0;  // body (hips and above) offset
    double dy = 0;
    double lean = 0;      // torso lean, degrees, + to the right
    double footLX = -24;  // feet relative to (114, ground)
    double footLY = 0;
    double footRX = 24;
    double footRY = 0;
    double armL = -14;
    double elbowL = -8;
    double armR = 14;
    double elbowR = 8;
    double headTilt = 0;
    double lookX = 0;  // -1 .. 1 where the eyes look
    double lookY = 0;
    Mouth mouth = Mouth::Smile;
    bool blink = false;
    bool dizzy = false;
    double tailSwing = 0;  // ponytail swing, degrees
    double shadow = 1;     // ground shadow opacity
};

// The user's avatar (0-3: two men, two women) in shirt 0 (blue) or 1 (white).
Look avatarLook(int avatar, int shirt);

// Draws the figure in the 228 x 420 cell space of the current cairo transform.
void drawFigure(cairo_t* cr, const Look& look, const Pose& pose, Facing facing);

// Standing pose, breathing in and out over one cycle (t from 0 to 1).
Pose idlePose(double t);
// A raised, cheering pose for story pictures.
Pose cheerPose(double t);
// Frame `frame` (0-7) of the header: crouch, jump, head up, land.
Pose headShotPose(int frame);

}  // namespace pralvio::artgen
