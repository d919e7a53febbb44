// Encodes a 1280 x 1024 window-snapshot-like picture with our JPEG encoder and, in the same
// process, with libjpeg-turbo's library at the same settings, and prints time and file size of
// both and their ratios.
// Usage: bench_jpeg_encoder [runs [ours]]  ("ours" skips libjpeg-turbo, for profiling)

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <ctime>
#include <vector>

#include "docwriters/jpeg_encoder.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#define PM_TEXT(x) #x
#define PM_VERSION_TEXT(x) PM_TEXT(x)

namespace {

// A main-window-like picture: title and menu bars, button panels with captions, a list grid,
// a status bar and a live ECG strip on black.
QImage WindowLikePicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(240, 240, 240));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  QLinearGradient title(0, 0, w, 0);
  title.setColorAt(0, QColor(0, 84, 166));
  title.setColorAt(1, QColor(120, 170, 230));
  p.fillRect(0, 0, w, 30, title);
  p.setPen(Qt::white);
  p.setFont(QFont("Liberation Sans", 11, QFont::Bold));
  p.drawText(10, 21, "Programmer - Patient report - Model 1234  SN 4711");
  p.setPen(Qt::black);
  p.setFont(QFont("Liberation Sans", 9));
  const char* menus[] = {"File", "Edit", "Models", "Tools", "Statistics", "Reports", "Help"};
  for (int i = 0; i < 7; ++i) p.drawText(10 + i * 80, 48, menus[i]);
  // Parameter button panels.
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 10; ++row) {
      const QRect r(20 + col * 160, 70 + row * 42, 150, 34);
      p.fillRect(r, row % 3 == 0 ? QColor(225, 235, 250) : QColor(232, 232, 232));
      p.setPen(QColor(120, 120, 120));
      p.drawRect(r);
      p.setPen(row == 4 ? Qt::blue : (row == 7 ? Qt::red : Qt::black));
      p.drawText(r.adjusted(6, 0, 0, 0), Qt::AlignVCenter, QString("Rate %1 bpm").arg(60 + 5 * row + col));
    }
  // A log list with a grid.
  p.fillRect(680, 70, 580, 420, Qt::white);
  p.setPen(QColor(200, 200, 200));
  for (int row = 0; row <= 20; ++row) p.drawLine(680, 70 + row * 21, 1260, 70 + row * 21);
  for (int x : {780, 900, 1060}) p.drawLine(x, 70, x, 490);
  p.setPen(Qt::black);
  for (int row = 0; row < 20; ++row)
    p.drawText(686, 86 + row * 21, QString("2026-12-%1  10:%2  Interrogation OK   VVI  60 ppm  3.5 V")
                                       .arg(1 + row % 28, 2, 10, QChar('0'))
                                       .arg(row * 3 % 60, 2, 10, QChar('0')));
  // The ECG strip.
  const QRect strip(20, 520, 1240, 440);
  p.fillRect(strip, Qt::black);
  p.setPen(QColor(0, 60, 0));
  for (int x = strip.left(); x < strip.right(); x += 20) p.drawLine(x, strip.top(), x, strip.bottom());
  for (int y = strip.top(); y < strip.bottom(); y += 20) p.drawLine(strip.left(), y, strip.right(), y);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath ecg;
  for (int x = 0; x < strip.width(); ++x) {
    const double t = std::fmod(x, 160.0);
    double v = 10 * std::sin(x * 0.05);
    if (t > 60 && t < 70) v += (t - 60) * 18;
    else if (t >= 70 && t < 80) v += (80 - t) * 18 - 40;
    const QPointF pt(strip.left() + x, strip.center().y() - v);
    if (x == 0) ecg.moveTo(pt); else ecg.lineTo(pt);
  }
  p.setPen(QPen(QColor(0, 255, 0), 2));
  p.drawPath(ecg);
  p.setPen(Qt::yellow);
  for (int x = 80; x < strip.width(); x += 160) p.drawText(strip.left() + x, strip.top() + 20, "VP");
  p.setRenderHint(QPainter::Antialiasing, false);
  // Status bar.
  p.fillRect(0, h - 26, w, 26, QColor(225, 225, 225));
  p.setPen(Qt::black);
  p.drawText(8, h - 8, "Interface connected   COM3   19200 baud");
  return img;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Wall time and this thread's CPU time, in milliseconds. On a busy machine the wall time
// carries whatever else ran; the CPU time is the encoder's own work.
class Stopwatch {
 public:
  struct Lap {
    double wall, cpu;
  };
  Stopwatch() : cpu0_(Cpu()) { wall_.start(); }
  Lap Read() const { return {wall_.nsecsElapsed() / 1e6, Cpu() - cpu0_}; }

 private:
  static double Cpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  }
  QElapsedTimer wall_;
  double cpu0_;
};

struct Figures {
  std::vector<double> wall, cpu;
  void Add(Stopwatch::Lap l) {
    wall.push_back(l.wall);
    cpu.push_back(l.cpu);
  }
  double Wall() const { return Median(wall); }
  double Cpu() const { return Median(cpu); }
};

// libjpeg-turbo reports an error through a jump out of the library.
struct TurboError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Encodes the picture with libjpeg-turbo in this process into `path`, with the settings our
// encoder uses: quality 75, luminance 2 x 2 and chrominance 1 x 1, Huffman tables optimised for
// the image, the library's default DCT. It reads the 32-bit pixels in place, as ours does.
bool EncodeTurbo(const QImage& picture, const QString& path) {
  std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  TurboError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<TurboError*>(c->err)->jump, 1); };
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = JDIMENSION(picture.width());
  cinfo.image_height = JDIMENSION(picture.height());
  cinfo.input_components = 4;
  cinfo.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 75, TRUE);
  cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
  for (int i = 1; i < 3; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
  const bool ours_only = argc > 2 && QByteArray(argv[2]) == "ours";
  QTemporaryDir dir;
  const QImage picture = WindowLikePicture(1280, 1024);

  // Runs alternate between the two, so that a busy machine slows both alike. Each writes a new
  // file from the picture in memory, as the report windows do (a new encoder per picture).
  Figures sample, save, total, turbo;
  qint64 our_size = 0, turbo_size = 0;
  for (int i = 0; i < runs; ++i) {
    const QString out = dir.filePath(QString("ours%1.jpg").arg(i));
    Stopwatch t;
    JpegEncoder enc;
    enc.SampleHDC(picture, picture.width(), picture.height(), 0, 0);
    const Stopwatch::Lap a = t.Read();
    enc.SaveFile(out);
    const Stopwatch::Lap b = t.Read();
    sample.Add(a);
    save.Add({b.wall - a.wall, b.cpu - a.cpu});
    total.Add(b);
    our_size = QFile(out).size();
    QFile::remove(out);
    if (ours_only) continue;

    const QString theirs = dir.filePath(QString("turbo%1.jpg").arg(i));
    Stopwatch u;
    if (!EncodeTurbo(picture, theirs)) {
      std::printf("libjpeg-turbo could not encode the picture\n");
      return 1;
    }
    turbo.Add(u.Read());
    turbo_size = QFile(theirs).size();
    QFile::remove(theirs);
  }
  if (ours_only) {
    std::printf("ours: %.2f ms, %.2f ms of CPU (sampling %.2f ms, Huffman tables and file %.2f ms)  %lld bytes\n",
                total.Wall(), total.Cpu(), sample.Cpu(), save.Cpu(), static_cast<long long>(our_size));
    return 0;
  }
  std::printf("picture 1280 x 1024, quality 75, 4:2:0, optimised Huffman tables; %d runs, medians\n", runs);
  std::printf("ours:          %8.2f ms, %8.2f ms of CPU (sampling %.2f ms, Huffman tables and file %.2f ms)  %lld bytes\n",
              total.Wall(), total.Cpu(), sample.Cpu(), save.Cpu(), static_cast<long long>(our_size));
  std::printf("libjpeg-turbo: %8.2f ms, %8.2f ms of CPU (in this process, version %s)  %lld bytes\n", turbo.Wall(),
              turbo.Cpu(), PM_VERSION_TEXT(LIBJPEG_TURBO_VERSION), static_cast<long long>(turbo_size));
  std::printf("time ours / libjpeg-turbo: %.2f wall, %.2f CPU (target at most 1.5)\n", total.Wall() / turbo.Wall(),
              total.Cpu() / turbo.Cpu());
  std::printf("size ours / libjpeg-turbo: %.3f (target 0.98 to 1.02)\n", double(our_size) / double(turbo_size));
  return 0;
}
