// The kit's conversion of colour fractions to bytes, apart from the public header because of its
// vector forms. window.h includes it so that the fractional SetPen inlines into a figure's loop.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace kit_detail {

// The byte of full intensity, as a fraction 1.0 becomes.
inline constexpr double FULL_BYTE = 255.0;

// Three fractions 0.0 to 1.0 as the pixel 0x00RRGGBB: each times 255, fraction dropped, clamped
// to 0..255, NaN taken as 0. A figure sets a colour for every cell, so the three channels are
// converted side by side in vector lanes (blue, green | red, 0), with no branch: a cell's random
// colour would mispredict one. Packing to bytes saturates, and that is the clamp at 0.
inline std::uint32_t FractionsToPixel(double red, double green, double blue) {
#if defined(__SSE2__)
  const __m128d full = _mm_set1_pd(FULL_BYTE);
  // minpd answers its second operand when either is NaN: NaN stays NaN, which the truncation
  // makes INT_MIN like every negative beyond the int range, and packing makes that 0.
  const __m128d blueGreen = _mm_min_pd(full, _mm_mul_pd(_mm_set_pd(green, blue), full));
  const __m128d redZero = _mm_min_pd(full, _mm_mul_pd(_mm_set_sd(red), full));
  const __m128i lanes = _mm_unpacklo_epi64(_mm_cvttpd_epi32(blueGreen), _mm_cvttpd_epi32(redZero));
  const __m128i halves = _mm_packs_epi32(lanes, lanes);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves)));
#elif defined(__wasm_simd128__)
  // The saturating truncation takes NaN to 0 and any excess to the int range; packing does the
  // rest of the clamp.
  const v128_t full = wasm_f64x2_splat(FULL_BYTE);
  const v128_t blueGreen =
      wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_mul(wasm_f64x2_make(blue, green), full));
  const v128_t redZero =
      wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_mul(wasm_f64x2_make(red, 0.0), full));
  const v128_t lanes = wasm_i64x2_shuffle(blueGreen, redZero, 0, 2);
  const v128_t halves = wasm_i16x8_narrow_i32x4(lanes, lanes);
  return static_cast<std::uint32_t>(
      wasm_i32x4_extract_lane(wasm_u8x16_narrow_i16x8(halves, halves), 0));
#else
  const auto byte = [](double fraction) -> std::uint32_t {
    if (!(fraction > 0.0)) return 0;  // also NaN
    if (fraction >= 1.0) return 255;
    return static_cast<std::uint32_t>(fraction * FULL_BYTE);
  };
  return (byte(red) << 16) | (byte(green) << 8) | byte(blue);
#endif
}

// One fraction as a colour byte, by the same rule.
inline unsigned char FractionToByte(double fraction) {
  return static_cast<unsigned char>(FractionsToPixel(0.0, 0.0, fraction));
}

}  // namespace kit_detail
