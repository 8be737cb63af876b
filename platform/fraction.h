// The kit's conversion of a colour fraction to a byte, apart from the public header because of
// its SSE2 form. window.h includes it so that the fractional SetPen inlines into a figure's loop.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit_detail {

// The byte of full intensity, as a fraction 1.0 becomes.
inline constexpr double FULL_BYTE = 255.0;

// A fraction 0.0 to 1.0 as a colour byte: times 255, fraction dropped, clamped to 0..255.
// A figure's cells come in random colours, and the branches of the clamps, mispredicted, were
// most of the cost of plotting a cell: on x86 the clamps are min and max instructions instead.
inline unsigned char FractionToByte(double fraction) {
#if defined(__SSE2__)
  const __m128d full = _mm_set_sd(FULL_BYTE);
  const __m128d scaled = _mm_mul_sd(_mm_set_sd(fraction), full);
  // maxsd answers its second operand when either is NaN, so NaN becomes 0.
  const __m128d clamped = _mm_min_sd(_mm_max_sd(scaled, _mm_setzero_pd()), full);
  return static_cast<unsigned char>(_mm_cvttsd_si32(clamped));
#else
  if (!(fraction > 0.0)) return 0;  // also NaN
  if (fraction >= 1.0) return 255;
  return static_cast<unsigned char>(fraction * FULL_BYTE);
#endif
}

}  // namespace kit_detail
