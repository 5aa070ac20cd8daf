/*
 * Converts between per-channel float samples and the interleaved 16-bit samples of a WAV file.
 * Writing builds the whole file in memory behind a fixed 44-byte header; reading loads the whole
 * file and walks its chunks until it has decoded the samples. Numbers are put together and taken
 * apart byte by byte, so the host's byte order does not matter.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace pralvio::packgen {

namespace {

// Lowest byte first, as RIFF wants: 300 (0x12C) becomes 2C 01 00 00.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters and no terminator, so tag must have at least four; "fmt " needs
// its trailing space.
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// The bytes are widened before shifting: as a plain int, a top byte of 128 or more shifted by 24
// would run into the sign bit. The caller makes sure that four bytes are there.
std::uint32_t getU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t getU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

// Every channel must hold at least frames() samples, since the loop below indexes them all up to
// that count.
bool writeWav(const std::string& file, const Audio& audio, std::string& error) {
    const auto channels = static_cast<std::uint16_t>(audio.channels.size());
    const std::size_t frames = audio.frames();
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36. 100 mono frames give
    // 200 data bytes, a size of 236 and a file of 244 bytes.
    putU32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, channels);
    putU32(out, kSampleRate);
    putU32(out, kSampleRate * channels * 2u);
    putU16(out, static_cast<std::uint16_t>(channels * 2));
    putU16(out, 16);
    putTag(out, "data");
    putU32(out, dataBytes);
    for (std::size_t i = 0; i < frames; ++i) {
        for (const auto& ch : audio.channels) {
            // Without the clamp a sample of 1.2 would not fit 16 bits. 1.0 becomes 32767 and -1.0
            // becomes -32767.
            const float s = std::clamp(ch[i], -1.0f, 1.0f);
            const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
            putU16(out, static_cast<std::uint16_t>(v));
        }
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot open " + file + " for writing";
        return false;
    }
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

// info is filled in as chunks are read, so after a false return it may hold part of a file.
bool readWav(const std::string& file, WavInfo& info, std::string& error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = "missing";
        return false;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The length test comes first, so that the tag comparisons and the size read below stay inside
    // the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    if (getU32(bytes.data() + 4) != bytes.size() - 8) {
        error = "RIFF size " + std::to_string(getU32(bytes.data() + 4)) + " does not match the file length " +
                std::to_string(bytes.size());
        return false;
    }
    bool haveFmt = false;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + pos;
        const std::uint32_t size = getU32(chunk + 4);
        // The loop condition guarantees that the subtraction cannot go below zero, and comparing
        // this way avoids adding an untested size to pos.
        if (size > bytes.size() - pos - 8) {
            error = "chunk runs past the end of the file";
            return false;
        }
        const std::uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The 16 bytes required here cover every field read below, the last being the two at
            // offset 14.
            if (size < 16 || getU16(body) != 1) {
                error = "not PCM";
                return false;
            }
            info.channels = getU16(body + 2);
            info.sampleRate = static_cast<int>(getU32(body + 4));
            info.bitsPerSample = getU16(body + 14);
            if (info.bitsPerSample != 16 || info.channels < 1 || info.channels > 2) {
                error = "expected 16-bit mono or stereo, found " + std::to_string(info.bitsPerSample) + "-bit with " +
                        std::to_string(info.channels) + " channels";
                return false;
            }
            if (getU16(body + 12) != info.channels * 2 ||
                getU32(body + 8) != static_cast<std::uint32_t>(info.sampleRate) * info.channels * 2) {
                error = "inconsistent block align or byte rate";
                return false;
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The channel count must be known before frames can be cut; the fmt branch has limited
            // it to 1 or 2, so frameBytes is never zero.
            if (!haveFmt) {
                error = "data chunk before fmt chunk";
                return false;
            }
            const std::size_t frameBytes = static_cast<std::size_t>(info.channels) * 2;
            if (size % frameBytes != 0) {
                error = "data length is not a whole number of frames";
                return false;
            }
            const std::size_t frames = size / frameBytes;
            info.audio = Audio::silent(info.channels, frames);
            for (std::size_t i = 0; i < frames; ++i)
                for (int c = 0; c < info.channels; ++c) {
                    // Going through int16_t brings the sign back: FF FF reads as -1, not 65535.
                    const auto raw =
                        static_cast<std::int16_t>(getU16(body + i * frameBytes + static_cast<std::size_t>(c) * 2));
                    // Dividing by 32768 keeps -32768 at exactly -1. As writeWav multiplies by
                    // 32767, a written 1.0 comes back as about 0.99997.
                    info.audio.channels[static_cast<std::size_t>(c)][i] = static_cast<float>(raw) / 32768.0f;
                }
            return true;
        }
        // Chunks of odd length are followed by a pad byte their size does not count: a size of 5
        // moves on by 14, a size of 4 by 12. Unknown chunks are skipped this way too.
        pos += 8 + size + (size & 1u);
    }
    error = haveFmt ? "no data chunk" : "no fmt chunk";
    return false;
}

}  // namespace pralvio::packgen
