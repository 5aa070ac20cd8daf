// Image loading through the engine's own loader: the header check, then SDL_image's decoder.
// Any bytes are refused or decoded, never to a picture above the side limit.

#include "assets/FileCheck.h"
#include "render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)ready;
    SDL_Surface* s = eng::loadImage("fuzz", data, size);
    if (s) {
        if (s->w > eng::filecheck::maxImageSidePx || s->h > eng::filecheck::maxImageSidePx) std::abort();
        SDL_FreeSurface(s);
    }
    return 0;
}
