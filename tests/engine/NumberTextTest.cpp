// eng::shortestNumberText gives the characters std::to_chars gives (the replay files of the
// browser build are written by it, those of the other builds by to_chars): a table of the
// forms' edges, every power of two, and a seeded sample of floats and doubles.

#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string toChars(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void expectSame(double v) {
    EXPECT_EQ(eng::shortestNumberText(v), toChars(v)) << "bits " << std::hexfloat << v;
}

TEST(NumberText, TheFormsEdgesAreWrittenAsToCharsWritesThem) {
    constexpr double kMax = std::numeric_limits<double>::max(), kInf = std::numeric_limits<double>::infinity();
    // Fixed, scientific, and where one turns into the other; the smallest and largest doubles.
    const double fixed[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.001, 0.0001, 123.456, 288.5450134277344, 1000.5};
    const double wide[] = {1e-5, 1e5, 1e15, 1e16, 1e21, 1e22, 1e23, 123456789012345678.0, 9.999999999999999e22};
    const double edges[] = {5e-324, 2.2250738585072014e-308, kMax, -kMax, kInf, -kInf, 1.0 / 3.0, 16.666666666666668};
    for (double v : fixed) expectSame(v);
    for (double v : wide) expectSame(v);
    for (double v : edges) expectSame(v);
    EXPECT_EQ(eng::shortestNumberText(std::nan("")), "nan");
}

TEST(NumberText, EveryPowerOfTwoIsWrittenAsToCharsWritesIt) {
    // A power of two has a step below it half the one above: the nearest digits may not read back.
    for (int e = -1074; e <= 1023; ++e) {
        expectSame(std::ldexp(1.0, e));
        expectSame(-std::ldexp(1.0, e));
    }
}

TEST(NumberText, ASampleOfFloatsAndDoublesIsWrittenAsToCharsWritesIt) {
    srand48(30);
    for (int i = 0; i < 20000; ++i) {
        // Touch coordinates are floats widened to doubles; other numbers are any doubles.
        const float f = float(drand48() * 2000.0 - 500.0);
        expectSame(double(f));
        uint64_t bits = (uint64_t(lrand48()) << 33) ^ (uint64_t(lrand48()) << 2) ^ uint64_t(lrand48());
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) expectSame(d);
    }
}

}  // namespace
