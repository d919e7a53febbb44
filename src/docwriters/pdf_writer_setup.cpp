// Unit, page sizes, margins, viewer settings and document properties of PdfWriter.

#include "common/numbers.h"
#include "docwriters/pdf_writer.h"

namespace {

// Sizes are upright, and the position in kFormats is the format number that set_page_format
// accepts, so the order must not change.
struct PageFormat {
  double width, height;
};
// A4, A3, A5, Letter, Legal in points.
const PageFormat kFormats[] = {
    {595.28, 841.89}, {841.89, 1190.55}, {420.94, 595.28}, {612, 792}, {612, 1008}};

// Only int and long count as a format number; a number held as double falls through to the
// refusal.
bool is_long(const QVariant& v) {
  const int t = v.typeId();
  return t == QMetaType::Int || t == QMetaType::Long;
}

}  // namespace

// Changes the folder string_width reads from, but not the list of font names; load_metrics sets
// both.
void PdfWriter::set_metrics_folder(const QString& folder) { afm_folder_ = folder; }

void PdfWriter::set_viewer_preferences(long value) {
  viewer_preferences_ = QVariant::fromValue<qlonglong>(value);
  // Tells a preference that was set apart from one that was not, whatever its value.
  has_viewer_preferences_ = true;
}

void PdfWriter::set_zoom_mode(long value) { zoom_mode_ = QVariant::fromValue<qlonglong>(value); }

void PdfWriter::set_layout_mode(long value) {
  if (value < 0 || value > 3) {
    refuse("Layout Mode - ", "Layout incorrect : " + QString::number(value) + "." + "\r\n" +
                                 "Layout will be set to simple single page.");
    // The value is replaced, not dropped, so a refused call still resets an earlier layout.
    value = 0;
  }
  layout_mode_ = QVariant::fromValue<qlonglong>(value);
}

// scale_ is the number of points per user unit: 1 for points, about 2.835 for millimetres and
// 28.35 for centimetres, so 10 mm become 28.35 points.
void PdfWriter::set_unit(long value) {
  switch (value) {
    case 0: scale_ = 1.0; break;
    case 1: scale_ = 72.0 / 25.4; break;
    case 2: scale_ = 72.0 / 2.54; break;
    default:
      refuse("Error in measurement unit - ", "Incorrect Unit of Measure : " + QString::number(value) +
                                                 "." + "\r\n" + "Using centimeter ");
      scale_ = 72.0 / 2.54;
  }
}

QString PdfWriter::unit_name() const {
  // Exact comparison of doubles works here because set_unit computes the same expressions. A
  // factor changed in one place must be changed in the other, or the name comes back empty.
  if (scale_ == 1.0) return "pt";
  if (scale_ == 72.0 / 25.4) return "mm";
  if (scale_ == 72.0 / 2.54) return "cm";
  return "";
}

void PdfWriter::set_page_format(const QVariant& format) {
  // Makes sure the entry exists before it is indexed. page_format_ selects the entry to change and
  // is not the format number passed in.
  ensure_page_size(page_format_);
  const QString title = "Format Page - ";
  const QString lead = "Format page set incorrectly : ";
  if (is_long(format)) {
    const long v = static_cast<long>(format.toLongLong());
    if (v < 0 || v > 4) {
      refuse(title, lead + QString::number(v) + "." + "\r\n" + "Format page set to A4.");
      page_widths_[page_format_] = kFormats[0].width;
      page_heights_[page_format_] = kFormats[0].height;
      return;
    }
    page_widths_[page_format_] = kFormats[v].width;
    page_heights_[page_format_] = kFormats[v].height;
    return;
  }
  if (format.typeId() == QMetaType::fromType<QList<double>>().id()) {
    // A custom size is width, then height, taken as points without scaling. Further values are
    // ignored; fewer than two lead to the refusal and A4.
    const auto sizes = format.value<QList<double>>();
    if (sizes.size() >= 2) {
      page_widths_[page_format_] = sizes[0];
      page_heights_[page_format_] = sizes[1];
      return;
    }
  }
  // A value with no plain text form (a list) is named by its kind.
  const QString shown = format.canConvert<QString>() && !format.toString().isEmpty()
                            ? format.toString()
                            : QString("array");
  refuse(title, lead + shown + "." + "\r\n" + "Format page set to A4");
  page_widths_[page_format_] = kFormats[0].width;
  page_heights_[page_format_] = kFormats[0].height;
}

// 0 swaps the stored sides without checking which is longer, so a second call turns the page back.
// Call it after set_page_format, which overwrites both sides.
void PdfWriter::set_orientation(long value) {
  ensure_page_size(page_format_);
  // The sides are made whole numbers in either case, so asking for portrait also drops the
  // fractions of a size such as 595.28.
  const double w = static_cast<double>(num::to_whole(page_widths_[page_format_]));
  const double h = static_cast<double>(num::to_whole(page_heights_[page_format_]));
  if (value == 0) {
    page_widths_[page_format_] = h;
    page_heights_[page_format_] = w;
    return;
  }
  if (value != 1)
    refuse("Error in orientation - ", "Orientation set incorrectly: " + QString::number(value) + "." +
                                          "\r\n" + "Orientation set to portrait.");
  page_widths_[page_format_] = w;
  page_heights_[page_format_] = h;
}

// Takes points whatever the unit. As point() subtracts from the page height, a change moves only
// what is drawn afterwards.
void PdfWriter::set_page_height(double points) {
  ensure_page_size(page_format_);
  page_heights_[page_format_] = points;
}

double PdfWriter::page_height_points() const { return page_height(); }

void PdfWriter::set_page_width(double points) {
  ensure_page_size(page_format_);
  page_widths_[page_format_] = points;
}

double PdfWriter::page_width_points() const {
  // Gives 0 while no size has been stored for the current entry.
  return page_format_ < static_cast<int>(page_widths_.size()) ? page_widths_[page_format_] : 0.0;
}

// Margins are kept as whole numbers, so with centimetres as the unit a margin of 1.5 loses its
// fraction.
void PdfWriter::set_left_margin(double v) { left_margin_ = static_cast<int>(num::to_whole(v)); }
void PdfWriter::set_right_margin(double v) { right_margin_ = static_cast<int>(num::to_whole(v)); }
void PdfWriter::set_top_margin(double v) { top_margin_ = static_cast<int>(num::to_whole(v)); }
void PdfWriter::set_bottom_margin(double v) { bottom_margin_ = static_cast<int>(num::to_whole(v)); }
void PdfWriter::set_cell_margin(double v) { cell_margin_ = static_cast<int>(num::to_whole(v)); }

void PdfWriter::set_margins(int left, int top, int right, int bottom) {
  left_margin_ = left;
  top_margin_ = top;
  // -1 copies the opposite side, so left and top have to be assigned first: margins 10, 20, -1, -1
  // give 10 on the right and 20 at the bottom.
  right_margin_ = right == -1 ? left_margin_ : right;
  bottom_margin_ = bottom == -1 ? top_margin_ : bottom;
}

// Only the returned value is whole; cur_x_ keeps its fraction for further placing.
int PdfWriter::current_x() const { return static_cast<int>(num::to_whole(cur_x_)); }
int PdfWriter::current_y() const { return static_cast<int>(num::to_whole(cur_y_)); }
