// pralvio-packgen: synthesises the game's sounds and music, copies its fonts and writes its particle files
// into the asset pack, or checks a pack it wrote.
//
//   pralvio-packgen --out DIR --manifest FILE [--manifest FILE ...]
//   pralvio-packgen --check DIR --manifest FILE [--manifest FILE ...] [--report FILE]
//                   [--doc FILE | --write-doc FILE]
//
// --doc fails the check unless FILE holds the loudness tables as measured; --write-doc writes them there.

#include "Pack.h"
#include "PackManifest.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: pralvio-packgen --out DIR --manifest FILE [--manifest FILE ...]\n"
                 "       pralvio-packgen --check DIR --manifest FILE [--manifest FILE ...] [--report FILE]\n"
                 "                       [--doc FILE | --write-doc FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, checkDir;
    pralvio::packgen::CheckOptions check;
    std::vector<std::string> manifests;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--out")
            outDir = argv[++i];
        else if (arg == "--check")
            checkDir = argv[++i];
        else if (arg == "--manifest")
            manifests.emplace_back(argv[++i]);
        else if (arg == "--report")
            check.reportFile = argv[++i];
        else if (arg == "--doc" || arg == "--write-doc") {
            check.docFile = argv[++i];
            check.writeDoc = arg == "--write-doc";
        } else
            return usage();
    }
    if (manifests.empty() || outDir.empty() == checkDir.empty()) return usage();

    std::vector<pralvio::packgen::PackEntry> entries;
    for (const std::string& m : manifests) {
        std::string error;
        if (!pralvio::packgen::loadPackManifest(m, entries, error)) {
            std::fprintf(stderr, "pralvio-packgen: %s\n", error.c_str());
            return 1;
        }
    }
    return outDir.empty() ? pralvio::packgen::checkPack(checkDir, entries, check)
                          : pralvio::packgen::generatePack(outDir, entries);
}
