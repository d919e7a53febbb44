// JPEG images of PdfWriter: placed by their header's size, embedded unchanged (DCTDecode).

#include <QFile>

#include "docwriters/pdf_number.h"
#include "docwriters/pdf_writer.h"

using pdf_number::fn;

// Judges the name alone and does not open the file. The comparison is case-sensitive, so
// "photo.JPG" is refused.
bool PdfWriter::image_name_ok(const QString& name) {
  if (!name.contains('.')) {
    refuse("Image File - ", "File " + name + " does not have an extension" + "\r\n" +
                                "Invalid filename specified.");
    return false;
  }
  if (!name.endsWith("jpg") && !name.endsWith("jpeg")) {
    refuse("Image File - ", QString("Image format not supported.") + "\r\n" +
                                "Only JPEG images are supported." + "\r\n" +
                                "Impossible to include image in PDF file.");
    return false;
  }
  return true;
}

std::optional<std::pair<long, long>> PdfWriter::ReadJpegInfo(const QString& name) {
  // The header goes into the slot after the last placed image. Since image_count_ is not raised
  // here, measuring an image and then drawing it reuses the same slot: with two images placed,
  // both calls write slot 3.
  const size_t slot = static_cast<size_t>(image_count_) + 1;
  if (images_.size() <= slot) images_.resize(slot + 1);
  QByteArray bytes;
  QFile f(name);
  // A file that cannot be opened leaves bytes empty and takes the same path through the status
  // switch as any other content.
  if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
  const JpegRead r = read_jpeg_info(bytes);
  const QString title = "File Image - ";
  const QString cannot = "Cannot add image to PDF file.";
  switch (r.status) {
    case JpegCheck::Ok:
      images_[slot] = r.info;
      // The size returned is in pixels; conversion to the user unit is left to draw_image.
      return std::make_pair(r.info.vWidth, r.info.vHeight);
    case JpegCheck::BadMarkers:
      refuse(title, QString("Invalid JPEG marker") + "\r\n" + "Cannot add iamge to PDF file.");
      break;
    case JpegCheck::BadUnits:
      refuse(title, "Invalid image resolution" + QString::number(r.units) + "Valid resolution is: 0, 1, 2." +
                        "\r\n" + cannot);
      break;
    case JpegCheck::TooShort:
    case JpegCheck::NoFrame:
    case JpegCheck::BadComponents:
      // A file without a usable frame header is not a JPEG this writer can place.
      refuse(title, QString("File Image is non JPEG") + "\r\n" + cannot);
      break;
  }
  return std::nullopt;
}

// Gives pixels, or 0 after a refusal. The file is read anew on each call, and the next free image
// slot is overwritten.
double PdfWriter::image_width(const QString& image_path) {
  if (!image_name_ok(image_path)) return 0;
  const auto size = ReadJpegInfo(image_path);
  return size ? static_cast<double>(size->first) : 0.0;
}

double PdfWriter::image_height(const QString& image_path) {
  if (!image_name_ok(image_path)) return 0;
  const auto size = ReadJpegInfo(image_path);
  return size ? static_cast<double>(size->second) : 0.0;
}

void PdfWriter::draw_image(const QString& image_path, double x, double y, double& w, double& h,
                      const QString& link_url) {
  // On this and the next early return, w and h keep the caller's values and no image number is
  // used up.
  if (!image_name_ok(image_path)) return;
  const auto size = ReadJpegInfo(image_path);
  if (!size) return;
  const double W = static_cast<double>(size->first), Hpx = static_cast<double>(size->second);
  // A zero size is worked out and handed back through w and h. With both zero, one pixel becomes
  // one point; with one zero, the proportions are kept: a 400 by 200 pixel image with h = 50 gets
  // w = 100.
  if (w == 0 && h == 0) {
    w = W / scale_;
    h = Hpx / scale_;
  } else if (w == 0) {
    w = h * W / Hpx;
  } else if (h == 0) {
    h = w * Hpx / W;
  }
  // Raised only now, after a successful read, so n equals the slot ReadJpegInfo has just filled.
  // PutImages finds the data under the same number.
  const int n = ++image_count_;
  // PDF places an image by its lower left corner, so the bottom edge y + h is flipped, not the
  // top.
  const double Y = page_height() - (y + h) * scale_;
  // An image fills a unit square that cm stretches to size. q and Q confine this matrix to the
  // image; without them all later page content would be stretched too.
  AppendLine(page_buffer_, "q");
  AppendLine(page_buffer_, fn(w * scale_, 2) + " 0 0 " + fn(h * scale_, 2) + " " + fn(x * scale_, 2) +
                              " " + fn(Y, 2) + " cm /ImgJPEG" + QByteArray::number(n) + " Do Q");
  // write_link reads the clickable size of an image from these two fields, so they come before
  // CheckLink.
  link_width_ = w;
  link_height_ = h;
  CheckLink(link_url, "IMAGE", x, y);
  cur_x_ = (x + w) * scale_;
  cur_y_ = (y + h) * scale_;
}

void PdfWriter::PutImages(int n) {
  // n is the number used in /ImgJPEG on the page, and at() throws if it has no slot.
  const JpegInfo& img = images_.at(static_cast<size_t>(n));
  const int o = NewObject();
  object_buffer_.clear();
  AppendLine(object_buffer_, QByteArray::number(o) + " 0 obj");
  QByteArray image;
  AppendLine(image, "<</Type /XObject");
  AppendLine(image, "/Subtype /Image");
  AppendLine(image, "/Filter [/DCTDecode ]");
  AppendLine(image, "/Width " + QByteArray::number(static_cast<qlonglong>(img.vWidth)));
  AppendLine(image, "/Height " + QByteArray::number(static_cast<qlonglong>(img.vHeight)));
  AppendLine(image, "/ColorSpace /" + img.vColorSpace.toLatin1());
  AppendLine(image, "/BitsPerComponent " + QByteArray::number(img.vBitsPerComponent));
  // The length covers the JPEG bytes alone, not the stream and endstream keywords around them.
  AppendLine(image, "/Length " + QByteArray::number(img.vFileData.size()));
  AppendLine(image, "/Name /ImgJPEG" + QByteArray::number(n) + ">>");
  AppendLine(image, "stream");
  AppendLine(image, img.vFileData);
  AppendLine(image, "endstream");
  AppendLine(image, "endobj");
  object_buffer_ += image;
  write_block(object_buffer_, o, 0);
  object_buffer_.clear();
}
