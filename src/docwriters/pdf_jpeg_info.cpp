/*
 * Checks the first and last markers, then steps from segment to segment to find the image size and
 * component count. A refusal returns early with its status, and vFileData is filled only on
 * success. Positions are tested before they are read, since byte_at has no check of its own.
 */
#include "docwriters/pdf_jpeg_info.h"

namespace {

// Where char is signed, 0xFF would otherwise compare as -1 and no marker would match.
int byte_at(const QByteArray& b, qsizetype p) { return static_cast<unsigned char>(b[p]); }

long be16(const QByteArray& b, qsizetype p) { return byte_at(b, p) * 256L + byte_at(b, p + 1); }

// C4 is left out because it announces Huffman tables, whose bytes hold no image size.
bool is_frame_marker(int m) {
  return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC3 || m == 0xC5 || m == 0xC6 || m == 0xC7;
}

}  // namespace

JpegRead read_jpeg_info(const QByteArray& file) {
  JpegRead r;
  const qsizetype size = file.size();
  if (size < 250) {
    r.status = JpegCheck::TooShort;
    return r;
  }
  if (byte_at(file, 0) != 0xFF || byte_at(file, 1) != 0xD8 || byte_at(file, size - 2) != 0xFF ||
      byte_at(file, size - 1) != 0xD9) {
    r.status = JpegCheck::BadMarkers;
    return r;
  }
  bool frame = false;
  int components = 0;
  // The walk follows the length fields, also through the coded data, and stops where a field
  // it needs would lie beyond the file.
  qsizetype p = 2;
  while (p < size - 2) {
    if (p + 3 >= size) break;
    int m0 = byte_at(file, p), m1 = byte_at(file, p + 1);
    long len = be16(file, p + 2);
    if (m0 == 0xFF && m1 == 0xFF) {
      while (p + 1 < size && byte_at(file, p + 1) == 0xFF) ++p;
      if (p + 3 >= size) break;
      len = be16(file, p + 2);
    } else if (m0 == 0xFF && m1 == 0xE0) {
      if (p + 11 >= size) break;
      int units = byte_at(file, p + 11);
      if (units > 2) {
        r.status = JpegCheck::BadUnits;
        r.units = units;
        return r;
      }
    } else if (m0 == 0xFF && is_frame_marker(m1)) {
      if (p + 9 >= size) break;
      // Marker, length and the precision byte take five bytes; then come height, width and the
      // component count.
      r.info.vHeight = be16(file, p + 5);
      r.info.vWidth = be16(file, p + 7);
      components = byte_at(file, p + 9);
      frame = true;
    }
    // The length counts its own two bytes but not the marker's: an APP0 length of 16 moves p from
    // 2 to 20. Even a length of 0 advances p, so the loop ends.
    p += len + 2;
  }
  if (!frame) {
    r.status = JpegCheck::NoFrame;
    return r;
  }
  switch (components * 8) {
    case 8: r.info.vColorSpace = "DeviceGray"; break;
    case 24: r.info.vColorSpace = "DeviceRGB"; break;
    case 32: r.info.vColorSpace = "DeviceCMYK"; break;
    default:
      // Readers reject an image object without a colour space.
      r.info.vBitsPerComponent = components * 8;
      r.status = JpegCheck::BadComponents;
      return r;
  }
  r.info.vFileData = file;
  return r;
}
