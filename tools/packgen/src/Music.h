#pragma once

#include "Dsp.h"

namespace pralvio::packgen {

// The two background loops, stereo, written so that their last beat runs into their first.

// Menu loop: 120 beats per minute, twelve bars of C G Am F.
constexpr std::size_t kMenuBeatFrames = 22050;
constexpr std::size_t kMenuLoopFrames = std::size_t{12} * 4 * kMenuBeatFrames;  // 24 s
// Game loop: 140 beats per minute, sixteen bars of Em C G D.
constexpr std::size_t kGameBeatFrames = 18900;
constexpr std::size_t kGameLoopFrames = std::size_t{16} * 4 * kGameBeatFrames;  // 27.4 s

Audio makeMenuMusic(std::size_t frames);
Audio makeGameMusic(std::size_t frames);

}  // namespace pralvio::packgen
