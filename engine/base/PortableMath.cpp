#include "base/PortableMath.h"

#include <cmath>
#include <limits>

namespace eng::pmath {
namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts; the first two have 33 significant bits, so k times them is exact for
// every quadrant count k below 2^20.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// Above this the quadrant count no longer fits those parts: the angle is first taken modulo
// 2 pi in double (remainder is exact in IEEE arithmetic, 2 pi is not), which loses about
// 1e-16 radians per turn; the game turns nothing that far.
constexpr double kDirectReductionLimit = 1e6;
constexpr double kLn2High = 0x1.62e42ffp-1;  // 29 significant bits
constexpr double kLn2Low = -0x1.718432a1b0e26p-35;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kExpOverflowAbove = 709.782712893384;
constexpr double kExpUnderflowBelow = -745.1332191019412;

// Taylor series on |r| <= pi/4: the first term left out is below 1e-19.
double sinNear(double r) {
    const double z = r * r;
    const double p =
        -1.0 / 6 +
        z * (1.0 / 120 +
             z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                                                         z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000 +
                                                                                      z * (1.0 / 355687428096000)))))));
    return r + r * z * p;
}

double cosNear(double r) {
    const double z = r * r;
    const double p =
        1.0 / 24 +
        z * (-1.0 / 720 +
             z * (1.0 / 40320 +
                  z * (-1.0 / 3628800 +
                       z * (1.0 / 479001600 +
                            z * (-1.0 / 87178291200 + z * (1.0 / 20922789888000 + z * (-1.0 / 6402373705728000)))))));
    return 1 - z / 2 + z * z * p;
}

// x = k pi/2 + r with |r| <= pi/4 (a little more for very large x); returns k mod 4.
int reduce(double x, double& r) {
    if (std::fabs(x) > kDirectReductionLimit) x = std::remainder(x, kTwoPi);
    const double k = std::nearbyint(x * kTwoOverPi);
    r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    return int(std::fmod(k, 4.0) + 4) % 4;
}

// atan(t) for t in [0, 1]: halving the angle twice (atan t = 2 atan(t / (1 + sqrt(1 + t^2))))
// brings t below 0.2, where eleven terms of the series reach double precision.
double atanUnit(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1 + std::sqrt(1 + t * t));
    const double z = t * t;
    double p = -1.0 / 23;
    for (int n = 10; n >= 1; --n) p = (n % 2 ? -1.0 : 1.0) / (2 * n + 1) + z * p;
    return 4 * (t + t * z * p);
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0) return x;  // keeps the sign of a zero
    double r = 0;
    switch (reduce(x, r)) {
        case 0:
            return sinNear(r);
        case 1:
            return cosNear(r);
        case 2:
            return -sinNear(r);
        default:
            return -cosNear(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    double r = 0;
    switch (reduce(x, r)) {
        case 0:
            return cosNear(r);
        case 1:
            return -sinNear(r);
        case 2:
            return -cosNear(r);
        default:
            return sinNear(r);
    }
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool bothInfinite = std::isinf(ax) && std::isinf(ay);
    // The angle in the first quadrant, then mirrored to x's side and y's sign.
    double a = 0;
    if (bothInfinite)
        a = kPi / 4;
    else if (ay == 0 || std::isinf(ax))
        a = 0;
    else if (ax == 0 || std::isinf(ay))
        a = kHalfPi;
    else if (ay > ax)
        a = kHalfPi - atanUnit(ax / ay);
    else
        a = atanUnit(ay / ax);
    if (std::signbit(x)) a = bothInfinite ? 3 * kPi / 4 : kPi - a;
    return std::copysign(a, y);
}

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > kExpOverflowAbove) return std::numeric_limits<double>::infinity();
    if (x < kExpUnderflowBelow) return 0;
    const double k = std::nearbyint(x * kInvLn2);
    const double r = (x - k * kLn2High) - k * kLn2Low;
    // |r| <= ln2 / 2: the series to r^13 / 13!, nested as 1 + r (1 + r/2 (1 + r/3 (...))).
    double p = 1;
    for (int n = 13; n >= 1; --n) p = 1 + r * p / n;
    return std::ldexp(p, int(k));
}

float sin(float x) {
    return float(sin(double(x)));
}
float cos(float x) {
    return float(cos(double(x)));
}
float atan2(float y, float x) {
    return float(atan2(double(y), double(x)));
}
float exp(float x) {
    return float(exp(double(x)));
}

}  // namespace eng::pmath
