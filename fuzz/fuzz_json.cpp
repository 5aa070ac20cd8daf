// The JSON reader and writer: whatever the bytes, parsing returns or refuses without harm;
// what it accepts it writes as UTF-8 JSON that reads back to a value writing the same text
// again (numbers are written to seven digits, so the first writing may round); any bytes
// held in a string are written as UTF-8 JSON.

#include "base/Json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (auto value = eng::Json::parse(text, &why)) {
        const std::string out = value->dump();
        if (!nlohmann::json::accept(out)) std::abort();
        auto back = eng::Json::parse(out);
        if (!back) std::abort();
        const std::string again = back->dump();
        auto third = eng::Json::parse(again);
        if (!third || third->dump() != again) std::abort();
    } else if (why.empty()) {
        std::abort();  // a refusal always says why
    }
    const std::string held = eng::Json(std::string(text)).dump();
    if (!nlohmann::json::accept(held)) std::abort();
    if (!nlohmann::json::accept(eng::Json(why).dump())) std::abort();
    return 0;
}
