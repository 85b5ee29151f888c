#pragma once
// The 16-bit fixed-point codes of the colour and geometry records, shown as the shortest of a
// fine and a coarse decimal rounding that still stands for the same code. Only the low 16 bits
// of the code count.
float RoundForDisplayMatrix(int code);      // signed, code / 8192; 0x7FFF shows 4
float RoundForDisplayFraction(int code);    // unsigned, code / 65536; 0xFFFF shows 1
float RoundForDisplayBrightness(int code);  // signed, code / 65536; 0x7FFF shows 0.5
float RoundForDisplayGain(int code);        // signed, 1 + code / 32768; 0x7FFF shows 2
float RoundForDisplayClipGain(int code);    // unsigned, code / 32768; 0xFFFF shows 2
float RoundForDisplayHue(int code);         // signed, degrees; no bound
double RoundForDisplayPhase(int code);      // as the hue, in double throughout
float RoundForDisplayAspect(int code);      // unsigned, code / 8192; 0xFFFF shows 8
