/*
 * Chooses the drawing function for a requested image by its path, and supplies two helpers that go
 * with that choice. painterFor walks the route table from the top and takes the first match, with
 * the placeholder as the last resort, so a lookup ends in a painter for known and unknown paths
 * alike. The painter then gets the manifest entry and can ask regionRect where a named piece goes,
 * while paintPlaceholder needs no names and marks whatever regions and grid cells the entry lists.
 * The table is constant, so a lookup leaves no state behind.
 */
#include "Art.h"

#include <cmath>
#include <cstdio>

namespace pralvio::artgen {

namespace {

// One row of the table. Prefix rows can cover paths that exact rows also name, so the exact rows
// must stay above them: "score/bgscore.jpg" would otherwise reach paintScorePicture through
// "score/".
struct Route {
    std::string_view prefix;  // a full path, or a folder prefix ending in '/' or a name stem
    bool exact;
    // Null means that the folder holds two kinds of picture and painterFor decides by the end of
    // the path.
    Painter painter;
};

// Which painter draws which request. Exact names first, then prefixes (character sheets, pictures).
constexpr Route kRoutes[] = {
    {"buttons.png", true, paintButtons},
    {"bonus.png", true, paintBonus},
    {"bonusburst.png", true, paintBonusBurst},
    {"icon.png", true, paintIcon},
    {"bgtutorial.png", true, paintPanelBackground},
    {"confirm.png", true, paintConfirm},
    {"results_good.png", true, paintResultPage},
    {"results_star.png", true, paintResultStar},
    {"results_bad.png", true, paintResultPage},
    {"bottles.png", true, paintCharacterSheet},
    {"opponent00.png", true, paintCharacterSheet},
    {"opponent01.png", true, paintCharacterSheet},
    {"pass/passlevel.png", true, paintPassLevel},
    {"pass/target.png", true, paintTarget},
    {"pass/pass00.png", true, paintTutorialPage},
    {"pass/pass01.png", true, paintTutorialPage},
    {"bounce/bouncelevel.png", true, paintBounceLevel},
    {"bounce/bounce00.png", true, paintTutorialPage},
    {"bounce/bounce01.png", true, paintTutorialPage},
    {"dribbling/dribblinglevel.png", true, paintDribblingLevel},
    {"dribbling/dribbling_field_bg.jpg", true, paintDribblingField},
    {"dribbling/dribbling00.png", true, paintTutorialPage},
    {"dribbling/dribbling01.png", true, paintTutorialPage},
    {"dribbling/opponent00.png", true, paintCharacterSheet},
    {"penalty/penaltybg.png", true, paintPenaltyLevel},
    {"penalty/fieldbg.jpg", true, paintPenaltyField},
    {"penalty/gk.png", true, paintCharacterSheet},
    {"penalty/penalty00.png", true, paintTutorialPage},
    {"penalty/penalty01.png", true, paintTutorialPage},
    {"pressconference/bgpress.jpg", true, paintPressRoom},
    {"pressconference/flash.png", true, paintFlash},
    {"pressconference/pressconference_blu.png", true, paintPressAvatars},
    {"pressconference/pressconference_bianco.png", true, paintPressAvatars},
    {"match/sfondo.jpg", true, paintStadium},
    {"match/mister.png", true, paintCoach},
    {"match/striscione.png", true, paintBanner},
    {"match/player.png", true, paintMatchPlayers},
    {"mainmenu/t_shirt_selection.png", true, paintShirtChoices},
    {"mainmenu/player_selection.png", true, paintPlayerCards},
    {"score/bgscore.jpg", true, paintScoreBackground},
    {"scorefinal/bgscore.jpg", true, paintScoreBackground},
    {"credits/bgcredits.jpg", true, paintCreditsBackground},
    {"credits/credits.png", true, paintCredits},
    {"credits/mask_top.png", true, paintCreditsMask},
    {"credits/mask_bottom.png", true, paintCreditsMask},
    // The tutorial pages that show the player, one per player (avatar + 4 x shirt): "pass/pass00_05.png".
    {"pass/pass00_", false, paintTutorialPage},
    {"bounce/bounce00_", false, paintTutorialPage},
    {"bounce/bounce01_", false, paintTutorialPage},
    {"dribbling/dribbling00_", false, paintTutorialPage},
    {"dribbling/dribbling01_", false, paintTutorialPage},
    {"penalty/penalty00_", false, paintTutorialPage},
    {"pass/player", false, paintCharacterSheet},
    {"bounce/player", false, paintCharacterSheet},
    {"dribbling/player", false, paintCharacterSheet},
    {"mainmenu/", false, paintMenuPage},
    {"particles/", false, paintParticle},
    {"score/", false, paintScorePicture},
    {"scorefinal/", false, nullptr},
};

// The size test comes first because a tail longer than s would make the unsigned subtraction wrap,
// and substr throws when its start lies past the end.
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

Painter painterFor(std::string_view path) {
    for (const Route& route : kRoutes) {
        // rfind with start position 0 can match only at the beginning, so this is a starts-with
        // test that does not scan the rest of the path.
        bool match = route.exact ? path == route.prefix : path.rfind(route.prefix, 0) == 0;
        if (!match) continue;
        if (route.painter) return route.painter;
        // The final score folders hold one avatar sheet and one title ribbon per tier.
        return endsWith(path, "/avatar.png") ? paintFinalAvatars : paintFinalText;
    }
    return paintPlaceholder;
}

// Finds the region by name and returns its rectangle by value. A missing name does not stop the
// painter: it is reported on stderr and answered with a rectangle of zero size at the origin.
PixelRect regionRect(const ManifestFile& file, std::string_view name) {
    const tools::ManifestRegion* region = file.region(name);
    if (!region) {
        // An edited manifest without this region: that piece is left out, the rest is still drawn.
        std::fprintf(stderr, "pralvio-artgen: %s has no region \"%.*s\"; that piece is left out\n", file.path.c_str(),
                     static_cast<int>(name.size()), name.data());
        return PixelRect{0, 0, 0, 0};
    }
    return region->rect;
}

void paintPlaceholder(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    // An image no painter knows yet still gets a readable, non-empty picture in every region.
    auto box = [&](const PixelRect& r, Rgb colour) {
        // The 2 px inset leaves a 4 px gap between touching boxes. A 100 x 50 region gets a corner
        // radius of 7.5 and a 1.5 px outline; the outline never goes below 1 px.
        roundedRect(cr, r.x + 2, r.y + 2, r.w - 4, r.h - 4, std::min(r.w, r.h) * 0.15);
        fillOutlined(cr, colour, std::max(1.0, std::min(r.w, r.h) * 0.03));
    };
    // Painted from back to front: the whole sheet, then the regions, then the grid cells, so a
    // cell inside a region stays visible.
    box(PixelRect{0, 0, file.width, file.height}, palette::grey);
    for (const tools::ManifestRegion& region : file.regions) box(region.rect, palette::gold);
    for (const tools::ManifestGrid& grid : file.grids)
        for (int i = 0; i < grid.count; ++i) box(grid.cell(i), palette::cyan);
    TextStyle style;
    // A 512 x 256 image gives 20.48 px text. The floor of 12 takes over once the shorter side is
    // under 150 px.
    style.size = std::max(12.0, std::min(file.width, file.height) * 0.08);
    style.outlineWidth = style.size * 0.08;
    drawTextFit(cr, file.path, file.width / 2.0, file.height / 2.0, file.width * 0.9, style);
}

}  // namespace pralvio::artgen
