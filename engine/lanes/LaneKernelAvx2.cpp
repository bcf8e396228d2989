// The lane kernel with AVX2: 8 voices per float vector, 4 per double vector, table reads by
// gather. This file alone is compiled for AVX2 and FMA (CMakeLists.txt); VoiceLanes calls it
// only when the CPU has both. It keeps the scalar chain's separate multiplies and adds (the file
// is compiled without contraction), so its samples are the scalar chain's.

#include "engine/lanes/LaneBlock.h"

#if defined(__AVX2__)

#include <immintrin.h>

namespace lanes {
namespace {

struct Avx2 {
  static constexpr int32_t kWidth = 8;
  using F = __m256;
  using D = __m256d;
  using I = __m256i;
  using H = __m128i;

  static F loadF(const float* p) { return _mm256_load_ps(p); }
  static void storeF(float* p, F v) { _mm256_store_ps(p, v); }
  static F setF(float v) { return _mm256_set1_ps(v); }
  static F addF(F a, F b) { return _mm256_add_ps(a, b); }
  static F subF(F a, F b) { return _mm256_sub_ps(a, b); }
  static F mulF(F a, F b) { return _mm256_mul_ps(a, b); }
  static F divF(F a, F b) { return _mm256_div_ps(a, b); }
  static F minF(F a, F b) { return _mm256_min_ps(a, b); }
  static F maxF(F a, F b) { return _mm256_max_ps(a, b); }
  static F andF(F a, F b) { return _mm256_and_ps(a, b); }
  static F absF(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
  static F isNanF(F a) { return _mm256_cmp_ps(a, a, _CMP_UNORD_Q); }
  static F cmpGeF(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
  static F cmpGtF(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
  static F cmpLeF(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  static F cmpNeF(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
  static F blendF(F mask, F yes, F no) { return _mm256_blendv_ps(no, yes, mask); }
  static bool anyF(F mask) { return _mm256_movemask_ps(mask) != 0; }
  static bool sameBits(F a, F b) {
    const __m256i equal = _mm256_cmpeq_epi32(_mm256_castps_si256(a), _mm256_castps_si256(b));
    return _mm256_movemask_epi8(equal) == -1;
  }

  static D loadD(const double* p) { return _mm256_load_pd(p); }
  static void storeD(double* p, D v) { _mm256_store_pd(p, v); }
  static D setD(double v) { return _mm256_set1_pd(v); }
  static D addD(D a, D b) { return _mm256_add_pd(a, b); }
  static D subD(D a, D b) { return _mm256_sub_pd(a, b); }
  static D mulD(D a, D b) { return _mm256_mul_pd(a, b); }
  static D minD(D a, D b) { return _mm256_min_pd(a, b); }
  static D maxD(D a, D b) { return _mm256_max_pd(a, b); }
  static D cmpGeD(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
  static D cmpLtD(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static D blendD(D mask, D yes, D no) { return _mm256_blendv_pd(no, yes, mask); }

  static D lowD(F v) { return _mm256_cvtps_pd(_mm256_castps256_ps128(v)); }
  static D highD(F v) { return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)); }
  static F narrow(D low, D high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high),
                                1);
  }
  static H truncHalf(D v) { return _mm256_cvttpd_epi32(v); }
  // The whole part of v (truncated as `whole`) by rounding, off the conversion's path.
  static D wholeD(D v, H) { return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
  static I joinHalves(H low, H high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }

  static I loadI(const int32_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void storeI(int32_t* p, I v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
  static I setI(int32_t v) { return _mm256_set1_epi32(v); }
  static I addI(I a, I b) { return _mm256_add_epi32(a, b); }
  static I andI(I a, I b) { return _mm256_and_si256(a, b); }
  static I truncF(F v) { return _mm256_cvttps_epi32(v); }
  static I cmpNeI(I a, I b) {
    return _mm256_xor_si256(_mm256_cmpeq_epi32(a, b), _mm256_set1_epi32(-1));
  }
  static int32_t maskI(I mask) { return _mm256_movemask_ps(_mm256_castsi256_ps(mask)); }
  // bus[j] += out[j] of lane 0, then of lane 1, ..., for the 8 samples j of a step: the 8 x 8
  // block of samples by lanes is turned to lanes by samples first.
  static void addStepLanes(float* bus, const F* out, int32_t lanes) {
    const F t0 = _mm256_unpacklo_ps(out[0], out[1]), t1 = _mm256_unpackhi_ps(out[0], out[1]);
    const F t2 = _mm256_unpacklo_ps(out[2], out[3]), t3 = _mm256_unpackhi_ps(out[2], out[3]);
    const F t4 = _mm256_unpacklo_ps(out[4], out[5]), t5 = _mm256_unpackhi_ps(out[4], out[5]);
    const F t6 = _mm256_unpacklo_ps(out[6], out[7]), t7 = _mm256_unpackhi_ps(out[6], out[7]);
    const F u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const F u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const F u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const F u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const F u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const F u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const F u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const F u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    const F lane[kWidth] = {
        _mm256_permute2f128_ps(u0, u4, 0x20), _mm256_permute2f128_ps(u1, u5, 0x20),
        _mm256_permute2f128_ps(u2, u6, 0x20), _mm256_permute2f128_ps(u3, u7, 0x20),
        _mm256_permute2f128_ps(u0, u4, 0x31), _mm256_permute2f128_ps(u1, u5, 0x31),
        _mm256_permute2f128_ps(u2, u6, 0x31), _mm256_permute2f128_ps(u3, u7, 0x31)};
    F sum = _mm256_loadu_ps(bus);
    for (int32_t l = 0; l < lanes; ++l) sum = _mm256_add_ps(sum, lane[l]);
    _mm256_storeu_ps(bus, sum);
  }

  // Each lane's two neighbours are one 64-bit read (the guard sample after each band makes the
  // last sample's pair); gathers are slower than these plain reads on the CPUs measured.
  static void tablePairs(const float* tables, I bandStart, H low, H high, F& t0, F& t1) {
    const I k = _mm256_and_si256(joinHalves(low, high), _mm256_set1_epi32(kLaneTableSize - 1));
    alignas(32) uint32_t at[kWidth];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(bandStart, k));
    // Eight reads of the stored positions cost less than moving each lane out of the register;
    // the empty statement keeps the compiler from turning the reads back into such moves.
    asm("" : "+m"(at));
    const auto pair = [tables](uint32_t a, uint32_t b) {
      const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tables + a));
      const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tables + b));
      return _mm_castsi128_ps(_mm_unpacklo_epi64(low, high));
    };
    const F ab =
        _mm256_insertf128_ps(_mm256_castps128_ps256(pair(at[0], at[1])), pair(at[4], at[5]), 1);
    const F cd =
        _mm256_insertf128_ps(_mm256_castps128_ps256(pair(at[2], at[3])), pair(at[6], at[7]), 1);
    t0 = _mm256_shuffle_ps(ab, cd, _MM_SHUFFLE(2, 0, 2, 0));
    t1 = _mm256_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 1, 3, 1));
  }
};

#include "engine/lanes/LaneKernel.inl"

}  // namespace

void renderLanesAvx2(LaneBlock& block) {
  renderLanes<Avx2>(block);
}

}  // namespace lanes

#else

void lanes::renderLanesAvx2(LaneBlock&) {}

#endif
