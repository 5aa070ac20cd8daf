// pralvio-artgen: draws every image of the asset manifests into the pack folder, writes the alias
// table of all manifests and, on request, a contact sheet of the whole pack.

#include "Art.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace pralvio;
using namespace pralvio::artgen;

namespace {

constexpr int kJpegQuality = 90;
constexpr int kThumbSize = 220;  // contact sheet: each image fits in this square, pixels
constexpr int kThumbCellW = 250;
constexpr int kThumbCellH = 290;
constexpr int kContactColumns = 10;

// The icon theme folder and icon name belong together: parseArgs accepts both or neither, so
// testing iconTheme alone is enough later. An empty contactSheet means no sheet was asked for, and
// then no thumbnails are made.
struct Options {
    std::string outDir;
    std::vector<std::string> manifests;
    std::string contactSheet;
    std::string iconTheme, iconName;  // the launcher icons, when asked for
};

// One image to draw and what came of it. The file pointer refers to an entry of the manifest,
// which must outlive the job. The thumb is owned here until main destroys it, after the contact
// sheet is drawn. An empty error means success.
struct Job {
    const tools::ManifestFile* file = nullptr;
    cairo_surface_t* thumb = nullptr;
    std::string error;
    double seconds = 0;
};

void usage() {
    std::fprintf(stderr,
                 "usage: pralvio-artgen --out DIR --manifest FILE [--manifest FILE ...] [--contact-sheet FILE]\n"
                 "                      [--icons THEME-DIR --icon-name NAME]\n");
}

bool parseArgs(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, so an argument in last place is an error whatever it is.
        // Because of this check, the ++i in the branches below stays inside argv.
        if (i + 1 >= argc) return false;
        if (arg == "--out")
            options.outDir = argv[++i];
        else if (arg == "--manifest")
            options.manifests.push_back(argv[++i]);
        else if (arg == "--contact-sheet")
            options.contactSheet = argv[++i];
        else if (arg == "--icons")
            options.iconTheme = argv[++i];
        else if (arg == "--icon-name")
            options.iconName = argv[++i];
        else
            return false;
    }
    // Comparing the two empty() results is true when both icon options are given or both are
    // missing, and false when one stands alone.
    return !options.outDir.empty() && !options.manifests.empty() &&
           options.iconTheme.empty() == options.iconName.empty();
}

bool writeJpeg(cairo_surface_t* surface, const std::string& path, std::string& error) {
    // Cairo may still hold pending drawing; the flush brings it into the pixel memory that SDL
    // reads directly below.
    cairo_surface_flush(surface);
    // The SDL surface borrows Cairo's pixels without copying them, so the Cairo surface must stay
    // alive until SDL_FreeSurface, which leaves borrowed pixels alone. Both formats are 32-bit
    // native-endian ARGB, and the stride is passed on because Cairo decides the row length.
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface), 32, cairo_image_surface_get_stride(surface), SDL_PIXELFORMAT_ARGB8888);
    if (!sdl) {
        error = SDL_GetError();
        return false;
    }
    int rc = IMG_SaveJPG(sdl, path.c_str(), kJpegQuality);
    SDL_FreeSurface(sdl);
    if (rc != 0) {
        error = std::string("IMG_SaveJPG: ") + SDL_GetError();
        return false;
    }
    return true;
}

cairo_surface_t* makeThumb(cairo_surface_t* image, int w, int h) {
    // The smaller ratio makes the longer side exactly fill the square: 1024 x 512 gives 220 /
    // 1024, so the thumbnail is 220 x 110. Images smaller than the square are enlarged by the same
    // rule.
    double scale = std::min(static_cast<double>(kThumbSize) / w, static_cast<double>(kThumbSize) / h);
    // Truncation could bring a very thin image to zero pixels: 2000 x 4 scales to a height of
    // 0.44, which becomes 1 here.
    int tw = std::max(1, static_cast<int>(w * scale));
    int th = std::max(1, static_cast<int>(h * scale));
    cairo_surface_t* thumb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
    cairo_t* cr = cairo_create(thumb);
    // The scale has to be set before the source, since Cairo fixes a source's placement by the
    // transformation in force when it is set.
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return thumb;
}

// Runs on a worker thread. It writes to its own job and nothing else in the list, while options
// and context are shared between the workers and passed as const.
void runJob(Job& job, const Options& options, const ArtContext& context, bool wantThumb) {
    auto start = std::chrono::steady_clock::now();
    const tools::ManifestFile& file = *job.file;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, file.width, file.height);
    cairo_t* cr = cairo_create(surface);
    if (file.isJpeg()) {
        // JPEG has no alpha: start from the ink colour so nothing undefined shows through.
        setColour(cr, palette::ink);
        cairo_paint(cr);
    }
    // The painter is chosen by the manifest path, while the output location further down comes
    // from the pack path.
    painterFor(file.path)(cr, file, context);
    // A Cairo context keeps its first error and ignores later drawing, so one check after the
    // painter covers all its calls. It must come before the context is destroyed.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        job.error = std::string("cairo: ") + cairo_status_to_string(cairo_status(cr));
    cairo_destroy(cr);

    fs::path target = fs::path(options.outDir) / file.pack;
    std::error_code ec;
    // The pack path may contain subfolders. A folder that already exists is no error, and one that
    // cannot be created shows up as a failed write below.
    fs::create_directories(target.parent_path(), ec);
    if (job.error.empty()) {
        if (file.isJpeg()) {
            // The return value is not needed here, because writeJpeg puts its failure text
            // straight into job.error.
            writeJpeg(surface, target.string(), job.error);
        } else if (cairo_surface_write_to_png(surface, target.c_str()) != CAIRO_STATUS_SUCCESS) {
            job.error = "cannot write " + target.string();
        }
    }
    if (wantThumb) job.thumb = makeThumb(surface, file.width, file.height);
    cairo_surface_destroy(surface);
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool writeAliases(const tools::AssetManifest& manifest, const std::string& outDir) {
    std::ofstream out(fs::path(outDir) / "aliases.txt", std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto& [path, pack] : manifest.aliases()) out << path << " = " << pack << "\n";
    return static_cast<bool>(out);
}

bool writeContactSheet(const std::vector<Job>& jobs, const std::string& path) {
    // Division rounded up: 23 images give (23 + 9) / 10 = 3 rows. With no images this is 0, and
    // the sheet below still gets the height of one row.
    int rows = (static_cast<int>(jobs.size()) + kContactColumns - 1) / kContactColumns;
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kContactColumns * kThumbCellW, std::max(1, rows) * kThumbCellH);
    cairo_t* cr = cairo_create(sheet);
    setColour(cr, hex(0x2b3040));
    cairo_paint(cr);
    // Sheets are listed by name so the page reads like the manifest.
    std::vector<const Job*> sorted;
    for (const Job& job : jobs) sorted.push_back(&job);
    // Pointers are sorted instead of the jobs, so the caller's list keeps its order.
    std::sort(sorted.begin(), sorted.end(), [](const Job* a, const Job* b) { return a->file->path < b->file->path; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const Job& job = *sorted[i];
        // Cells fill from left to right, then down: image 23 lands in column 3 of row 2, at x =
        // 750 and y = 580.
        double x = static_cast<double>(i % kContactColumns) * kThumbCellW;
        double y = static_cast<double>(i / kContactColumns) * kThumbCellH;
        // A checkerboard behind each picture shows where it is transparent.
        for (int cy = 0; cy < kThumbSize; cy += 20)
            for (int cx = 0; cx < kThumbSize; cx += 20) {
                setColour(cr, ((cx + cy) / 20) % 2 ? hex(0x4a5064) : hex(0x3a4052));
                cairo_rectangle(cr, x + 15 + cx, y + 10 + cy, 20, 20);
                cairo_fill(cr);
            }
        if (job.thumb) {
            int tw = cairo_image_surface_get_width(job.thumb);
            int th = cairo_image_surface_get_height(job.thumb);
            // The thumbnail is centred in the square, whose own margin is 15 pixels at the sides
            // and 10 at the top. One of 220 x 110 is moved down by a further 55.
            cairo_set_source_surface(cr, job.thumb, x + 15 + (kThumbSize - tw) / 2.0, y + 10 + (kThumbSize - th) / 2.0);
            cairo_paint(cr);
        }
        TextStyle style;
        style.font = Font::Body;
        style.size = 17;
        style.fill = palette::white;
        drawTextFit(cr, job.file->path, x + kThumbCellW / 2.0, y + kThumbSize + 28, kThumbCellW - 10, style);
        style.size = 14;
        style.fill = palette::grey;
        std::string size = std::to_string(job.file->width) + " x " + std::to_string(job.file->height);
        drawTextFit(cr, size, x + kThumbCellW / 2.0, y + kThumbSize + 50, kThumbCellW - 10, style);
    }
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArgs(argc, argv, options)) {
        usage();
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    // Jobs and the art context keep pointers to this manifest and its entries, so it must stay
    // alive and unchanged once the job list is built.
    tools::AssetManifest manifest;
    for (const std::string& path : options.manifests) {
        std::string error;
        if (!manifest.load(path, &error)) {
            std::fprintf(stderr, "pralvio-artgen: %s\n", error.c_str());
            return 1;
        }
    }
    std::string fontError;
    if (!loadFonts(fontError)) {
        std::fprintf(stderr, "pralvio-artgen: %s\n", fontError.c_str());
        return 1;
    }
    // libjpeg is loaded once here, before the threads write their pictures.
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    if (ec) {
        std::fprintf(stderr, "pralvio-artgen: cannot create %s: %s\n", options.outDir.c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<Job> jobs;
    for (const tools::ManifestFile& file : manifest.files())
        if (file.kind == tools::AssetKind::Image) jobs.push_back(Job{&file, nullptr, {}, 0});
    // Biggest images first so the threads finish together.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        // Widening to long before multiplying keeps the pixel count from overflowing int where
        // long is the larger type.
        return static_cast<long>(a.file->width) * a.file->height > static_cast<long>(b.file->width) * b.file->height;
    });

    ArtContext context{&manifest};
    bool wantThumbs = !options.contactSheet.empty();
    std::atomic<std::size_t> next{0};
    // hardware_concurrency may return 0 when the count is unknown, which becomes one thread; a
    // 16-thread machine is held to 8.
    unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to a single worker, so no lock is needed on
            // the list. A worker stops when its index reaches the list's size.
            for (std::size_t i = next++; i < jobs.size(); i = next++) runJob(jobs[i], options, context, wantThumbs);
        });
    // Joining comes before anything below reads errors, thumbnails or times, since the workers
    // write them without locking.
    for (std::thread& t : pool) t.join();

    // A failed image does not stop the rest: failures are counted and reported here in one thread,
    // and turn the exit code to 1 at the end.
    int failures = 0;
    for (const Job& job : jobs)
        if (!job.error.empty()) {
            std::fprintf(stderr, "pralvio-artgen: %s: %s\n", job.file->path.c_str(), job.error.c_str());
            ++failures;
        }
    if (!writeAliases(manifest, options.outDir)) {
        std::fprintf(stderr, "pralvio-artgen: cannot write %s/aliases.txt\n", options.outDir.c_str());
        ++failures;
    }
    if (wantThumbs && !writeContactSheet(jobs, options.contactSheet)) {
        std::fprintf(stderr, "pralvio-artgen: cannot write %s\n", options.contactSheet.c_str());
        ++failures;
    }
    for (Job& job : jobs)
        if (job.thumb) cairo_surface_destroy(job.thumb);
    if (!options.iconTheme.empty()) {
        std::string iconError;
        if (!writeDesktopIcons(context, options.iconTheme, options.iconName, iconError)) {
            std::fprintf(stderr, "pralvio-artgen: icons: %s\n", iconError.c_str());
            ++failures;
        }
    }

    IMG_Quit();
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reordering by time puts the slowest job in front for the summary line. The time covers
    // painting, saving and the thumbnail.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.seconds > b.seconds; });
    std::printf("pralvio-artgen: %zu images in %.2f s on %u threads", jobs.size(), total, threads);
    if (!jobs.empty()) std::printf(" (slowest %s, %.2f s)", jobs.front().file->path.c_str(), jobs.front().seconds);
    std::printf("\n");
    return failures == 0 ? 0 : 1;
}
