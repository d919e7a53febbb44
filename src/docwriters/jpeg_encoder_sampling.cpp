// JPEG encoder, first half: quantisation tables, sampling factors, colour planes, the forward
// DCT and quantisation of every 8 x 8 block.

#include "docwriters/jpeg_encoder.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/numbers.h"
#include "docwriters/jpeg_encoder_block.h"
#include "docwriters/jpeg_encoder_tables.h"

// A picture of 32-bit pixels (0xAARRGGBB) read in place: w x h pixels, row y at
// base + y x stride. Reads beyond the right or bottom edge repeat the last column or row,
// which pads a plane to whole blocks by replication.
struct JpegPixelPlane {
  const QRgb* base = nullptr;
  qsizetype stride = 0;  // in pixels
  int w = 0, h = 0;
  const QRgb* Row(int y) const { return base + qsizetype(std::min(y, h - 1)) * stride; }
};

namespace {

using jpeg_tables::kAanFactors;
using jpeg_tables::kZigZag;


// The source rectangle as a pixel plane. A 32-bit picture that holds the whole rectangle is
// read in place; anything else is converted once into `store` (pixels outside the picture
// black).
JpegPixelPlane ReadSource(const QImage& src, int w, int h, int left, int top, QImage& store) {
  const QRect want(left, top, w, h);
  const QImage::Format f = src.format();
  const bool direct = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                      f == QImage::Format_ARGB32_Premultiplied;
  if (direct && src.rect().contains(want)) {
    const qsizetype stride = src.bytesPerLine() / 4;
    return {reinterpret_cast<const QRgb*>(src.constBits()) + top * stride + left, stride, w, h};
  }
  store = QImage(w, h, QImage::Format_RGB32);
  if (store.isNull()) throw std::bad_alloc();
  store.fill(qRgb(0, 0, 0));
  const QRect inside = want.intersected(src.rect());
  if (!inside.isEmpty()) {
    const QImage part = src.copy(inside).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y)
      std::memcpy(store.scanLine(inside.top() - top + y) + (inside.left() - left) * 4, part.constScanLine(y),
                  std::size_t(part.width()) * 4);
  }
  return {reinterpret_cast<const QRgb*>(store.constBits()), store.bytesPerLine() / 4, w, h};
}

}  // namespace

// Named, not file-local: JpegPlaneRows (declared in the header) holds it.
namespace jpeg_sampling {

// Area-averaging weights of a subsampling by `step` source samples per output sample: for
// each of the m output samples the source samples it covers and the share of each. Output
// sample o covers [o x step, (o + 1) x step), so it sits where a decoder puts it; past the
// source's end (n samples) the last sample is repeated.
struct AreaWeights {
  std::vector<int> offset, count;
  std::vector<int> index;
  std::vector<float> weight;
  AreaWeights(int n, int m, double step) : offset(m), count(m) {
    for (int o = 0; o < m; ++o) {
      const double lo = o * step, hi = (o + 1) * step;
      offset[o] = int(index.size());
      for (int s = int(std::floor(lo)); s < int(std::ceil(hi)); ++s) {
        const double cover = std::min(hi, s + 1.0) - std::max(lo, double(s));
        if (cover <= 0) continue;
        index.push_back(std::min(s, n - 1));
        weight.push_back(float(cover / step));
      }
      count[o] = int(index.size()) - offset[o];
    }
  }
};

}  // namespace jpeg_sampling

using jpeg_sampling::AreaWeights;

// The rows of one component's plane, eight at a time (one row of blocks). A plane of the
// source's size is read in place; a smaller one is area-averaged from the source into a strip
// of eight rows, so no whole plane is ever held beside the coefficients. Rows past the plane's
// bottom repeat its last row.
class JpegPlaneRows {
 public:
  JpegPlaneRows(const JpegPixelPlane& src, int wc, int hc, double step_x, double step_y)
      : src_(src), w_(wc), h_(hc) {
    if (wc == src.w && hc == src.h) return;  // read in place
    strip_.resize(std::size_t(wc) * 8);
    halves_ = src.w == 2 * wc && src.h == 2 * hc;
    if (!halves_) {
      wx_.emplace(src.w, wc, step_x);
      wy_.emplace(src.h, hc, step_y);
      acc_.resize(std::size_t(wc) * 3);
    }
  }

  int Width() const { return w_; }
  const QRgb* Row(int r) const { return rows_[r]; }

  // Makes Row(0..7) the rows of block row `by`.
  void Load(int by) {
    for (int r = 0; r < 8; ++r) {
      const int y = std::min(by * 8 + r, h_ - 1);
      if (strip_.empty()) {
        rows_[r] = src_.Row(y);
        continue;
      }
      QRgb* o = &strip_[std::size_t(r) * w_];
      if (by * 8 + r >= h_) {  // the last row again
        std::copy_n(rows_[r - 1], w_, o);
      } else if (halves_) {
        Halve(y, o);
      } else {
        Average(y, o);
      }
      rows_[r] = o;
    }
  }

 private:
  // The usual 4:2:0 case: plain 2 x 2 averages, (a + b + c + d + 2) / 4 per byte.
  void Halve(int y, QRgb* o) const {
    const QRgb* a = src_.Row(2 * y);
    const QRgb* b = src_.Row(2 * y + 1);
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    // Two output pixels from four of each row: channel sums in 16 bits.
    for (; x + 2 <= w_; x += 2) {
      const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x));
      const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x));
      const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
      const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
      const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
      const __m128i avg = _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + x), _mm_or_si128(_mm_packus_epi16(avg, avg), opaque));
    }
#endif
    auto avg4 = [](QRgb p, QRgb q, QRgb r, QRgb s, int shift) {
      return int(((p >> shift & 0xFF) + (q >> shift & 0xFF) + (r >> shift & 0xFF) + (s >> shift & 0xFF) + 2) >> 2);
    };
    for (; x < w_; ++x) {
      const QRgb* p = a + 2 * x;
      const QRgb* q = b + 2 * x;
      o[x] = qRgb(avg4(p[0], p[1], q[0], q[1], 16), avg4(p[0], p[1], q[0], q[1], 8), avg4(p[0], p[1], q[0], q[1], 0));
    }
  }

  void Average(int y, QRgb* o) {
    const AreaWeights& wx = *wx_;
    const AreaWeights& wy = *wy_;
    std::fill(acc_.begin(), acc_.end(), 0.0f);
    for (int i = 0; i < wy.count[y]; ++i) {
      const float fy = wy.weight[wy.offset[y] + i];
      const QRgb* row = src_.Row(wy.index[wy.offset[y] + i]);
      for (int x = 0; x < w_; ++x) {
        float s0 = 0, s1 = 0, s2 = 0;
        const int* ix = &wx.index[wx.offset[x]];
        const float* fx = &wx.weight[wx.offset[x]];
        for (int j = 0; j < wx.count[x]; ++j) {
          const QRgb p = row[ix[j]];
          s0 += fx[j] * qRed(p);
          s1 += fx[j] * qGreen(p);
          s2 += fx[j] * qBlue(p);
        }
        acc_[x * 3] += fy * s0;
        acc_[x * 3 + 1] += fy * s1;
        acc_[x * 3 + 2] += fy * s2;
      }
    }
    auto byte = [](float v) { return int(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f)); };
    for (int x = 0; x < w_; ++x) o[x] = qRgb(byte(acc_[x * 3]), byte(acc_[x * 3 + 1]), byte(acc_[x * 3 + 2]));
  }

  JpegPixelPlane src_;
  int w_, h_;
  const QRgb* rows_[8] = {};
  std::vector<QRgb> strip_;
  bool halves_ = false;
  std::optional<AreaWeights> wx_, wy_;
  std::vector<float> acc_;
};

JpegEncoder::JpegEncoder() {
  SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
  Quality(75);
}

void JpegEncoder::Quality(int vData) {
  if (vData <= 0 || vData > 100) return;
  quality_ = vData;
  const long long scale = vData < 50 ? num::to_whole(5000.0 / vData) : 200 - 2 * vData;
  const std::array<std::uint16_t, 64>* base[2] = {&jpeg_tables::kLumaNatural,
                                                 &jpeg_tables::kChromaNatural};
  for (int t = 0; t < 2; ++t) {
    for (int p = 0; p < 64; ++p) {
      const long long v = num::to_whole(((*base[t])[p] * double(scale) + 50) / 100);
      quant_tables_[t].Values[kZigZag[p]] = std::uint16_t(std::clamp<long long>(v, 1, 255));
    }
    PrepareQuantTable(t);
  }
}

void JpegEncoder::PrepareQuantTable(int t) {
  QuantTable& q = quant_tables_[t];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const int z = kZigZag[r * 8 + c];
      q.Divisors[z] = float(kAanFactors[c] * kAanFactors[r] / q.Values[z]);
    }
}

void JpegEncoder::SetSamplingFrequencies(int H1, int V1, int H2, int V2, int H3, int V3) {
  auto ok = [](int f) { return f >= 1 && f <= 4; };
  if (!ok(H1) || !ok(V1)) throw JpegError(1, "Invalid Sampling Value");
  const bool grey = H2 == 0 && V2 == 0 && H3 == 0 && V3 == 0;
  if (!grey && !(ok(H2) && ok(V2) && ok(H3) && ok(V3))) throw JpegError(1, "Invalid Sampling Value");

  auto component = [](int id, int h, int v, int tq) {
    JpegComponent c;
    c.Id = id;
    c.H = h;
    c.V = v;
    c.Tq = tq;
    return c;
  };
  components_.clear();
  sampled_ = false;
  if (grey) {
    components_.push_back(component(1, 1, 1, 0));
  } else {
    components_.push_back(component(1, H1, V1, 0));
    components_.push_back(component(2, H2, V2, 1));
    components_.push_back(component(3, H3, V3, 1));
  }
  hmax_ = vmax_ = 1;
  for (const JpegComponent& c : components_) {
    hmax_ = std::max(hmax_, c.H);
    vmax_ = std::max(vmax_, c.V);
  }
}

int JpegEncoder::SampleHDC(const QImage& lHDC, int lWidth, int lHeight, int lSrcLeft, int lSrcTop) {
  // The frame header holds each size in 16 bits; 0 is not a size we can sample.
  if (lWidth < 1 || lHeight < 1 || lWidth > 65535 || lHeight > 65535) return 1;
  try {
    QImage store;
    const JpegPixelPlane source = ReadSource(lHDC, lWidth, lHeight, lSrcLeft, lSrcTop, store);
    std::vector<JpegComponent> comps(components_.size());
    for (std::size_t i = 0; i < comps.size(); ++i) {
      JpegComponent& c = comps[i];
      c.Id = int(i) + 1;
      c.H = components_[i].H;
      c.V = components_[i].V;
      c.Tq = components_[i].Tq;
      c.wc = int((std::int64_t(c.H) * lWidth + hmax_ - 1) / hmax_);
      c.hc = int((std::int64_t(c.V) * lHeight + vmax_ - 1) / vmax_);
      c.cw = (c.wc + 7) / 8 * 8;
      c.ch = (c.hc + 7) / 8 * 8;
      // Every coefficient and mask is written below: the storage is not cleared first.
      c.Coef.resize(std::size_t(c.BlocksPerRow()) * c.BlockRows() * 64);
      c.NonZero.resize(std::size_t(c.BlocksPerRow()) * c.BlockRows());
    }
    // Components of one plane size share the drawing (both chrominance planes at 4:2:0),
    // taken one row of blocks at a time.
    for (std::size_t i = 0; i < comps.size();) {
      std::size_t end = i + 1;
      while (end < comps.size() && comps[end].wc == comps[i].wc && comps[end].hc == comps[i].hc) ++end;
      JpegPlaneRows rows(source, comps[i].wc, comps[i].hc, double(hmax_) / comps[i].H, double(vmax_) / comps[i].V);
      std::vector<jpeg_block::BlockConstants> constants(end - i);
      for (std::size_t k = i; k < end; ++k) PrepareBlocks(constants[k - i], comps[k], int(k));
      for (int by = 0; by < comps[i].BlockRows(); ++by) {
        rows.Load(by);
        for (std::size_t k = i; k < end; ++k) QuantizeBlockRow(constants[k - i], comps[k], by, rows);
      }
      i = end;
    }
    components_ = std::move(comps);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  image_width_ = lWidth;
  image_height_ = lHeight;
  for (std::size_t t = 0; t < quant_tables_.size(); ++t) sampled_values_[t] = quant_tables_[t].Values;
  sampled_ = true;
  return 0;
}

void JpegEncoder::PrepareBlocks(jpeg_block::BlockConstants& k, const JpegComponent& c, int index) const {
  k.colour = jpeg_block::kTransforms[components_.size() == 1 ? 0 : index];
  for (int v = 0; v < 256; ++v) {
    k.r[v] = double(k.colour.r) * v + k.colour.offset;
    k.g[v] = double(k.colour.g) * v;
    k.b[v] = double(k.colour.b) * v;
  }
  const QuantTable& q = quant_tables_[c.Tq];
  for (int j = 0; j < 64; ++j) {
    const int natural = (j % 8) * 8 + j / 8;
    k.zz[j] = kZigZag[natural];
    k.div[j] = double(q.Divisors[k.zz[j]]);
    k.from[k.zz[j]] = std::uint8_t(j);
  }
}

void JpegEncoder::QuantizeBlockRow(const jpeg_block::BlockConstants& k, JpegComponent& c, int by,
                                   const JpegPlaneRows& plane) {
  alignas(16) float samples[64];
  alignas(16) float tr[64];
  const int pw = plane.Width();
  const int bw = c.BlocksPerRow();
  std::size_t block = std::size_t(by) * bw;
  for (int bx = 0; bx < bw; ++bx, ++block) {
    const int x0 = bx * 8;
    const QRgb* rows[8];
    QRgb edge[8][8];
    for (int r = 0; r < 8; ++r) {
      rows[r] = plane.Row(r) + x0;
      if (x0 + 8 > pw) {  // the last column repeated to the block's edge
        for (int x = 0; x < 8; ++x) edge[r][x] = plane.Row(r)[std::min(x0 + x, pw - 1)];
        rows[r] = edge[r];
      }
    }
    if (jpeg_block::Flat(rows)) {
      c.NonZero[block] = jpeg_block::QuantizeFlat(k, rows[0][0], &c.Coef[block * 64]);
      continue;
    }
    for (int r = 0; r < 8; ++r) jpeg_block::ColourRow(k, rows[r], samples + r * 8);
    jpeg_block::ForwardDct(samples, tr);
    c.NonZero[block] = jpeg_block::Quantize(k, tr, &c.Coef[block * 64]);
  }
}
