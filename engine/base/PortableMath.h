#pragma once
// sin, cos, atan2 and exp that give the same bits on every processor. The C library picks
// its own versions per machine (glibc uses other code on x86-64 processors with fused
// multiply-add than on those without, and its float atan2 differs between x86-64 and
// arm64); these use only additions, multiplications, divisions and square roots, which IEEE
// rounds the same everywhere, so the game's state does not depend on where it runs.
// Within a few units in the last place of the exact result; the float versions compute in
// double and round once.

namespace eng::pmath {

/// Sine of x radians; NaN for NaN and infinities.
double sin(double x);
/// Cosine of x radians; NaN for NaN and infinities.
double cos(double x);
/// The angle of the point (x, y) in radians, -pi..pi, with the C library's signed zeros and infinities.
double atan2(double y, double x);
/// e to the power x; 0 below about -745, infinity above about 709.8.
double exp(double x);

/// Float versions: the double result rounded to float.
float sin(float x);
float cos(float x);
float atan2(float y, float x);
float exp(float x);

}  // namespace eng::pmath
