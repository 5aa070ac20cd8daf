#pragma once
// Draws into a target texture until it goes out of scope, then puts back the frame's target,
// viewport and clip rectangle: the renderer's copies are made through it.

#include <SDL.h>

namespace eng {

class TargetSwitch {
public:
    TargetSwitch(SDL_Renderer* sdl, SDL_Texture* target) : sdl_(sdl), previous_(SDL_GetRenderTarget(sdl)) {
        SDL_RenderGetViewport(sdl_, &viewport_);
        clipped_ = SDL_RenderIsClipEnabled(sdl_);
        SDL_RenderGetClipRect(sdl_, &clip_);
        SDL_SetRenderTarget(sdl_, target);
    }
    ~TargetSwitch() {
        // A change of target drops the frame's viewport and clip rectangle (the bars of the
        // picture): they are put back with the frame's target.
        SDL_SetRenderTarget(sdl_, previous_);
        SDL_RenderSetViewport(sdl_, &viewport_);
        SDL_RenderSetClipRect(sdl_, clipped_ ? &clip_ : nullptr);
    }
    TargetSwitch(const TargetSwitch&) = delete;
    TargetSwitch& operator=(const TargetSwitch&) = delete;

private:
    SDL_Renderer* sdl_;
    SDL_Texture* previous_;
    SDL_Rect viewport_{}, clip_{};
    SDL_bool clipped_ = SDL_FALSE;
};

}  // namespace eng
