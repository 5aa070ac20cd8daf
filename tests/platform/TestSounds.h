#pragma once
// Sounds written by the tests themselves: 16-bit stereo WAV files at the mixer's own rate,
// so the mixer plays their samples unchanged and a test can count exactly what it rendered.

#include <cstdint>
#include <fstream>
#include <string>

namespace testsound {

/// Writes frames of constant left/right values (a flat signal: every rendered frame is non-silent).
inline bool writeFlatWav(const std::string& path, int frames, int16_t left, int16_t right, int rateHz = 44100) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = uint32_t(frames) * 4;
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(uint32_t(rateHz));
    u32(uint32_t(rateHz) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (int i = 0; i < frames; ++i) {
        u16(uint16_t(left));
        u16(uint16_t(right));
    }
    return bool(out);
}

} // namespace testsound
