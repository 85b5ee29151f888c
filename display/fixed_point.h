#pragma once
// The 16-bit fixed-point codes of the colour and geometry records, shown as the shortest of a
// fine and a coarse decimal rounding that still stands for the same code. Only the low 16 bits
// of the code count.
#include <cstdint>

float RoundForDisplayMatrix(int code);      // signed, code / 8192; 0x7FFF shows 4
float RoundForDisplayFraction(int code);    // unsigned, code / 65536; 0xFFFF shows 1
float RoundForDisplayBrightness(int code);  // signed, code / 65536; 0x7FFF shows 0.5
float RoundForDisplayGain(int code);        // signed, 1 + code / 32768; 0x7FFF shows 2
float RoundForDisplayClipGain(int code);    // unsigned, code / 32768; 0xFFFF shows 2
float RoundForDisplayHue(int code);         // signed, degrees; no bound
double RoundForDisplayPhase(int code);      // as the hue, in double throughout
float RoundForDisplayAspect(int code);      // unsigned, code / 8192; 0xFFFF shows 8

// The other way: a typed value as the 16-bit code the records hold (Round(v) = floor(v + 0.5),
// the thresholds single-precision), a negative code as its two's complement.
uint16_t EncodeMatrix(float v);    // v > 3.9998 gives 0x7FFF, else Round(v * 8192)
uint16_t EncodeFraction(float v);  // v > 0.99998 gives 0xFFFF, else the integer part of v * 65536 + 0.5
uint16_t EncodeClipGain(float v);  // v > 1.9998 gives 0xFFFF, else Round(v * 32768)
