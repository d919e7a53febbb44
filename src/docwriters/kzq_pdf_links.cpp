// Web links over text, shapes, cells and images, and the bookmark outline of kzqPDF.

#include <algorithm>

#include "common/numbers.h"
#include "docwriters/kzq_pdf.h"
#include "docwriters/pdf_text.h"

namespace {
// Both limits are inclusive and are checked in AddLink, which throws beyond them.
constexpr int kMaxLinkPages = 1000;
constexpr int kMaxLinksPerPage = 1000;
}  // namespace

// Writes the link text if there is any, then records the clickable area. Images, shapes and cells
// are recognised by the state their callers set beforehand; without it the call is a plain text
// link that prints its own text. An empty link makes the text itself the target.
void kzqPDF::PDFLink(double x, double y, const QString& text, const QString& link) {
  AppendLine(sPageBuffer, "%DEBUT_LINK/%");
  boUnderline = true;
  long long w = 0, h = iFontSize;
  QString written;  // a link over a shape, cell or image writes no text of its own
  if (boLinkPending) {
    PDFSetTextColor(16711680);
    w = num::Int(dLinkWidth);
    h = num::Int(dLinkHeight);
  } else if (sLinkObject == "ELLIPSE" || sLinkObject == "CELL") {
    w = num::Int(text_width(sLinkText));
  } else if (sLinkObject == "RECTANGLE") {
    w = lLinkRectWidth;
  } else {
    w = num::Int(text_width(text));
    written = text;
  }
  // This moves the current position even for empty text, so the shape and cell methods set dCurX
  // and dCurY after their CheckLink call.
  PDFTextOut(written, x, y);
  // Cleared so that the next plain link is not mistaken for one over an image or shape.
  boLinkPending = false;
  sLinkObject.clear();
  AddLink(x, y, static_cast<int>(w), static_cast<int>(h), text, link.isEmpty() ? text : link);
  AppendLine(sPageBuffer, "%FIN_LINK/%");
}

// The address is passed as the text with an empty link, so PDFLink uses it as the target. An empty
// link adds nothing but still resets the link state.
void kzqPDF::CheckLink(const QString& link, const QString& kind, double x, double y) {
  boLinkPending = kind == "IMAGE";
  if (!link.isEmpty()) PDFLink(x, y, link, "");
  sLinkText.clear();
  boLinkPending = false;
}

void kzqPDF::AddLink(double x, double y, int w, int h, const QString& text, const QString& link) {
  const int n = iPageLinkCount + 1;
  const int p = iPageCount;
  if (p < 1 || p > kMaxLinkPages || n > kMaxLinksPerPage)
    throw PdfError("link table full (page " + std::to_string(p) + ", link " + std::to_string(n) + ")");
  // Stored after the limit check, so a refused link does not use up a number.
  iPageLinkCount = n;
  bool numeric = false;
  const double as_number = link.trimmed().toDouble(&numeric);
  // A link that reads as the number zero, such as "0" or " 0.0 ", stands for "use the text as the
  // target".
  const QString target = (numeric && as_number == 0) ? text : link;
  aLinks[{p, n}] = LinkRecord{x * dScale, page_height() - y * dScale, w * dScale, h * dScale, target};
  // Both tables are indexed by page number from 1, so they need p + 1 entries and entry 0 stays
  // unused.
  if (static_cast<int>(aPageHasLinks.size()) <= p) {
    aPageHasLinks.resize(p + 1, false);
    aPageLinkCount.resize(p + 1, 0);
  }
  aPageHasLinks[p] = true;
  aPageLinkCount[p] = n;
}

void kzqPDF::PDFSetBookmark(const QString& title, int level, double y) {
  // -1 stands for the current vertical position.
  if (y == -1) y = dCurY;
  Bookmark b;
  b.title = title;
  b.level = level;
  b.y = y;
  b.page = PDFPageNumber();
  aBookmarks.push_back(b);
  ++iBookmarkIndex;
}

void kzqPDF::PutBookmarks() {
  const int n = static_cast<int>(aBookmarks.size());
  if (n == 0) return;
  // Levels are made to describe a tree: none below 0, the first at 0, and none more than one
  // deeper than the bookmark before it.
  std::vector<int> lru;
  int prev = 0;
  for (int i = 0; i < n; ++i) {
    Bookmark& bm = aBookmarks[i];
    int level = std::max(0, bm.level);
    level = std::min(level, i == 0 ? 0 : prev + 1);
    bm.level = level;
    // lru[k] holds the index of the latest bookmark at level k on the current branch. For levels
    // 0, 1, 1, 0 the second and third get parent 0, the third becomes next of the second, and the
    // fourth becomes next of the first.
    if (level <= 0) {
      // Index n stands for the outline root, whose object is created right after the n bookmarks.
      bm.parent = n;
    } else {
      const int p = lru[level - 1];
      bm.parent = p;
      aBookmarks[p].last = i;
      aBookmarks[p].has_last = true;
      if (level > prev) {
        aBookmarks[p].first = i;
        aBookmarks[p].has_first = true;
      }
    }
    if (level <= prev && i >= 1) {
      const int q = lru[level];
      aBookmarks[q].next = i;
      aBookmarks[q].has_next = true;
      bm.prev = q;
      bm.has_prev = true;
    }
    // Dropping deeper levels keeps a later bookmark from being joined to a sibling under another
    // parent.
    lru.resize(level + 1);
    lru[level] = i;
    prev = level;
  }
  // References are worked out before the objects exist, so NewObject must hand out consecutive
  // numbers from here to the root. Creating another object in between would break the links.
  const int base = iObjNum + 1;
  auto ref = [base](int index) { return QByteArray::number(base + index) + " 0 R"; };
  for (int i = 0; i < n; ++i) {
    const Bookmark& bm = aBookmarks[i];
    const int obj = NewObject();
    // The clamp needs at least one page, as its upper bound must not be below 1.
    const int page = std::clamp(bm.page, 1, iPageCount);
    const double height = page < static_cast<int>(aPageHeights.size()) ? aPageHeights[page] : 0.0;
    QByteArray b;
    AppendLine(b, QByteArray::number(obj) + " 0 obj");
    AppendLine(b, "<</Title (" + pdf_text::escaped(bm.title) + ")");
    AppendLine(b, "/Parent " + ref(bm.parent));
    if (bm.has_prev) AppendLine(b, "/Prev " + ref(bm.prev));
    if (bm.has_next) AppendLine(b, "/Next " + ref(bm.next));
    if (bm.has_first) AppendLine(b, "/First " + ref(bm.first));
    if (bm.has_last) AppendLine(b, "/Last " + ref(bm.last));
    // The null zoom leaves the reader's current magnification unchanged.
    AppendLine(b, "/Dest [" + QByteArray::number(aPageObjNums[page]) + " 0 R /XYZ 0 " +
                      FormatNumber(height - bm.y * dScale, 2).toLatin1() + " null]");
    AppendLine(b, "/Count 0>>");
    AppendLine(b, "endobj");
    write_block(b, obj, 0);
  }
  const int root = NewObject();
  // From here on the field holds the root's object number instead of a count of bookmarks.
  iBookmarkIndex = root;
  QByteArray b;
  AppendLine(b, QByteArray::number(root) + " 0 obj");
  AppendLine(b, "<</Type /Outlines /First " + ref(0));
  // After the loop lru[0] is the last bookmark at the top level.
  AppendLine(b, "/Last " + ref(lru[0]) + ">>");
  AppendLine(b, "endobj");
  write_block(b, root, 0);
}
