#pragma once
// Helpers of the JPEG tests: a smooth synthetic picture, running djpeg on a file, reading its
// output and comparing pictures.

#include <QImage>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cmath>

// Gradients with a few soft-edged shapes (a round bump and a rectangle), scaled to the
// picture: smooth enough at every size for quality 75 to keep it above 30 dB. Small pictures
// get proportionally weaker variations, so that no pixel step is steep.
inline QImage SmoothPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  const double k = std::min(1.0, std::max(w, h) / 48.0);
  const double sx = std::max(1, w - 1), sy = std::max(1, h - 1);
  auto smoothstep = [](double e) { e = std::clamp(e, 0.0, 1.0); return e * e * (3 - 2 * e); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = x / sx, v = y / sy;
      double r = 110 + k * 150 * (u - 0.5), g = 120 + k * 130 * (v - 0.5), b = 140 - k * 100 * (u + v - 1) / 2;
      const double d2 = ((u - 0.3) * (u - 0.3) + (v - 0.4) * (v - 0.4)) / 0.04;
      const double bump = k * std::exp(-d2);
      r += 50 * bump;
      g += 40 * bump;
      b -= 60 * bump;
      const double rect = smoothstep((u - 0.5) / 0.15) * smoothstep((0.95 - u) / 0.15) *
                          smoothstep((v - 0.5) / 0.15) * smoothstep((0.95 - v) / 0.15) * k;
      r -= 30 * rect;
      g -= 40 * rect;
      b += 50 * rect;
      auto byte = [](double c) { return int(std::clamp(c + 0.5, 0.0, 255.0)); };
      img.setPixel(x, y, qRgb(byte(r), byte(g), byte(b)));
    }
  return img;
}

struct DjpegResult {
  bool ok = false;
  QString log;   // what -verbose -verbose printed
  QImage image;  // the decoded picture (RGB888 or Grayscale8)
};

// Decodes a JPEG file with djpeg into a PNM file beside it.
inline DjpegResult RunDjpeg(const QString& jpeg) {
  DjpegResult r;
  const QString pnm = jpeg + ".pnm";
  QProcess djpeg;
  djpeg.start("djpeg", {"-verbose", "-verbose", "-pnm", "-outfile", pnm, jpeg});
  if (!djpeg.waitForFinished(60000)) return r;
  r.log = QString::fromLatin1(djpeg.readAllStandardError());
  if (djpeg.exitStatus() != QProcess::NormalExit || djpeg.exitCode() != 0) return r;
  if (!r.log.contains("End Of Image") || r.log.contains("Corrupt") || r.log.contains("Premature"))
    return r;
  r.image = QImage(pnm);
  r.ok = !r.image.isNull();
  return r;
}

// Peak signal-to-noise ratio over the red, green and blue samples.
inline double Psnr(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  double se = 0;
  for (int j = 0; j < x.height(); ++j)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
      const double dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
      se += dr * dr + dg * dg + db * db;
    }
  const double mse = se / (3.0 * x.width() * x.height());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}
