// The machine's side of a desktop share: the frame on show encoded as a PNG, the folder cards
// go to, the browser and the file's writes. GLib starts programs from an argument vector, without a shell, and
// reaps them itself.

#include "director/Director.h"
#include "platform/SocialPlugin.h"
#include "platform/UserFolders.h"
#include "render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <glib.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace eng {

namespace {

// Draws the running scene into a texture of the frame's size and encodes its pixels as PNG in
// memory, so the file is only touched once the whole picture exists.
std::vector<uint8_t> drawFramePng() {
    if (!Director::hasInstance()) return {};
    Director* d = Director::getInstance();
    Renderer* renderer = d->getRenderer();
    SDL_Renderer* sdl = renderer ? renderer->sdl() : nullptr;
    if (!sdl) return {};
    const int w = int(d->getFrameSize().width), h = int(d->getFrameSize().height);
    SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = target && pixels;
    if (ok) {
        SDL_Texture* previous = SDL_GetRenderTarget(sdl);
        ok = SDL_SetRenderTarget(sdl, target) == 0;
        if (ok) {
            d->drawScene();
            ok = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels, pixels->pitch) == 0;
        }
        SDL_SetRenderTarget(sdl, previous);
    }
    std::vector<uint8_t> png;
    if (ok) {
        // Room for the picture stored without any compression at all: a filter byte a row,
        // zlib's few bytes a block and the PNG chunks.
        const size_t raw = size_t(h) * (1 + size_t(w) * 4);
        png.resize(raw + raw / 1000 + 65536);
        SDL_RWops* rw = SDL_RWFromMem(png.data(), int(png.size()));
        ok = rw && IMG_SavePNG_RW(pixels, rw, 0) == 0;
        const Sint64 size = rw ? SDL_RWtell(rw) : -1;
        if (rw) SDL_RWclose(rw);
        if (ok && size > 0)
            png.resize(size_t(size));
        else
            png.clear();
    }
    if (pixels) SDL_FreeSurface(pixels);
    if (target) SDL_DestroyTexture(target);
    return png;
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string userCardFolder() {
    const std::string pictures = userPicturesFolder();
    return pictures.empty() ? userDataFolder("pralvio") : pictures;
}

#if defined(__EMSCRIPTEN__)
// In a page the browser is already there: the link opens in a tab of its own, when the
// browser lets the page open one.
EM_JS(int, openTab, (const char* url), { return window.open(UTF8ToString(url), "_blank") ? 1 : 0; });

bool openInBrowser(const std::string& url) {
    return openTab(url.c_str()) != 0;
}
#else
bool openInBrowser(const std::string& url) {
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
    GError* error = nullptr;
    const gboolean started =
        g_spawn_async(nullptr, argv, nullptr,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return started;
}
#endif

}  // namespace

DesktopShareTools DesktopShareTools::system() {
    return {drawFramePng, userCardFolder, openInBrowser, writeAll};
}

}  // namespace eng
