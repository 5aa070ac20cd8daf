/*
 * Draws the pictures around the matches: press conference figures and camera flash, coach, banner,
 * match players, score screens and the credits page. Score painters read the tier, and for single
 * pictures the player too, from digits in the file path, then use them to pick title, colour, pose
 * and look. Sheets with several figures ask regionRect for a named cell and draw inside it through
 * inRect, with coordinates counted from the cell's corner. The credits page is laid out from top
 * to bottom with a running height and takes its font licences from files on the machine that runs
 * the tool.
 */
#include "Art.h"
#include "Characters.h"
#include "Kit.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace pralvio::artgen {

namespace {

// The three titles of each score screen, from the lowest score band to the highest.
constexpr const char* kFirstTitles[3] = {"BOL-LENTO", "PIE DE SODIOS", "BOLLEADOR"};
constexpr const char* kFinalTitles[3] = {"LAVORA SODIO", "EL FRESCO", "SUPER IDRA"};
// Indexed by the tier from tierOf, like the two title tables, so the three must keep the same
// order and length.
constexpr Rgb kTierColours[3] = {palette::woodDark, palette::grey, palette::gold};

// Gives 0 when fewer than two characters are left at the position. The characters are not tested
// for being digits, so callers clamp the result before using it as an index.
int twoDigits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) return 0;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Tier folder of a score picture path such as "score/01/05.png" or "scorefinal/02/text.png".
int tierOf(std::string_view path) {
    // Without a slash, npos + 1 wraps to 0 and the digits are read from the start of the path.
    std::size_t slash = path.find('/');
    // For score/01/05.png the slash is at 5, the characters at 6 and 7 give 1, and that is the
    // tier. The clamp keeps the result inside the three-entry tables.
    return std::clamp(twoDigits(path, slash + 1), 0, 2);
}

// Places a figure by its feet: the point (114, 410) of the figure's own coordinates lands on (cx,
// footY) at any scale. The translation is set before the scale, so its offsets have to be
// multiplied by the scale here.
void figureAt(cairo_t* cr, const Look& look, const Pose& pose, double cx, double footY, double scale,
              Facing facing = Facing::Front) {
    cairo_save(cr);
    cairo_translate(cr, cx - 114 * scale, footY - 410 * scale);
    cairo_scale(cr, scale, scale);
    drawFigure(cr, look, pose, facing);
    cairo_restore(cr);
}

Pose tierPose(int tier) {
    if (tier == 2) return cheerPose(0.2);
    // Both lower tiers start from the idle pose, so joints that are not set below keep their idle
    // values.
    Pose p = idlePose(0.2);
    if (tier == 0) {
        // Hands on the hips, a wry face: room to improve.
        p.armL = -30;
        p.elbowL = 110;
        p.armR = 30;
        p.elbowR = -110;
        p.mouth = Mouth::Flat;
        p.headTilt = -6;
    } else {
        // A thumbs-up wave.
        p.armR = 155;
        p.elbowR = -10;
        p.mouth = Mouth::Smile;
    }
    return p;
}

std::string licenceOf(const std::string& debianPackage) {
    std::ifstream in("/usr/share/doc/" + debianPackage + "/copyright");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("License:", 0) == 0) {
            std::string value = line.substr(8);
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    return "see the package's copyright file";
}

// Strips the folder and the last extension: fonts/Some-Bold.ttf becomes Some-Bold. A name without
// a slash or dot passes through unchanged.
std::string fontName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// Half the width serves as centre in both directions, so the picture is expected to be square.
// Wide glow, bright core and two crossed stars are laid over one another.
void paintFlash(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double c = file.width / 2.0;
    glow(cr, c, c, c, palette::white, 0.7);
    glow(cr, c, c, c * 0.45, palette::white, 1.0);
    starPath(cr, c, c, c * 0.98, c * 0.12, 4, -90);
    setColour(cr, palette::white, 0.95);
    cairo_fill(cr);
    // Four points stand 90 degrees apart, so starting at -45 instead of -90 puts these shorter
    // rays midway between the long ones.
    starPath(cr, c, c, c * 0.6, c * 0.08, 4, -45);
    setColour(cr, palette::white, 0.8);
    cairo_fill(cr);
}

void paintPressAvatars(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const int shirt = file.path.find("bianco") != std::string::npos ? 1 : 0;
    // The position in this list is the avatar number passed to avatarLook, so reordering the names
    // would put the wrong person in a cell.
    static constexpr const char* kCells[4] = {"man1", "man2", "woman1", "woman2"};
    for (int avatar = 0; avatar < 4; ++avatar) {
        PixelRect r = regionRect(file, kCells[avatar]);
        inRect(cr, r, [&] {
            // From the waist up: the desk in the background hides the rest.
            const double scale = 4.0;
            Pose pose = idlePose(0.0);
            pose.armL = -22;
            pose.elbowL = 25;
            pose.armR = 22;
            pose.elbowR = -25;
            pose.lookX = 0.6;
            pose.shadow = 0;
            Look look = avatarLook(avatar, shirt);
            cairo_save(cr);
            // Centres the figure and starts it at the cell's top edge. At scale 4 the feet would
            // fall at 410 * 4 = 1640 px, which is why a shorter cell shows the upper body.
            cairo_translate(cr, r.w / 2.0 - 114 * scale, 0);
            cairo_scale(cr, scale, scale);
            drawFigure(cr, look, pose, Facing::Front);
            cairo_restore(cr);
            // Microphone on a short stand in front of the speaker.
            capsule(cr, r.w * 0.5, r.h - 10.0, r.w * 0.5, r.h - 170.0, 18, palette::greyDark, kLineMedium);
            ellipse(cr, r.w * 0.5, r.h - 205.0, 38, 48, palette::ink.lighter(0.2), kLineMedium);
            // This band runs from 200 to 160 px above the bottom edge and covers the joint, where
            // the stand ends at 170 and the head at 157.
            roundedRect(cr, r.w * 0.5 - 44, r.h - 200.0, 88, 40, 10);
            fillOutlined(cr, palette::red, kLineThin);
        });
    }
}

void paintCoach(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    Look coach;
    coach.skin = hex(0xe7b68d);
    coach.hair = Hair::Cap;
    coach.hairColour = palette::navy;
    coach.shirt = palette::greyDark;
    coach.trim = palette::yellow;
    coach.shorts = palette::greyDark.darker(0.2);
    coach.tracksuit = true;
    Pose pose = idlePose(0.3);
    pose.armL = 30;
    pose.elbowL = 110;
    pose.armR = -30;
    pose.elbowR = -110;
    pose.mouth = Mouth::Open;
    // The scale follows the picture's height: at 860 px it is 2, the feet stand at 848 and the
    // figure's origin at 848 - 820 = 28.
    const double scale = file.height / 430.0;
    figureAt(cr, coach, pose, file.width / 2.0, file.height - 12, scale);
}

void paintBanner(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double w = file.width;
    const double h = file.height;
    capsule(cr, 40, 10, 40, h - 10, 20, palette::woodDark, kLineMedium);
    capsule(cr, w - 40, 10, w - 40, h - 10, 20, palette::woodDark, kLineMedium);
    cairo_new_path(cr);
    cairo_move_to(cr, 60, 30);
    cairo_curve_to(cr, w * 0.35, 10, w * 0.65, 60, w - 60, 30);
    cairo_line_to(cr, w - 60, h - 60);
    cairo_curve_to(cr, w * 0.65, h - 30, w * 0.35, h - 80, 60, h - 60);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    for (int i = 0; i <= 8; ++i) {
        Rgb c = i % 2 ? palette::white : palette::blue;
        cairo_pattern_add_color_stop_rgb(p, i / 8.0, c.r, c.g, c.b);
        // Two stops of the same colour make a flat stripe. Stripe 1 is white from 0.125 to 0.249
        // and blue starts at 0.25, so the blend takes a thousandth of the width. The min keeps the
        // last stop at 1.
        cairo_pattern_add_color_stop_rgb(p, std::min(1.0, i / 8.0 + 0.124), c.r, c.g, c.b);
    }
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours has to be released.
    cairo_pattern_destroy(p);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineThick);
    cairo_stroke(cr);
    TextStyle style;
    style.size = 120;
    style.fill = palette::yellow;
    style.outlineWidth = 10;
    drawTextFit(cr, "FORZA CAPITANO!", w / 2, h / 2 - 10, w - 220, style);
}

void paintMatchPlayers(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    static constexpr const char* kShirts[2] = {"blue", "white"};
    for (int shirt = 0; shirt < 2; ++shirt)
        for (int avatar = 0; avatar < 4; ++avatar) {
            // Builds names from blue_avatar0 to white_avatar3; the manifest must use the same
            // spelling.
            PixelRect r = regionRect(file, std::string(kShirts[shirt]) + "_avatar" + std::to_string(avatar));
            inRect(cr, r, [&] {
                Look look = avatarLook(avatar, shirt);
                look.armband = true;
                figureAt(cr, look, cheerPose(0.15 * avatar), r.w / 2.0, r.h - 20.0, 2.15);
            });
        }
}

// The file number holds both avatar and shirt: score/01/05.png is tier 1 and number 5, so avatar 5
// % 4 = 1 in shirt 5 / 4 = 1.
void paintScorePicture(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const int tier = tierOf(file.path);
    const std::size_t slash = file.path.find_last_of('/');
    const int index = std::clamp(twoDigits(file.path, slash + 1), 0, 7);
    const double w = file.width;
    const double h = file.height;
    // A card in the tier's colour with the player in the middle and the title on a ribbon.
    roundedRect(cr, 30, 150, w - 60, h - 180, 60);
    fillOutlined(cr, kTierColours[tier], kLineThick + 2);
    roundedRect(cr, 60, 180, w - 120, h - 240, 44);
    // The clip holds the rays and the glow inside the inner panel; restoring lifts it for the
    // figure and the ribbon.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    drawRays(cr, w / 2, 620, 1200, palette::skyDeep, palette::skyDeep.lighter(0.15), 24);
    glow(cr, w / 2, 620, 500, palette::white, 0.6);
    cairo_restore(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium);
    cairo_stroke(cr);
    ellipse(cr, w / 2, 1060, 300, 50, palette::grassDark, kLineMedium);
    figureAt(cr, avatarLook(index % 4, index / 4), tierPose(tier), w / 2, 1070, 1.95);
    for (int i = 0; i <= tier; ++i) {
        // Centres tier + 1 stars: tier 1 gives offsets -75 and 75, tier 2 gives -150, 0 and 150.
        // The 2.0 matters, since integer division would shift tier 1.
        double x = w / 2 + (i - tier / 2.0) * 150;
        starPath(cr, x, 290, 55, 24, 5);
        fillOutlined(cr, palette::yellow, kLineMedium);
    }
    drawRibbon(cr, w / 2, 140, w - 80, 170, tier == 2 ? palette::red : (tier == 1 ? palette::orange : palette::purple),
               kFirstTitles[tier], 92);
}

void paintFinalAvatars(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const int tier = tierOf(file.path);
    static constexpr const char* kShirts[2] = {"blue", "white"};
    for (int shirt = 0; shirt < 2; ++shirt)
        for (int avatar = 0; avatar < 4; ++avatar) {
            PixelRect r = regionRect(file, std::string(kShirts[shirt]) + "_avatar" + std::to_string(avatar));
            inRect(cr, r, [&] {
                // The title ribbon lies over the top of the cell, so the player stands in its lower part.
                glow(cr, r.w / 2.0, r.h * 0.62, r.w * 0.55, palette::yellow, 0.55);
                ellipse(cr, r.w / 2.0, r.h - 40.0, 200, 34, palette::grassDark, kLineMedium);
                Look look = avatarLook(avatar, shirt);
                look.armband = true;
                figureAt(cr, look, tierPose(tier), r.w / 2.0, r.h - 30.0, 1.68);
                // Drawn after the figure so that the cup stands in front of it.
                if (tier == 2) drawTrophy(cr, r.w * 0.8, r.h - 150.0, 150);
            });
        }
}

void paintFinalText(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const int tier = tierOf(file.path);
    // The 200 px taken off the width leave 100 px at either side for the tails, which drawRibbon
    // adds outside the width it is given.
    drawRibbon(cr, file.width / 2.0, file.height / 2.0 + 10, file.width - 200, file.height - 40,
               tier == 2 ? palette::red : (tier == 1 ? palette::orange : palette::purple), kFinalTitles[tier], 110);
}

void paintCredits(cairo_t* cr, const ManifestFile& file, const ArtContext& context) {
    const double w = file.width;
    // Running height of the page, moved on by the two lambdas below, so the order of calls is the
    // order on the page. It is not compared with the picture's height; a longer list needs a
    // taller picture.
    double y = 260;
    TextStyle head;
    head.size = 64;
    head.fill = palette::yellow;
    head.outlineWidth = 5;
    TextStyle body;
    body.font = Font::Body;
    body.size = 60;
    body.fill = palette::white;
    body.outlineWidth = 2.5;
    auto heading = [&](const std::string& text) {
        y += 90;
        drawTextFit(cr, text, w / 2, y, w - 120, head);
        y += 100;
    };
    auto line = [&](const std::string& text) {
        drawTextFit(cr, text, w / 2, y, w - 120, body);
        y += 78;
    };

    TextStyle logo;
    logo.size = 230;
    logo.fill = palette::yellow;
    logo.outlineWidth = 16;
    drawTextFit(cr, "Pralvio", w / 2, y, w - 120, logo);
    y += 150;
    drawBall(cr, w / 2, y, 60, 20);
    y += 150;
    line("Un gioco di calcio in quattro sfide");

    heading("Ideato e sviluppato da");
    line("la squadra di Pralvio");
    heading("Grafica, suoni e musica");
    line("disegnati e sintetizzati");
    line("dal codice di Pralvio");
    heading("Librerie");
    static constexpr const char* kLibraries[][2] = {
        {"SDL2", "zlib"},
        {"SDL2_image", "zlib"},
        {"SDL2_ttf", "zlib"},
        {"SDL2_mixer", "zlib"},
        {"Chipmunk2D", "MIT"},
        {"pugixml", "MIT"},
        {"Cairo", "LGPL-2.1 / MPL-1.1"},
    };
    for (const auto& lib : kLibraries) line(std::string(lib[0]) + "  -  licenza " + lib[1]);

    // Fonts: the ones drawn into these pictures and the ones the game itself loads.
    heading("Caratteri");
    std::vector<std::pair<std::string, std::string>> fonts = fontFiles();
    // Without a manifest the list holds just the fonts from fontFiles.
    if (context.manifest)
        for (const tools::ManifestFile& f : context.manifest->files())
            if (f.kind == tools::AssetKind::Font && !f.source.empty()) fonts.emplace_back(f.source, f.debian);
    // Fonts are compared by bare name and the first one wins, so its package decides the licence
    // shown when two sources share a name.
    std::vector<std::string> seen;
    for (const auto& [source, debian] : fonts) {
        std::string name = fontName(source);
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        line(name + "  -  licenza " + licenceOf(debian));
    }
    heading("Grazie per aver giocato!");
    for (int i = 0; i < 5; ++i) {
        starPath(cr, w / 2 + (i - 2) * 120, y + 20, 40, 17, 5);
        fillOutlined(cr, palette::yellow, kLineMedium);
    }
}

}  // namespace pralvio::artgen
