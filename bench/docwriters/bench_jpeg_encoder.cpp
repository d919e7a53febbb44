// Encodes a 1280 x 1024 window-snapshot-like picture with our JPEG encoder and with the
// system's cjpeg (-quality 75 -optimize) and prints time and file size of both.
// Usage: bench_jpeg_encoder [runs [ours]]  ("ours" skips cjpeg, for profiling)

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "docwriters/jpeg_encoder.h"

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

bool WritePpm(const QImage& img, const QString& path) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(QString("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1());
  for (int y = 0; y < rgb.height(); ++y)
    f.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Wall time of one cjpeg run in milliseconds; negative when it fails.
double RunCjpeg(const QString& in, const QString& out) {
  QFile::remove(out);
  QElapsedTimer t;
  t.start();
  const int rc = QProcess::execute("cjpeg", {"-quality", "75", "-optimize", "-outfile", out, in});
  const double ms = t.nsecsElapsed() / 1e6;
  return rc == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
  const bool ours_only = argc > 2 && QByteArray(argv[2]) == "ours";
  QTemporaryDir dir;
  const QImage picture = WindowLikePicture(1280, 1024);

  // cjpeg reads the same picture from a PPM file; a 8 x 8 run measures its start-up alone.
  const QString ppm = dir.filePath("picture.ppm"), tiny = dir.filePath("tiny.ppm");
  WritePpm(picture, ppm);
  WritePpm(picture.copy(0, 0, 8, 8), tiny);

  // Runs alternate between the two, so that a busy machine slows both alike.
  std::vector<double> total, sample, save, cj, cj0;
  qint64 our_size = 0;
  for (int i = 0; i < runs; ++i) {
    // Ours: sampling plus the file, as the report windows do it (a new encoder per picture).
    const QString out = dir.filePath(QString("ours%1.jpg").arg(i));
    QElapsedTimer t;
    t.start();
    JpegEncoder enc;
    enc.SampleHDC(picture, picture.width(), picture.height(), 0, 0);
    const double a = t.nsecsElapsed() / 1e6;
    enc.SaveFile(out);
    const double b = t.nsecsElapsed() / 1e6;
    sample.push_back(a);
    save.push_back(b - a);
    total.push_back(b);
    our_size = QFile(out).size();
    QFile::remove(out);
    if (ours_only) continue;
    cj.push_back(RunCjpeg(ppm, dir.filePath("cjpeg.jpg")));
    cj0.push_back(RunCjpeg(tiny, dir.filePath("tiny.jpg")));
  }
  if (ours_only) {
    std::printf("ours: %.2f ms (sampling %.2f ms, Huffman tables and file %.2f ms)  %lld bytes\n", Median(total),
                Median(sample), Median(save), static_cast<long long>(our_size));
    return 0;
  }
  if (Median(cj) < 0) {
    std::printf("cjpeg did not run\n");
    return 1;
  }
  const qint64 cj_size = QFile(dir.filePath("cjpeg.jpg")).size();
  const double ours = Median(total), theirs = Median(cj), start = Median(cj0);

  std::printf("picture 1280 x 1024, %d runs, medians\n", runs);
  std::printf("ours:  %8.2f ms (sampling %.2f ms, Huffman tables and file %.2f ms)  %8lld bytes\n", ours,
              Median(sample), Median(save), static_cast<long long>(our_size));
  std::printf("cjpeg: %8.2f ms (process start-up alone %.2f ms, so %.2f ms of work)  %8lld bytes\n", theirs,
              start, theirs - start, static_cast<long long>(cj_size));
  std::printf("time ours / cjpeg: %.2f (against its work alone: %.2f); size ours / cjpeg: %.3f\n",
              ours / theirs, ours / std::max(0.01, theirs - start), double(our_size) / double(cj_size));
  return 0;
}
