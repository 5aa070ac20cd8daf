/*
 * Draws jointed cartoon players with cairo and fills the cells of the character sheets with them.
 * A figure comes from a Look (colours, hair, kit), a Pose (offsets and angles for one frame) and a
 * Facing. paintCharacterSheet picks looks and pose functions by the file's path, paintGrid asks
 * the pose function for each cell of a named grid, and drawFigure turns that pose into joints and
 * paints from back to front. Pose functions keep no state between cells. L and R in a pose mean
 * the screen's left and right, whichever way the figure faces.
 */
#include "Characters.h"
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace pralvio::artgen {

namespace {

// Body proportions in pixels of a 228 x 420 frame.
constexpr double kCellW = 228;
// Y grows downwards, as in cairo. The ankle rests 12 above kGroundY, at 392, and the hip at 258,
// so a standing leg spans about 134 of its 137 pixels and keeps a slight bend. Changing one of
// these heights or bone lengths alone can put planted feet out of reach in solveKnee.
constexpr double kGroundY = 404;
constexpr double kHipY = 258;
constexpr double kThighLen = 69;
constexpr double kShinLen = 68;
constexpr double kHipHalfWidth = 20;
constexpr double kTorsoLen = 100;
constexpr double kNeckLen = 58;
constexpr double kHeadRadius = 44;
constexpr double kUpperArmLen = 48;
constexpr double kForearmLen = 44;
constexpr double kLine = kLineMedium;

struct Pt {
    double x;
    double y;
};

Pt add(Pt a, Pt b) {
    return {a.x + b.x, a.y + b.y};
}
Pt lerp(Pt a, Pt b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
// With y pointing down, a positive angle turns clockwise on screen, so a positive lean tips the
// figure to screen right.
Pt rotate(Pt p, double deg) {
    double a = deg * M_PI / 180.0;
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}
// A limb direction: 0 degrees hangs down, +90 points to screen right.
Pt direction(double deg, double len) {
    // Sine goes to x and cosine to y because the angle counts from straight down. At 180 degrees
    // the limb points straight up, so an arm at -155 is raised, 25 degrees off the vertical to the
    // left.
    double a = deg * M_PI / 180.0;
    return {std::sin(a) * len, std::cos(a) * len};
}

// Two-bone leg: the knee that reaches `foot` from `hip`, bowed towards `outward` (-1 left, +1 right).
Pt solveKnee(Pt hip, Pt& foot, double outward) {
    // A foot that is too far away is changed in place, so that the caller's ankle and the returned
    // knee still fit together.
    double dx = foot.x - hip.x;
    double dy = foot.y - hip.y;
    double d = std::sqrt(dx * dx + dy * dy);
    // Half a pixel short of the full 137, so that even a stretched leg stays a real triangle with
    // two distinct knees to choose from.
    double reach = kThighLen + kShinLen - 0.5;
    if (d > reach) {
        // Out of reach (a jump): the foot follows the leg instead of staying planted.
        foot = {hip.x + dx / d * reach, hip.y + dy / d * reach};
        dx = foot.x - hip.x;
        dy = foot.y - hip.y;
        d = reach;
    }
    // Keeps the division below away from zero when foot and hip coincide. At d = 1 the cosine
    // comes to 138 / 138 = 1, a hip angle of 0.
    d = std::max(d, 1.0);
    // The law of cosines gives the angle at the hip between the thigh and the line to the foot.
    // For d = 134 it is about 0.978, or 12 degrees. The clamp absorbs rounding that would push the
    // value past 1 and make acos return NaN.
    double cosA = (kThighLen * kThighLen + d * d - kShinLen * kShinLen) / (2 * kThighLen * d);
    double a = std::acos(std::clamp(cosA, -1.0, 1.0));
    double base = std::atan2(dy, dx);
    // Thigh and shin can meet on either side of the hip-foot line. For a foot straight below the
    // hip, base is 90 degrees, k1 falls to the left and k2 to the right; outward then chooses by
    // x, and a tie goes to k2.
    Pt k1{hip.x + std::cos(base + a) * kThighLen, hip.y + std::sin(base + a) * kThighLen};
    Pt k2{hip.x + std::cos(base - a) * kThighLen, hip.y + std::sin(base - a) * kThighLen};
    return (k1.x - k2.x) * outward > 0 ? k1 : k2;
}

// The foot arrives by value, so any shortening in solveKnee stays inside this call. A tracksuit
// leg takes the shorts colour from hip to ankle and has no sock.
void drawLeg(cairo_t* cr, const Look& look, Pt hip, Pt foot, double outward) {
    Pt knee = solveKnee(hip, foot, outward);
    Rgb legColour = look.tracksuit ? look.shorts : look.skin;
    capsule(cr, hip.x, hip.y, knee.x, knee.y, 30, legColour, kLine);
    capsule(cr, knee.x, knee.y, foot.x, foot.y, 27, legColour, kLine);
    if (!look.tracksuit) {
        // The sock starts 30 percent down the shin and is drawn slightly wider than it, to cover
        // the skin at the edges. The darker band fills the stretch from 30 to 36 percent.
        Pt sockTop = lerp(knee, foot, 0.3);
        capsule(cr, sockTop.x, sockTop.y, foot.x, foot.y, 29, look.socks, kLine);
        Pt band = lerp(knee, foot, 0.36);
        capsule(cr, sockTop.x, sockTop.y, band.x, band.y, 29, look.socks.darker(0.12), 0);
    }
    ellipse(cr, foot.x + outward * 7, foot.y + 8, 22, 12, look.boots, kLine);
    ellipse(cr, foot.x + outward * 3, foot.y + 4, 8, 3, look.boots.lighter(0.35), 0);
}

// A pass of its own after both legs, so that the second leg cannot cover the shorts of the first.
// The knee is solved again from the same hip and foot, which lays the shorts exactly along the
// thigh; they end 45 percent down it, about 31 pixels.
void drawShortsLeg(cairo_t* cr, const Look& look, Pt hip, Pt foot, double outward) {
    Pt knee = solveKnee(hip, foot, outward);
    Pt end = lerp(hip, knee, look.tracksuit ? 0.0 : 0.45);
    if (!look.tracksuit) capsule(cr, hip.x, hip.y, end.x, end.y, 40, look.shorts, kLine);
}

// The elbow is a bend relative to the upper arm, while angle is relative to the screen and not to
// the leaning torso. In a run, angle -20 with elbow 70 sends the forearm to 50 degrees, across to
// screen right.
void drawArm(cairo_t* cr, const Look& look, Pt shoulder, double angle, double elbow) {
    Pt elbowPt = add(shoulder, direction(angle, kUpperArmLen));
    Pt hand = add(elbowPt, direction(angle + elbow, kForearmLen));
    Rgb sleeve = look.shirt;
    if (look.tracksuit) {
        capsule(cr, shoulder.x, shoulder.y, elbowPt.x, elbowPt.y, 28, sleeve, kLine);
        capsule(cr, elbowPt.x, elbowPt.y, hand.x, hand.y, 25, sleeve, kLine);
    } else {
        capsule(cr, shoulder.x, shoulder.y, elbowPt.x, elbowPt.y, 22, look.skin, kLine);
        capsule(cr, elbowPt.x, elbowPt.y, hand.x, hand.y, 20, look.skin, kLine);
        // Painted after the bare arm and wider than it, so that it hides the shoulder end; it
        // stops 55 percent down the upper arm.
        Pt sleeveEnd = lerp(shoulder, elbowPt, 0.55);
        capsule(cr, shoulder.x, shoulder.y, sleeveEnd.x, sleeveEnd.y, 29, sleeve, kLine);
        if (look.armband && angle < 0) {
            Pt band = lerp(shoulder, elbowPt, 0.72);
            capsule(cr, band.x, band.y, band.x + 0.01, band.y + 0.01, 18, palette::yellow, kLineThin);
        }
    }
    if (look.gloves)
        disc(cr, hand.x, hand.y, 19, look.gloveColour, kLine);
    else
        disc(cr, hand.x, hand.y, 12, look.skin, kLine);
}

// Builds the outline without painting it, because drawTorso needs the same shape twice. The origin
// is the hip centre, and the hem lies 6 below it.
void torsoPath(cairo_t* cr) {
    polygonPath(cr, {{-44, -kTorsoLen}, {44, -kTorsoLen}, {38, -40}, {36, 6}, {-36, 6}, {-38, -40}});
}

void drawTorso(cairo_t* cr, const Look& look, Facing facing) {
    torsoPath(cr);
    setColour(cr, look.shirt);
    // The path has to survive the fill because cairo_clip uses it next. Stripes, shading and hem
    // can then be plain rectangles that overrun the shirt and are trimmed by the clip.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    if (look.stripes) {
        setColour(cr, look.trim);
        // Stripes start at x -38, -12, 14 and 40; the last one runs past the shirt's edge and is
        // cut off.
        for (double x = -38; x < 44; x += 26) cairo_rectangle(cr, x, -kTorsoLen - 4, 11, kTorsoLen + 14);
        cairo_fill(cr);
    }
    // Shading on one side and the hem band.
    setColour(cr, palette::ink, 0.12);
    cairo_rectangle(cr, 18, -kTorsoLen, 30, kTorsoLen + 10);
    cairo_fill(cr);
    setColour(cr, look.trim.mix(look.shirt, look.stripes ? 0.6 : 0.0));
    cairo_rectangle(cr, -50, -4, 100, 12);
    cairo_fill(cr);
    cairo_restore(cr);
    // The clip consumed the first path, so it is built again. Stroking waits until after the
    // restore, since inside the clip the outer half of the line would be lost.
    torsoPath(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLine);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    if (facing == Facing::Front) {
        // V collar and a small crest on the chest.
        polygonPath(cr, {{-16, -kTorsoLen}, {0, -kTorsoLen + 22}, {16, -kTorsoLen}});
        fillOutlined(cr, look.trim, kLineThin);
        if (!look.tracksuit) {
            starPath(cr, -20, -68, 9, 4, 5);
            fillOutlined(cr, palette::yellow, 2);
        } else {
            // Zip of the tracksuit top.
            capsule(cr, 0, -kTorsoLen + 22, 0, 2, 3, palette::grey, 0);
        }
    } else {
        roundedRect(cr, -16, -kTorsoLen - 3, 32, 10, 5);
        fillOutlined(cr, look.trim, kLineThin);
        TextStyle style;
        style.font = Font::Display;
        style.size = 44;
        style.fill = look.trim.mix(look.shirt, 0.0);
        // On a striped shirt a number in the trim colour would merge with the stripes.
        if (look.stripes) style.fill = palette::white;
        style.outline = palette::ink;
        style.outlineWidth = 3;
        drawText(cr, std::to_string(look.number), 0, -32, style);
    }
}

// The hair is a disc 5 pixels larger than the head and centred 4 higher, of which the part above
// clipBottom is kept. clipBottom counts from the head's centre: -22 leaves a hairline on the
// forehead, while 24 or 30 covers the back of the head.
void hairCap(cairo_t* cr, const Look& look, double clipBottom) {
    cairo_save(cr);
    cairo_rectangle(cr, -80, -90, 160, 90 + clipBottom);
    cairo_clip(cr);
    disc(cr, 0, -4, kHeadRadius + 5, look.hairColour, kLine);
    cairo_restore(cr);
}

// The origin moves to the root of the tail, at the head's upper right, so that the tail turns
// about that point. Swing 0 stands 20 degrees out to screen right, and swing 20 hangs straight
// down from the head.
void drawTail(cairo_t* cr, const Look& look, double swing) {
    cairo_save(cr);
    cairo_translate(cr, 30, -22);
    cairo_rotate(cr, (swing - 20) * M_PI / 180.0);
    ellipse(cr, 0, 40, 17, 40, look.hairColour, kLine);
    disc(cr, 0, 4, 8, palette::pink, kLineThin);
    cairo_restore(cr);
}

// Works in head coordinates: drawFigure has already moved the origin to the head's centre and
// turned it. The tail goes first in the front view, to be covered by the head, and after the hair
// in the back view, to lie on top.
void drawHead(cairo_t* cr, const Look& look, const Pose& pose, Facing facing) {
    const Rgb hair = look.hairColour;
    if (look.hair == Hair::Ponytail && facing == Facing::Front) drawTail(cr, look, pose.tailSwing);
    if (look.hair == Hair::Bun) disc(cr, 0, -kHeadRadius - 6, 20, hair, kLine);
    // Ears, then the head.
    disc(cr, -kHeadRadius + 2, 4, 11, look.skin, kLine);
    disc(cr, kHeadRadius - 2, 4, 11, look.skin, kLine);
    disc(cr, 0, 0, kHeadRadius, look.skin, kLine);

    // This branch returns before the face, so gaze, blink, mouth and crossed eyes have no effect
    // on a figure seen from behind.
    if (facing == Facing::Back) {
        if (look.hair == Hair::Buzz) {
            cairo_save(cr);
            // cairo_arc draws a line from a current point if there is one, and the clip takes the
            // whole path, so the path is cleared first. Cropped hair is a translucent tint over
            // the skin, held 2 pixels inside the head's radius.
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, kHeadRadius - 2, 0, 2 * M_PI);
            cairo_clip(cr);
            setColour(cr, hair, 0.8);
            cairo_rectangle(cr, -60, -60, 120, 84);
            cairo_fill(cr);
            cairo_restore(cr);
        } else {
            hairCap(cr, look, look.hair == Hair::Ponytail || look.hair == Hair::Bun ? 30 : 24);
        }
        if (look.hair == Hair::Curly)
            for (int i = 0; i < 7; ++i) disc(cr, -36 + i * 12, -30 - (i % 2) * 8, 13, hair, kLineThin);
        if (look.hair == Hair::Ponytail) drawTail(cr, look, pose.tailSwing);
        if (look.hair == Hair::Bun) disc(cr, 0, -kHeadRadius - 6, 20, hair, kLine);
        if (look.headband) capsule(cr, -kHeadRadius + 2, -10, kHeadRadius - 2, -10, 10, look.trim, kLineThin);
        return;
    }

    switch (look.hair) {
        case Hair::Short:
            hairCap(cr, look, -22);
            break;
        case Hair::Curly:
            hairCap(cr, look, -22);
            // Seven curls 12 pixels apart, from -36 to 36, with each second one 8 higher for an
            // uneven edge.
            for (int i = 0; i < 7; ++i) disc(cr, -36 + i * 12, -34 - (i % 2) * 8, 13, hair, kLineThin);
            break;
        case Hair::Ponytail:
            hairCap(cr, look, -22);
            break;
        case Hair::Bun:
            hairCap(cr, look, -22);
            disc(cr, 0, -kHeadRadius - 6, 20, hair, kLine);
            break;
        case Hair::Buzz: {
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, kHeadRadius - 2, 0, 2 * M_PI);
            cairo_clip(cr);
            setColour(cr, hair, 0.85);
            // Ends at y -18, on the forehead, where the back view goes down to 24.
            cairo_rectangle(cr, -60, -60, 120, 42);
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        }
        // The cap reuses the hair disc, pulled lower to -10, with a brim from x -8 to 54.
        // hairColour therefore sets the colour of the cap.
        case Hair::Cap:
            hairCap(cr, look, -10);
            roundedRect(cr, -8, -20, 62, 12, 6);
            fillOutlined(cr, look.hairColour.darker(0.2), kLineThin);
            break;
    }
    if (look.headband) capsule(cr, -kHeadRadius + 2, -16, kHeadRadius - 2, -16, 10, look.trim, kLineThin);

    // Face.
    double ex = pose.lookX * 4;
    double ey = pose.lookY * 4;
    glow(cr, -26, 16, 12, palette::pink, 0.45);
    glow(cr, 26, 16, 12, palette::pink, 0.45);
    for (int side = -1; side <= 1; side += 2) {
        double cx = side * 16;
        // Dizzy wins over blink, and either one replaces the whole eye, lashes included. The brow
        // below is drawn in each case.
        if (pose.dizzy) {
            setColour(cr, palette::ink);
            cairo_set_line_width(cr, 4);
            cairo_move_to(cr, cx - 7, -8);
            cairo_line_to(cr, cx + 7, 6);
            cairo_move_to(cr, cx + 7, -8);
            cairo_line_to(cr, cx - 7, 6);
            cairo_stroke(cr);
        } else if (pose.blink) {
            setColour(cr, palette::ink);
            cairo_set_line_width(cr, 4);
            cairo_new_path(cr);
            // Angles run clockwise on screen, so 0.15 to 0.85 pi is the lower part of the circle:
            // a closed lid here, and a smile where the mouth uses the same range.
            cairo_arc(cr, cx, -2, 8, 0.15 * M_PI, 0.85 * M_PI);
            cairo_stroke(cr);
        } else {
            ellipse(cr, cx, -2, 9, 11, palette::white, 3);
            disc(cr, cx + ex, -1 + ey, 5.5, palette::ink, 0);
            disc(cr, cx + ex + 2, -4 + ey, 1.8, palette::white, 0);
            if (look.lashes) {
                setColour(cr, palette::ink);
                cairo_set_line_width(cr, 3);
                cairo_move_to(cr, cx + side * 8, -10);
                cairo_line_to(cr, cx + side * 14, -15);
                cairo_stroke(cr);
            }
        }
        setColour(cr, look.hairColour.darker(0.2));
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, cx - 7, -17 - (pose.mouth == Mouth::Oh ? 3 : 0));
        // Multiplying by side mirrors the slope. With a smile the brow's end nearer the nose is 1
        // pixel lower than the other; with Grit it is 3 higher.
        cairo_line_to(cr, cx + 7, -17 - side * (pose.mouth == Mouth::Grit ? -3 : 1));
        cairo_stroke(cr);
    }
    // A button nose, filled rather than drawn as a curve: a curve under the eyes reads as a second mouth
    // once the face is small.
    ellipse(cr, 0, 9, 4.5, 3.5, look.skin.darker(0.22), 0);
    disc(cr, -1.5, 7.8, 1.3, look.skin.lighter(0.35), 0);
    switch (pose.mouth) {
        case Mouth::Smile:
            setColour(cr, palette::ink);
            cairo_set_line_width(cr, 4);
            cairo_new_path(cr);
            cairo_arc(cr, 0, 18, 11, 0.15 * M_PI, 0.85 * M_PI);
            cairo_stroke(cr);
            break;
        case Mouth::Open:
            ellipse(cr, 0, 26, 11, 9, palette::redDark, 3);
            break;
        case Mouth::Oh:
            ellipse(cr, 0, 26, 6, 7, palette::redDark, 3);
            break;
        case Mouth::Grit:
            roundedRect(cr, -11, 21, 22, 10, 3);
            fillOutlined(cr, palette::white, 3);
            break;
        case Mouth::Flat:
            capsule(cr, -8, 25, 8, 25, 3, palette::ink, 0);
            break;
    }
}

// Three stars stand 120 degrees apart on a flat ellipse above the head, at (34, -58) and at x -17
// slightly below and above that. They are drawn in head coordinates and so tilt with the head.
void drawDizzyStars(cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
        double a = i * 2 * M_PI / 3;
        starPath(cr, 34 * std::cos(a), -58 + 10 * std::sin(a), 11, 5, 5);
        fillOutlined(cr, palette::yellow, 2.5);
    }
}

}  // namespace

// Any avatar other than 0 to 2 gets the last look, and any shirt other than 0 gets the white kit.
// Fields that are not set here keep the defaults of Look.
Look avatarLook(int avatar, int shirt) {
    Look look;
    switch (avatar) {
        case 0:
            look.skin = hex(0xf6d2b4);
            look.hairColour = hex(0x7a4a22);
            look.hair = Hair::Short;
            look.number = 7;
            break;
        case 1:
            look.skin = hex(0x8d5a3b);
            look.hairColour = hex(0x1c1414);
            look.hair = Hair::Curly;
            look.number = 9;
            break;
        case 2:
            look.skin = hex(0xe9b98f);
            look.hairColour = hex(0xf2c94c);
            look.hair = Hair::Ponytail;
            look.lashes = true;
            look.number = 10;
            break;
        default:
            look.skin = hex(0x6b4430);
            look.hairColour = hex(0x221714);
            look.hair = Hair::Bun;
            look.lashes = true;
            look.number = 11;
            break;
    }
    if (shirt == 0) {
        look.shirt = palette::blue;
        look.trim = palette::white;
        look.shorts = palette::white;
        look.socks = palette::blue;
    } else {
        look.shirt = palette::shirtWhite;
        look.trim = palette::blue;
        look.shorts = palette::blueDark;
        look.socks = palette::shirtWhite;
    }
    return look;
}

// Expects the origin at the cell's top-left corner. Feet are placed from the cell and not from the
// hips, so dx and dy move the body over planted feet and the knees take up the difference.
void drawFigure(cairo_t* cr, const Look& look, const Pose& pose, Facing facing) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    if (pose.shadow > 0) {
        // The shadow stays at ground height under the midpoint of the feet, however high they are.
        // A jump shows in a smaller pose.shadow, which fades it; 0 leaves it out.
        double sx = kCellW / 2 + (pose.footLX + pose.footRX) / 2;
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, sx, kGroundY + 3);
        cairo_scale(cr, 60, 9);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The path is stored already transformed, so the unit circle stays an ellipse with radii
        // 60 and 9 after the scale is dropped.
        cairo_restore(cr);
        setColour(cr, palette::ink, 0.22 * pose.shadow);
        cairo_fill(cr);
    }

    const Pt hipC{kCellW / 2 + pose.dx, kHipY + pose.dy};
    Pt hipL{hipC.x - kHipHalfWidth, hipC.y};
    Pt hipR{hipC.x + kHipHalfWidth, hipC.y};
    Pt footL{kCellW / 2 + pose.footLX, kGroundY - 12 + pose.footLY};
    Pt footR{kCellW / 2 + pose.footRX, kGroundY - 12 + pose.footRY};
    Pt fl = footL;
    Pt fr = footR;
    // Called for the effect on fl and fr; the returned knees are dropped. Legs and shorts then
    // start from the same reachable feet. Near the top of the idle loop dy is about -3, the hip is
    // some 137 above the ankle, past the reach of 136.5, and the foot is pulled up slightly.
    solveKnee(hipL, fl, -1);
    solveKnee(hipR, fr, 1);

    drawLeg(cr, look, hipL, fl, -1);
    drawLeg(cr, look, hipR, fr, 1);
    drawShortsLeg(cr, look, hipL, fl, -1);
    drawShortsLeg(cr, look, hipR, fr, 1);
    // Joins the two shorts legs and covers the hip joints.
    roundedRect(cr, hipC.x - 40, hipC.y - 16, 80, 34, 10);
    fillOutlined(cr, look.shorts, kLine);

    // Shoulders and head are turned about the hip by hand, because the limbs are drawn in cell
    // coordinates. The angle has to match the cairo_rotate around drawTorso, or the arms would
    // come away from the shirt. An upright head ends up centred at y 258 - 92 - 58 = 108.
    const Pt shoulderC = add(hipC, rotate(Pt{0, -kTorsoLen + 8}, pose.lean));
    const Pt shoulderL = add(hipC, rotate(Pt{-40, -kTorsoLen + 10}, pose.lean));
    const Pt shoulderR = add(hipC, rotate(Pt{40, -kTorsoLen + 10}, pose.lean));
    const Pt headC = add(shoulderC, rotate(Pt{0, -kNeckLen}, pose.lean + pose.headTilt));

    // Back view: the arms go behind nothing; front view: arms over the shirt.
    capsule(cr, shoulderC.x, shoulderC.y, headC.x, headC.y + 20, 26, look.skin, kLine);
    cairo_save(cr);
    cairo_translate(cr, hipC.x, hipC.y);
    cairo_rotate(cr, pose.lean * M_PI / 180.0);
    drawTorso(cr, look, facing);
    cairo_restore(cr);
    drawArm(cr, look, shoulderL, pose.armL, pose.elbowL);
    drawArm(cr, look, shoulderR, pose.armR, pose.elbowR);

    // The head comes last, so it covers the top of the neck and any raised arm that crosses it.
    cairo_save(cr);
    cairo_translate(cr, headC.x, headC.y);
    cairo_rotate(cr, (pose.lean + pose.headTilt) * M_PI / 180.0);
    drawHead(cr, look, pose, facing);
    if (pose.dizzy) drawDizzyStars(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

// t is the position in the loop, from 0 up to but not including 1, and one sine period makes the
// last frame run into the first. The blink window catches a single frame: of 9, frame 6 (0.667) is
// inside, while 5 (0.556) and 7 (0.778) are not.
Pose idlePose(double t) {
    Pose p;
    double s = std::sin(2 * M_PI * t);
    p.dy = 3 * s;
    p.armL = -14 - 3 * s;
    p.armR = 14 + 3 * s;
    p.elbowL = -8 - 4 * s;
    p.elbowR = 8 + 4 * s;
    p.headTilt = 2 * s;
    p.tailSwing = 6 * s;
    p.blink = t > 0.62 && t < 0.74;
    return p;
}

// Like idlePose, t covers one sine period. The arms sway as mirror images between 150 and 160
// degrees from straight down.
Pose cheerPose(double t) {
    Pose p;
    double s = std::sin(2 * M_PI * t);
    p.armL = -155 - 5 * s;
    p.elbowL = 5;
    p.armR = 155 + 5 * s;
    p.elbowR = -5;
    p.mouth = Mouth::Open;
    p.footLX = -34;
    p.footRX = 34;
    p.tailSwing = 15;
    return p;
}

namespace {

// Poses of every animation the game plays, frame by frame.
Pose walkPose(int frame, int dir) {
    // frame indexes tables of four, so it must be 0 to 3; dir is 1 for right and -1 for left.
    Pose p;
    static constexpr double kLiftL[4] = {0, -6, -24, -6};
    static constexpr double kLiftR[4] = {-24, -6, 0, -6};
    static constexpr double kSwing[4] = {1, 0, -1, 0};
    // Walking right, frame 0 has the feet close together at -10 and 10 with the right one lifted
    // 24; frame 2 has them spread at -38 and 38 with the left one lifted.
    p.footLX = -24 + dir * 14 * kSwing[frame];
    p.footRX = 24 - dir * 14 * kSwing[frame];
    p.footLY = kLiftL[frame];
    p.footRY = kLiftR[frame];
    // The body rises on odd frames, where both feet are lifted by 6. Without that lift the hip
    // would be 139 above the ankle, more than the leg can reach.
    p.dy = (frame % 2 == 1) ? -5 : 0;
    p.dx = dir * 4;
    p.lean = dir * 5;
    p.lookX = dir;
    p.armL = -12 - dir * 10 * kSwing[frame];
    p.armR = 12 - dir * 10 * kSwing[frame];
    p.elbowL = -8;
    p.elbowR = 8;
    p.tailSwing = -dir * 18;
    return p;
}

// One stride takes `frames` steps, and each half of the sine lifts one foot: of 12, frame 3 lifts
// the left by 62 and frame 9 the right. The sine repeats, so frame numbers past the end wrap round
// by themselves.
Pose runPose(int frame, int frames) {
    Pose p;
    double t = static_cast<double>(frame) / frames;
    double s = std::sin(2 * M_PI * t);
    p.footLY = -std::max(0.0, s) * 62;
    p.footRY = -std::max(0.0, -s) * 62;
    p.footLX = -22;
    p.footRX = 22;
    // The body is lowest, at 6, as the feet change over and highest, at -2, in mid-stride, where
    // the standing leg spans 136 pixels, just within reach.
    p.dy = -std::abs(s) * 8 + 6;
    p.armL = -20 + 45 * s;
    p.elbowL = 70;
    p.armR = 20 + 45 * s;
    p.elbowR = -70;
    p.lean = 3 * s;
    p.mouth = Mouth::Grit;
    p.tailSwing = 20 * s;
    return p;
}

// The pass and penalty kick, seen from behind: step in, draw the right leg back, strike, follow through.
Pose passKickPose(int frame) {
    Pose p;
    // One row per frame, 0 to 8. fx counts from the middle of the cell and fy from the ankle's
    // resting height, so fy -150 in frame 6 puts the foot at y 242, above the hip at 264.
    struct K {
        double fx, fy, lean, armL, elbowL, armR, elbowR;
    };
    // The left arm swings up for balance while the right leg draws back and strikes.
    static constexpr K kFrames[9] = {
        {24, 0, 0, -14, -8, 14, 8},       {30, 0, -4, -25, -5, 18, 4},      {40, -30, -8, -120, -60, 22, 2},
        {50, -70, -10, -135, -45, 24, 0}, {46, -110, -6, -145, -35, 24, 0}, {28, -60, 2, -130, -50, 22, 2},
        {14, -150, 6, -150, -25, 20, 4},  {24, -90, 4, -30, 0, 18, 4},      {26, -10, 0, -16, -6, 14, 6},
    };
    const K& k = kFrames[frame];
    p.footRX = k.fx;
    p.footRY = k.fy;
    p.footLX = -30;
    p.lean = k.lean;
    p.armL = k.armL;
    p.armR = k.armR;
    p.elbowL = k.elbowL;
    p.elbowR = k.elbowR;
    // Sinking by 6 bends the standing leg from the back-swing to the follow-through.
    p.dy = frame >= 3 && frame <= 6 ? 6 : 0;
    p.mouth = frame >= 4 && frame <= 6 ? Mouth::Grit : Mouth::Smile;
    p.tailSwing = k.lean * 3;
    return p;
}

// The bounce kick, seen from the front: the right foot swings up to keep the ball in the air.
Pose bounceKickPose(int frame) {
    // frame must be 0 to 5. The foot peaks in frame 2, 150 above its resting height; in frames 1
    // to 3 the body leans away from it and the left arm goes up.
    Pose p;
    static constexpr double kFootX[6] = {34, 30, 12, 18, 28, 24};
    static constexpr double kFootY[6] = {-20, -80, -150, -110, -40, 0};
    p.footRX = kFootX[frame];
    p.footRY = kFootY[frame];
    p.footLX = -28;
    p.lean = frame >= 1 && frame <= 3 ? -8 : 0;
    p.armL = frame >= 1 && frame <= 3 ? -160 : -26;
    p.elbowL = frame >= 1 && frame <= 3 ? 10 : -4;
    p.armR = frame >= 1 && frame <= 3 ? 26 : 20;
    p.elbowR = 2;
    p.lookY = 1;
    p.lookX = 0.3;
    p.mouth = frame == 2 ? Mouth::Grit : Mouth::Smile;
    // The frame number is taken as radians here, not as a share of the loop: the swing runs 0,
    // 12.6, 13.6, 2.1, -11.4, -14.4.
    p.tailSwing = 15 * std::sin(frame);
    return p;
}

}  // namespace

// One table of eight frames drives the jump: positive values crouch, negative ones are height in
// the air. In the air the feet rise with the hips, so the legs keep their length; on the ground
// the feet stay put and the knees bend, as in frame 2, where dy 30 leaves 104 pixels between hip
// and ankle.
Pose headShotPose(int frame) {
    Pose p;
    static constexpr double kDy[8] = {0, 20, 30, -22, -30, -22, 16, 0};
    p.dy = kDy[frame];
    bool air = kDy[frame] < 0;
    p.footLY = air ? kDy[frame] : 0;
    p.footRY = air ? kDy[frame] : 0;
    p.footLX = air ? -16 : -30;
    p.footRX = air ? 16 : 30;
    p.armL = air ? -160 : (frame == 1 || frame == 2 ? 30 : -20);
    p.armR = air ? 160 : (frame == 1 || frame == 2 ? -30 : 20);
    p.elbowL = air ? 10 : -10;
    p.elbowR = air ? -10 : 10;
    p.headTilt = 0;
    p.lookY = air ? -1 : 0;
    p.mouth = air ? Mouth::Open : Mouth::Smile;
    p.tailSwing = air ? 30 : -10;
    p.shadow = air ? 0.5 : 1;
    return p;
}

namespace {

// Seven frames: a startled face in 0, a lean to the left with the left arm up in 1 and 2, a dizzy
// recoil to the right in 3 to 5, and upright again in 6.
Pose hitPose(int frame) {
    Pose p;
    static constexpr double kLean[7] = {0, -10, -16, 10, 6, 3, 0};
    p.lean = kLean[frame];
    p.dx = kLean[frame] * 0.5;
    // This step uses up the whole leg. In frame 1 the hip is at -25 and the foot at -56, about
    // 137.5 apart, so solveKnee draws the foot in by a pixel.
    p.footLX = frame >= 1 && frame <= 2 ? -56 : -26;
    p.footRX = 26;
    p.armL = frame >= 1 && frame <= 2 ? -172 : -24;
    p.armR = frame >= 3 && frame <= 5 ? 12 : 20;
    p.elbowL = -4;
    p.elbowR = 4;
    p.mouth = frame == 0 ? Mouth::Oh : (frame <= 2 ? Mouth::Grit : Mouth::Open);
    p.dizzy = frame >= 3 && frame <= 5;
    p.lookX = frame <= 2 ? -1 : 0;
    return p;
}

// The goalkeeper's sidestep: frames 0-3 step to the right, 4-8 step to the left.
Pose keeperPose(int frame) {
    Pose p;
    static constexpr double kFootL[9] = {-52, -52, -34, -52, -52, -70, -70, -56, -52};
    static constexpr double kFootR[9] = {52, 70, 70, 56, 52, 52, 36, 50, 52};
    // One lift table serves both feet: the right in frames 0 to 3, the left from 4 on. The leading
    // foot moves first and the other closes up, as when the right goes to 70 in frame 1 and the
    // left to -34 in frame 2.
    static constexpr double kLift[9] = {0, -16, 0, 0, 0, -16, 0, 0, 0};
    static constexpr double kShift[9] = {0, 6, 12, 6, 0, -6, -12, -8, -3};
    p.footLX = kFootL[frame];
    p.footRX = kFootR[frame];
    p.footRY = frame <= 3 ? kLift[frame] : 0;
    p.footLY = frame >= 4 ? kLift[frame] : 0;
    p.dx = kShift[frame];
    // The crouch of 22 or 25 is what allows such a wide stance. In frame 2 the right hip and foot
    // are 38 apart sideways and 118 in a straight line; at full height that would be 139, out of
    // reach.
    p.dy = 22 + (frame % 2) * 3;
    p.armL = -165 + (frame % 3) * 3;
    p.elbowL = -12;
    p.armR = 165 - (frame % 3) * 3;
    p.elbowR = 12;
    p.lookX = frame <= 3 ? 0.6 : -0.6;
    p.mouth = Mouth::Grit;
    return p;
}

// Starts from the idle pose and replaces arms and mouth, so the body's bobbing, the blink and the
// tail carry on. The loop is six frames long.
Pose teammatePose(int variant, int frame) {
    Pose p = idlePose(frame / 6.0);
    double s = std::sin(2 * M_PI * frame / 6.0);
    if (variant == 0) {
        // Calling for the ball: right arm up, waving.
        p.armR = 162 + 8 * s;
        p.elbowR = 10 + 12 * s;
        p.mouth = Mouth::Open;
    } else {
        // Clapping: both hands meet in front of the chest.
        bool together = frame % 2 == 0;
        // Hands together means an upper arm at 30 and a forearm at 150 degrees: the left hand ends
        // 6 pixels right of the middle and the right hand 6 left of it, so the two discs overlap.
        p.armL = together ? 30 : 10;
        p.elbowL = together ? 120 : 80;
        p.armR = together ? -30 : -10;
        p.elbowR = together ? -120 : -80;
        p.mouth = together ? Mouth::Smile : Mouth::Open;
    }
    return p;
}

// A loop of four frames, with the sine at 0, 1, 0 and -1. Feet and straight arms stay spread while
// the body bobs between 9 and 15 below its normal height.
Pose blockPose(int frame) {
    Pose p;
    double s = std::sin(2 * M_PI * frame / 4.0);
    p.footLX = -44;
    p.footRX = 44;
    p.dy = 12 + 3 * s;
    p.armL = -28 + 3 * s;
    p.armR = 28 - 3 * s;
    p.elbowL = 0;
    p.elbowR = 0;
    return p;
}

Look opponentLook(int which) {
    Look look;
    if (which == 0) {
        look.skin = hex(0xf1c7a4);
        look.hairColour = hex(0x3b2516);
        look.hair = Hair::Short;
        look.shirt = palette::red;
        look.trim = palette::ink;
        look.stripes = true;
        look.shorts = palette::ink;
        look.socks = palette::red;
        look.number = 4;
    } else {
        look.skin = hex(0xa86b46);
        look.hairColour = hex(0x2a1a10);
        look.hair = Hair::Buzz;
        look.shirt = palette::green;
        look.trim = palette::yellow;
        look.shorts = palette::greenDark;
        look.socks = palette::green;
        look.headband = true;
        look.number = 5;
    }
    return look;
}

// avatarLook serves for the kit alone; skin, hair and number are replaced. Avatars 0 and 1 are
// used as the base, and neither has lashes to carry over.
Look teammateLook(int shirt, int variant) {
    Look look = avatarLook(variant == 0 ? 1 : 0, shirt);
    if (variant == 0) {
        look.skin = hex(0xc98e63);
        look.hair = Hair::Short;
        look.hairColour = hex(0x111111);
        look.number = 8;
    } else {
        look.skin = hex(0xf3d5bd);
        look.hair = Hair::Curly;
        look.hairColour = hex(0xc2562a);
        look.number = 6;
    }
    return look;
}

Look keeperLook() {
    Look look;
    look.skin = hex(0xe0ac82);
    look.hairColour = hex(0x4a2c17);
    look.hair = Hair::Short;
    look.shirt = palette::yellow;
    look.trim = palette::ink;
    look.shorts = palette::ink;
    look.socks = palette::yellow;
    look.gloves = true;
    look.gloveColour = palette::green;
    look.number = 1;
    return look;
}

Look dribblerLook() {
    Look look;
    look.skin = hex(0xd9a077);
    look.hairColour = hex(0x2b1b12);
    look.hair = Hair::Short;
    look.shirt = palette::orange;
    look.trim = palette::navy;
    look.shorts = palette::navy;
    look.socks = palette::orange;
    look.number = 3;
    return look;
}

// Draws `pose(i)` into each cell of grid `name`.
void paintGrid(cairo_t* cr, const ManifestFile& file, std::string_view name, const Look& look, Facing facing,
               const std::function<Pose(int)>& pose) {
    // A missing grid is reported and skipped, so the sheet's other grids are still painted.
    const tools::ManifestGrid* grid = file.grid(name);
    if (!grid) {
        std::fprintf(stderr, "pralvio-artgen: %s has no grid \"%.*s\"; those frames are left out\n", file.path.c_str(),
                     static_cast<int>(name.size()), name.data());
        return;
    }
    // inRect makes the cell's corner the origin and clips to the cell. Nothing is scaled, so a
    // cell smaller than 228 x 420 cuts the figure off. The cell number goes straight to `pose`, so
    // a grid must not have more cells than that pose's tables have entries.
    for (int i = 0; i < grid->count; ++i) inRect(cr, grid->cell(i), [&] { drawFigure(cr, look, pose(i), facing); });
}

// Reads the two characters right after the first `prefix`, which must be digits; a missing prefix
// or a path that is too short gives 0. "player" in "pass/player06" gives 6.
int digitsAfter(std::string_view path, std::string_view prefix) {
    std::size_t at = path.find(prefix);
    if (at == std::string_view::npos || at + prefix.size() + 2 > path.size()) return 0;
    return (path[at + prefix.size()] - '0') * 10 + (path[at + prefix.size() + 1] - '0');
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

}  // namespace

void paintCharacterSheet(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const std::string& path = file.path;
    // Builds a pose function for a given loop length. The inner lambda copies `frames`, because
    // the outer call has returned by the time paintGrid runs it.
    auto idle = [](int frames) { return [frames](int i) { return idlePose(static_cast<double>(i) / frames); }; };

    // rfind with position 0 looks at the start of the path alone, so this is a prefix test.
    if (path.rfind("pass/player", 0) == 0) {
        int index = digitsAfter(path, "player");
        // Four avatars per shirt: index 6 is avatar 2 in the white kit.
        Look look = avatarLook(index % 4, index / 4);
        paintGrid(cr, file, "idle", look, Facing::Back, idle(9));
        paintGrid(cr, file, "kick", look, Facing::Back, passKickPose);
    } else if (path.rfind("bounce/player", 0) == 0) {
        // Sheet names count the men and the women separately: 00/01 blue, 02/03 white.
        int n = digitsAfter(path, "player");
        bool woman = contains(path, "women");
        int avatar = (woman ? 2 : 0) + n % 2;
        // The women's sheet 03 gives avatar 2 + 1 = 3 and shirt 3 / 2 = 1, white.
        Look look = avatarLook(avatar, n / 2);
        paintGrid(cr, file, "idle", look, Facing::Front, idle(9));
        paintGrid(cr, file, "walk-right", look, Facing::Front, [](int i) { return walkPose(i, 1); });
        paintGrid(cr, file, "walk-left", look, Facing::Front, [](int i) { return walkPose(i, -1); });
        paintGrid(cr, file, "head-shot", look, Facing::Front, headShotPose);
        paintGrid(cr, file, "kick", look, Facing::Front, bounceKickPose);
    } else if (path.rfind("dribbling/player", 0) == 0) {
        // Here the digits are the shirt itself, and a sheet holds two avatars: 0 and 1, or 2 and 3
        // for the women.
        int shirt = digitsAfter(path, "player");
        int first = contains(path, "women") ? 2 : 0;
        auto run = [](int offset) { return [offset](int i) { return runPose(i + offset, 12); }; };
        paintGrid(cr, file, "run_even", avatarLook(first, shirt), Facing::Front, run(0));
        paintGrid(cr, file, "run_odd_a", avatarLook(first + 1, shirt), Facing::Front, run(0));
        // Starts half a stride later than run_odd_a: cell 0 shows frame 6 of 12, where the other
        // foot is about to lift.
        paintGrid(cr, file, "run_odd_b", avatarLook(first + 1, shirt), Facing::Front, run(6));
    } else if (path == "dribbling/opponent00.png") {
        Look look = dribblerLook();
        paintGrid(cr, file, "run", look, Facing::Back, [](int i) { return runPose(i, 12); });
        paintGrid(cr, file, "idle", look, Facing::Back, blockPose);
    } else if (path == "opponent00.png" || path == "opponent01.png") {
        Look look = opponentLook(path == "opponent00.png" ? 0 : 1);
        paintGrid(cr, file, "idle", look, Facing::Front, idle(9));
        paintGrid(cr, file, "walk-right", look, Facing::Front, [](int i) { return walkPose(i, 1); });
        paintGrid(cr, file, "walk-left", look, Facing::Front, [](int i) { return walkPose(i, -1); });
        paintGrid(cr, file, "hit", look, Facing::Front, hitPose);
    } else if (path == "bottles.png") {
        paintGrid(cr, file, "teammate_blue_0", teammateLook(0, 0), Facing::Front,
                  [](int i) { return teammatePose(0, i); });
        paintGrid(cr, file, "teammate_blue_1", teammateLook(0, 1), Facing::Front,
                  [](int i) { return teammatePose(1, i); });
        paintGrid(cr, file, "teammate_white_0", teammateLook(1, 0), Facing::Front,
                  [](int i) { return teammatePose(0, i); });
        paintGrid(cr, file, "teammate_white_1", teammateLook(1, 1), Facing::Front,
                  [](int i) { return teammatePose(1, i); });
    } else if (path == "penalty/gk.png") {
        // The one grid holds both sidesteps, right and then left, despite its name.
        paintGrid(cr, file, "walk-right", keeperLook(), Facing::Front, keeperPose);
    } else {
        // The placeholder painter receives an empty context, whose manifest pointer is null.
        paintPlaceholder(cr, file, ArtContext{});
    }
}

}  // namespace pralvio::artgen
