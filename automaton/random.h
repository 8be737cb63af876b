// The program's own pseudo-random generator, so that every platform draws the same figures from
// the same seed: a 32-bit linear congruential generator returning 15 bits a draw (0 to 32767),
// and RandInt on top of it. One state for the whole process, 1 until SeedRandom is called.
#pragma once

// Sets the state; the event loop does it once, at start-up.
void SeedRandom(unsigned seed);
// Advances the state and returns its bits 16 to 30: 0 to 32767.
int NextRandom();
// low to high inclusive (low <= high), from exactly one draw, scaled from its high-order bits:
// low + r * n / 32768 with n = high - low + 1.
int RandInt(int low, int high);
