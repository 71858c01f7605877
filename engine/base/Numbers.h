#pragma once
// Whole-number conversions and the process-wide random generator shared by the engine and layers.
// Every float-to-int conversion of the tree goes through Round or Trunc, so none is undefined.

#include <cstdint>

// Nearest whole number, halves to the even neighbour. NaN gives 0; values beyond the
// range of the result give its nearest limit (infinities included).
int Round(double value);
int64_t Round64(double value);

// Toward zero, with the same defined results for NaN, infinities and out-of-range values.
int Trunc(double value);
int64_t Trunc64(double value);

// a * b / c with a 64-bit product, rounded to nearest (halves away from zero).
// Gives -1 when c is 0 or the result does not fit, as callers of the original routine expect.
int MulDiv(int a, int b, int c);

// The smallest power of two not below `value` (1 for values below 1); 0 when it would overflow.
// Textures and render buffers have power-of-two sides.
int NextPowerOfTwo(int value);

// The process-wide generator (a 32-bit linear congruential generator), safe to call from any
// thread.
void RandSeed(uint32_t seed);
// 0 <= result < range; 0 when range <= 0.
int Random(int range);
// 0 <= result < 1.
double RandomFloat();
// a + Random(Trunc((b - a) * 1000)) / 1000: a random value in steps of 0.001.
double R(double a, double b);
