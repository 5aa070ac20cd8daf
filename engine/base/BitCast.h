#pragma once
// The bit pattern of a value read as another type of the same size (a float's as uint32_t),
// what std::bit_cast does, for the standard libraries that lack it (the browser build's).

#include <cstring>
#include <type_traits>

namespace eng {

/// from's bytes as a To.
template <class To, class From>
To bitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From), "bitCast needs types of one size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>, "bitCast copies bytes");
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace eng
