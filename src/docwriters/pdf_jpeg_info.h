#pragma once
// What the PDF writer needs to know of a JPEG file before it embeds it unchanged: the pixel
// size and the colour space from its frame header. The coded data is never decoded.

#include <QByteArray>
#include <QString>

struct JpegInfo {
  long vWidth = 0;   // samples per line
  long vHeight = 0;  // number of lines
  QString vColorSpace;  // "DeviceGray", "DeviceRGB" or "DeviceCMYK"
  int vBitsPerComponent = 8;
  QByteArray vFileData;  // the whole file
};

enum class JpegCheck {
  Ok,
  TooShort,       // under 250 bytes (or unreadable)
  BadMarkers,     // not FF D8 ... FF D9
  BadUnits,       // APP0 density units other than 0, 1, 2
  NoFrame,        // no frame header found
  BadComponents,  // a component count other than 1, 3 or 4
};

struct JpegRead {
  JpegCheck status = JpegCheck::Ok;
  JpegInfo info;
  int units = 0;  // the refused APP0 units value
};

// Walks the segments of a whole JPEG file by their length fields.
JpegRead read_jpeg_info(const QByteArray& file);
