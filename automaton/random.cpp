// RandInt scales rather than taking a remainder, and so relies on draws never exceeding 32767:
// a generator with a wider range would give results above `high`.
#include "random.h"

#include <cstdint>

namespace {

constexpr std::uint32_t MULTIPLIER = 1103515245u;  // state = state * MULTIPLIER + INCREMENT
constexpr std::uint32_t INCREMENT = 12345u;        // (mod 2^32, by unsigned wrap-around)
constexpr int OUTPUT_SHIFT = 16;                   // a draw is bits 16..30 of the state
constexpr std::uint32_t OUTPUT_MASK = 0x7FFFu;     // 15 bits: 0 .. 32767
constexpr int DRAW_BITS = 15;                      // so r / 32768 is a fraction below 1

std::uint32_t state = 1;  // as if seeded with 1

}  // namespace

void SeedRandom(unsigned seed) { state = static_cast<std::uint32_t>(seed); }

int NextRandom() {
  state = state * MULTIPLIER + INCREMENT;
  return static_cast<int>((state >> OUTPUT_SHIFT) & OUTPUT_MASK);
}

int RandInt(int low, int high) {
  const long long r = NextRandom();
  const long long n = static_cast<long long>(high) - low + 1;
  return static_cast<int>(low + ((r * n) >> DRAW_BITS));
}
