// JPEG files of the encoder read back with djpeg (libjpeg-turbo): size, quantisation tables,
// sampling, picture quality, segment layout and the file results.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

#include "docwriters/bitmap_holder.h"
#include "docwriters/jpeg_encoder.h"
#include "jpeg_test_support.h"

namespace {

// Quality 75 tables as djpeg prints them (natural order, row by row).
const char* const kLuma75 =
    "8 6 6 8 12 20 26 31 6 6 8 10 14 30 30 28 8 7 8 12 20 29 35 28 8 9 12 15 26 44 40 32 "
    "10 12 19 28 34 55 52 39 12 18 28 32 41 52 57 46 25 32 40 44 52 61 60 51 36 46 48 50 56 50 52 50";
const char* const kChroma75 =
    "9 10 12 24 50 50 50 50 10 11 14 34 50 50 50 50 12 14 28 50 50 50 50 50 24 34 50 50 50 50 50 50 "
    "50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50";

// The 64 numbers that djpeg prints after "Define Quantization Table n".
QString PrintedTable(const QString& log, int n) {
  const int at = log.indexOf(QString("Define Quantization Table %1").arg(n));
  if (at < 0) return {};
  const QStringList lines = log.mid(at).split('\n');
  QStringList numbers;
  for (int i = 1; i <= 8 && i < lines.size(); ++i) numbers << lines[i].simplified();
  return numbers.join(' ');
}

struct Segment {
  int marker;
  QByteArray body;  // without the length bytes
};

// The marker segments up to and including the first SOS, then EOI if the file ends in it.
// Checks on the way that the coded data holds no marker (every 0xFF followed by 0x00).
std::vector<Segment> Segments(const QByteArray& f, bool* coded_ok) {
  std::vector<Segment> out;
  *coded_ok = false;
  if (f.size() < 4 || uchar(f[0]) != 0xFF || uchar(f[1]) != 0xD8) return out;
  out.push_back({0xD8, {}});
  int p = 2;
  while (p + 4 <= f.size() && uchar(f[p]) == 0xFF) {
    const int marker = uchar(f[p + 1]);
    const int len = uchar(f[p + 2]) * 256 + uchar(f[p + 3]);
    out.push_back({marker, f.mid(p + 4, len - 2)});
    p += 2 + len;
    if (marker != 0xDA) continue;
    // Coded data of the scan: up to the next marker.
    while (p + 1 < f.size() && !(uchar(f[p]) == 0xFF && uchar(f[p + 1]) != 0x00)) p += uchar(f[p]) == 0xFF ? 2 : 1;
  }
  if (p + 2 == f.size() && uchar(f[p]) == 0xFF && uchar(f[p + 1]) == 0xD9) {
    out.push_back({0xD9, {}});
    *coded_ok = true;
  }
  return out;
}

class JpegFiles : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Encodes the picture and writes it; the file's path.
  QString Write(JpegEncoder& enc, const QImage& picture, const QString& name) {
    EXPECT_EQ(enc.SampleHDC(picture, picture.width(), picture.height(), 0, 0), 0);
    EXPECT_EQ(enc.SaveFile(Path(name)), 0);
    return Path(name);
  }
  QTemporaryDir dir_;
};

struct Size {
  int w, h;
};

class JpegSizes : public JpegFiles, public ::testing::WithParamInterface<Size> {};

TEST_P(JpegSizes, DecodesAtItsSizeWithTheTablesAndSamplingAndKeepsThePicture) {
  const auto [w, h] = GetParam();
  const QImage picture = SmoothPicture(w, h);
  JpegEncoder enc;
  const DjpegResult r = RunDjpeg(Write(enc, picture, "p.jpg"));
  ASSERT_TRUE(r.ok) << r.log.toStdString();
  EXPECT_EQ(r.image.width(), w);
  EXPECT_EQ(r.image.height(), h);
  EXPECT_EQ(PrintedTable(r.log, 0), kLuma75);
  EXPECT_EQ(PrintedTable(r.log, 1), kChroma75);
  EXPECT_TRUE(r.log.contains(QString("width=%1, height=%2, components=3").arg(w).arg(h)));
  EXPECT_TRUE(r.log.contains(QRegularExpression("Component 1: 2hx2v q=0\\s+Component 2: 1hx1v q=1\\s+"
                                                "Component 3: 1hx1v q=1")))
      << r.log.toStdString();
  EXPECT_FALSE(r.log.contains("JFIF"));
  EXPECT_GE(Psnr(picture, r.image), 30.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegSizes,
                         ::testing::Values(Size{1, 1}, Size{8, 8}, Size{17, 9}, Size{101, 51}, Size{1024, 768}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(JpegFiles, ColourFileHasTheSegmentsInOrderAndNoMarkerInTheCodedData) {
  JpegEncoder enc;
  QFile f(Write(enc, SmoothPicture(100, 50), "c.jpg"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  bool coded_ok = false;
  const std::vector<Segment> segs = Segments(bytes, &coded_ok);
  EXPECT_TRUE(coded_ok);
  std::vector<int> markers;
  for (const Segment& s : segs) markers.push_back(s.marker);
  EXPECT_EQ(markers, (std::vector<int>{0xD8, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9}));
  EXPECT_EQ(segs[1].body.size(), 65);
  EXPECT_EQ(segs[1].body[0], 0);
  EXPECT_EQ(segs[2].body[0], 1);
  EXPECT_EQ(segs[3].body, QByteArray::fromHex("0800320064030122000211010311 01"));
  EXPECT_EQ(uchar(segs[4].body[0]), 0x00);
  EXPECT_EQ(uchar(segs[5].body[0]), 0x10);
  EXPECT_EQ(uchar(segs[6].body[0]), 0x01);
  EXPECT_EQ(uchar(segs[7].body[0]), 0x11);
  EXPECT_EQ(segs[8].body, QByteArray::fromHex("0301000211031100 3F00"));
  // The file's bytes are those Encode hands out.
  EXPECT_EQ(bytes, enc.Encode());
}

TEST_F(JpegFiles, GreyEncoderWritesOneTableSetAndOneScan) {
  JpegEncoder enc;
  enc.SetSamplingFrequencies(3, 4, 0, 0, 0, 0);
  const QImage picture = SmoothPicture(37, 23);
  const QString path = Write(enc, picture, "g.jpg");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  bool coded_ok = false;
  const std::vector<Segment> segs = Segments(f.readAll(), &coded_ok);
  EXPECT_TRUE(coded_ok);
  std::vector<int> markers;
  for (const Segment& s : segs) markers.push_back(s.marker);
  EXPECT_EQ(markers, (std::vector<int>{0xD8, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA, 0xD9}));
  EXPECT_EQ(segs[2].body, QByteArray::fromHex("080017002501011100"));
  EXPECT_EQ(segs[5].body, QByteArray::fromHex("010100003F00"));  // SOS of length 8

  const DjpegResult r = RunDjpeg(path);
  ASSERT_TRUE(r.ok) << r.log.toStdString();
  EXPECT_TRUE(r.image.isGrayscale());
  EXPECT_EQ(r.image.size(), picture.size());
  EXPECT_GE(Psnr(picture.convertToFormat(QImage::Format_Grayscale8), r.image), 30.0);
}

// Other sampling factors group the components into several scans; each must decode.
struct Sampling {
  int f[6];
  int scans;
};

class JpegSampling : public JpegFiles, public ::testing::WithParamInterface<Sampling> {};

TEST_P(JpegSampling, ScansOfEveryGroupingDecode) {
  const Sampling s = GetParam();
  JpegEncoder enc;
  enc.SetSamplingFrequencies(s.f[0], s.f[1], s.f[2], s.f[3], s.f[4], s.f[5]);
  const QImage picture = SmoothPicture(75, 41);
  const QString path = Write(enc, picture, "s.jpg");
  const DjpegResult r = RunDjpeg(path);
  ASSERT_TRUE(r.ok) << r.log.toStdString();
  EXPECT_EQ(r.image.size(), picture.size());
  EXPECT_EQ(r.log.count("Start Of Scan"), s.scans);
  EXPECT_GE(Psnr(picture, r.image), 30.0);
}

INSTANTIATE_TEST_SUITE_P(Groupings, JpegSampling,
                         ::testing::Values(Sampling{{4, 4, 1, 1, 1, 1}, 2},   // 16 blocks alone, then 2
                                           Sampling{{2, 2, 2, 2, 2, 2}, 2},   // 8 together, 4 alone
                                           Sampling{{1, 1, 1, 1, 1, 1}, 1},   // 4:4:4
                                           Sampling{{2, 1, 1, 1, 1, 1}, 1},   // 4:2:2
                                           Sampling{{1, 2, 1, 1, 2, 2}, 1})); // chroma as large as luma

QImage Noise(int w, int h) {
  QImage picture(w, h, QImage::Format_RGB32);
  quint32 seed = 12345;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      picture.setPixel(x, y, qRgb(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
    }
  return picture;
}

TEST_F(JpegFiles, DummyBlocksHaveAnEndOfBlockCodeEvenWhenNoRealBlockNeedsOne) {
  // 24 x 8 at 4:2:0: 3 luminance blocks, but 2 MCUs of 4; at quality 100 noise leaves the last
  // coefficient of every real block non-zero, so only the dummy blocks code an EOB.
  const QImage picture = Noise(24, 8);
  JpegEncoder enc;
  enc.Quality(100);
  const QString path = Write(enc, picture, "d.jpg");
  const JpegComponent& y = enc.Component(0);
  for (std::size_t b = 0; b < y.Coef.size(); b += 64) ASSERT_NE(y.Coef[b + 63], 0) << "block " << b / 64;
  EXPECT_GT(enc.ACTable(0).CodeSize[0x00], 0);
  const DjpegResult r = RunDjpeg(path);
  ASSERT_TRUE(r.ok) << r.log.toStdString();
  EXPECT_EQ(r.image.size(), picture.size());
}

TEST_F(JpegFiles, DetailedPictureAtQualityHundredDecodesExactlyEnough) {
  // Noise gives long codes, large values and coded 0xFF bytes.
  const QImage picture = Noise(64, 48);
  JpegEncoder enc;
  enc.Quality(100);
  enc.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
  const DjpegResult r = RunDjpeg(Write(enc, picture, "n.jpg"));
  ASSERT_TRUE(r.ok) << r.log.toStdString();
  EXPECT_GE(Psnr(picture, r.image), 35.0);
}

TEST_F(JpegFiles, SamplesTheGivenRectangleWithBlackOutsideThePicture) {
  QImage picture(32, 16, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) picture.setPixel(x, y, qRgb(200, 30, 30));
  JpegEncoder enc;
  enc.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
  // 8 columns left of the picture, then 16 white and 8 red ones.
  ASSERT_EQ(enc.SampleHDC(picture, 32, 16, -8, 0), 0);
  ASSERT_EQ(enc.SaveFile(Path("r.jpg")), 0);
  const DjpegResult r = RunDjpeg(Path("r.jpg"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.image.size(), QSize(32, 16));
  auto near = [](QRgb p, int red, int green, int blue) {
    return std::abs(qRed(p) - red) < 24 && std::abs(qGreen(p) - green) < 24 && std::abs(qBlue(p) - blue) < 24;
  };
  EXPECT_TRUE(near(r.image.pixel(2, 8), 0, 0, 0));
  EXPECT_TRUE(near(r.image.pixel(14, 8), 255, 255, 255));
  EXPECT_TRUE(near(r.image.pixel(29, 8), 200, 30, 30));
}

TEST_F(JpegFiles, SnapshotThroughTheBitmapHolderEncodesAsTheReportsDoIt) {
  const QImage snapshot = SmoothPicture(120, 70);  // a 32-bit picture, as a window grab gives
  BitmapHolder holder;
  int bits = 0;
  ASSERT_TRUE(holder.CopyStdPicture(snapshot, bits));
  JpegEncoder enc;
  ASSERT_EQ(enc.SampleHDC(holder.hdc(), holder.Width(), holder.Height(), 0, 0), 0);
  ASSERT_EQ(enc.SaveFile(Path("snap.jpg")), 0);
  const DjpegResult r = RunDjpeg(Path("snap.jpg"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.image.size(), snapshot.size());
  EXPECT_GE(Psnr(snapshot, r.image), 30.0);
}

TEST_F(JpegFiles, QualitySetAfterSamplingDoesNotChangeTheFilesTables) {
  const QImage picture = SmoothPicture(40, 24);
  JpegEncoder enc;
  ASSERT_EQ(enc.SampleHDC(picture, 40, 24, 0, 0), 0);
  enc.Quality(10);
  ASSERT_EQ(enc.SaveFile(Path("q.jpg")), 0);
  const DjpegResult r = RunDjpeg(Path("q.jpg"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(PrintedTable(r.log, 0), kLuma75);
  EXPECT_GE(Psnr(picture, r.image), 30.0);
  // The next sampling takes the new quality.
  ASSERT_EQ(enc.SampleHDC(picture, 40, 24, 0, 0), 0);
  ASSERT_EQ(enc.SaveFile(Path("q10.jpg")), 0);
  const DjpegResult r10 = RunDjpeg(Path("q10.jpg"));
  ASSERT_TRUE(r10.ok);
  EXPECT_TRUE(PrintedTable(r10.log, 0).startsWith("80 56 50 80"));
}

TEST_F(JpegFiles, SaveFileResults) {
  JpegEncoder enc;
  EXPECT_EQ(enc.SaveFile(Path("none.jpg")), 3);  // nothing sampled yet
  EXPECT_FALSE(QFile::exists(Path("none.jpg")));
  ASSERT_EQ(enc.SampleHDC(SmoothPicture(16, 16), 16, 16, 0, 0), 0);
  EXPECT_EQ(enc.SaveFile(""), 1);
  {
    QFile f(Path("there.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  EXPECT_EQ(enc.SaveFile(Path("there.jpg")), 2);
  QFile f(Path("there.jpg"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "keep");
  // A second name after the first file: the same bytes again.
  EXPECT_EQ(enc.SaveFile(Path("a.jpg")), 0);
  EXPECT_EQ(enc.SaveFile(Path("b.jpg")), 0);
  QFile a(Path("a.jpg")), b(Path("b.jpg"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  // A folder that does not exist is the file system's error, raised to the caller.
  EXPECT_THROW(enc.SaveFile(Path("no/such/folder.jpg")), JpegError);
}

}  // namespace
