// Web links over text, shapes, cells and images, and the bookmark outline of PdfWriter.

#include <algorithm>

#include "common/numbers.h"
#include "docwriters/pdf_writer.h"
#include "docwriters/pdf_text.h"

namespace {
// AddLink throws once a page number or a page's link number goes beyond these limits.
constexpr int kMaxLinkPages = 1000;
constexpr int kMaxLinksPerPage = 1000;
}  // namespace

void PdfWriter::write_link(double x, double y, const QString& text, const QString& link) {
  AppendLine(page_buffer_, "%DEBUT_LINK/%");
  // Underlining is switched on here and not switched off again in this method.
  underline_ = true;
  long long w = 0, h = font_size_;
  QString written;  // a link over a shape, cell or image writes no text of its own
  if (link_pending_) {
    // Red is the lowest byte of a colour number, so this value is blue.
    set_text_colour(16711680);
    w = num::Int(link_width_);
    h = num::Int(link_height_);
  } else if (link_object_ == "ELLIPSE" || link_object_ == "CELL") {
    w = num::Int(text_width(link_text_));
  } else if (link_object_ == "RECTANGLE") {
    w = link_rect_width_;
  } else {
    w = num::Int(text_width(text));
    written = text;
  }
  write_text(written, x, y);
  // Both marks are used up here; otherwise the next text link would be measured as an image or
  // shape.
  link_pending_ = false;
  link_object_.clear();
  // CheckLink passes the address as text and leaves link empty, so the text then serves as the
  // target.
  AddLink(x, y, static_cast<int>(w), static_cast<int>(h), text, link.isEmpty() ? text : link);
  AppendLine(page_buffer_, "%FIN_LINK/%");
}

void PdfWriter::CheckLink(const QString& link, const QString& kind, double x, double y) {
  // This mark makes write_link use the image's stored width and height instead of measuring text.
  link_pending_ = kind == "IMAGE";
  if (!link.isEmpty()) write_link(x, y, link, "");
  link_text_.clear();
  link_pending_ = false;
}

// Links are stored under page and link number, both counted from 1, so a page must have been
// started. Position and size are converted to points, with y flipped to measure from the bottom.
void PdfWriter::AddLink(double x, double y, int w, int h, const QString& text, const QString& link) {
  const int n = page_link_count_ + 1;
  const int p = page_count_;
  if (p < 1 || p > kMaxLinkPages || n > kMaxLinksPerPage)
    throw PdfError("link table full (page " + std::to_string(p) + ", link " + std::to_string(n) + ")");
  // Stored only after the limit check, so a throw leaves the count as it was.
  page_link_count_ = n;
  bool numeric = false;
  const double as_number = link.trimmed().toDouble(&numeric);
  // A link that reads as the number zero, such as "0" or " 0.0 ", counts as no link, and the text
  // becomes the target.
  const QString target = (numeric && as_number == 0) ? text : link;
  links_[{p, n}] = LinkRecord{x * scale_, page_height() - y * scale_, w * scale_, h * scale_, target};
  if (static_cast<int>(page_has_links_.size()) <= p) {
    // Page numbers index these lists directly, so page 3 needs four entries and entry 0 stays
    // unused.
    page_has_links_.resize(p + 1, false);
    page_link_counts_.resize(p + 1, 0);
  }
  page_has_links_[p] = true;
  page_link_counts_[p] = n;
}

void PdfWriter::add_bookmark(const QString& title, int level, double y) {
  // -1 stands for the current position. The value stays in the user unit until PutBookmarks scales
  // it.
  if (y == -1) y = cur_y_;
  Bookmark b;
  b.title = title;
  b.level = level;
  b.y = y;
  b.page = current_page();
  bookmarks_.push_back(b);
  ++bookmark_index_;
}

// The first pass joins the bookmarks into a tree by list index, the second writes them as objects.
// Page object numbers and heights must be known by then, since the destinations use them.
void PdfWriter::PutBookmarks() {
  const int n = static_cast<int>(bookmarks_.size());
  if (n == 0) return;
  // Levels are made to describe a tree: none below 0, the first at 0, and none more than one
  // deeper than the bookmark before it.
  std::vector<int> lru;
  // lru[k] holds the index of the latest bookmark at level k, and prev the level of the bookmark
  // just handled.
  int prev = 0;
  for (int i = 0; i < n; ++i) {
    Bookmark& bm = bookmarks_[i];
    int level = std::max(0, bm.level);
    // Levels 0, 2, 1 become 0, 1, 1: the second may go only one deeper than the first, and the
    // third then becomes its sibling.
    level = std::min(level, i == 0 ? 0 : prev + 1);
    bm.level = level;
    if (level <= 0) {
      // Index n lies just past the last bookmark; the outline root is written there, so it is the
      // parent of the top level.
      bm.parent = n;
    } else {
      const int p = lru[level - 1];
      bm.parent = p;
      bookmarks_[p].last = i;
      bookmarks_[p].has_last = true;
      // Going deeper means this is the parent's first child. last is overwritten by every child,
      // so the final one remains.
      if (level > prev) {
        bookmarks_[p].first = i;
        bookmarks_[p].has_first = true;
      }
    }
    if (level <= prev && i >= 1) {
      const int q = lru[level];
      bookmarks_[q].next = i;
      bookmarks_[q].has_next = true;
      bm.prev = q;
      bm.has_prev = true;
    }
    // Also cuts off deeper levels, so that a later bookmark cannot be joined to a branch already
    // left.
    lru.resize(level + 1);
    lru[level] = i;
    prev = level;
  }
  // References are written before their objects exist, so numbers are predicted: bookmark i gets
  // base + i and the root base + n. With object_number_ at 20 and three bookmarks, they are 21 to
  // 23 and the root 24. No other object may be created in between.
  const int base = object_number_ + 1;
  auto ref = [base](int index) { return QByteArray::number(base + index) + " 0 R"; };
  for (int i = 0; i < n; ++i) {
    const Bookmark& bm = bookmarks_[i];
    const int obj = NewObject();
    const int page = std::clamp(bm.page, 1, page_count_);
    const double height = page < static_cast<int>(page_heights_.size()) ? page_heights_[page] : 0.0;
    QByteArray b;
    AppendLine(b, QByteArray::number(obj) + " 0 obj");
    AppendLine(b, "<</Title (" + pdf_text::escaped(bm.title) + ")");
    AppendLine(b, "/Parent " + ref(bm.parent));
    if (bm.has_prev) AppendLine(b, "/Prev " + ref(bm.prev));
    if (bm.has_next) AppendLine(b, "/Next " + ref(bm.next));
    if (bm.has_first) AppendLine(b, "/First " + ref(bm.first));
    if (bm.has_last) AppendLine(b, "/Last " + ref(bm.last));
    // The null keeps the reader's current zoom when jumping to the bookmark.
    AppendLine(b, "/Dest [" + QByteArray::number(page_object_numbers_[page]) + " 0 R /XYZ 0 " +
                      FormatNumber(height - bm.y * scale_, 2).toLatin1() + " null]");
    AppendLine(b, "/Count 0>>");
    AppendLine(b, "endobj");
    write_block(b, obj, 0);
  }
  const int root = NewObject();
  // From here on the field holds the root's object number instead of the running bookmark index.
  bookmark_index_ = root;
  QByteArray b;
  AppendLine(b, QByteArray::number(root) + " 0 obj");
  AppendLine(b, "<</Type /Outlines /First " + ref(0));
  AppendLine(b, "/Last " + ref(lru[0]) + ">>");
  AppendLine(b, "endobj");
  write_block(b, root, 0);
}
