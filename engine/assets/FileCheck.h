#pragma once
// Reads the headers of image and sound files before any decoder sees them: a file whose
// header is wrong, whose picture would be larger than any art of the game, or whose sound
// would make a decoder divide by zero is refused; a file that stops early is flagged so the
// loader can say so. Pure functions on bytes, so the fuzz targets reach them directly.

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng::filecheck {

/// No image of the game is larger than this on a side; a bigger one is refused undecoded.
constexpr int maxImageSidePx = 8192;
/// Sound files with more channels than this are refused.
constexpr int maxSoundChannels = 8;
constexpr int minSoundRateHz = 1000;
constexpr int maxSoundRateHz = 384000;
/// A WAV announcing more sound data than this is refused: SDL allocates what the header
/// announces before reading, and the game's longest music is a few megabytes.
constexpr size_t maxSoundDataBytes = size_t(64) * 1024 * 1024;
/// Sound files larger than this are refused unread.
constexpr size_t maxSoundFileBytes = maxSoundDataBytes + size_t(1024) * 1024;

enum class Verdict {
    Usable,     // the header is sound
    Truncated,  // usable, but the file ends before what its header announces
    Refused,    // never to be handed to a decoder
};

struct ImageInfo {
    Verdict verdict = Verdict::Refused;
    int widthPx = 0;
    int heightPx = 0;
    const char* format = "";  // "PNG" or "JPG": SDL_image's name of the decoder to use
    std::string problem;      // why it is refused or truncated; empty when usable
};

struct SoundInfo {
    Verdict verdict = Verdict::Refused;
    int channels = 0;
    int rateHz = 0;
    std::string problem;
};

/// Checks a whole PNG or JPEG file (signature, dimensions within maxImageSidePx, end marker).
ImageInfo inspectImage(const uint8_t* data, size_t size);
/// Checks a WAV (RIFF/WAVE, one format chunk with sane channels, rate, bits and block size,
/// one data chunk, every chunk inside the file) or Ogg sound file; data may be a prefix of a
/// file of fileSize bytes (chunks beyond the prefix are not seen).
SoundInfo inspectSound(const uint8_t* data, size_t size, size_t fileSize);
/// Reads the head of the file at path and inspects it (refused when it cannot be read).
SoundInfo inspectSoundFile(const std::string& path);

struct FontInfo {
    Verdict verdict = Verdict::Refused;
    std::string problem;
};

/// Checks a TrueType or OpenType file: its signature, and every table of its directory inside
/// the file (a font cut short still opens, and then draws nothing or garbage).
FontInfo inspectFont(const uint8_t* d, size_t n);
/// Reads the file at path and inspects it (refused when it cannot be read).
FontInfo inspectFontFile(const std::string& path);

}  // namespace eng::filecheck
