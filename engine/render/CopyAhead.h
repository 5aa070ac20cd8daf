#pragma once
// A stretched copy the software renderer makes band by band, a few rows a frame, ahead of the
// frame that first shows it (a page about to slide in, the next screen while the fade to it
// runs), so no single frame stretches a whole large picture. Each band is stretched as SDL
// stretches the whole picture, so the finished copy is the one it would have made at once.

#include "render/LinearStretch.h"
#include "render/Renderer.h"

#include <vector>

struct SDL_Texture;

namespace eng {

struct Renderer::CopyJob {
    ScaledKey key;
    Texture* source = nullptr;    // not owned: a job goes with its texture (dropScaledCopiesOf)
    SDL_Texture* made = nullptr;  // the copy being filled, owned until it joins the cache
    SDL_Texture* rows = nullptr;  // a band of source rows read back through it, owned
    int rowsHigh = 0;             // rows the band texture holds
    LinearStretch stretch;
    int nextRow = 0;               // first row of the copy not made yet
    std::vector<uint32_t> band;    // source rows, then the band of the copy
    std::vector<uint32_t> pixels;  // the whole copy, kept to sort it when it has alpha
    bool sortLeft = false;         // every band made, the sort into runs still to do

    CopyJob(const ScaledKey& k, Texture* tex) : key(k), source(tex), stretch(k.srcW, k.srcH, k.dstW, k.dstH) {}
};

}  // namespace eng
