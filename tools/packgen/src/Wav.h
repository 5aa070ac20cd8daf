#pragma once

#include "Dsp.h"

#include <string>

namespace pralvio::packgen {

// Reads and writes canonical 16-bit PCM RIFF/WAVE files, the only sound format of our pack.
// Reading is strict: it is how the self-check proves that what we wrote is what a player will load.

// What readWav found in a file: its format fields and its samples.
struct WavInfo {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    Audio audio;  // decoded samples, -1..1
};

// Writes audio as 16-bit PCM at kSampleRate; false (with error set) when the file cannot be written.
bool writeWav(const std::string& file, const Audio& audio, std::string& error);

// Reads a 16-bit PCM WAV; false (with error saying what is wrong) for a missing, truncated or other-format file.
bool readWav(const std::string& file, WavInfo& info, std::string& error);

}  // namespace pralvio::packgen
