// The game's icon for a desktop's launcher: the pack's ball (icon.png) drawn again at each
// size of the hicolor theme, so that small sizes are drawn sharp rather than shrunk, and once
// as SVG for the theme's scalable folder.

#include "Art.h"

#include <cairo-svg.h>

#include <array>
#include <filesystem>

namespace pralvio::artgen {

namespace fs = std::filesystem;

namespace {
// The sizes a launcher asks the hicolor theme for, pixels.
constexpr std::array<int, 8> kIconSizesPx{16, 24, 32, 48, 64, 128, 256, 512};
constexpr const char* kIconFile = "icon.png";

bool paintScaled(cairo_surface_t* surface, const ManifestFile& file, const ArtContext& context, double scale,
                 std::string& error) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    painterFor(file.path)(cr, file, context);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) error = std::string("cairo: ") + cairo_status_to_string(status);
    return status == CAIRO_STATUS_SUCCESS;
}
}  // namespace

bool writeDesktopIcons(const ArtContext& context, const std::string& themeDir, const std::string& name,
                       std::string& error) {
    const ManifestFile* icon = nullptr;
    for (const ManifestFile& f : context.manifest->files())
        if (f.path == kIconFile) icon = &f;
    if (!icon || icon->width <= 0) {
        error = std::string("the manifest has no ") + kIconFile;
        return false;
    }
    std::error_code ec;
    for (int size : kIconSizesPx) {
        const fs::path folder = fs::path(themeDir) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(folder, ec);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        bool ok = paintScaled(surface, *icon, context, double(size) / icon->width, error);
        const fs::path png = folder / (name + ".png");
        if (ok && cairo_surface_write_to_png(surface, png.c_str()) != CAIRO_STATUS_SUCCESS) {
            error = "cannot write " + png.string();
            ok = false;
        }
        cairo_surface_destroy(surface);
        if (!ok) return false;
    }
    const fs::path folder = fs::path(themeDir) / "scalable" / "apps";
    fs::create_directories(folder, ec);
    const fs::path svg = folder / (name + ".svg");
    cairo_surface_t* surface = cairo_svg_surface_create(svg.c_str(), icon->width, icon->height);
    bool ok = paintScaled(surface, *icon, context, 1.0, error);
    cairo_surface_finish(surface);
    if (ok && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + svg.string();
        ok = false;
    }
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace pralvio::artgen
