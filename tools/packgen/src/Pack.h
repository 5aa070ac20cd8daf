#pragma once

#include "PackManifest.h"

#include <string>
#include <vector>

namespace pralvio::packgen {

// Builds the sound, font and particle part of the asset pack from the manifest entries (image entries are
// the art generator's and are skipped). Returns 0 on success, 1 after printing what went wrong.
int generatePack(const std::string& outDir, const std::vector<PackEntry>& entries);

// Where the check's findings go besides the console.
struct CheckOptions {
    std::string reportFile;  // the whole report; the console then gets only failures and the summary
    std::string docFile;     // a document holding the loudness tables between markers: they must match
    bool writeDoc = false;   // write the tables into docFile instead of failing when they differ
};

// Validates what generatePack wrote: WAV headers, lengths, levels, silent edges of one-shots and the seams
// of loops, the loudness window of the effects, the hits that must carry on a phone, the music behind the
// speaker and the level at music seams; fonts; particle files. Prints a report and returns 0 when
// everything passes (and a document given holds the loudness tables as measured), 1 otherwise.
int checkPack(const std::string& dir, const std::vector<PackEntry>& entries, const CheckOptions& options = {});

// The pack stem of a sound entry ("sounds/whistle.wav" -> "whistle"), empty unless it is a .wav under sounds/.
std::string soundStem(const std::string& pack);

}  // namespace pralvio::packgen
