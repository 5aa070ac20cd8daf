#pragma once
// A stretched copy the software renderer makes band by band, a few rows a frame, ahead of the
// frame that first shows it (a page about to slide in, the next screen while the fade to it
// runs), so no single frame stretches a whole large picture. Each band is stretched as SDL
// stretches the whole picture, so the finished copy is the one it would have made at once.

#include "render/LinearStretch.h"
#include "render/PrefaultedBlock.h"
#include "render/Renderer.h"
#include "render/SdlMemory.h"

#include <memory>
#include <optional>

struct SDL_Texture;

namespace eng {

struct Renderer::CopyJob {
    ScaledKey key;
    Texture* source = nullptr;    // not owned: a job goes with its texture (dropScaledCopiesOf)
    SDL_Texture* made = nullptr;  // the copy being filled, owned until it joins the cache
    PixelBlock pixels;            // or its pixels, for a copy the renderer blends itself
    PrefaultedBlock memory;       // its pixels' memory, touched over frames before it is created
    bool prefaulting = false;     // whether the copy waits for memory touched ahead
    LinearStretch stretch;
    int nextRow = 0;                  // first row of the copy not made yet
    std::optional<RunSorter> sorter;  // a copy with alpha is sorted into runs band by band

    CopyJob(const ScaledKey& k, Texture* tex) : key(k), source(tex), stretch(k.srcW, k.srcH, k.dstW, k.dstH) {}
};

}  // namespace eng
