// eng::pmath: the processor-independent sin, cos, atan2 and exp stay within a few units in
// the last place of the C library's results over the ranges the game uses, and keep the C
// library's answers for zeros, infinities and NaN.

#include "base/PortableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Distance in units in the last place between two finite doubles.
int64_t ulps(double a, double b) {
    // Needed for the two zeros, which are equal though their bits differ.
    if (a == b) return 0;
    int64_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    // As integers, the bits of negative doubles grow away from zero. Subtracting from the minimum
    // turns them round so that integer order follows numeric order: -0.0 maps to 0 and the
    // smallest negative double to -1, one step below.
    if (ia < 0) ia = std::numeric_limits<int64_t>::min() - ia;
    if (ib < 0) ib = std::numeric_limits<int64_t>::min() - ib;
    return ia > ib ? ia - ib : ib - ia;
}

// Near a zero of sin or cos the result is tiny and ulps say little: compare absolutely there.
void expectClose(double got, double want, int64_t maxUlps, const char* what, double arg) {
    // Doubles near 1e-12 lie about 2e-28 apart, so an error of just 1e-16 there would count as
    // some 5e11 ulps.
    if (std::fabs(want) < 1e-12)
        EXPECT_NEAR(got, want, 1e-16) << what << "(" << arg << ")";
    else
        EXPECT_LE(ulps(got, want), maxUlps) << what << "(" << arg << ") = " << got << ", libm " << want;
}

TEST(PortableMath, StaysWithinAFewUlpsOfTheCLibrary) {
    constexpr int argumentCount = 200000;
    uint64_t state = 99;
    // A linear congruential generator, wrapping modulo 2^64. The top 53 bits fit a double exactly,
    // so the quotient lies in [0, 1). The fixed start makes a failure come back with the same
    // arguments on each run.
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    };
    int64_t worstSin = 0, worstAtan = 0, worstExp = 0;
    for (int i = 0; i < argumentCount; ++i) {
        // Gives angles within 100 radians of zero, coordinates within 1000 and exponents within
        // 50.
        const double angle = (next() - 0.5) * 200, y = (next() - 0.5) * 2000, x = (next() - 0.5) * 2000;
        const double e = (next() - 0.5) * 100;
        expectClose(eng::pmath::sin(angle), std::sin(angle), 4, "sin", angle);
        expectClose(eng::pmath::cos(angle), std::cos(angle), 4, "cos", angle);
        expectClose(eng::pmath::atan2(y, x), std::atan2(y, x), 6, "atan2", y);
        expectClose(eng::pmath::exp(e), std::exp(e), 4, "exp", e);
        // Kept only for the report below; the limits are enforced by expectClose.
        worstSin = std::max(worstSin, ulps(eng::pmath::sin(angle), std::sin(angle)));
        worstAtan = std::max(worstAtan, ulps(eng::pmath::atan2(y, x), std::atan2(y, x)));
        worstExp = std::max(worstExp, ulps(eng::pmath::exp(e), std::exp(e)));
        // EXPECT failures do not end the test, so without this a broken function could print its
        // message for up to 200000 arguments.
        if (::testing::Test::HasFailure()) return;
    }
    RecordProperty("worstUlps",
                   std::to_string(worstSin) + " " + std::to_string(worstAtan) + " " + std::to_string(worstExp));
}

TEST(PortableMath, FloatVersionsAreTheDoubleResultRounded) {
    const float args[] = {0.0f, 0.5f, -1.25f, 3.14159f, 100.0f, -720.5f, 1e-6f};
    for (float a : args) {
        EXPECT_EQ(eng::pmath::sin(a), float(eng::pmath::sin(double(a))));
        EXPECT_EQ(eng::pmath::cos(a), float(eng::pmath::cos(double(a))));
        EXPECT_EQ(eng::pmath::atan2(a, 2.0f), float(eng::pmath::atan2(double(a), 2.0)));
        // The division is done in float on both sides, so both versions get the same argument.
        EXPECT_EQ(eng::pmath::exp(a / 100), float(eng::pmath::exp(double(a / 100))));
        // Floats just below 1 are about 6e-8 apart, so this allows a single step there.
        EXPECT_LE(std::fabs(eng::pmath::sin(a) - std::sin(a)), 1e-7f) << a;
    }
}

TEST(PortableMath, KeepsTheCLibrarysSpecialValues) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const double pi = 3.141592653589793;
    // The results are compared exactly. exp(1000) is past the largest double and gives infinity,
    // exp(-1000) is below the smallest and gives 0. Halving or quartering pi only changes its
    // exponent, so those expected values carry no rounding of their own.
    const struct {
        double got, want;
    } cases[] = {
        {eng::pmath::sin(0.0), 0.0},
        {eng::pmath::cos(0.0), 1.0},
        {eng::pmath::exp(0.0), 1.0},
        {eng::pmath::exp(-1000.0), 0.0},
        {eng::pmath::exp(1000.0), inf},
        {eng::pmath::exp(-inf), 0.0},
        {eng::pmath::atan2(0.0, 1.0), 0.0},
        {eng::pmath::atan2(0.0, -1.0), pi},
        {eng::pmath::atan2(-0.0, -1.0), -pi},
        {eng::pmath::atan2(1.0, 0.0), pi / 2},
        {eng::pmath::atan2(-1.0, 0.0), -pi / 2},
        {eng::pmath::atan2(1.0, -inf), pi},
        {eng::pmath::atan2(inf, inf), pi / 4},
        {eng::pmath::atan2(-inf, -inf), -3 * pi / 4},
        {eng::pmath::atan2(2.0, inf), 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // The table cannot show these, as -0.0 compares equal to 0.0; only the sign bit tells them
    // apart.
    EXPECT_TRUE(std::signbit(eng::pmath::atan2(-0.0, 1.0)));
    EXPECT_TRUE(std::signbit(eng::pmath::sin(-0.0)));
    // NaN is unequal even to itself, so isnan has to do the check.
    for (double bad : {nan, inf, -inf}) {
        EXPECT_TRUE(std::isnan(eng::pmath::sin(bad))) << bad;
        EXPECT_TRUE(std::isnan(eng::pmath::cos(bad))) << bad;
    }
    EXPECT_TRUE(std::isnan(eng::pmath::atan2(nan, 1.0)));
    EXPECT_TRUE(std::isnan(eng::pmath::exp(nan)));
    EXPECT_LE(ulps(eng::pmath::exp(1.0), 2.718281828459045), 1);
    EXPECT_LE(ulps(eng::pmath::atan2(1.0, 1.0), pi / 4), 1);
    // Far outside the 100 radians sampled above, yet held to the same 4 ulps; at 1e9 only an
    // absolute bound is asked.
    EXPECT_LE(ulps(eng::pmath::sin(9e5), std::sin(9e5)), 4);
    EXPECT_NEAR(eng::pmath::sin(1e9), std::sin(1e9), 1e-6) << "far angles lose accuracy, not sense";
}

}  // namespace
