#include "base/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

// A double needs at most this many significant digits to read back exactly.
constexpr int kMaxDigits = 17;
constexpr size_t kBufferChars = 40;
// The largest double has 309 digits before the point.
constexpr size_t kWholeChars = 320;

struct Decimal {
    std::string digits;  // significant digits, no leading or trailing zero
    int exponent = 0;    // of the first digit: value = 0.d1d2... * 10^(exponent + 1)
};

// printf's %e text of v, taken apart.
Decimal parseScientific(const char* text) {
    Decimal d;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// v's fewest significant digits that read back as v: printf rounds correctly to each
// precision, so the first precision that reads back gives the nearest such digits. Next to a
// power of two the step below a value is half the step above, so the nearest digits may miss
// where the next ones up still read back: those are tried too.
Decimal shortestDigits(double v) {
    char buf[kBufferChars];
    for (int precision = 0; precision < kMaxDigits; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        if (std::strtod(buf, nullptr) == v) return parseScientific(buf);
        Decimal up = parseScientific(buf);
        // One more in the last place, carried: "9.99e+00" becomes "1e+01".
        std::string& s = up.digits;
        s.resize(size_t(precision) + 1, '0');
        int i = int(s.size()) - 1;
        while (i >= 0 && s[size_t(i)] == '9') s[size_t(i--)] = '0';
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++up.exponent;
        } else {
            ++s[size_t(i)];
        }
        std::snprintf(buf, sizeof buf, "%se%d", s.c_str(), up.exponent - precision);
        if (std::strtod(buf, nullptr) == std::fabs(v)) {
            while (s.size() > 1 && s.back() == '0') s.pop_back();
            return up;
        }
    }
    std::snprintf(buf, sizeof buf, "%.*e", kMaxDigits - 1, v);
    return parseScientific(buf);
}

std::string scientificText(const Decimal& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return out + exponent;
}

// A whole number is written with its exact digits, which are as many as the shortest ones
// padded with zeros.
std::string fixedText(const Decimal& d, double magnitude) {
    const int n = int(d.digits.size());
    if (d.exponent < 0) return "0." + std::string(size_t(-d.exponent - 1), '0') + d.digits;
    if (n <= d.exponent + 1) {
        char whole[kWholeChars];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        return whole;
    }
    return d.digits.substr(0, size_t(d.exponent) + 1) + "." + d.digits.substr(size_t(d.exponent) + 1);
}

}  // namespace

std::string shortestNumberText(double v) {
    const std::string sign = std::signbit(v) ? "-" : "";
    if (std::isnan(v)) return sign + "nan";
    if (std::isinf(v)) return sign + "inf";
    if (v == 0) return sign + "0";
    const Decimal d = shortestDigits(v);
    const std::string fixed = fixedText(d, std::fabs(v)), scientific = scientificText(d);
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

}  // namespace eng
