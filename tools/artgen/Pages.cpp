/*
 * Draws the tutorial pages: a title ribbon, two page dots, a diagram on a pitch and a few lines of
 * Italian text. paintTutorialPage splits an optional player number off the file's path, looks the
 * rest up in kPages and falls back to a placeholder when nothing matches. The diagram is drawn
 * under a translation and a clip, so pitchBox, penaltyGoal and diagram count from the top left
 * corner of the box, and the text follows once both are undone. diagram picks its scene by the
 * same path, so an entry in kPages and a branch there belong together.
 */
#include "Art.h"
#include "Characters.h"
#include "FallingObjects.h"
#include "Kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace pralvio::artgen {

namespace {

// Page layout, pixels of a 1100 x 1300 page.
constexpr double kDiagramX = 60;
// The box ends at y = 870 (230 + 640); 60 px margins on both sides of its 980 px make up the page
// width.
constexpr double kDiagramY = 230;
constexpr double kDiagramW = 980;
constexpr double kDiagramH = 640;
// paintTutorialPage adds 0.36 of the final text size to this, so text at 58 px is placed at about
// 1006.
constexpr double kTextTop = 985;
constexpr double kTextSize = 58;

// path is the lookup key and carries no player number. page is 1 or 2 and decides which dot is
// lit.
struct PageText {
    const char* path;
    const char* title;
    int page;
    const char* text;
};

// Our own short instructions, two pages per mini-game.
constexpr PageText kPages[] = {
    {"pass/pass00.png", "Passa la bolla", 1,
     "Tocca la palla e trascina il dito:\nla freccia mostra la direzione,\npiù trascini, più forte calci.\nLascia il "
     "dito per passare!"},
    {"pass/pass01.png", "Passa la bolla", 2,
     "Ferma la palla nel cerchio del compagno:\npiù vicino al centro, più punti.\nEvita gli avversari e raccogli i "
     "bonus!"},
    {"bounce/bounce00.png", "Bolleggio", 1,
     "Tieni premuto per camminare.\nTocca per calciare la palla,\nscorri in su per colpire di testa!"},
    {"bounce/bounce01.png", "Bolleggio", 2,
     "Fai i palleggi richiesti prima della fine.\nNon far cadere la palla a terra!\nGli oggetti che cadono la "
     "deviano."},
    {"dribbling/dribbling00.png", "Dribolling", 1,
     "Tieni premuto e sposta il dito\nper guidare il giocatore\na destra e a sinistra."},
    {"dribbling/dribbling01.png", "Dribolling", 2,
     "Schiva gli avversari e arriva in porta\nprima che scada il tempo.\nBonus: punti, velocità e scudo."},
    {"penalty/penalty00.png", "Tiri in Vorla", 1,
     "Trascina dalla palla verso la porta:\nla freccia dà la direzione, la barra la forza.\nLascia il dito per "
     "tirare!"},
    {"penalty/penalty01.png", "Tiri in Vorla", 2,
     "Hai cinque tiri: segna almeno tre gol!\nColpisci i bonus: punti, portiere fermo\nper tre secondi, un tiro in "
     "più."},
};

// Puts the point (114, 410) of the figure's own space at (cx, footY), whatever the scale. For cx
// 330, footY 600 and scale 0.75 the origin moves to (244.5, 292.5), and 0.75 times the point
// brings it back to (330, 600).
void figure(cairo_t* cr, const Look& look, const Pose& pose, Facing facing, double cx, double footY, double scale) {
    cairo_save(cr);
    cairo_translate(cr, cx - 114 * scale, footY - 410 * scale);
    cairo_scale(cr, scale, scale);
    drawFigure(cr, look, pose, facing);
    cairo_restore(cr);
}

void rings(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1.0, 0.45);
        // Radii are 100%, 67% and 34% of r, so 150 gives 150, 100.5 and 51. The scale flattens
        // them to ellipses and is undone before the stroke, which keeps the line equally wide all
        // round.
        cairo_arc(cr, 0, 0, r * (1.0 - i * 0.33), 0, 2 * M_PI);
        cairo_restore(cr);
        setColour(cr, i == 1 ? palette::yellow : palette::white);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
    }
}

// fill is the share of h filled from the bottom, with 7 px left free at both ends. For y 200, h
// 380 and fill 0.6 the bar runs from 359 to 573 inside a frame ending at 580. h * fill must stay
// above 14 or the bar has no height.
void gauge(cairo_t* cr, double x, double y, double h, double fill) {
    roundedRect(cr, x, y, 40, h, 18);
    fillOutlined(cr, palette::nightDeep, kLineMedium);
    roundedRect(cr, x + 7, y + h * (1 - fill) + 7, 26, h * fill - 14, 12);
    verticalGradient(cr, y + h * (1 - fill), y + h, palette::yellow, palette::green);
    cairo_fill(cr);
}

void label(cairo_t* cr, const char* text, double cx, double cy, double size, Rgb colour = palette::white) {
    TextStyle style;
    style.font = Font::Body;
    style.size = size;
    style.fill = colour;
    // The outline grows with the text: a 42 px label gets about 3.8 px.
    style.outlineWidth = size * 0.09;
    drawTextFit(cr, text, cx, cy, 400, style);
}

void pitchBox(cairo_t* cr) {
    roundedRect(cr, 0, 0, kDiagramW, kDiagramH, 44);
    setColour(cr, palette::grassLight);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // Eight bands of 80 px, the even ones dark; the clip keeps them inside the rounded corners.
    for (int i = 0; i < 8; i += 2) {
        setColour(cr, palette::grassDark);
        cairo_rectangle(cr, 0, i * kDiagramH / 8, kDiagramW, kDiagramH / 8);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // The clip has used up the first path, so the box is traced again for its outline.
    roundedRect(cr, 0, 0, kDiagramW, kDiagramH, 44);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineThick);
    cairo_stroke(cr);
}

// The goal of the penalty level sheet, at the size the pages show it, above the keeper's line.
void penaltyGoal(cairo_t* cr) {
    constexpr double goalW = 1184, goalH = 290;  // the level sheet's goal region, px
    constexpr double scale = 0.5;
    cairo_save(cr);
    // 490 is the middle of the 980 px box. At half size the goal spans x 194 to 786 and y 60 to
    // 205.
    cairo_translate(cr, 490 - goalW * scale / 2, 60);
    cairo_scale(cr, scale, scale);
    drawGoal(cr, goalW, goalH);
    cairo_restore(cr);
}

// The player a page shows: its own from the path's "_NN" (the player index, avatar + 4 x shirt), else the
// second man in blue of the page without a player of its own.
constexpr int kDefaultPagePlayer = 1;

void diagram(cairo_t* cr, std::string_view path, int player) {
    // Player 5 is avatar 1 in shirt 1. The caller keeps player within 0 to 7, so the shirt is 0 or
    // 1.
    const Look me = avatarLook(player % 4, player / 4);
    // The rival starts as a copy of the player; what is not set below stays the player's.
    Look rival = me;
    rival.shirt = palette::red;
    rival.trim = palette::ink;
    rival.stripes = true;
    rival.shorts = palette::ink;
    rival.socks = palette::red;
    rival.hair = Hair::Short;
    rival.skin = hex(0xf1c7a4);
    rival.hairColour = hex(0x3b2516);
    const double w = kDiagramW;
    const double h = kDiagramH;
    if (path == "pass/pass00.png") {
        drawBall(cr, 470, 520, 50, 10);
        drawArrow(cr, 470, 470, 640, 200, 26, palette::yellow, false);
        drawArrow(cr, 520, 540, 700, 300, 10, palette::white, true);
        drawTouch(cr, 700, 250, 44);
        gauge(cr, 110, 200, 380, 0.6);
        label(cr, "forza", 130, 150, 42);
        figure(cr, me, Pose{}, Facing::Back, 330, 600, 0.75);
    } else if (path == "pass/pass01.png") {
        // The rings come first so that the team-mate stands on top of them. The page's own player
        // is not drawn in this scene.
        rings(cr, 760, 210, 150);
        figure(cr, avatarLook(0, 0), idlePose(0.3), Facing::Front, 760, 215, 0.45);
        figure(cr, rival, idlePose(0.6), Facing::Front, 420, 400, 0.5);
        drawBall(cr, 260, 560, 40, 0);
        cairo_new_path(cr);
        cairo_move_to(cr, 290, 530);
        cairo_curve_to(cr, 620, 500, 650, 330, 740, 230);
        double dashes[2] = {20, 16};
        cairo_set_dash(cr, dashes, 2, 0);
        setColour(cr, palette::white);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
        // Clears the dashes so that later strokes are solid again.
        cairo_set_dash(cr, nullptr, 0, 0);
        drawBonusIcon(cr, 0, 150, 200, 55);
        drawBonusIcon(cr, 1, 150, 330, 55);
        drawBonusIcon(cr, 2, 150, 460, 55);
        label(cr, "1000", 930, 110, 44, palette::yellow);
        label(cr, "500", 930, 175, 40);
        label(cr, "100", 930, 240, 36);
    } else if (path == "bounce/bounce00.png") {
        figure(cr, me, headShotPose(4), Facing::Front, 490, 600, 0.95);
        drawBall(cr, 490, 90, 44, 0);
        // Three gestures: hold and slide, tap, swipe up.
        drawTouch(cr, 150, 520, 36);
        drawArrow(cr, 150, 420, 60, 420, 18, palette::yellow, false);
        drawArrow(cr, 150, 420, 250, 420, 18, palette::yellow, false);
        label(cr, "cammina", 160, 330, 46);
        drawTouch(cr, 820, 300, 36);
        label(cr, "tocca: calcio", 820, 190, 44);
        drawTouch(cr, 820, 560, 36);
        drawArrow(cr, 820, 520, 820, 400, 18, palette::yellow, false);
        label(cr, "su: testa", 700, 470, 44);
    } else if (path == "bounce/bounce01.png") {
        // Player 1 is swapped for avatar 2 here. A page with no number and one marked _01 both
        // arrive as player 1, so both get the swap.
        figure(cr, player == kDefaultPagePlayer ? avatarLook(2, 0) : me, Pose{}, Facing::Front, 500, 610, 0.9);
        drawBall(cr, 540, 140, 44, 0);
        roundedRect(cr, 60, 40, 260, 110, 22);
        fillOutlined(cr, palette::nightDeep, kLineMedium);
        label(cr, "03/10", 190, 95, 62, palette::cyan);
        roundedRect(cr, 60, 170, 260, 110, 22);
        fillOutlined(cr, palette::nightDeep, kLineMedium);
        label(cr, "60", 190, 225, 62, palette::teal);
        // The cardboard box as it falls in the game.
        cairo_save(cr);
        // At 0.82 the 137 by 177 px cell covers about x 770 to 882 and y 92 to 237, which centres
        // it over the arrow at x = 825.
        cairo_translate(cr, 770, 92);
        cairo_scale(cr, 0.82, 0.82);
        drawFallingObject(cr, 2, PixelRect{0, 0, 137, 177});
        cairo_restore(cr);
        drawArrow(cr, 825, 260, 825, 380, 12, palette::white, true);
        drawBonusIcon(cr, 1, 850, 480, 55);
    } else if (path == "dribbling/dribbling00.png") {
        for (int i = 1; i <= 3; ++i) {
            // Lanes at the quarters of the width, as in the dribbling field: 245, 490 and 735. The
            // player stands on the middle one.
            capsule(cr, w * i / 4, 30, w * i / 4, h - 30, 6, palette::white, 0);
        }
        figure(cr, me, Pose{}, Facing::Front, 490, 420, 0.8);
        drawTouch(cr, 490, 560, 40);
        drawArrow(cr, 430, 520, 220, 520, 22, palette::yellow, false);
        drawArrow(cr, 550, 520, 760, 520, 22, palette::yellow, false);
    } else if (path == "dribbling/dribbling01.png") {
        Look orange = rival;
        orange.shirt = palette::orange;
        orange.trim = palette::navy;
        orange.stripes = false;
        orange.shorts = palette::navy;
        orange.socks = palette::orange;
        figure(cr, me, Pose{}, Facing::Front, 260, 300, 0.55);
        figure(cr, orange, Pose{}, Facing::Back, 600, 420, 0.5);
        figure(cr, orange, Pose{}, Facing::Back, 420, 560, 0.5);
        drawBonusIcon(cr, 0, 780, 140, 52);
        drawBonusIcon(cr, 1, 780, 270, 52);
        drawBonusIcon(cr, 2, 780, 400, 52);
        label(cr, "punti", 900, 140, 40);
        label(cr, "velocità", 900, 270, 40);
        label(cr, "scudo", 900, 400, 40);
        setColour(cr, palette::white);
        cairo_rectangle(cr, 40, h - 70, w - 80, 14);
        cairo_fill(cr);
        label(cr, "PORTA", w - 170, h - 110, 48, palette::yellow);
    } else if (path == "penalty/penalty00.png") {
        penaltyGoal(cr);
        drawBall(cr, 490, 540, 48, 10);
        drawArrow(cr, 490, 490, 600, 180, 26, palette::yellow, false);
        drawTouch(cr, 620, 330, 40);
        gauge(cr, 110, 200, 380, 0.8);
        figure(cr, me, Pose{}, Facing::Back, 350, 620, 0.7);
    } else {
        // Reached by whatever path no branch above names. Of the entries in kPages that is
        // penalty01, so a new entry without its own branch would show this scene.
        penaltyGoal(cr);
        Look keeper = rival;
        keeper.shirt = palette::yellow;
        keeper.stripes = false;
        keeper.socks = palette::yellow;
        keeper.gloves = true;
        figure(cr, keeper, Pose{}, Facing::Front, 490, 330, 0.6);
        // 1 is a goal (green, with a ball), 2 a miss (red), 0 a shot still to take. The three
        // goals match the number the page's text asks for.
        static constexpr int kShots[5] = {1, 1, 2, 1, 0};
        for (int i = 0; i < 5; ++i) {
            // Five discs 115 px apart starting at 260 put the third at 490, the middle of the box.
            double x = 260 + i * 115;
            Rgb c = kShots[i] == 1 ? palette::green : (kShots[i] == 2 ? palette::red : palette::nightDeep);
            disc(cr, x, 440, 40, c, kLineMedium);
            if (kShots[i] == 1) drawBall(cr, x, 440, 26);
        }
        drawBonusIcon(cr, 0, 230, 570, 48);
        drawBonusIcon(cr, 1, 490, 570, 48);
        drawBonusIcon(cr, 2, 750, 570, 48);
    }
}

}  // namespace

void paintTutorialPage(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    // "pass/pass00_05.png" is "pass/pass00.png" drawn with player 5.
    std::string path = file.path;
    int player = kDefaultPagePlayer;
    // The suffix is an underscore, two digits and a four-character extension, seven in all: in
    // "pass/pass00_05.png" the mark is at 11 and the length is 18. The length test comes before
    // the digit tests so that both indexes are known to exist.
    if (const std::size_t mark = path.rfind('_'); mark != std::string::npos && path.size() == mark + 7 &&
                                                  std::isdigit(static_cast<unsigned char>(path[mark + 1])) &&
                                                  std::isdigit(static_cast<unsigned char>(path[mark + 2]))) {
        // Numbers above 7 become 7, so "_12" draws player 7.
        player = std::clamp((path[mark + 1] - '0') * 10 + (path[mark + 2] - '0'), 0, 7);
        path = path.substr(0, mark) + ".png";
    }
    const PageText* page = nullptr;
    for (const PageText& p : kPages)
        if (path == p.path) page = &p;
    // A path whose suffix did not fit the pattern keeps it, finds no entry and ends here too.
    if (!page) {
        paintPlaceholder(cr, file, ArtContext{});
        return;
    }
    const double w = file.width;
    drawRibbon(cr, w / 2, 110, 860, 150, palette::skyDeep, page->title, 80);
    for (int i = 0; i < 2; ++i)
        disc(cr, w / 2 - 30 + i * 60, 205, 13, i + 1 == page->page ? palette::orange : palette::grey, kLineThin);
    cairo_save(cr);
    cairo_translate(cr, kDiagramX, kDiagramY);
    // Drawn before the clip is set, because half of the thick outline lies outside the box and
    // would be cut off.
    pitchBox(cr);
    cairo_rectangle(cr, 0, 0, kDiagramW, kDiagramH);
    cairo_clip(cr);
    diagram(cr, path, player);
    cairo_restore(cr);
    TextStyle style;
    style.font = Font::Body;
    style.size = kTextSize;
    style.fill = palette::navy;
    style.lineSpacing = 1.25;
    double widest = textWidth(cr, page->text, style);
    // Text wider than the page less 80 px is shrunk in proportion: on 1100 px, a width of 1200
    // scales the size by 0.85, from 58 to 49.3. The position below uses the reduced size.
    if (widest > w - 80) style.size *= (w - 80) / widest;
    drawText(cr, page->text, w / 2, kTextTop + style.size * 0.36, style);
}

}  // namespace pralvio::artgen
