// Document lifecycle, object numbering, byte bookkeeping and the file layout of kzqPDF.

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <cerrno>

#include "common/message_box.h"
#include "common/numbers.h"
#include "docwriters/kzq_pdf.h"
#include "docwriters/pdf_afm.h"
#include "docwriters/pdf_text.h"
#include "docwriters/pdf_viewer.h"

namespace {
const char* const kVersion = "kzqPDF 1.0";
// Lines that begin with a percent sign are comments in PDF, so the two markers change nothing for
// a reader, but their bytes still count. A block opening with this one has its object header 14
// bytes in: 12 characters plus CR LF.
const QByteArray kDebutObj = "%DEBUT_OBJ/%";
const QByteArray kFinObj = "%FIN_OBJ/%";

QByteArray num_bytes(long long n) { return QByteArray::number(n); }
}  // namespace

kzqPDF::kzqPDF() { PDFInit(); }

kzqPDF::~kzqPDF() = default;

// The title is the topic followed directly by the version text, so a topic must bring its own
// separator, as "Generated PDF file - " does. The answer of the box is ignored. PDFEndDoc also
// uses this for its success notice, with an empty icon.
void kzqPDF::refuse(const QString& topic, const QString& text, const char* icon) {
  MessageRequest r;
  r.title = (topic + kVersion).toStdString();
  r.text = text.toStdString();
  r.icon = icon;
  message_box().ask(r);
}

QString kzqPDF::FormatNumber(double value, int decimals) {
  return QString::fromStdString(num::fixed(value, decimals));
}

// Cross-reference offsets need ten digits, so 17 becomes 0000000017. Longer text is returned
// unchanged.
QString kzqPDF::PadOffset(const QString& text) {
  return text.size() >= 10 ? text : QString(10 - text.size(), '0') + text;
}

// CR LF is part of the byte arithmetic: close_stream counts two bytes after "stream", and an xref
// entry reaches its required 20 bytes only with both.
void kzqPDF::AppendLine(QByteArray& buffer, const QByteArray& text) {
  buffer += text;
  buffer += "\r\n";
}

void kzqPDF::PDFInit() {
  // A folder that is already set survives a repeated PDFInit; the default only fills an empty one.
  if (sAfmFolder.isEmpty()) sAfmFolder = pdf_afm::default_folder();
  // The default folder may be missing (a program copied without its fonts): the list then
  // stays empty until the caller loads one.
  if (QDir(sAfmFolder).exists()) PDFLoadAfm(sAfmFolder);
  aOffsets.clear();
  aPageContentObj.clear();
  aMediaWidths.clear();
  aMediaHeights.clear();
  aPageHasLinks.clear();
  aPageLinkCount.clear();
  aFontObjNums.clear();
  // Points per centimetre, about 28.35, so the user unit starts as the centimetre.
  dScale = 72.0 / 2.54;
  const int m = static_cast<int>(num::to_whole(dScale / 28.35));
  PDFSetMargins(m, m, m, m);
  iCellMargin = static_cast<int>(num::to_whole(m / 10.0 * dScale));
  // The start position is read from the margins, so it has to follow PDFSetMargins.
  dCurX = iLeftMargin;
  dCurY = iTopMargin;
  dLineWidth = 0.567;
  sLineColor = "0 G";
  sDrawColor = "0 g";
  sTextColor = "0 g";
  // Slot 0 is unused because pages count from 1. Page 1 starts as A4 in points, and PDFEndPage
  // hands its size on to later pages.
  aPageWidths.assign(2, 0.0);
  aPageHeights.assign(2, 0.0);
  aPageWidths[1] = 595.28;
  aPageHeights[1] = 841.89;
  iFontIndex = 1;
  iPageIndex = 1;
  iSizePage = 1;
  boUnderline = boItalic = boBold = false;
  iPageLinkCount = 0;
  sObjBuffer.clear();
  sPageBuffer.clear();
  sProducer.clear();
  sAuthor.clear();
  sCreator.clear();
  sKeywords.clear();
  sSubject.clear();
}

// ---- writing ----

void kzqPDF::write_block(const QByteArray& block, int obj_num, qsizetype header_pos) {
  if (!oOutFile || !oOutFile->isOpen()) throw PdfError("no output file");
  // Object numbers start at 1, so 0 means a block that is no object and gets no offset. The offset
  // must point at the "n 0 obj" line, hence header_pos skips a leading marker. It is taken before
  // lByteCount grows: after the 10 bytes of the PDF header line, object 1 is recorded at 10.
  if (obj_num > 0) {
    if (static_cast<int>(aOffsets.size()) <= obj_num) aOffsets.resize(obj_num + 1, 0);
    aOffsets[obj_num] = lByteCount + header_pos;
  }
  // Blocks already end in CR LF, so this adds an empty line between objects. Its two bytes are
  // included in lByteCount.
  const QByteArray line = block + "\r\n";
  // Written on until the system refuses, so that a write cut short (a size limit, a full disk)
  // ends with the system's reason.
  for (qsizetype done = 0; done < line.size();) {
    const qint64 n = oOutFile->write(line.constData() + done, line.size() - done);
    if (n <= 0)
      throw PdfError("cannot write " + sOutPath.toStdString() + ": " +
                     oOutFile->errorString().toStdString());
    done += n;
  }
  // This count stands in for the file position in every offset, so all output has to pass through
  // here.
  lByteCount += line.size();
}

void kzqPDF::write_line(const QByteArray& text) { write_block(text, 0, 0); }

int kzqPDF::NewObject() { return ++iObjNum; }

double kzqPDF::page_height() const {
  return iSizePage < static_cast<int>(aPageHeights.size()) ? aPageHeights[iSizePage] : 0.0;
}

// Both lists grow together. A new entry of 0.0 means that no size has been set, which PDFEndPage
// tests for.
void kzqPDF::ensure_page_size(int page) {
  if (static_cast<int>(aPageWidths.size()) <= page) {
    aPageWidths.resize(page + 1, 0.0);
    aPageHeights.resize(page + 1, 0.0);
  }
}

// ---- output file ----

void kzqPDF::PDFFileName(const QString& name) {
  sFileName = name;
  if (name.isEmpty()) return;
  // The former file is given up before the new one is tried, so a failed open leaves no output
  // file rather than the old one. An empty name returns earlier and leaves the open file in place.
  if (oOutFile) oOutFile->close();
  oOutFile.reset();
  sOutPath = name;
  auto f = std::make_unique<QFile>(sOutPath);
  // Cleared so that the test below does not read an error left by an earlier call.
  errno = 0;
  if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    const int err = errno;
    if (err != EACCES && err != EPERM) return;  // no output file; later writes fail
    // The file may be held by a viewer for a moment: one more attempt.
    QThread::msleep(17);
    f = std::make_unique<QFile>(sOutPath);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
      throw PdfError("cannot create " + sOutPath.toStdString());
  }
  oOutFile = std::move(f);
}

// ---- document lifecycle ----

void kzqPDF::PDFBeginDoc() {
  iPageCount = 1;
  // The numbering has to restart here, because the trailer expects the information object to be 1
  // and PutPageObjects expects the content of page k to be 2k. Page sizes are not reset, so a
  // format chosen before this call applies to page 1.
  iObjNum = 0;
  lByteCount = 0;
  vImageCount = 0;
  vFontCount = 0;
  vPageObjCount = 0;
  aOffsets.clear();
  aPageContentObj.assign(2, 0);
  aMediaWidths.clear();
  aMediaHeights.clear();
  aPageHasLinks.clear();
  aPageLinkCount.clear();
  aFontObjNums.clear();
  aPageObjNums.clear();
  aImages.clear();
  aLinks.clear();
  sObjBuffer.clear();
  begun = true;
  PutHeader();
  PutInfo();
  BeginStream();
}

void kzqPDF::PutHeader() { write_line("%PDF-1.3"); }

void kzqPDF::PutInfo() {
  // Has to be the first object numbered, since PutXref writes "/Info 1 0 R". The texts go out at
  // once, so title, author and the others must be set before PDFBeginDoc.
  const int n = NewObject();
  QByteArray b;
  AppendLine(b, num_bytes(n) + " 0 obj");
  AppendLine(b, "<<");
  AppendLine(b, "/Producer (" + pdf_text::escaped(sProducer) + ")");
  AppendLine(b, "/Author (" + pdf_text::escaped(sAuthor) + ")");
  AppendLine(b, "/CreationDate (D:" +
                    QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toLatin1() + ")");
  AppendLine(b, "/Creator (" + pdf_text::escaped(sCreator) + ")");
  AppendLine(b, "/Keywords (" + pdf_text::escaped(sKeywords) + ")");
  AppendLine(b, "/Subject (" + pdf_text::escaped(sSubject) + ")");
  AppendLine(b, "/Title (" + pdf_text::escaped(sTitle) + ")");
  AppendLine(b, "/ModDate ()");
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  write_block(b, n, 0);
}

void kzqPDF::BeginStream() {
  // Takes number m for the stream and promises m + 1 for its length, which is unknown until the
  // page closes. Nothing else may call NewObject before close_stream, or both numbers go wrong.
  const int m = NewObject();
  sObjBuffer.clear();
  AppendLine(sObjBuffer, num_bytes(m) + " 0 obj");
  AppendLine(sObjBuffer, "<< /Length " + num_bytes(m + 1) + " 0 R");
  AppendLine(sObjBuffer, " >>");
  vStreamStart = sObjBuffer.size();
  AppendLine(sObjBuffer, "stream");
  sPageBuffer.clear();
}

void kzqPDF::close_stream(bool with_markers) {
  const int m = iObjNum;  // the open stream is the last object numbered
  sObjBuffer += sPageBuffer;
  sPageBuffer.clear();
  // For page 1 the lines before "stream" take 32 bytes, so the data begins at 40; a buffer of 140
  // bytes then gives a length of 100. It must be measured before "endstream" is appended.
  const qsizetype length = sObjBuffer.size() - (vStreamStart + 8);  // after "stream" CR LF
  AppendLine(sObjBuffer, "endstream");
  AppendLine(sObjBuffer, "endobj");
  if (with_markers) AppendLine(sObjBuffer, kFinObj);
  write_block(sObjBuffer, m, 0);
  sObjBuffer.clear();

  const int l = NewObject();
  QByteArray b;
  if (with_markers) AppendLine(b, kDebutObj);
  const qsizetype header = b.size();
  AppendLine(b, num_bytes(l) + " 0 obj");
  AppendLine(b, num_bytes(length));
  AppendLine(b, "endobj");
  if (with_markers) AppendLine(b, kFinObj);
  write_block(b, l, header);
}

void kzqPDF::EndStream() { close_stream(false); }

void kzqPDF::PDFEndPage() {
  ++iSizePage;
  ensure_page_size(iSizePage);
  // A size already set for the next page is kept; otherwise it inherits the previous one. From
  // here on page_height() answers for the next page, although iPageCount only moves in PDFNewPage.
  if (aPageWidths[iSizePage] == 0.0 && aPageHeights[iSizePage] == 0.0) {
    aPageWidths[iSizePage] = aPageWidths[iSizePage - 1];
    aPageHeights[iSizePage] = aPageHeights[iSizePage - 1];
  }
  DrawWatermark();
}

void kzqPDF::PDFNewPage() {
  if (!begun) throw PdfError("no document begun");
  dCurX = iLeftMargin;
  dCurY = iTopMargin;
  // Links are stored by page and number, so the numbers restart on each page.
  iPageLinkCount = 0;
  ++iPageCount;
  // The finished page must be written before BeginStream, which empties both buffers and takes the
  // next number. The marker is added afterwards for the same reason, and so counts in the new
  // stream's length.
  close_stream(true);
  BeginStream();
  AppendLine(sPageBuffer, kDebutObj);
  DrawWatermark();
}

void kzqPDF::PDFEndDoc() {
  if (!begun) throw PdfError("no document begun");
  DrawWatermark();
  EndStream();
  // The order is fixed by forward references. Fonts come first because the resources list their
  // object numbers; pages, resources, images and page objects must follow one another without
  // gaps, as PutPages computes the page numbers in advance. The catalog needs the first page
  // object and the bookmark index, and the xref needs every offset.
  PutFonts();
  PutPages();
  PutResources();
  for (int j = 1; j <= vImageCount; ++j) PutImages(j);
  for (int k = 1; k <= iPageCount; ++k) PutPageObjects(k);
  PutBookmarks();
  PutCatalog();
  PutXref();
  write_line("%%EOF");
  if (!oOutFile->flush())
    throw PdfError("cannot write " + sOutPath.toStdString() + ": " +
                   oOutFile->errorString().toStdString());
  oOutFile->close();
  // From now on PDFNewPage and PDFEndDoc throw until PDFBeginDoc is called again. That in turn
  // needs a new PDFFileName, because the file is closed.
  begun = false;
  if (boConfirm) refuse("Generated PDF file - ", "PDF file generated.", "");
  if (boView) pdf_viewer::open(sOutPath);
}

int kzqPDF::PDFNbPage() const {
  // Slot 0 is not a page, hence the minus one. The result is -1 before PDFBeginDoc.
  return aPageContentObj.empty() ? -1 : static_cast<int>(aPageContentObj.size()) - 1;
}

// ---- objects written at the end ----

void kzqPDF::PutPages() {
  const int n = iPageCount;
  const int images = vImageCount;
  const int p = NewObject();
  vPagesObj = p;
  QByteArray b;
  AppendLine(b, kDebutObj);
  const qsizetype header = b.size();
  AppendLine(b, num_bytes(p) + " 0 obj");
  AppendLine(b, "<< /Type /Pages");
  AppendLine(b, "/Kids [");
  aMediaWidths.assign(n + 1, 0.0);
  aMediaHeights.assign(n + 1, 0.0);
  aPageContentObj.assign(n + 1, 0);
  for (int k = 1; k <= n; ++k) {
    // Predicts numbers not yet given out: the resources take p + 1, the images the next ones, then
    // the pages. With p = 20 and one image, resources are 21, the image 22, page 1 is 23 and page
    // 2 is 24. Each image must therefore use exactly one number.
    AppendLine(b, num_bytes(p + 1 + images + k) + " 0 R");
    iPageIndex = k;
    if (k >= static_cast<int>(aPageWidths.size()))
      throw PdfError("page " + std::to_string(k) + " has no size");
    aMediaWidths[k] = aPageWidths[k];
    aMediaHeights[k] = aPageHeights[k];
    // Object 1 is the information object and each page uses two numbers, stream and length, so the
    // streams are 2, 4, 6 and so on.
    aPageContentObj[k] = 2 * k;
  }
  ++iPageIndex;
  AppendLine(b, "]");
  AppendLine(b, "/Count " + num_bytes(n));
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  // Resized, not reassigned, so that links recorded while drawing are kept.
  aPageHasLinks.resize(n + 1, false);
  aPageLinkCount.resize(n + 1, 0);
  write_block(b, p, header);
}

void kzqPDF::PutResources() {
  const int r = NewObject();
  vResourcesObj = r;
  QByteArray b;
  AppendLine(b, num_bytes(r) + " 0 obj");
  AppendLine(b, "<< /ProcSet [ /PDF /Text /ImageC]");
  AppendLine(b, "/XObject << ");
  for (int j = 1; j <= vImageCount; ++j)
    AppendLine(b, "/ImgJPEG" + num_bytes(j) + " " + num_bytes(r + j) + " 0 R");
  AppendLine(b, ">>");
  AppendLine(b, "/Font << ");
  for (int i = 1; i <= vFontCount; ++i)
    AppendLine(b, "/F" + num_bytes(i) + " " + num_bytes(aFontObjNums[i]) + " 0 R ");
  AppendLine(b, ">>");
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  write_block(b, r, 0);
}

void kzqPDF::PutPageObjects(int k) {
  const int q = NewObject();
  if (static_cast<int>(aPageObjNums.size()) <= k) aPageObjNums.resize(k + 1, 0);
  aPageObjNums[k] = q;
  QByteArray b;
  AppendLine(b, num_bytes(q) + " 0 obj");
  AppendLine(b, "<< /Type /Page");
  AppendLine(b, "/Parent " + num_bytes(vPagesObj) + " 0 R");
  AppendLine(b, "/MediaBox [ 0 0 " + QByteArray::fromStdString(num::cstr(aMediaWidths[k])) + " " +
                    QByteArray::fromStdString(num::cstr(aMediaHeights[k])) + "]");
  AppendLine(b, "/Resources " + num_bytes(vResourcesObj) + " 0 R");
  if (k < static_cast<int>(aPageHasLinks.size()) && aPageHasLinks[k]) {
    QByteArray annots = "/Annots [";
    for (int i = 1; i <= aPageLinkCount[k]; ++i) {
      // Every number from 1 to the page's link count needs a record, as at() throws on a gap.
      const LinkRecord& l = aLinks.at({k, i});
      auto plain = [](double v) { return QByteArray::fromStdString(num::cstr(v)); };
      // y is the upper edge, measured upwards from the page bottom as PDF does. A link at 50, 700
      // of width 100 and height 12 gives 50 700 150 688.
      annots += "<</Type /Annot /Subtype /Link /Rect [" + plain(l.x) + " " + plain(l.y) + " " +
                plain(l.x + l.w) + " " + plain(l.y - l.h) + "] /Border [0 0 0] ";
      if (!l.target.isEmpty()) annots += "/A <</S /URI /URI (" + pdf_text::escaped(l.target) + ")>>";
      annots += ">>\r\n";
    }
    annots += "]";
    AppendLine(b, annots);
  }
  AppendLine(b, "/Contents " + num_bytes(2 * k) + " 0 R");
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  AppendLine(b, kFinObj);
  write_block(b, q, 0);
  ++vPageObjCount;
}

void kzqPDF::PutCatalog() {
  const int c = NewObject();
  vCatalogObj = c;
  const QByteArray first = num_bytes(aPageObjNums.size() > 1 ? aPageObjNums[1] : 0);
  QByteArray b;
  AppendLine(b, num_bytes(c) + " 0 obj");
  AppendLine(b, "<<");
  AppendLine(b, "/Type /Catalog");
  AppendLine(b, "/Pages " + num_bytes(vPagesObj) + " 0 R");
  if (!vZoomMode.isValid() || vZoomMode.toLongLong() == 0) {
    AppendLine(b, "/OpenAction [" + first + " 0 R /Fit]");
  } else if (vZoomMode.toLongLong() == 1) {
    AppendLine(b, "/OpenAction [" + first + " 0 R /FitH null]");
  } else if (vZoomMode.toLongLong() == 2) {
    AppendLine(b, "/OpenAction [" + first + " 0 R /XYZ null null 1]");
  } else {
    // Values other than 0, 1 and 2 are percentages, so 150 becomes a factor of 1.5. An unset mode
    // acts like 0 and fits the page.
    AppendLine(b, "/OpenAction [" + first + " 0 R /XYZ null null " +
                      FormatNumber(vZoomMode.toDouble() / 100.0, 2).toLatin1() + "]");
  }
  const long long layout = vLayoutMode.isValid() ? vLayoutMode.toLongLong() : 0;
  if (layout == 0) AppendLine(b, "/PageLayout /SinglePage");
  else if (layout == 1) AppendLine(b, "/PageLayout /OneColumn");
  else if (layout == 2) AppendLine(b, "/PageLayout /TwoColumnLeft");
  if (boThumbs) AppendLine(b, "/PageMode /UseThumbs");
  if (boOutlines) {
    // Without bookmarks there is no outline object to name.
    if (!aBookmarks.empty()) AppendLine(b, "/Outlines " + num_bytes(iBookmarkIndex) + " 0 R");
    AppendLine(b, "/PageMode /UseOutlines");
  }
  if (boViewerPref) {
    AppendLine(b, "/ViewerPreferences<<");
    // Each decimal digit is a separate switch, and order and repeats do not matter: 143 hides the
    // toolbar, fits the window and hides the window controls. Digits not in the table are ignored.
    const QByteArray digits = QByteArray::number(vViewerPref.toLongLong());
    static const std::pair<char, const char*> prefs[] = {
        {'2', "/HideMenubar true"},     {'1', "/HideToolbar true"},  {'3', "/HideWindowUI true"},
        {'6', "/DisplayDocTitle true"}, {'5', "/CenterWindow true"}, {'4', "/FitWindow true"}};
    for (const auto& [digit, line] : prefs)
      if (digits.contains(digit)) AppendLine(b, line);
    AppendLine(b, ">>");
  }
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  write_block(b, c, 0);
}

void kzqPDF::PutXref() {
  // One more than the last number, because the table also holds entry 0, the head of the free
  // list.
  const int n = iObjNum + 1;
  // Taken before the block is written; "xref" is its first line, so this is the exact position
  // startxref needs.
  const long long xref_pos = lByteCount;
  QByteArray b;
  AppendLine(b, "xref");
  AppendLine(b, "0 " + num_bytes(n));
  AppendLine(b, "0000000000 65535 f");
  for (int i = 1; i < n; ++i) {
    const long long off = i < static_cast<int>(aOffsets.size()) ? aOffsets[i] : 0;
    AppendLine(b, PadOffset(QString::number(off)).toLatin1() + " 00000 n");
  }
  AppendLine(b, "trailer");
  AppendLine(b, "<< /Size " + num_bytes(n));
  AppendLine(b, "/Root " + num_bytes(vCatalogObj) + " 0 R");
  AppendLine(b, "/Info 1 0 R");
  AppendLine(b, ">>");
  AppendLine(b, "startxref");
  AppendLine(b, num_bytes(xref_pos));
  write_block(b, 0, 0);
}
