#pragma once
// Baseline sequential JPEG encoder (Huffman coding, 8-bit samples) of a rectangle of a picture.
// Defaults: quality 75, luminance sampled 2 x 2 and both chrominance components 1 x 1 (4:2:0).
// Usage: SampleHDC quantises every block; SaveFile builds Huffman tables optimised for this
// image and writes the file (segments SOI, DQT, SOF0, DHT, SOS, EOI only).

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "docwriters/jpeg_encoder_huffman.h"

// An error the encoder raises to its caller: number 1 with the fixed texts "Invalid Sampling
// Value" and "Bad Huffman Table"; number 2 when the file cannot be created or written.
class JpegError : public std::runtime_error {
 public:
  JpegError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

class JpegPlaneRows;
namespace jpeg_block {
struct BlockConstants;
}

// Allocates without clearing: the encoder writes every element it makes room for.
template <class T>
struct JpegUninitialized : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = JpegUninitialized<U>;
  };
  JpegUninitialized() = default;
  template <class U>
  JpegUninitialized(const JpegUninitialized<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

struct JpegComponent {
  int Id = 0;        // component identifier written to frame and scan headers
  int H = 1, V = 1;  // sampling factors 1..4
  int Tq = 0;        // quantisation table slot
  int wc = 0, hc = 0;  // plane size in samples
  int cw = 0, ch = 0;  // plane size padded to whole blocks
  // Quantised coefficients: 64 per block in zigzag order, blocks in raster order of the
  // padded plane.
  std::vector<std::int16_t, JpegUninitialized<std::int16_t>> Coef;
  // One bit per zigzag position of each block that holds a non-zero coefficient, so the
  // entropy coder skips the zero runs without looking at them.
  std::vector<std::uint64_t, JpegUninitialized<std::uint64_t>> NonZero;

  int BlocksPerRow() const { return cw / 8; }
  int BlockRows() const { return ch / 8; }
};

struct QuantTable {
  std::array<std::uint16_t, 64> Values{};  // in zigzag order, 1..255
  std::array<float, 64> Divisors{};        // in zigzag order, the DCT scaling taken out
};

class JpegEncoder {
 public:
  JpegEncoder();

  // Quality 1..100; other values are ignored. Rebuilds quantisation tables 0 and 1 for the
  // next SampleHDC.
  void Quality(int vData);
  int Quality() const { return quality_; }

  // Sampling factors of the three components; H2..V3 all 0 makes a grey encoder.
  // Throws JpegError 1 "Invalid Sampling Value" for a factor outside 1..4 (nothing changes).
  void SetSamplingFrequencies(int H1, int V1, int H2, int V2, int H3, int V3);

  // Samples lWidth x lHeight pixels of the picture from (lSrcLeft, lSrcTop) and quantises
  // every block. Pixels outside the picture count as black. Returns 0 when done, 1 when the
  // size cannot be encoded (not 1..65535 in either direction, or no memory); the previous
  // coefficients and size are kept then.
  int SampleHDC(const QImage& lHDC, int lWidth, int lHeight, int lSrcLeft, int lSrcTop);

  // Writes the file: 0 written; 1 the name is empty; 2 a file of that name exists (nothing is
  // written); 3 nothing has been sampled. Throws JpegError 2 when the file cannot be written.
  int SaveFile(const QString& FileName);

  // The bytes SaveFile writes (empty when nothing has been sampled).
  QByteArray Encode();

  int ImageWidth() const { return image_width_; }
  int ImageHeight() const { return image_height_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  const JpegComponent& Component(int i) const { return components_.at(i); }
  const QuantTable& QuantTableSlot(int t) const { return quant_tables_.at(t); }
  const HuffmanTable& DCTable(int t) const { return dc_tables_.at(t); }
  const HuffmanTable& ACTable(int t) const { return ac_tables_.at(t); }

 private:
  struct Scan {
    int first = 0, last = 0;  // component indexes, inclusive
    bool interleaved() const { return last > first; }
  };
  class ByteSink;

  void PrepareQuantTable(int t);
  // The per-component constants of the block arithmetic.
  void PrepareBlocks(jpeg_block::BlockConstants& k, const JpegComponent& c, int index) const;
  // Colour-transforms, transforms and quantises one row of blocks of a component.
  void QuantizeBlockRow(const jpeg_block::BlockConstants& k, JpegComponent& c, int by, const JpegPlaneRows& plane);

  std::vector<Scan> GroupScans() const;
  template <class Visit>
  void ForEachScanBlock(const Scan& scan, Visit visit) const;
  std::size_t OptimizeHuffmanTables(const std::vector<Scan>& scans);
  void CountDCSymbols(const JpegComponent& c, HuffmanFrequencies& freq) const;
  void CountACSymbols(const JpegComponent& c, HuffmanFrequencies& freq) const;

  void WriteQuantTable(ByteSink& out, int t) const;
  void WriteFrameHeader(ByteSink& out) const;
  void WriteHuffmanTable(ByteSink& out, int t, bool ac) const;
  void WriteScan(ByteSink& out, const Scan& scan) const;

  int quality_ = 0;
  int image_width_ = 0, image_height_ = 0;
  int hmax_ = 1, vmax_ = 1;
  bool sampled_ = false;
  std::vector<JpegComponent> components_;
  std::array<QuantTable, 4> quant_tables_{};
  // The tables the held coefficients were quantised with: the file carries these, so a
  // quality set after sampling cannot make the file's tables disagree with its data.
  std::array<std::array<std::uint16_t, 64>, 4> sampled_values_{};
  std::array<HuffmanTable, 4> dc_tables_{};
  std::array<HuffmanTable, 4> ac_tables_{};
};
