#pragma once

#include "PackManifest.h"

#include <string>
#include <vector>

namespace pralvio::packgen {

// Builds the sound, font and particle part of the asset pack from the manifest entries (image entries are
// the art generator's and are skipped). Returns 0 on success, 1 after printing what went wrong.
int generatePack(const std::string& outDir, const std::vector<PackEntry>& entries);

// Validates what generatePack wrote: WAV headers, lengths, levels, silent edges of one-shots and the seams
// of loops, the loudness window of the effects and the level at music seams; fonts; particle files. Prints a
// report (into reportFile when one is given, then only failures on the console) and returns 0 when
// everything passes, 1 otherwise.
int checkPack(const std::string& dir, const std::vector<PackEntry>& entries, const std::string& reportFile = {});

// The pack stem of a sound entry ("sounds/whistle.wav" -> "whistle"), empty unless it is a .wav under sounds/.
std::string soundStem(const std::string& pack);

}  // namespace pralvio::packgen
