// Document lifecycle, object numbering, byte bookkeeping and the file layout of PdfWriter.

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <cerrno>

#include "common/message_box.h"
#include "common/numbers.h"
#include "docwriters/pdf_writer.h"
#include "docwriters/pdf_afm.h"
#include "docwriters/pdf_text.h"
#include "docwriters/pdf_viewer.h"

namespace {
const char* const kVersion = "kzqPDF 1.0";
// Both markers start with a percent sign, so a PDF reader skips them as comments. A marker placed
// before an object must not count as its start, which is why write_block takes a header position.
const QByteArray kDebutObj = "%DEBUT_OBJ/%";
const QByteArray kFinObj = "%FIN_OBJ/%";

QByteArray num_bytes(long long n) { return QByteArray::number(n); }
}  // namespace

PdfWriter::PdfWriter() { init(); }

PdfWriter::~PdfWriter() = default;

// Also shows the success message of end_document, with an empty icon. The answer of the box is not
// used.
void PdfWriter::refuse(const QString& topic, const QString& text, const char* icon) {
  MessageRequest r;
  r.title = (topic + kVersion).toStdString();
  r.text = text.toStdString();
  r.icon = icon;
  message_box().ask(r);
}

QString PdfWriter::FormatNumber(double value, int decimals) {
  return QString::fromStdString(num::fixed(value, decimals));
}

// Cross-reference entries need ten-digit offsets: "1234" becomes "0000001234". A longer text is
// returned unchanged.
QString PdfWriter::PadOffset(const QString& text) {
  return text.size() >= 10 ? text : QString(10 - text.size(), '0') + text;
}

void PdfWriter::AppendLine(QByteArray& buffer, const QByteArray& text) {
  buffer += text;
  buffer += "\r\n";
}

void PdfWriter::init() {
  // A folder that is already set is kept, so a repeated init reloads the metrics from it.
  if (afm_folder_.isEmpty()) afm_folder_ = pdf_afm::default_folder();
  // The default folder may be missing (a program copied without its fonts): the list then
  // stays empty until the caller loads one.
  if (QDir(afm_folder_).exists()) load_metrics(afm_folder_);
  offsets_.clear();
  page_content_objects_.clear();
  media_widths_.clear();
  media_heights_.clear();
  page_has_links_.clear();
  page_link_counts_.clear();
  font_object_numbers_.clear();
  // Points per centimetre, about 28.3465.
  scale_ = 72.0 / 2.54;
  // The quotient is just under 1, so whether m is 1 or 0 hangs on to_whole rounding rather than
  // truncating.
  const int m = static_cast<int>(num::to_whole(scale_ / 28.35));
  set_margins(m, m, m, m);
  cell_margin_ = static_cast<int>(num::to_whole(m / 10.0 * scale_));
  cur_x_ = left_margin_;
  cur_y_ = top_margin_;
  line_width_ = 0.567;
  line_colour_ = "0 G";
  draw_colour_ = "0 g";
  text_colour_ = "0 g";
  // Index 0 is unused, as pages count from 1. Page 1 starts as A4 in points.
  page_widths_.assign(2, 0.0);
  page_heights_.assign(2, 0.0);
  page_widths_[1] = 595.28;
  page_heights_[1] = 841.89;
  font_index_ = 1;
  page_index_ = 1;
  page_format_ = 1;
  underline_ = italic_ = bold_ = false;
  page_link_count_ = 0;
  object_buffer_.clear();
  page_buffer_.clear();
  producer_.clear();
  author_.clear();
  creator_.clear();
  keywords_.clear();
  subject_.clear();
}

// ---- writing ----

void PdfWriter::write_block(const QByteArray& block, int obj_num, qsizetype header_pos) {
  if (!out_file_ || !out_file_->isOpen()) throw PdfError("no output file");
  if (obj_num > 0) {
    if (static_cast<int>(offsets_.size()) <= obj_num) offsets_.resize(obj_num + 1, 0);
    offsets_[obj_num] = byte_count_ + header_pos;
  }
  const QByteArray line = block + "\r\n";
  // Written on until the system refuses, so that a write cut short (a size limit, a full disk)
  // ends with the system's reason.
  for (qsizetype done = 0; done < line.size();) {
    const qint64 n = out_file_->write(line.constData() + done, line.size() - done);
    if (n <= 0)
      throw PdfError("cannot write " + out_path_.toStdString() + ": " +
                     out_file_->errorString().toStdString());
    done += n;
  }
  byte_count_ += line.size();
}

void PdfWriter::write_line(const QByteArray& text) { write_block(text, 0, 0); }

// The order of calls is part of the file layout: several objects are referred to by a number
// worked out before they exist. A new call placed between the existing ones shifts those
// references.
int PdfWriter::NewObject() { return ++object_number_; }

double PdfWriter::page_height() const {
  return page_format_ < static_cast<int>(page_heights_.size()) ? page_heights_[page_format_] : 0.0;
}

// Widths and heights grow together. A new entry of 0 by 0 means "no size yet", which end_page
// looks for.
void PdfWriter::ensure_page_size(int page) {
  if (static_cast<int>(page_widths_.size()) <= page) {
    page_widths_.resize(page + 1, 0.0);
    page_heights_.resize(page + 1, 0.0);
  }
}

// ---- output file ----

void PdfWriter::set_file_name(const QString& name) {
  file_name_ = name;
  if (name.isEmpty()) return;
  if (out_file_) out_file_->close();
  out_file_.reset();
  out_path_ = name;
  auto f = std::make_unique<QFile>(out_path_);
  // Cleared first so that an older error is not mistaken for the reason this open failed.
  errno = 0;
  // Unbuffered, so a refusal by the system shows up in write_block at the write that caused it.
  if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    const int err = errno;
    if (err != EACCES && err != EPERM) return;  // no output file; later writes fail
    // The file may be held by a viewer for a moment: one more attempt.
    QThread::msleep(17);
    f = std::make_unique<QFile>(out_path_);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
      throw PdfError("cannot create " + out_path_.toStdString());
  }
  out_file_ = std::move(f);
}

// ---- document lifecycle ----

void PdfWriter::begin_document() {
  page_count_ = 1;
  object_number_ = 0;
  byte_count_ = 0;
  image_count_ = 0;
  font_count_ = 0;
  page_object_count_ = 0;
  offsets_.clear();
  page_content_objects_.assign(2, 0);
  media_widths_.clear();
  media_heights_.clear();
  page_has_links_.clear();
  page_link_counts_.clear();
  font_object_numbers_.clear();
  page_object_numbers_.clear();
  images_.clear();
  links_.clear();
  object_buffer_.clear();
  begun = true;
  PutHeader();
  PutInfo();
  BeginStream();
}

void PdfWriter::PutHeader() { write_line("%PDF-1.3"); }

void PdfWriter::PutInfo() {
  // This must be the first number handed out, because the trailer names object 1 as the
  // information object.
  const int n = NewObject();
  QByteArray b;
  AppendLine(b, num_bytes(n) + " 0 obj");
  AppendLine(b, "<<");
  AppendLine(b, "/Producer (" + pdf_text::escaped(producer_) + ")");
  AppendLine(b, "/Author (" + pdf_text::escaped(author_) + ")");
  AppendLine(b, "/CreationDate (D:" +
                    QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toLatin1() + ")");
  AppendLine(b, "/Creator (" + pdf_text::escaped(creator_) + ")");
  AppendLine(b, "/Keywords (" + pdf_text::escaped(keywords_) + ")");
  AppendLine(b, "/Subject (" + pdf_text::escaped(subject_) + ")");
  AppendLine(b, "/Title (" + pdf_text::escaped(title_) + ")");
  AppendLine(b, "/ModDate ()");
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  write_block(b, n, 0);
}

void PdfWriter::BeginStream() {
  const int m = NewObject();
  object_buffer_.clear();
  AppendLine(object_buffer_, num_bytes(m) + " 0 obj");
  // The length is not known until the page is closed, so it is given as a reference to the next
  // object, which close_stream writes.
  AppendLine(object_buffer_, "<< /Length " + num_bytes(m + 1) + " 0 R");
  AppendLine(object_buffer_, " >>");
  stream_start_ = object_buffer_.size();
  AppendLine(object_buffer_, "stream");
  page_buffer_.clear();
}

// Writes the open content stream and then its length object. No object may be numbered while a
// page is open: m must still be the stream, and the next number must be the m + 1 that BeginStream
// promised.
void PdfWriter::close_stream(bool with_markers) {
  const int m = object_number_;  // the open stream is the last object numbered
  object_buffer_ += page_buffer_;
  page_buffer_.clear();
  // For 50 bytes of page content this gives 50: the "stream" line is taken off and "endstream" is
  // not yet added.
  const qsizetype length = object_buffer_.size() - (stream_start_ + 8);  // after "stream" CR LF
  AppendLine(object_buffer_, "endstream");
  AppendLine(object_buffer_, "endobj");
  if (with_markers) AppendLine(object_buffer_, kFinObj);
  write_block(object_buffer_, m, 0);
  object_buffer_.clear();

  const int l = NewObject();
  QByteArray b;
  if (with_markers) AppendLine(b, kDebutObj);
  // With markers the object starts 14 bytes into the block, after the marker line and its line
  // end.
  const qsizetype header = b.size();
  AppendLine(b, num_bytes(l) + " 0 obj");
  AppendLine(b, num_bytes(length));
  AppendLine(b, "endobj");
  if (with_markers) AppendLine(b, kFinObj);
  write_block(b, l, header);
}

void PdfWriter::EndStream() { close_stream(false); }

// Moves page_format_ on to the next page's size but writes nothing to the file; new_page or
// end_document closes the stream. The next page inherits the current size only if both its width
// and height are still 0.
void PdfWriter::end_page() {
  ++page_format_;
  ensure_page_size(page_format_);
  if (page_widths_[page_format_] == 0.0 && page_heights_[page_format_] == 0.0) {
    page_widths_[page_format_] = page_widths_[page_format_ - 1];
    page_heights_[page_format_] = page_heights_[page_format_ - 1];
  }
  DrawWatermark();
}

void PdfWriter::new_page() {
  if (!begun) throw PdfError("no document begun");
  cur_x_ = left_margin_;
  cur_y_ = top_margin_;
  // Link numbers restart on each page, since links_ is keyed by page and number.
  page_link_count_ = 0;
  ++page_count_;
  close_stream(true);
  BeginStream();
  // This has to follow BeginStream, which empties page_buffer_. The marker therefore lies inside
  // the content stream and counts towards its length.
  AppendLine(page_buffer_, kDebutObj);
  DrawWatermark();
}

// The order matters. Fonts come before the resources that list their object numbers, bookmarks
// before the catalog that names their object, and the cross-reference table after all objects
// because it needs their offsets. The file is closed at the end, so another document needs
// set_file_name again before begin_document.
void PdfWriter::end_document() {
  if (!begun) throw PdfError("no document begun");
  DrawWatermark();
  EndStream();
  PutFonts();
  PutPages();
  PutResources();
  for (int j = 1; j <= image_count_; ++j) PutImages(j);
  for (int k = 1; k <= page_count_; ++k) PutPageObjects(k);
  PutBookmarks();
  PutCatalog();
  PutXref();
  write_line("%%EOF");
  if (!out_file_->flush())
    throw PdfError("cannot write " + out_path_.toStdString() + ": " +
                   out_file_->errorString().toStdString());
  out_file_->close();
  begun = false;
  if (confirm_) refuse("Generated PDF file - ", "PDF file generated.", "");
  // Runs after the close, so the viewer gets the complete file. A viewer that fails to open is not
  // reported.
  if (view_) pdf_viewer::open(out_path_);
}

// Index 0 is unused, hence the size minus one; -1 means that no document has been begun since
// init.
int PdfWriter::page_total() const {
  return page_content_objects_.empty() ? -1 : static_cast<int>(page_content_objects_.size()) - 1;
}

// ---- objects written at the end ----

void PdfWriter::PutPages() {
  const int n = page_count_;
  const int images = image_count_;
  const int p = NewObject();
  pages_object_ = p;
  QByteArray b;
  AppendLine(b, kDebutObj);
  const qsizetype header = b.size();
  AppendLine(b, num_bytes(p) + " 0 obj");
  AppendLine(b, "<< /Type /Pages");
  AppendLine(b, "/Kids [");
  media_widths_.assign(n + 1, 0.0);
  media_heights_.assign(n + 1, 0.0);
  page_content_objects_.assign(n + 1, 0);
  for (int k = 1; k <= n; ++k) {
    // After this object p come the resources, then one object per image, then the pages. With p =
    // 10 and two images the resources are 11, the images 12 and 13, and page 1 is 14. end_document
    // must keep this order.
    AppendLine(b, num_bytes(p + 1 + images + k) + " 0 R");
    page_index_ = k;
    if (k >= static_cast<int>(page_widths_.size()))
      throw PdfError("page " + std::to_string(k) + " has no size");
    media_widths_[k] = page_widths_[k];
    media_heights_[k] = page_heights_[k];
    // Object 1 is the information object, and each page then takes two numbers, stream and length:
    // page 1 has 2 and 3, page 2 has 4 and 5.
    page_content_objects_[k] = 2 * k;
  }
  ++page_index_;
  AppendLine(b, "]");
  AppendLine(b, "/Count " + num_bytes(n));
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  // Pages without links get false and 0; entries already set are kept.
  page_has_links_.resize(n + 1, false);
  page_link_counts_.resize(n + 1, 0);
  write_block(b, p, header);
}

// One resource object serves all pages. Image j is expected at r + j, so the images must be
// written directly after it, one object each.
void PdfWriter::PutResources() {
  const int r = NewObject();
  resources_object_ = r;
  QByteArray b;
  AppendLine(b, num_bytes(r) + " 0 obj");
  AppendLine(b, "<< /ProcSet [ /PDF /Text /ImageC]");
  AppendLine(b, "/XObject << ");
  for (int j = 1; j <= image_count_; ++j)
    AppendLine(b, "/ImgJPEG" + num_bytes(j) + " " + num_bytes(r + j) + " 0 R");
  AppendLine(b, ">>");
  AppendLine(b, "/Font << ");
  for (int i = 1; i <= font_count_; ++i)
    AppendLine(b, "/F" + num_bytes(i) + " " + num_bytes(font_object_numbers_[i]) + " 0 R ");
  AppendLine(b, ">>");
  AppendLine(b, ">>");
  AppendLine(b, "endobj");
  write_block(b, r, 0);
}

void PdfWriter::PutPageObjects(int k) {
  const int q = NewObject();
  if (static_cast<int>(page_object_numbers_.size()) <= k) page_object_numbers_.resize(k + 1, 0);
  page_object_numbers_[k] = q;
  QByteArray b;
  AppendLine(b, num_bytes(q) + " 0 obj");
  AppendLine(b, "<< /Type /Page");
  AppendLine(b, "/Parent " + num_bytes(pages_object_) + " 0 R");
  AppendLine(b, "/MediaBox [ 0 0 " + QByteArray::fromStdString(num::cstr(media_widths_[k])) + " " +
                    QByteArray::fromStdString(num::cstr(media_heights_[k])) + "]");
  AppendLine(b, "/Resources " + num_bytes(resources_object_) + " 0 R");
  if (k < static_cast<int>(page_has_links_.size()) && page_has_links_[k]) {
    QByteArray annots = "/Annots [";
    for (int i = 1; i <= page_link_counts_[k]; ++i) {
      // at() throws if the page's link count and the stored records disagree.
      const LinkRecord& l = links_.at({k, i});
      auto plain = [](double v) { return QByteArray::fromStdString(num::cstr(v)); };
      // y is the upper edge in PDF coordinates, which grow upwards: x 100, y 700, w 50, h 12 gives
      // [100 700 150 688].
      annots += "<</Type /Annot /Subtype /Link /Rect [" + plain(l.x) + " " + plain(l.y) + " " +
                plain(l.x + l.w) + " " + plain(l.y - l.h) + "] /Border [0 0 0] ";
      // A link without a target keeps its rectangle but gets no action.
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
  ++page_object_count_;
}

void PdfWriter::PutCatalog() {
  const int c = NewObject();
  catalog_object_ = c;
  const QByteArray first = num_bytes(page_object_numbers_.size() > 1 ? page_object_numbers_[1] : 0);
  QByteArray b;
  AppendLine(b, num_bytes(c) + " 0 obj");
  AppendLine(b, "<<");
  AppendLine(b, "/Type /Catalog");
  AppendLine(b, "/Pages " + num_bytes(pages_object_) + " 0 R");
  if (!zoom_mode_.isValid() || zoom_mode_.toLongLong() == 0) {
    AppendLine(b, "/OpenAction [" + first + " 0 R /Fit]");
  } else if (zoom_mode_.toLongLong() == 1) {
    AppendLine(b, "/OpenAction [" + first + " 0 R /FitH null]");
  } else if (zoom_mode_.toLongLong() == 2) {
    AppendLine(b, "/OpenAction [" + first + " 0 R /XYZ null null 1]");
  } else {
    // Other values are percentages: 150 is written as 1.50.
    AppendLine(b, "/OpenAction [" + first + " 0 R /XYZ null null " +
                      FormatNumber(zoom_mode_.toDouble() / 100.0, 2).toLatin1() + "]");
  }
  // An unset layout counts as 0; a value other than 0, 1 or 2 writes no layout entry.
  const long long layout = layout_mode_.isValid() ? layout_mode_.toLongLong() : 0;
  if (layout == 0) AppendLine(b, "/PageLayout /SinglePage");
  else if (layout == 1) AppendLine(b, "/PageLayout /OneColumn");
  else if (layout == 2) AppendLine(b, "/PageLayout /TwoColumnLeft");
  if (thumbnails_) AppendLine(b, "/PageMode /UseThumbs");
  if (outlines_) {
    // Without bookmarks there is no outline object to name.
    if (!bookmarks_.empty()) AppendLine(b, "/Outlines " + num_bytes(bookmark_index_) + " 0 R");
    AppendLine(b, "/PageMode /UseOutlines");
  }
  if (has_viewer_preferences_) {
    AppendLine(b, "/ViewerPreferences<<");
    // Each decimal digit of the number switches on one option: 14 gives HideToolbar and FitWindow.
    // The order of the digits and repeated digits make no difference.
    const QByteArray digits = QByteArray::number(viewer_preferences_.toLongLong());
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

void PdfWriter::PutXref() {
  // Counts the free entry 0 as well: if the last object is 20, the table has 21 entries.
  const int n = object_number_ + 1;
  // Taken before the block is written, because the table starts at the current end of the file and
  // startxref must point there.
  const long long xref_pos = byte_count_;
  QByteArray b;
  AppendLine(b, "xref");
  AppendLine(b, "0 " + num_bytes(n));
  AppendLine(b, "0000000000 65535 f");
  for (int i = 1; i < n; ++i) {
    const long long off = i < static_cast<int>(offsets_.size()) ? offsets_[i] : 0;
    // The format demands entries of exactly 20 bytes: ten digits, a space, five digits, a space,
    // the letter and a two-byte line end.
    AppendLine(b, PadOffset(QString::number(off)).toLatin1() + " 00000 n");
  }
  AppendLine(b, "trailer");
  AppendLine(b, "<< /Size " + num_bytes(n));
  AppendLine(b, "/Root " + num_bytes(catalog_object_) + " 0 R");
  AppendLine(b, "/Info 1 0 R");
  AppendLine(b, ">>");
  AppendLine(b, "startxref");
  AppendLine(b, num_bytes(xref_pos));
  write_block(b, 0, 0);
}
