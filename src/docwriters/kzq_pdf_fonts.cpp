// Current font, the metric file list, text widths and the font objects of kzqPDF.

#include <QDir>

#include <string>

#include "docwriters/kzq_pdf.h"
#include "docwriters/pdf_afm.h"
#include "docwriters/pdf_text.h"

namespace {
// Family names by font number; "Arial" is asked for and written as Helvetica.
const char* const kFamilies[] = {"Helvetica", "Courier", "Times", "Symbol", "ZapfDingbats"};
}  // namespace

// Picks one of the base font names by appending a style suffix to the family. Style digits are
// looked up in the decimal text of str_Style, so 12 means italic plus bold: font 1 gives
// "Courier-BoldOblique" and font 2 gives "Times-BoldItalic". The result must match a metric file
// name, because widths and font numbers are both looked up by sFontName.
void kzqPDF::PDFSetFont(long str_Fontname, int in_FontSize, long str_Style) {
  QString base;
  if (str_Fontname < 0 || str_Fontname > 4) {
    refuse("Font name - ", "Font name set incorrectly : " + QString::number(str_Fontname) + "." +
                               "\r\n" + "Font set to Times New Roman.");
    boItalic = boBold = false;
    base = "Times-Roman";
  } else {
    sFontFamily = kFamilies[str_Fontname];
    boItalic = boBold = false;
    const QString digits = QString::number(str_Style);
    if (digits.contains('1')) boItalic = true;
    if (digits.contains('2')) boBold = true;
    if (digits.contains('3')) boUnderline = true;
    const bool times = sFontFamily == "Times";
    if (boItalic && !boBold) base = times ? "Times-Italic" : sFontFamily + "-Oblique";
    else if (boItalic && boBold) base = sFontFamily + (times ? "-BoldItalic" : "-BoldOblique");
    else if (boBold) base = sFontFamily + "-Bold";
    else base = times ? "Times-Roman" : sFontFamily;
  }
  sFontName = base;
  iFontSize = in_FontSize;
}

void kzqPDF::PDFLoadAfm(const QString& sPathAFM) {
  QDir dir(sPathAFM);
  if (!dir.exists()) throw PdfError("metric folder not found: " + sPathAFM.toStdString());
  QStringList found;
  // Sorted by name, as the folder listing of the original platform returns them.
  for (const QString& f : dir.entryList(QDir::Files, QDir::Name))
    if (f.toLower().contains(".afm")) found << f.left(f.size() - 4);
  // A folder without metric files leaves the earlier list and folder as they were.
  if (found.isEmpty()) return;
  aFontNames = found;
  sAfmFolder = sPathAFM;
}

// An empty str_FName is filled in with the current font, and the caller sees that change. Widths
// are in thousandths of the font size, so a sum of 2500 at size 10 gives 25 points.
double kzqPDF::PDFGetStringWidth(const QString& str_Txt, QString& str_FName, int in_FSize) {
  if (str_FName.isEmpty()) str_FName = sFontName;
  const QString path = sAfmFolder + "/" + str_FName + ".afm";
  const auto widths = pdf_afm::read_widths(path);
  if (!widths) throw PdfError("metric file not found: " + path.toStdString());
  long long sum = 0;
  for (char ch : pdf_text::bytes(str_Txt)) sum += (*widths)[static_cast<unsigned char>(ch)];
  return static_cast<double>(sum) * in_FSize / 1000.0;
}

// Works on a copy of the name so that constants and temporaries can be passed.
double kzqPDF::PDFGetStringWidth(const QString& str_Txt, const QString& str_FName, int in_FSize) {
  QString name = str_FName;
  return PDFGetStringWidth(str_Txt, name, in_FSize);
}

double kzqPDF::text_width(const QString& text) { return PDFGetStringWidth(text, QString(), iFontSize); }

// The number is the font's place in aFontNames counted from 1, which is also the order in which
// PutFonts writes the objects. Reordering the list between writing text and writing fonts would
// make "/F" names point at the wrong font.
int kzqPDF::font_resource_number() const {
  if (sFontName.isEmpty()) return 1;
  const int i = aFontNames.indexOf(sFontName);
  return i < 0 ? 0 : i + 1;
}

void kzqPDF::PutFonts() {
  if (aFontNames.isEmpty()) throw PdfError("no font metric files in " + sAfmFolder.toStdString());
  for (const QString& name : aFontNames) PutFontObject("Type1", name, "WinAnsiEncoding");
}

void kzqPDF::PutFontObject(const QByteArray& subtype, const QString& base_font,
                           const QByteArray& encoding) {
  ++vFontCount;
  const int n = NewObject();
  // The table grows before the write, since iFontIndex may be one past its end.
  if (static_cast<int>(aFontObjNums.size()) <= iFontIndex) aFontObjNums.resize(iFontIndex + 1, 0);
  aFontObjNums[iFontIndex] = n;
  ++iFontIndex;
  QByteArray b;
  AppendLine(b, QByteArray::number(n) + " 0 obj");
  AppendLine(b, "<< /Type /Font");
  AppendLine(b, "/Subtype /" + subtype);
  AppendLine(b, "/Name /F" + QByteArray::number(vFontCount));
  AppendLine(b, "/BaseFont /" + pdf_text::bytes(base_font));
  AppendLine(b, "/Encoding /" + encoding);
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  write_block(b, n, 0);
}
