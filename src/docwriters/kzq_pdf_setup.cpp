// Unit, page sizes, margins, viewer settings and document properties of kzqPDF.

#include "common/numbers.h"
#include "docwriters/kzq_pdf.h"

namespace {

struct PageFormat {
  double width, height;
};
// A4, A3, A5, Letter, Legal in points.
const PageFormat kFormats[] = {
    {595.28, 841.89}, {841.89, 1190.55}, {420.94, 595.28}, {612, 792}, {612, 1008}};

// Other numeric kinds such as qlonglong or double do not count, so PDFFormatPage refuses them and
// falls back to A4.
bool is_long(const QVariant& v) {
  const int t = v.typeId();
  return t == QMetaType::Int || t == QMetaType::Long;
}

}  // namespace

// Sets the folder without checking it or filling aFontNames. PutFonts needs that list, which
// PDFLoadAfm builds.
void kzqPDF::PDFPathConfiguration(const QString& folder) { sAfmFolder = folder; }

void kzqPDF::PDFSetViewerPreferences(long value) {
  vViewerPref = QVariant::fromValue<qlonglong>(value);
  boViewerPref = true;
}

void kzqPDF::PDFSetZoomMode(long value) { vZoomMode = QVariant::fromValue<qlonglong>(value); }

// Codes 0 to 3 are accepted; any other is reported through refuse and stored as 0.
void kzqPDF::PDFSetLayoutMode(long value) {
  if (value < 0 || value > 3) {
    refuse("Layout Mode - ", "Layout incorrect : " + QString::number(value) + "." + "\r\n" +
                                 "Layout will be set to simple single page.");
    value = 0;
  }
  vLayoutMode = QVariant::fromValue<qlonglong>(value);
}

// dScale is the number of points in one user unit, with 72 points to the inch. In millimetres it
// is 72 / 25.4, so 10 mm become about 28.35 points. An unknown code falls back to centimetres.
void kzqPDF::PDFSetUnit(long value) {
  switch (value) {
    case 0: dScale = 1.0; break;
    case 1: dScale = 72.0 / 25.4; break;
    case 2: dScale = 72.0 / 2.54; break;
    default:
      refuse("Error in measurement unit - ", "Incorrect Unit of Measure : " + QString::number(value) +
                                                 "." + "\r\n" + "Using centimeter ");
      dScale = 72.0 / 2.54;
  }
}

QString kzqPDF::PDFGetUnit() const {
  // Exact comparison works here because PDFSetUnit assigns the very same constant expressions.
  // Changing one there means changing it here, or the unit is reported as an empty string.
  if (dScale == 1.0) return "pt";
  if (dScale == 72.0 / 25.4) return "mm";
  if (dScale == 72.0 / 2.54) return "cm";
  return "";
}

void kzqPDF::PDFFormatPage(const QVariant& format) {
  // The entry for iSizePage must exist before it is indexed below.
  ensure_page_size(iSizePage);
  const QString title = "Format Page - ";
  const QString lead = "Format page set incorrectly : ";
  if (is_long(format)) {
    const long v = static_cast<long>(format.toLongLong());
    if (v < 0 || v > 4) {
      refuse(title, lead + QString::number(v) + "." + "\r\n" + "Format page set to A4.");
      aPageWidths[iSizePage] = kFormats[0].width;
      aPageHeights[iSizePage] = kFormats[0].height;
      return;
    }
    // The format code is the index into kFormats, so the order of that table must not change.
    aPageWidths[iSizePage] = kFormats[v].width;
    aPageHeights[iSizePage] = kFormats[v].height;
    return;
  }
  // A custom size is stored as given, in points and without dScale. A list with fewer than two
  // numbers falls through to the refusal below, and entries after the second are ignored.
  if (format.typeId() == QMetaType::fromType<QList<double>>().id()) {
    const auto sizes = format.value<QList<double>>();
    if (sizes.size() >= 2) {
      aPageWidths[iSizePage] = sizes[0];
      aPageHeights[iSizePage] = sizes[1];
      return;
    }
  }
  // A value with no plain text form (a list) is named by its kind.
  const QString shown = format.canConvert<QString>() && !format.toString().isEmpty()
                            ? format.toString()
                            : QString("array");
  refuse(title, lead + shown + "." + "\r\n" + "Format page set to A4");
  aPageWidths[iSizePage] = kFormats[0].width;
  aPageHeights[iSizePage] = kFormats[0].height;
}

// Works on the size already stored, so it belongs after PDFFormatPage, which would overwrite the
// result. Code 0 swaps width and height, and a second call with 0 swaps them back. Code 1 keeps
// the present order and does not turn a swapped page upright again.
void kzqPDF::PDFOrientation(long value) {
  ensure_page_size(iSizePage);
  // Both sizes are made whole first, so even portrait loses the decimals of a size such as 595.28.
  const double w = static_cast<double>(num::to_whole(aPageWidths[iSizePage]));
  const double h = static_cast<double>(num::to_whole(aPageHeights[iSizePage]));
  if (value == 0) {
    aPageWidths[iSizePage] = h;
    aPageHeights[iSizePage] = w;
    return;
  }
  if (value != 1)
    refuse("Error in orientation - ", "Orientation set incorrectly: " + QString::number(value) + "." +
                                          "\r\n" + "Orientation set to portrait.");
  aPageWidths[iSizePage] = w;
  aPageHeights[iSizePage] = h;
}

// Takes points whatever unit PDFSetUnit has chosen; PDFPageWidth does the same.
void kzqPDF::PDFPageHeight(double points) {
  ensure_page_size(iSizePage);
  aPageHeights[iSizePage] = points;
}

double kzqPDF::PDFGetPageHeight() const { return page_height(); }

void kzqPDF::PDFPageWidth(double points) {
  ensure_page_size(iSizePage);
  aPageWidths[iSizePage] = points;
}

double kzqPDF::PDFGetPageWidth() const {
  // Gives 0 while no size has been stored for the current index.
  return iSizePage < static_cast<int>(aPageWidths.size()) ? aPageWidths[iSizePage] : 0.0;
}

// Margins are kept as whole numbers, so fractions of a unit are lost. PDFTextOut adds the left
// margin to x before scaling.
void kzqPDF::PDFSetLeftMargin(double v) { iLeftMargin = static_cast<int>(num::to_whole(v)); }
void kzqPDF::PDFSetRightMargin(double v) { iRightMargin = static_cast<int>(num::to_whole(v)); }
void kzqPDF::PDFSetTopMargin(double v) { iTopMargin = static_cast<int>(num::to_whole(v)); }
void kzqPDF::PDFSetBottomMargin(double v) { iBottomMargin = static_cast<int>(num::to_whole(v)); }
void kzqPDF::PDFSetCellMargin(double v) { iCellMargin = static_cast<int>(num::to_whole(v)); }

void kzqPDF::PDFSetMargins(int left, int top, int right, int bottom) {
  iLeftMargin = left;
  iTopMargin = top;
  // -1 copies the opposite side, so left and top must be assigned first. Arguments 10, 20, -1, -1
  // give right 10 and bottom 20.
  iRightMargin = right == -1 ? iLeftMargin : right;
  iBottomMargin = bottom == -1 ? iTopMargin : bottom;
}

// The returned value is whole, while dCurX itself keeps its fraction. Feeding the result back as a
// position can therefore shift the output slightly.
int kzqPDF::PDFGetX() const { return static_cast<int>(num::to_whole(dCurX)); }
int kzqPDF::PDFGetY() const { return static_cast<int>(num::to_whole(dCurY)); }
