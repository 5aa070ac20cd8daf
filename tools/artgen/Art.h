#pragma once

#include "AssetManifest.h"
#include "Draw.h"

#include <string>
#include <string_view>

namespace pralvio::artgen {

using tools::ManifestFile;
using tools::PixelRect;

// What a painter may read besides its own file: every manifest entry (the credits list the fonts).
struct ArtContext {
    const tools::AssetManifest* manifest = nullptr;
};

// Draws one image of the pack onto a transparent cairo surface of the file's size.
using Painter = void (*)(cairo_t* cr, const ManifestFile& file, const ArtContext& context);

// The launcher icons: icon.png drawn at every hicolor size as themeDir/NxN/apps/name.png, and
// as themeDir/scalable/apps/name.svg; false with why in error.
bool writeDesktopIcons(const ArtContext& context, const std::string& themeDir, const std::string& name,
                       std::string& error);

// The painter for a requested path; a plain placeholder painter for paths no painter knows.
Painter painterFor(std::string_view path);

// The rectangle of a named region of `file`; an empty rectangle (and one log line) if the manifest lacks it.
PixelRect regionRect(const ManifestFile& file, std::string_view name);

// Clips to `rect`, moves the origin to its top-left corner and runs `draw`; restores afterwards.
template <typename Fn>
void inRect(cairo_t* cr, const PixelRect& rect, Fn&& draw) {
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
    cairo_clip(cr);
    cairo_translate(cr, rect.x, rect.y);
    draw();
    cairo_restore(cr);
}

// Painters, grouped by subject in their own files.
void paintCharacterSheet(cairo_t* cr, const ManifestFile& file, const ArtContext& context);  // Characters.cpp
void paintButtons(cairo_t* cr, const ManifestFile& file, const ArtContext& context);         // Ui.cpp
void paintBonus(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintPanelBackground(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintConfirm(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintResultPage(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintResultStar(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintTutorialPage(cairo_t* cr, const ManifestFile& file, const ArtContext& context);  // Pages.cpp
void paintTarget(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintParticle(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintShirtChoices(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintPlayerCards(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintPassLevel(cairo_t* cr, const ManifestFile& file, const ArtContext& context);  // Levels.cpp
void paintBounceLevel(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintBonusBurst(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintIcon(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintDribblingLevel(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintDribblingField(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintPenaltyLevel(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintPenaltyField(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintPressRoom(cairo_t* cr, const ManifestFile& file, const ArtContext& context);  // Backgrounds.cpp
void paintStadium(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintMenuPage(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintScoreBackground(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintCreditsBackground(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintCreditsMask(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintFlash(cairo_t* cr, const ManifestFile& file, const ArtContext& context);  // Story.cpp
void paintPressAvatars(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintCoach(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintBanner(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintMatchPlayers(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintScorePicture(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintFinalAvatars(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintFinalText(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintCredits(cairo_t* cr, const ManifestFile& file, const ArtContext& context);
void paintPlaceholder(cairo_t* cr, const ManifestFile& file, const ArtContext& context);  // Registry.cpp

}  // namespace pralvio::artgen
