// Font files as the labels use them: opened by SDL_ttf at a label's size and a line of the
// game's text rendered, wrapped, in it.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = TTF_Init() == 0;
    if (!ready) return 0;
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(data, int(size)), 1, 24);
    if (!font) return 0;
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, "Passa la bolla! Città 0123", {255, 255, 255, 255}, 200);
    if (s) SDL_FreeSurface(s);
    TTF_CloseFont(font);
    return 0;
}
