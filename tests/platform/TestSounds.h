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

/// The fields of a PCM WAV header a crafted file can lie about.
struct WavHeader {
    uint16_t format = 1;
    uint16_t channels = 2;
    uint32_t rateHz = 44100;
    uint16_t bits = 16;
    int blockAlign = -1;        // -1: channels * bits / 8
    int64_t declaredData = -1;  // bytes the data chunk announces; -1: those present
    uint32_t presentData = 64;  // bytes of data really in the file
    std::string trailer{};      // chunks after the data
};

/// A "fmt " chunk of 16 bytes (its block size channels * bits / 8).
inline std::string formatChunk(uint16_t format, uint16_t channels, uint32_t rateHz, uint16_t bits) {
    std::string out = "fmt ";
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const auto align = uint16_t(channels * bits / 8);
    u32(16);
    u16(format);
    u16(channels);
    u32(rateHz);
    u32(rateHz * align);
    u16(align);
    u16(bits);
    return out;
}

/// The bytes of a WAV file with header h (the samples are zero).
inline std::string wavBytes(const WavHeader& h) {
    std::string out;
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t declared = h.declaredData < 0 ? h.presentData : uint32_t(h.declaredData);
    const uint16_t align = h.blockAlign < 0 ? uint16_t(h.channels * h.bits / 8) : uint16_t(h.blockAlign);
    out += "RIFF";
    u32(36 + declared + uint32_t(h.trailer.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(h.format);
    u16(h.channels);
    u32(h.rateHz);
    u32(h.rateHz * align);
    u16(align);
    u16(h.bits);
    out += "data";
    u32(declared);
    out.append(h.presentData, '\0');
    return out + h.trailer;
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace testsound
