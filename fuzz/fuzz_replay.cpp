// The replay reader: whatever the bytes, it reads a replay or refuses it saying which line
// is at fault, never both and never neither; what it reads holds its promises (frames in
// order, every input a command a replay may carry, the end after everything).

#include "automation/Replay.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto replay = eng::Replay::parse(text, why);
    if (!replay) {
        if (why.rfind("line ", 0) != 0 && why != "the file is empty") std::abort();
        return 0;
    }
    if (!why.empty()) std::abort();
    int64_t last = 0;
    for (const auto& in : replay->inputs) {
        if (in.frame < last || !eng::Replay::checkInput(in.command).empty()) std::abort();
        last = in.frame;
    }
    last = 0;
    for (const auto& c : replay->checkpoints) {
        if (c.frame < last || c.hashes.size() != eng::Checkpoint::hashNames().size()) std::abort();
        last = c.frame;
    }
    if ((!replay->inputs.empty() && replay->inputs.back().frame > replay->endFrame) || last > replay->endFrame)
        std::abort();
    return 0;
}
