// JPEG encoder, second half: Huffman tables optimised for the image, the scans and the file.

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>

#include "common/numbers.h"
#include "docwriters/jpeg_encoder.h"

namespace {

// Size category of a value: the number of bits of its magnitude.
inline int Category(int v) {
  const unsigned a = unsigned(v < 0 ? -v : v);
  return a == 0 ? 0 : std::bit_width(a);
}

// The low s bits that follow a symbol: the value itself, or value - 1 when negative.
inline std::uint32_t ValueBits(int v, int s) {
  return std::uint32_t(v < 0 ? v - 1 : v) & ((1u << s) - 1);
}

constexpr int kEOB = 0x00;
constexpr int kZRL = 0xF0;
// The most a block can take once coded: 64 codes of at most 27 bits, each byte doubled by
// stuffing in the worst case.
constexpr std::size_t kBlockRoom = 512;

}  // namespace

// The file being assembled, with the bit writer of the entropy-coded data. The buffer grows
// whenever a write would not fit, so no image can run past it.
class JpegEncoder::ByteSink {
 public:
  explicit ByteSink(std::size_t capacity) : buf_(std::max<std::size_t>(capacity, 64)) {}

  void Reserve(std::size_t n) {
    if (buf_.size() - pos_ < n) buf_.resize(std::max(buf_.size() * 2, pos_ + n));
  }
  void Byte(int b) {
    Reserve(1);
    buf_[pos_++] = std::uint8_t(b);
  }
  void Word(int w) {
    Byte(w >> 8);
    Byte(w & 0xFF);
  }
  void Marker(int code) {
    Byte(0xFF);
    Byte(code);
  }

  void ResetBits() {
    acc_ = 0;
    nbits_ = 0;
  }
  // Appends len (at most 27) bits, most significant first; the caller has reserved room.
  void PutBits(std::uint32_t bits, int len) {
    acc_ = (acc_ << len) | bits;
    nbits_ += len;
    if (nbits_ >= 32) {
      nbits_ -= 32;
      const std::uint32_t w = std::uint32_t(acc_ >> nbits_);
      Emit(std::uint8_t(w >> 24));
      Emit(std::uint8_t(w >> 16));
      Emit(std::uint8_t(w >> 8));
      Emit(std::uint8_t(w));
    }
  }
  // Completes the last byte with 1-bits.
  void FlushBits() {
    Reserve(16);
    const int pad = (8 - nbits_ % 8) % 8;
    if (pad != 0) {
      acc_ = (acc_ << pad) | ((1u << pad) - 1);
      nbits_ += pad;
    }
    while (nbits_ >= 8) {
      nbits_ -= 8;
      Emit(std::uint8_t(acc_ >> nbits_));
    }
  }

  QByteArray Take() const { return QByteArray(reinterpret_cast<const char*>(buf_.data()), qsizetype(pos_)); }

 private:
  // A coded 0xFF is followed by 0x00 so that it cannot be read as a marker.
  void Emit(std::uint8_t b) {
    buf_[pos_++] = b;
    if (b == 0xFF) buf_[pos_++] = 0;
  }

  std::vector<std::uint8_t, JpegUninitialized<std::uint8_t>> buf_;  // bytes past pos_ are not yet written
  std::size_t pos_ = 0;
  std::uint64_t acc_ = 0;
  int nbits_ = 0;
};

std::vector<JpegEncoder::Scan> JpegEncoder::GroupScans() const {
  // A scan takes further components while it has fewer than three and its blocks per MCU
  // stay at most 10; its first component is always taken.
  std::vector<Scan> scans;
  const int n = ComponentCount();
  int i = 0;
  while (i < n) {
    Scan s{i, i};
    int sum = components_[i].H * components_[i].V;
    int j = i + 1;
    while (j < n && s.last - s.first + 1 < 3 && sum + components_[j].H * components_[j].V <= 10) {
      sum += components_[j].H * components_[j].V;
      s.last = j++;
    }
    scans.push_back(s);
    i = j;
  }
  return scans;
}

// Calls visit(component, block) for every block of the scan in coding order; block is the
// block's index in the component's storage, or -1 for a dummy block that fills an MCU beyond
// the component's padded plane.
template <class Visit>
void JpegEncoder::ForEachScanBlock(const Scan& scan, Visit visit) const {
  if (!scan.interleaved()) {
    const JpegComponent& c = components_[scan.first];
    const int blocks = c.BlocksPerRow() * c.BlockRows();
    for (int b = 0; b < blocks; ++b) visit(scan.first, b);
    return;
  }
  const int mcu_rows = (image_height_ + 8 * vmax_ - 1) / (8 * vmax_);
  const int mcu_cols = (image_width_ + 8 * hmax_ - 1) / (8 * hmax_);
  for (int my = 0; my < mcu_rows; ++my)
    for (int mx = 0; mx < mcu_cols; ++mx)
      for (int ci = scan.first; ci <= scan.last; ++ci) {
        const JpegComponent& c = components_[ci];
        const int d = c.BlocksPerRow(), rows = c.BlockRows();
        for (int k = 0; k < c.V; ++k) {
          const int br = my * c.V + k;
          for (int h = 0; h < c.H; ++h) {
            const int bc = mx * c.H + h;
            visit(ci, (br < rows && bc < d) ? br * d + bc : -1);
          }
        }
      }
}

std::size_t JpegEncoder::OptimizeHuffmanTables(const std::vector<Scan>& scans) {
  HuffmanFrequencies dc[2] = {}, ac[2] = {};
  bool used[2] = {false, false};
  for (const Scan& scan : scans) {
    int last_dc[3] = {0, 0, 0};
    ForEachScanBlock(scan, [&](int ci, int b) {
      const int slot = ci == 0 ? 0 : 1;
      used[slot] = true;
      if (b < 0) {
        // A dummy block: DC difference 0 and an EOB. Counting its EOB keeps that code in the
        // table even when every real block ends in a non-zero coefficient.
        ++dc[slot][0];
        ++ac[slot][kEOB];
        return;
      }
      const std::int16_t* coef = &components_[ci].Coef[std::size_t(b) * 64];
      ++dc[slot][Category(coef[0] - last_dc[ci])];
      last_dc[ci] = coef[0];
      std::uint64_t m = components_[ci].NonZero[b] & ~std::uint64_t(1);
      int k = 0;
      while (m != 0) {
        const int pos = std::countr_zero(m);
        int run = pos - k - 1;
        for (; run > 15; run -= 16) ++ac[slot][kZRL];
        ++ac[slot][run * 16 + Category(coef[pos])];
        k = pos;
        m &= m - 1;
      }
      if (k != 63) ++ac[slot][kEOB];
    });
  }

  std::uint64_t bits = 0;
  for (int slot = 0; slot < 2; ++slot) {
    if (!used[slot]) continue;
    const HuffmanFrequencies dc_counts = dc[slot];
    HuffmanCodeSizes(dc_tables_[slot], dc[slot]);
    HuffmanCodes(dc_tables_[slot], 11);
    for (int s = 0; s < 16; ++s) bits += dc_counts[s] * std::uint64_t(dc_tables_[slot].CodeSize[s] + s);
    const HuffmanFrequencies ac_counts = ac[slot];
    HuffmanCodeSizes(ac_tables_[slot], ac[slot]);
    HuffmanCodes(ac_tables_[slot], 255);
    for (int s = 0; s < 256; ++s)
      bits += ac_counts[s] * std::uint64_t(ac_tables_[slot].CodeSize[s] + s % 16);
  }
  return std::size_t((bits + 7) / 8);
}

void JpegEncoder::WriteQuantTable(ByteSink& out, int t) const {
  out.Marker(0xDB);
  out.Word(67);
  out.Byte(t);
  for (std::uint16_t v : sampled_values_[t]) out.Byte(v);
}

void JpegEncoder::WriteFrameHeader(ByteSink& out) const {
  out.Marker(0xC0);
  out.Word(8 + 3 * ComponentCount());
  out.Byte(8);
  out.Word(image_height_);
  out.Word(image_width_);
  out.Byte(ComponentCount());
  for (const JpegComponent& c : components_) {
    out.Byte(c.Id);
    out.Byte(c.H * 16 + c.V);
    out.Byte(c.Tq);
  }
}

void JpegEncoder::WriteHuffmanTable(ByteSink& out, int t, bool ac) const {
  const HuffmanTable& h = ac ? ac_tables_[t] : dc_tables_[t];
  out.Marker(0xC4);
  out.Word(19 + h.SymbolCount);
  out.Byte((ac ? 16 : 0) + t);
  for (std::uint8_t b : h.Bits) out.Byte(b);
  for (int i = 0; i < h.SymbolCount; ++i) out.Byte(h.HuffVal[i]);
}

void JpegEncoder::WriteScan(ByteSink& out, const Scan& scan) const {
  const int ns = scan.last - scan.first + 1;
  out.Marker(0xDA);
  out.Word(6 + 2 * ns);
  out.Byte(ns);
  for (int ci = scan.first; ci <= scan.last; ++ci) {
    const int slot = ci == 0 ? 0 : 1;
    out.Byte(components_[ci].Id);
    out.Byte(slot * 16 + slot);
  }
  out.Byte(0);   // Ss
  out.Byte(63);  // Se
  out.Byte(0);   // Ah, Al

  out.ResetBits();
  int last_dc[3] = {0, 0, 0};
  ForEachScanBlock(scan, [&](int ci, int b) {
    const int slot = ci == 0 ? 0 : 1;
    const HuffmanTable& dct = dc_tables_[slot];
    const HuffmanTable& act = ac_tables_[slot];
    out.Reserve(kBlockRoom);
    if (b < 0) {  // dummy block: the previous DC again, no AC coefficients
      out.PutBits(std::uint32_t(dct.Code[0]), dct.CodeSize[0]);
      out.PutBits(std::uint32_t(act.Code[kEOB]), act.CodeSize[kEOB]);
      return;
    }
    const std::int16_t* coef = &components_[ci].Coef[std::size_t(b) * 64];
    const int diff = coef[0] - last_dc[ci];
    last_dc[ci] = coef[0];
    int s = Category(diff);
    out.PutBits((std::uint32_t(dct.Code[s]) << s) | ValueBits(diff, s), dct.CodeSize[s] + s);

    std::uint64_t m = components_[ci].NonZero[b] & ~std::uint64_t(1);
    int k = 0;
    while (m != 0) {
      const int pos = std::countr_zero(m);
      int run = pos - k - 1;
      for (; run > 15; run -= 16) out.PutBits(std::uint32_t(act.Code[kZRL]), act.CodeSize[kZRL]);
      const int v = coef[pos];
      s = Category(v);
      const int sym = run * 16 + s;
      out.PutBits((std::uint32_t(act.Code[sym]) << s) | ValueBits(v, s), act.CodeSize[sym] + s);
      k = pos;
      m &= m - 1;
    }
    if (k != 63) out.PutBits(std::uint32_t(act.Code[kEOB]), act.CodeSize[kEOB]);
  });
  out.FlushBits();
}

QByteArray JpegEncoder::Encode() {
  if (!sampled_) return {};
  const std::vector<Scan> scans = GroupScans();
  const std::size_t estimate = OptimizeHuffmanTables(scans);
  // 1.3 x the coded-data estimate, plus room for the marker segments; the sink grows beyond
  // that if stuffing and dummy blocks need more.
  ByteSink out(std::size_t(num::to_whole(double(estimate) * 1.3)) + 1 + 2048);

  const bool colour = ComponentCount() > 1;
  out.Marker(0xD8);
  WriteQuantTable(out, 0);
  if (colour) WriteQuantTable(out, 1);
  WriteFrameHeader(out);
  WriteHuffmanTable(out, 0, false);
  WriteHuffmanTable(out, 0, true);
  if (colour) {
    WriteHuffmanTable(out, 1, false);
    WriteHuffmanTable(out, 1, true);
  }
  for (const Scan& scan : scans) WriteScan(out, scan);
  out.Marker(0xD9);
  return out.Take();
}

int JpegEncoder::SaveFile(const QString& FileName) {
  if (FileName.isEmpty()) return 1;
  const QFileInfo info(FileName);
  if (info.exists() || info.isSymLink()) return 2;
  if (!sampled_) return 3;
  const QByteArray bytes = Encode();
  // The whole image is assembled before the file is made: an error above leaves no file.
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    throw JpegError(2, "Cannot create " + FileName.toStdString() + ": " + file.errorString().toStdString());
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const std::string why = file.errorString().toStdString();
    file.close();
    file.remove();
    throw JpegError(2, "Cannot write " + FileName.toStdString() + ": " + why);
  }
  file.close();
  return 0;
}
