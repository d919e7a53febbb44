#pragma once
// The arithmetic of one 8 x 8 block of the JPEG encoder: colour transform, the scaled forward
// DCT of Arai, Agui and Nakajima, and quantisation into zigzag order. Where SSE2 is there (every
// x86-64 processor) four lanes go at once; every lane computes exactly what the plain version
// computes (the transform in the same precision and order), so both write the same bytes.

#include <QRgb>

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jpeg_block {

// Whether the four-lane versions are built; each function takes the choice as a parameter so
// that both versions can be run side by side.
#if defined(__SSE2__)
inline constexpr bool kFourLanes = true;
#else
inline constexpr bool kFourLanes = false;
#endif

// Colour transform per component: R, G, B multipliers (single precision) and offset. Y, Cb and
// Cr come out level-shifted by -128 (the chrominance offset of +128 and the shift cancel).
// Each product of a multiplier and a byte is exact in double precision, and so is their sum
// (at most 36 significant bits): it is rounded once, to single precision.
struct ColourTransform {
  float r, g, b;
  double offset;
};
inline constexpr ColourTransform kTransforms[3] = {
    {0.299f, 0.587f, 0.114f, -128.0},
    {-0.16874f, -0.33126f, 0.5f, 0.0},
    {0.5f, -0.41869f, -0.08131f, 0.0},
};

// float(double(v) x k)
inline float Scale(float v, double k) { return float(double(v) * k); }
// float(k x double(v) + double(z))
inline float ScaleAdd(double k, float v, float z) { return float(k * double(v) + double(z)); }

#if defined(__SSE2__)
// Four single-precision lanes.
struct F4 {
  __m128 v;
};
inline F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F4 Scale(F4 a, double k) {
  const __m128d kk = _mm_set1_pd(k);
  const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(a.v), kk));
  const __m128 hi = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(a.v, a.v)), kk));
  return {_mm_movelh_ps(lo, hi)};
}
inline F4 ScaleAdd(double k, F4 a, F4 z) {
  const __m128d kk = _mm_set1_pd(k);
  const __m128d lo = _mm_add_pd(_mm_mul_pd(kk, _mm_cvtps_pd(a.v)), _mm_cvtps_pd(z.v));
  const __m128d hi =
      _mm_add_pd(_mm_mul_pd(kk, _mm_cvtps_pd(_mm_movehl_ps(a.v, a.v))), _mm_cvtps_pd(_mm_movehl_ps(z.v, z.v)));
  return {_mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi))};
}
#endif

// One 8-point pass down a column, d[0..7] its eight rows (or four columns at once).
// Temporaries are single precision; the constants multiply in double precision.
template <class V>
inline void AanColumn(V* d) {
  const V tmp0 = d[0] + d[7], tmp7 = d[0] - d[7];
  const V tmp1 = d[1] + d[6], tmp6 = d[1] - d[6];
  const V tmp2 = d[2] + d[5], tmp5 = d[2] - d[5];
  const V tmp3 = d[3] + d[4], tmp4 = d[3] - d[4];

  // Even part.
  V tmp10 = tmp0 + tmp3;
  const V tmp13 = tmp0 - tmp3;
  V tmp11 = tmp1 + tmp2;
  V tmp12 = tmp1 - tmp2;
  d[0] = tmp10 + tmp11;
  d[4] = tmp10 - tmp11;
  const V z1 = Scale(tmp12 + tmp13, 0.707106781186548);
  d[2] = tmp13 + z1;
  d[6] = tmp13 - z1;

  // Odd part.
  tmp10 = tmp4 + tmp5;
  tmp11 = tmp5 + tmp6;
  tmp12 = tmp6 + tmp7;
  const V z5 = Scale(tmp10 - tmp12, 0.382683432365091);
  const V z2 = ScaleAdd(0.541196100146196, tmp10, z5);
  const V z4 = ScaleAdd(1.30656296487638, tmp12, z5);
  const V z3 = Scale(tmp11, 0.707106781186548);
  const V z11 = tmp7 + z3;
  const V z13 = tmp7 - z3;
  d[5] = z13 + z2;
  d[3] = z13 - z2;
  d[1] = z11 + z4;
  d[7] = z11 - z4;
}

// The block's constants for one component: colour transform, and the divisors and zigzag
// positions in the order the DCT leaves its output (frequency column x 8 + frequency row).
struct BlockConstants {
  ColourTransform colour{};
  double r[256], g[256], b[256];  // the colour transform's products, per byte value
  alignas(16) double div[64];
  int zz[64];
  std::uint8_t from[64];  // for each zigzag position, the output index it takes
};

// Eight pixels of a row into eight samples.
template <bool FourLanes = kFourLanes>
inline void ColourRow(const BlockConstants& k, const QRgb* p, float* out) {
#if defined(__SSE2__)
  if constexpr (FourLanes) {
    const __m128d kr = _mm_set1_pd(double(k.colour.r)), kg = _mm_set1_pd(double(k.colour.g)),
                  kb = _mm_set1_pd(double(k.colour.b)), off = _mm_set1_pd(k.colour.offset);
    const __m128i byte = _mm_set1_epi32(0xFF);
    auto two = [&](__m128i r, __m128i g, __m128i b) {  // the low two lanes
      __m128d v = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(r), kr), off);
      v = _mm_add_pd(v, _mm_mul_pd(_mm_cvtepi32_pd(g), kg));
      v = _mm_add_pd(v, _mm_mul_pd(_mm_cvtepi32_pd(b), kb));
      return _mm_cvtpd_ps(v);
    };
    for (int i = 0; i < 8; i += 4) {
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i r = _mm_and_si128(_mm_srli_epi32(px, 16), byte);
      const __m128i g = _mm_and_si128(_mm_srli_epi32(px, 8), byte);
      const __m128i b = _mm_and_si128(px, byte);
      const __m128 lo = two(r, g, b);
      const __m128 hi = two(_mm_shuffle_epi32(r, 0xEE), _mm_shuffle_epi32(g, 0xEE), _mm_shuffle_epi32(b, 0xEE));
      _mm_storeu_ps(out + i, _mm_movelh_ps(lo, hi));
    }
    return;
  }
#endif
  for (int x = 0; x < 8; ++x) out[x] = float(k.r[p[x] >> 16 & 0xFF] + k.g[p[x] >> 8 & 0xFF] + k.b[p[x] & 0xFF]);
}

#if defined(__SSE2__)
// out[0..3] = the transpose of in[0..3] (four rows of four lanes).
inline void Transpose4(const F4* in, F4* out) {
  const __m128 t0 = _mm_unpacklo_ps(in[0].v, in[1].v), t1 = _mm_unpacklo_ps(in[2].v, in[3].v);
  const __m128 t2 = _mm_unpackhi_ps(in[0].v, in[1].v), t3 = _mm_unpackhi_ps(in[2].v, in[3].v);
  out[0].v = _mm_movelh_ps(t0, t1);
  out[1].v = _mm_movehl_ps(t1, t0);
  out[2].v = _mm_movelh_ps(t2, t3);
  out[3].v = _mm_movehl_ps(t3, t2);
}
#endif

// The DCT of the samples (row x 8 + column) down the columns, then down the rows: the output
// is left transposed, tr[frequency column x 8 + frequency row].
template <bool FourLanes = kFourLanes>
inline void ForwardDct(const float* samples, float* tr) {
#if defined(__SSE2__)
  if constexpr (FourLanes) {
    F4 left[8], right[8];  // columns 0..3 and 4..7 of each row
    for (int r = 0; r < 8; ++r) {
      left[r].v = _mm_loadu_ps(samples + r * 8);
      right[r].v = _mm_loadu_ps(samples + r * 8 + 4);
    }
    AanColumn(left);
    AanColumn(right);
    F4 tl[8], trr[8];
    Transpose4(left, tl);
    Transpose4(left + 4, trr);
    Transpose4(right, tl + 4);
    Transpose4(right + 4, trr + 4);
    AanColumn(tl);
    AanColumn(trr);
    for (int r = 0; r < 8; ++r) {
      _mm_storeu_ps(tr + r * 8, tl[r].v);
      _mm_storeu_ps(tr + r * 8 + 4, trr[r].v);
    }
    return;
  }
#endif
  float col[8], mid[64];
  for (int c = 0; c < 8; ++c) {
    for (int r = 0; r < 8; ++r) col[r] = samples[r * 8 + c];
    AanColumn(col);
    for (int r = 0; r < 8; ++r) mid[c * 8 + r] = col[r];
  }
  for (int c = 0; c < 8; ++c) {
    for (int r = 0; r < 8; ++r) col[r] = mid[r * 8 + c];
    AanColumn(col);
    for (int r = 0; r < 8; ++r) tr[r * 8 + c] = col[r];
  }
}

// Whether the eight rows of eight pixels are all one colour. Window pictures are mostly flat
// backgrounds and panels, whose blocks then need no transform.
template <bool FourLanes = kFourLanes>
inline bool Flat(const QRgb* const* rows) {
  const QRgb first = rows[0][0];
#if defined(__SSE2__)
  if constexpr (FourLanes) {
    const __m128i want = _mm_set1_epi32(int(first));
    __m128i same = _mm_set1_epi32(-1);
    for (int r = 0; r < 8; ++r) {
      const __m128i* p = reinterpret_cast<const __m128i*>(rows[r]);
      same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_loadu_si128(p), want));
      same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_loadu_si128(p + 1), want));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
  }
#endif
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < 8; ++x)
      if (rows[r][x] != first) return false;
  return true;
}

// Rounds to the nearest whole number, ties to even, for |x| < 2^51 (the default rounding mode
// does the work when the magic number is added and taken away).
inline double RoundHalfEven(double x) {
  constexpr double kMagic = 6755399441055744.0;  // 1.5 x 2^52
  return (x + kMagic) - kMagic;
}

// Quantises the transformed block into out (zigzag order); returns one bit per non-zero
// coefficient, by zigzag position. Coefficients of 8-bit samples stay far inside 16 bits.
template <bool FourLanes = kFourLanes>
inline std::uint64_t Quantize(const BlockConstants& k, const float* tr, std::int16_t* out) {
#if defined(__SSE2__)
  if constexpr (FourLanes) {
    // The conversion rounds as the default rounding mode does: to nearest, ties to even.
    alignas(16) std::int16_t q[64];
    auto four = [&](int j) {
      const __m128 f = _mm_loadu_ps(tr + j);
      const __m128d lo = _mm_mul_pd(_mm_cvtps_pd(f), _mm_load_pd(k.div + j));
      const __m128d hi = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(f, f)), _mm_load_pd(k.div + j + 2));
      return _mm_unpacklo_epi64(_mm_cvtpd_epi32(lo), _mm_cvtpd_epi32(hi));
    };
    for (int j = 0; j < 64; j += 8)
      _mm_store_si128(reinterpret_cast<__m128i*>(q + j), _mm_packs_epi32(four(j), four(j + 4)));
    alignas(16) std::int16_t zig[64];
    for (int z = 0; z < 64; ++z) zig[z] = q[k.from[z]];
    std::uint64_t nz = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int z = 0; z < 64; z += 16) {
      const __m128i v0 = _mm_load_si128(reinterpret_cast<const __m128i*>(zig + z));
      const __m128i v1 = _mm_load_si128(reinterpret_cast<const __m128i*>(zig + z + 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + z), v0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + z + 8), v1);
      const __m128i e = _mm_packs_epi16(_mm_cmpeq_epi16(v0, zero), _mm_cmpeq_epi16(v1, zero));
      nz |= std::uint64_t(~_mm_movemask_epi8(e) & 0xFFFF) << z;
    }
    return nz;
  }
#endif
  std::uint64_t nz = 0;
  for (int j = 0; j < 64; ++j) {
    const int v = int(RoundHalfEven(double(tr[j]) * k.div[j]));
    out[k.zz[j]] = std::int16_t(v);
    nz |= std::uint64_t(v != 0) << k.zz[j];
  }
  return nz;
}

// The block of one colour: its samples a all alike, every difference in the transform is
// exactly 0 and the sums double a exactly, so the DC term is 64 a and every AC term is 0, as the
// full transform would compute them.
inline std::uint64_t QuantizeFlat(const BlockConstants& k, QRgb colour, std::int16_t* out) {
  const float a = float(k.r[colour >> 16 & 0xFF] + k.g[colour >> 8 & 0xFF] + k.b[colour & 0xFF]);
  const int v = int(RoundHalfEven(double(a * 64.0f) * k.div[0]));
  out[0] = std::int16_t(v);
  std::fill(out + 1, out + 64, std::int16_t(0));
  return v != 0 ? 1 : 0;
}

}  // namespace jpeg_block
