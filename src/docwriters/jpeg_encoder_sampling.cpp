// JPEG encoder, first half: quantisation tables, sampling factors, colour planes, the forward
// DCT and quantisation of every 8 x 8 block.

#include "docwriters/jpeg_encoder.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/numbers.h"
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

// Colour transform per component: R, G, B multipliers (single precision) and offset. Y, Cb and
// Cr come out level-shifted by -128 (the chrominance offset of +128 and the shift cancel).
struct ColourTransform {
  float r, g, b;
  double offset;
};
constexpr ColourTransform kTransforms[3] = {
    {0.299f, 0.587f, 0.114f, -128.0},
    {-0.16874f, -0.33126f, 0.5f, 0.0},
    {0.5f, -0.41869f, -0.08131f, 0.0},
};

// Per component, the contribution of each byte value; the three are added exactly in double
// precision (each holds at most 35 significant bits), then rounded once to single precision.
struct TransformTables {
  double r[256], g[256], b[256];
  explicit TransformTables(const ColourTransform& t) {
    for (int v = 0; v < 256; ++v) {
      r[v] = double(t.r) * v + t.offset;
      g[v] = double(t.g) * v;
      b[v] = double(t.b) * v;
    }
  }
};

// Rounds to the nearest whole number, ties to even, for |x| < 2^51 (the default rounding mode
// does the work when the magic number is added and taken away).
inline double RoundHalfEven(double x) {
  constexpr double kMagic = 6755399441055744.0;  // 1.5 x 2^52
  return (x + kMagic) - kMagic;
}

// One 8-point pass of the scaled DCT of Arai, Agui and Nakajima over the eight columns of
// d (d[row * 8 + column]) at once: every column is transformed down its rows. Temporaries are
// single precision; the constants multiply in double precision.
inline void AanPass(float* d) {
  for (int c = 0; c < 8; ++c) {
    float tmp0 = d[0 * 8 + c] + d[7 * 8 + c];
    float tmp7 = d[0 * 8 + c] - d[7 * 8 + c];
    float tmp1 = d[1 * 8 + c] + d[6 * 8 + c];
    float tmp6 = d[1 * 8 + c] - d[6 * 8 + c];
    float tmp2 = d[2 * 8 + c] + d[5 * 8 + c];
    float tmp5 = d[2 * 8 + c] - d[5 * 8 + c];
    float tmp3 = d[3 * 8 + c] + d[4 * 8 + c];
    float tmp4 = d[3 * 8 + c] - d[4 * 8 + c];

    // Even part.
    float tmp10 = tmp0 + tmp3;
    float tmp13 = tmp0 - tmp3;
    float tmp11 = tmp1 + tmp2;
    float tmp12 = tmp1 - tmp2;
    d[0 * 8 + c] = tmp10 + tmp11;
    d[4 * 8 + c] = tmp10 - tmp11;
    float z1 = float(double(tmp12 + tmp13) * 0.707106781186548);
    d[2 * 8 + c] = tmp13 + z1;
    d[6 * 8 + c] = tmp13 - z1;

    // Odd part.
    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    float z5 = float(double(tmp10 - tmp12) * 0.382683432365091);
    float z2 = float(0.541196100146196 * double(tmp10) + double(z5));
    float z4 = float(1.30656296487638 * double(tmp12) + double(z5));
    float z3 = float(double(tmp11) * 0.707106781186548);
    float z11 = tmp7 + z3;
    float z13 = tmp7 - z3;
    d[5 * 8 + c] = z13 + z2;
    d[3 * 8 + c] = z13 - z2;
    d[1 * 8 + c] = z11 + z4;
    d[7 * 8 + c] = z11 - z4;
  }
}

inline void Transpose(const float* in, float* out) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) out[c * 8 + r] = in[r * 8 + c];
}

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

std::vector<QRgb> Stretch(const JpegPixelPlane& src, int wc, int hc, double step_x, double step_y) {
  std::vector<QRgb> out(std::size_t(wc) * hc);
  auto avg4 = [](QRgb a, QRgb b, QRgb c, QRgb d, int shift) {
    return int(((a >> shift & 0xFF) + (b >> shift & 0xFF) + (c >> shift & 0xFF) + (d >> shift & 0xFF) + 2) >> 2);
  };
  if (src.w == 2 * wc && src.h == 2 * hc) {  // the usual 4:2:0 case: plain 2 x 2 averages
    for (int y = 0; y < hc; ++y) {
      const QRgb* a = src.Row(2 * y);
      const QRgb* b = src.Row(2 * y + 1);
      QRgb* o = &out[std::size_t(y) * wc];
      for (int x = 0; x < wc; ++x, a += 2, b += 2)
        o[x] = qRgb(avg4(a[0], a[1], b[0], b[1], 16), avg4(a[0], a[1], b[0], b[1], 8), avg4(a[0], a[1], b[0], b[1], 0));
    }
    return out;
  }
  const AreaWeights wx(src.w, wc, step_x), wy(src.h, hc, step_y);
  std::vector<float> acc(std::size_t(wc) * 3);
  for (int y = 0; y < hc; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int i = 0; i < wy.count[y]; ++i) {
      const float fy = wy.weight[wy.offset[y] + i];
      const QRgb* row = src.Row(wy.index[wy.offset[y] + i]);
      for (int x = 0; x < wc; ++x) {
        float s0 = 0, s1 = 0, s2 = 0;
        const int* ix = &wx.index[wx.offset[x]];
        const float* fx = &wx.weight[wx.offset[x]];
        for (int j = 0; j < wx.count[x]; ++j) {
          const QRgb p = row[ix[j]];
          s0 += fx[j] * qRed(p);
          s1 += fx[j] * qGreen(p);
          s2 += fx[j] * qBlue(p);
        }
        acc[x * 3] += fy * s0;
        acc[x * 3 + 1] += fy * s1;
        acc[x * 3 + 2] += fy * s2;
      }
    }
    auto byte = [](float v) { return int(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f)); };
    QRgb* o = &out[std::size_t(y) * wc];
    for (int x = 0; x < wc; ++x) o[x] = qRgb(byte(acc[x * 3]), byte(acc[x * 3 + 1]), byte(acc[x * 3 + 2]));
  }
  return out;
}

}  // namespace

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
    std::vector<JpegComponent> comps;
    std::vector<QRgb> stretched;
    JpegPixelPlane plane;
    for (std::size_t i = 0; i < components_.size(); ++i) {
      JpegComponent c;
      c.Id = int(i) + 1;
      c.H = components_[i].H;
      c.V = components_[i].V;
      c.Tq = components_[i].Tq;
      c.wc = int((std::int64_t(c.H) * lWidth + hmax_ - 1) / hmax_);
      c.hc = int((std::int64_t(c.V) * lHeight + vmax_ - 1) / vmax_);
      c.cw = (c.wc + 7) / 8 * 8;
      c.ch = (c.hc + 7) / 8 * 8;
      // Components of one plane size share the drawing (both chrominance planes at 4:2:0).
      if (c.wc != plane.w || c.hc != plane.h) {
        if (c.wc == lWidth && c.hc == lHeight) {
          plane = source;
        } else {
          stretched = Stretch(source, c.wc, c.hc, double(hmax_) / c.H, double(vmax_) / c.V);
          plane = {stretched.data(), c.wc, c.wc, c.hc};
        }
      }
      QuantizePlane(c, int(i), plane);
      comps.push_back(std::move(c));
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

void JpegEncoder::QuantizePlane(JpegComponent& c, int index, const JpegPixelPlane& plane) {
  const TransformTables tt(kTransforms[components_.size() == 1 ? 0 : index]);
  const QuantTable& q = quant_tables_[c.Tq];

  // The DCT leaves its output transposed (frequency column x 8 + frequency row): the divisors
  // and zigzag positions are taken in that order.
  alignas(32) float div[64];
  int zz[64];
  for (int j = 0; j < 64; ++j) {
    const int natural = (j % 8) * 8 + j / 8;
    zz[j] = kZigZag[natural];
    div[j] = q.Divisors[zz[j]];
  }

  const int bw = c.BlocksPerRow(), bh = c.BlockRows();
  c.Coef.assign(std::size_t(bw) * bh * 64, 0);
  c.NonZero.assign(std::size_t(bw) * bh, 0);
  alignas(32) float work[64];
  alignas(32) float tr[64];
  std::size_t pos = 0;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx, pos += 64) {
      const int x0 = bx * 8;
      if (x0 + 8 <= plane.w) {
        for (int r = 0; r < 8; ++r) {
          const QRgb* p = plane.Row(by * 8 + r) + x0;
          for (int x = 0; x < 8; ++x)
            work[r * 8 + x] = float(tt.r[p[x] >> 16 & 0xFF] + tt.g[p[x] >> 8 & 0xFF] + tt.b[p[x] & 0xFF]);
        }
      } else {  // the last column repeated to the block's edge
        for (int r = 0; r < 8; ++r) {
          const QRgb* p = plane.Row(by * 8 + r);
          for (int x = 0; x < 8; ++x) {
            const QRgb v = p[std::min(x0 + x, plane.w - 1)];
            work[r * 8 + x] = float(tt.r[v >> 16 & 0xFF] + tt.g[v >> 8 & 0xFF] + tt.b[v & 0xFF]);
          }
        }
      }
      AanPass(work);
      Transpose(work, tr);
      AanPass(tr);
      std::int16_t* out = &c.Coef[pos];
      std::uint64_t nz = 0;
      for (int j = 0; j < 64; ++j) {
        const int v = int(RoundHalfEven(double(tr[j]) * double(div[j])));
        out[zz[j]] = std::int16_t(v);
        nz |= std::uint64_t(v != 0) << zz[j];
      }
      c.NonZero[pos / 64] = nz;
    }
  }
}
