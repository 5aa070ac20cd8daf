#pragma once
// The shortest text that reads back as exactly a given double, in the form std::to_chars
// writes without a format: the fewest characters, fixed or scientific (fixed on a tie), the
// nearest such text to the value. Replay files write their numbers so; this one is built on
// printf and strtod for the standard libraries whose to_chars cannot write a double (the
// browser build's), and gives the same characters, so a replay's text does not depend on
// the machine that wrote it.

#include <string>

namespace eng {

/// v's shortest round-trip text ("0.1", "1e+22", "-0", "inf", "nan").
std::string shortestNumberText(double v);

}  // namespace eng
