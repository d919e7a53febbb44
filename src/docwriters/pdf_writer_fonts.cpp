// Current font, the metric file list, text widths and the font objects of PdfWriter.

#include <QDir>

#include <string>

#include "docwriters/pdf_writer.h"
#include "docwriters/pdf_afm.h"
#include "docwriters/pdf_text.h"

namespace {
// Family names by font number; "Arial" is asked for and written as Helvetica.
const char* const kFamilies[] = {"Helvetica", "Courier", "Times", "Symbol", "ZapfDingbats"};
}  // namespace

// Style flags are read as decimal digits, not as bits: 1 anywhere in the number means italic, 2
// bold and 3 underline. So 12 and 21 both give bold italic, and 123 adds underline.
void PdfWriter::set_font(long font_number, int font_points, long style_flags) {
  QString base;
  if (font_number < 0 || font_number > 4) {
    refuse("Font name - ", "Font name set incorrectly : " + QString::number(font_number) + "." +
                               "\r\n" + "Font set to Times New Roman.");
    italic_ = bold_ = false;
    base = "Times-Roman";
  } else {
    font_family_ = kFamilies[font_number];
    italic_ = bold_ = false;
    const QString digits = QString::number(style_flags);
    if (digits.contains('1')) italic_ = true;
    if (digits.contains('2')) bold_ = true;
    if (digits.contains('3')) underline_ = true;
    // Times needs its own branch because its standard PDF names differ: the plain face is
    // "Times-Roman" and the slanted ones say Italic, not Oblique. With flags 12, font 2 gives
    // "Times-BoldItalic" and font 1 gives "Courier-BoldOblique".
    const bool times = font_family_ == "Times";
    if (italic_ && !bold_) base = times ? "Times-Italic" : font_family_ + "-Oblique";
    else if (italic_ && bold_) base = font_family_ + (times ? "-BoldItalic" : "-BoldOblique");
    else if (bold_) base = font_family_ + "-Bold";
    else base = times ? "Times-Roman" : font_family_;
  }
  // This one name serves as the metric file's base name in string_width and as the key that
  // font_resource_number looks up, so it must match the .afm file names.
  font_name_ = base;
  font_size_ = font_points;
}

void PdfWriter::load_metrics(const QString& afm_folder_path) {
  QDir dir(afm_folder_path);
  if (!dir.exists()) throw PdfError("metric folder not found: " + afm_folder_path.toStdString());
  QStringList found;
  // Sorted by name, as the folder listing of the original platform returns them.
  for (const QString& f : dir.entryList(QDir::Files, QDir::Name))
    if (f.toLower().contains(".afm")) found << f.left(f.size() - 4);
  // A folder without metric files changes nothing: the earlier list and folder are kept together,
  // so names and path still belong to each other.
  if (found.isEmpty()) return;
  font_names_ = found;
  afm_folder_ = afm_folder_path;
}

// An empty font_file_name is filled in with the current font, which the caller sees afterwards.
// Widths are kept by full path, so a metric file is read once; a failed read throws before
// anything is stored.
double PdfWriter::string_width(const QString& measured_text, QString& font_file_name, int size_points) {
  if (font_file_name.isEmpty()) font_file_name = font_name_;
  const QString path = afm_folder_ + "/" + font_file_name + ".afm";
  auto known = widths_read_.find(path);
  if (known == widths_read_.end()) {
    const auto widths = pdf_afm::read_widths(path);
    if (!widths) throw PdfError("metric file not found: " + path.toStdString());
    known = widths_read_.emplace(path, *widths).first;
  }
  const std::array<int, 256>& widths = known->second;
  long long sum = 0;
  // The cast matters where char is signed: a byte above 127 would otherwise become a negative
  // index.
  for (char ch : pdf_text::bytes(measured_text)) sum += widths[static_cast<unsigned char>(ch)];
  // AFM widths are thousandths of the font size, so a sum of 2000 at 12 points gives 24.0. The
  // result is in points; scale_ plays no part.
  return static_cast<double>(sum) * size_points / 1000.0;
}

double PdfWriter::string_width(const QString& measured_text, const QString& font_file_name, int size_points) {
  QString name = font_file_name;
  return string_width(measured_text, name, size_points);
}

double PdfWriter::text_width(const QString& text) { return string_width(text, QString(), font_size_); }

// Numbers count from 1 in list order, the order in which PutFonts writes the fonts. A font missing
// from the list gives 0, and 1 is assumed before a font is chosen.
int PdfWriter::font_resource_number() const {
  if (font_name_.isEmpty()) return 1;
  const int i = font_names_.indexOf(font_name_);
  return i < 0 ? 0 : i + 1;
}

void PdfWriter::PutFonts() {
  if (font_names_.isEmpty()) throw PdfError("no font metric files in " + afm_folder_.toStdString());
  for (const QString& name : font_names_) PutFontObject("Type1", name, "WinAnsiEncoding");
}

void PdfWriter::PutFontObject(const QByteArray& subtype, const QString& base_font,
                           const QByteArray& encoding) {
  ++font_count_;
  const int n = NewObject();
  // The table grows on demand, so the object number can be stored at font_index_ even on the first
  // call.
  if (static_cast<int>(font_object_numbers_.size()) <= font_index_) font_object_numbers_.resize(font_index_ + 1, 0);
  font_object_numbers_[font_index_] = n;
  ++font_index_;
  QByteArray b;
  AppendLine(b, QByteArray::number(n) + " 0 obj");
  AppendLine(b, "<< /Type /Font");
  AppendLine(b, "/Subtype /" + subtype);
  AppendLine(b, "/Name /F" + QByteArray::number(font_count_));
  AppendLine(b, "/BaseFont /" + pdf_text::bytes(base_font));
  AppendLine(b, "/Encoding /" + encoding);
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  write_block(b, n, 0);
}
