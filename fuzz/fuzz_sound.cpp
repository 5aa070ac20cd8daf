// Sound loading as the engine does it: the header check first, and only what passes goes to
// SDL_mixer's effect and music loaders (the music loader divides by a WAV's channel count).

#include "assets/FileCheck.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_AUDIO);
        return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    }();
    if (!ready) std::abort();
    const auto info = eng::filecheck::inspectSound(data, size, size);
    if (info.verdict == eng::filecheck::Verdict::Refused) return 0;
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, int(size)), 1)) Mix_FreeChunk(chunk);
    // SDL_mixer does not free the source of music it fails to open (72 bytes each time; the
    // engine tries a file once a session): the harness keeps the source and frees it itself.
    SDL_RWops* source = SDL_RWFromConstMem(data, int(size));
    if (Mix_Music* music = Mix_LoadMUS_RW(source, 0)) Mix_FreeMusic(music);
    SDL_RWclose(source);
    return 0;
}
