// The lane kernel with SSE2: 4 voices per float vector, 2 per double vector. Compiled only where
// the target has SSE2 (every x86-64 CPU); VoiceLanes asks the CPU before it calls it.

#include "engine/lanes/LaneBlock.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace lanes {
namespace {

// The operation set that renderLanes is instantiated with; it offers the same names as the AVX2
// set, so one kernel body serves both widths. The float and int32 vectors hold one group of 4
// lanes, and a double vector holds half a group, which is why the double operations work on a low
// and a high half.
struct Sse2 {
  static constexpr int32_t kWidth = 4;
  using F = __m128;
  using D = __m128d;
  using I = __m128i;
  using H = __m128i;  // two lanes in the low half

  // Aligned access: the pointer must lie on a 16-byte boundary. Lane arrays start aligned in their
  // blocks, and a group begins at a multiple of 4 lanes.
  static F loadF(const float* p) { return _mm_load_ps(p); }
  static void storeF(float* p, F v) { _mm_store_ps(p, v); }
  static F setF(float v) { return _mm_set1_ps(v); }
  static F addF(F a, F b) { return _mm_add_ps(a, b); }
  static F subF(F a, F b) { return _mm_sub_ps(a, b); }
  static F mulF(F a, F b) { return _mm_mul_ps(a, b); }
  static F divF(F a, F b) { return _mm_div_ps(a, b); }
  // When either operand is NaN, the SSE minimum and maximum return the second one, so the operand
  // order matters.
  static F minF(F a, F b) { return _mm_min_ps(a, b); }
  static F maxF(F a, F b) { return _mm_max_ps(a, b); }
  static F andF(F a, F b) { return _mm_and_ps(a, b); }
  // -0.0f has only the sign bit set, so the and-not clears the sign and leaves the rest.
  static F absF(F a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
  // A value is unordered with itself only when it is NaN.
  static F isNanF(F a) { return _mm_cmpunord_ps(a, a); }
  static F cmpGeF(F a, F b) { return _mm_cmpge_ps(a, b); }
  static F cmpGtF(F a, F b) { return _mm_cmpgt_ps(a, b); }
  static F cmpLeF(F a, F b) { return _mm_cmple_ps(a, b); }
  // Unlike the ordered comparisons above, this one is also true where an operand is NaN.
  static F cmpNeF(F a, F b) { return _mm_cmpneq_ps(a, b); }
  // SSE2 has no blend instruction, so the choice is made bitwise; each mask lane must be all ones
  // or all zeros.
  static F blendF(F mask, F yes, F no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
  }
  static bool anyF(F mask) { return _mm_movemask_ps(mask) != 0; }
  // Compares bit patterns, not values: 0.0 and -0.0 differ, while identical NaNs match. The 16
  // byte results must all be set.
  static bool sameBits(F a, F b) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))) == 0xffff;
  }

  static D loadD(const double* p) { return _mm_load_pd(p); }
  static void storeD(double* p, D v) { _mm_store_pd(p, v); }
  static D setD(double v) { return _mm_set1_pd(v); }
  static D addD(D a, D b) { return _mm_add_pd(a, b); }
  static D subD(D a, D b) { return _mm_sub_pd(a, b); }
  static D mulD(D a, D b) { return _mm_mul_pd(a, b); }
  static D minD(D a, D b) { return _mm_min_pd(a, b); }
  static D maxD(D a, D b) { return _mm_max_pd(a, b); }
  static D cmpGeD(D a, D b) { return _mm_cmpge_pd(a, b); }
  static D cmpLtD(D a, D b) { return _mm_cmplt_pd(a, b); }
  static D blendD(D mask, D yes, D no) {
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
  }

  // The low half widens lanes 0 and 1; the high half first moves lanes 2 and 3 down, because the
  // conversion reads only the two lowest floats.
  static D lowD(F v) { return _mm_cvtps_pd(v); }
  static D highD(F v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }
  static F narrow(D low, D high) { return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)); }
  static H truncHalf(D v) { return _mm_cvttpd_epi32(v); }
  // The whole part of v, truncated as `whole`.
  static D wholeD(D, H whole) { return _mm_cvtepi32_pd(whole); }
  static I joinHalves(H low, H high) { return _mm_unpacklo_epi64(low, high); }

  static I loadI(const int32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
  static void storeI(int32_t* p, I v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
  static I setI(int32_t v) { return _mm_set1_epi32(v); }
  static I addI(I a, I b) { return _mm_add_epi32(a, b); }
  static I andI(I a, I b) { return _mm_and_si128(a, b); }
  static I truncF(F v) { return _mm_cvttps_epi32(v); }
  static I cmpNeI(I a, I b) { return _mm_xor_si128(_mm_cmpeq_epi32(a, b), _mm_set1_epi32(-1)); }
  static int32_t maskI(I mask) { return _mm_movemask_ps(_mm_castsi128_ps(mask)); }
  // bus[j] += out[j] of lane 0, then of lane 1, ..., for the 8 samples j of a step.
  static void addStepLanes(float* bus, const F* out, int32_t lanes) {
    // out is indexed by sample and then lane; after the two transposes low[l] holds samples 0..3
    // of lane l and high[l] its samples 4..7.
    F low[kWidth] = {out[0], out[1], out[2], out[3]};
    F high[kWidth] = {out[4], out[5], out[6], out[7]};
    _MM_TRANSPOSE4_PS(low[0], low[1], low[2], low[3]);
    _MM_TRANSPOSE4_PS(high[0], high[1], high[2], high[3]);
    F sumLow = _mm_loadu_ps(bus), sumHigh = _mm_loadu_ps(bus + 4);
    // Adding lane after lane keeps the rounding of a voice-by-voice sum, and stopping at lanes
    // leaves the unused lanes of a partial group out.
    for (int32_t l = 0; l < lanes; ++l) {
      sumLow = _mm_add_ps(sumLow, low[l]);
      sumHigh = _mm_add_ps(sumHigh, high[l]);
    }
    _mm_storeu_ps(bus, sumLow);
    _mm_storeu_ps(bus + 4, sumHigh);
  }

  // Fetches for each lane the table sample at its whole position and the one after it. The mask
  // wraps the position within a cycle: 1024 reads sample 0, and 1023 pairs with the guard sample
  // at 1024.
  static void tablePairs(const float* tables, I bandStart, H low, H high, F& t0, F& t1) {
    alignas(16) int32_t whole[kWidth];
    alignas(16) int32_t start[kWidth];
    storeI(whole, joinHalves(low, high));
    storeI(start, bandStart);
    alignas(16) float a[kWidth], b[kWidth];
    for (int32_t l = 0; l < kWidth; ++l) {
      const float* table = tables + start[l];
      const int32_t k = whole[l] & (kLaneTableSize - 1);
      a[l] = table[k];
      b[l] = table[k + 1];  // the guard sample after the last
    }
    t0 = _mm_load_ps(a);
    t1 = _mm_load_ps(b);
  }
};

#include "engine/lanes/LaneKernel.inl"

}  // namespace

void renderLanesSse2(LaneBlock& block) {
  renderLanes<Sse2>(block);
}

}  // namespace lanes

#else

// Keeps the symbol defined for VoiceLanes where the target has no SSE2.
void lanes::renderLanesSse2(LaneBlock&) {}

#endif
