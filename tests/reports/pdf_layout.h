#pragma once
// A written PDF as its readers' tools see it: the words with their boxes (pdftotext -bbox), the
// placed images (the page content's image operators; pdfimages -list counts them) and a check
// that everything lies inside its page. Used by the unit, window and end-to-end tests.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

struct PdfWord {
  int page = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // points, y from the top
  QString text;
};

struct PdfLayout {
  std::vector<PdfWord> words;
  std::vector<std::pair<double, double>> pages;  // width, height
  struct Image { double x0, y0, x1, y1; };
  std::vector<Image> images;  // all pages, in points, y from the bottom

  // The words of a page joined by blanks, in reading order.
  QString page_text(int page) const {
    QStringList out;
    for (const PdfWord& w : words)
      if (w.page == page) out << w.text;
    return out.join(QLatin1Char(' '));
  }
  QString text() const {
    QStringList out;
    for (const PdfWord& w : words) out << w.text;
    return out.join(QLatin1Char(' '));
  }
  // Everything that lies (partly) outside its page, as readable lines; empty when nothing does.
  QStringList outside() const {
    QStringList bad;
    for (const PdfWord& w : words) {
      const auto [pw, ph] = pages[std::size_t(w.page)];
      if (w.x0 < 0 || w.y0 < 0 || w.x1 > pw + 0.01 || w.y1 > ph + 0.01)
        bad << QStringLiteral("page %1 word '%2' at %3,%4-%5,%6")
                   .arg(w.page + 1).arg(w.text).arg(w.x0).arg(w.y0).arg(w.x1).arg(w.y1);
    }
    const double pw = pages.empty() ? 0 : pages[0].first, ph = pages.empty() ? 0 : pages[0].second;
    for (const Image& i : images)
      if (i.x0 < 0 || i.y0 < 0 || i.x1 > pw + 0.01 || i.y1 > ph + 0.01)
        bad << QStringLiteral("image at %1,%2-%3,%4").arg(i.x0).arg(i.y0).arg(i.x1).arg(i.y1);
    return bad;
  }
  // The words that stand in the column spanning x0..x1 on the row of the word at y (same
  // baseline band), joined by blanks.
  QString at(int page, double x0, double x1, double y0, double y1) const {
    QStringList out;
    for (const PdfWord& w : words)
      if (w.page == page && w.x0 >= x0 - 0.5 && w.x1 <= x1 + 0.5 && w.y0 >= y0 - 0.5 &&
          w.y1 <= y1 + 0.5)
        out << w.text;
    return out.join(QLatin1Char(' '));
  }
  // Pairs of words of one page whose boxes overlap by more than `hair` points both ways, as
  // readable lines; empty when none do.
  QStringList overlapping(double hair = 0.2) const {
    QStringList bad;
    for (std::size_t i = 0; i < words.size(); ++i)
      for (std::size_t k = i + 1; k < words.size(); ++k) {
        const PdfWord& a = words[i];
        const PdfWord& b = words[k];
        if (a.page != b.page) continue;
        const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
        const double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
        if (w > hair && h > hair)
          bad << QStringLiteral("'%1' and '%2' on page %3").arg(a.text, b.text).arg(a.page + 1);
      }
    return bad;
  }
  // The word right after w on its line (a blank's width away at most), or nullptr.
  const PdfWord* next_on_line(const PdfWord& w) const {
    for (const PdfWord& n : words)
      if (n.page == w.page && &n != &w && n.x0 > w.x1 - 0.1 && n.x0 - w.x1 < 4 &&
          std::abs(n.y1 - w.y1) < 0.5)
        return &n;
    return nullptr;
  }
  bool word_before(const PdfWord& w) const {
    for (const PdfWord& n : words)
      if (n.page == w.page && &n != &w && w.x0 > n.x1 - 0.1 && w.x0 - n.x1 < 4 &&
          std::abs(n.y1 - w.y1) < 0.5)
        return true;
    return false;
  }
  // The caption's words side by side on a page, standing alone (no word joins it on its line):
  // the last of them, or nullptr.
  const PdfWord* caption_end(int page, const QString& caption) const {
    const QStringList want = caption.simplified().split(QLatin1Char(' '));
    for (const PdfWord& first : words) {
      if (first.page != page || first.text != want[0] || word_before(first)) continue;
      const PdfWord* last = &first;
      bool whole = true;
      for (qsizetype i = 1; i < want.size() && whole; ++i) {
        const PdfWord* next = next_on_line(*last);
        whole = next && next->text == want[i];
        if (whole) last = next;
      }
      if (whole && !next_on_line(*last)) return last;
    }
    return nullptr;
  }
  // What stands right of a caption on its row, as groups of words: a gap wider than `gap`
  // points starts the next group (the next cell of the row). Empty when the caption is not there.
  QStringList beside(int page, const QString& caption, double gap = 4) const {
    const PdfWord* end = caption_end(page, caption);
    if (!end) return {};
    std::vector<const PdfWord*> row;
    const double mid = (end->y0 + end->y1) / 2;
    for (const PdfWord& w : words)
      if (w.page == page && w.x0 > end->x1 && w.y0 < mid && w.y1 > mid) row.push_back(&w);
    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->x0 < b->x0; });
    QStringList groups;
    double right = -1;
    for (const PdfWord* w : row) {
      if (right < 0 || w->x0 - right > gap) groups << w->text;
      else groups.last() += QLatin1Char(' ') + w->text;
      right = w->x1;
    }
    return groups;
  }
  // The first word equal to text (on any page), or nullptr.
  const PdfWord* find(const QString& text) const {
    for (const PdfWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
};

inline QByteArray pdf_tool(const QString& prog, const QStringList& args, int* rc = nullptr) {
  QProcess p;
  p.start(prog, args);
  p.waitForFinished(60000);
  if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput();
}

inline PdfLayout pdf_layout(const QString& path) {
  PdfLayout l;
  const QString html = QString::fromUtf8(pdf_tool("pdftotext", {"-bbox", path, "-"}));
  static const QRegularExpression page_re(
      R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const QRegularExpression word_re(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  int page = -1;
  qsizetype at = 0;
  while (true) {
    const auto pm = page_re.match(html, at);
    const qsizetype next_page = pm.hasMatch() ? pm.capturedStart() : html.size();
    auto it = word_re.globalMatch(html.mid(at, next_page - at));
    while (it.hasNext()) {
      const auto m = it.next();
      QString t = m.captured(5);
      t.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
      l.words.push_back(PdfWord{page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                                m.captured(3).toDouble(), m.captured(4).toDouble(), t});
    }
    if (!pm.hasMatch()) break;
    l.pages.emplace_back(pm.captured(1).toDouble(), pm.captured(2).toDouble());
    ++page;
    at = pm.capturedEnd();
  }
  // Our writer does not compress page content: the image operators are readable as they are.
  QFile f(path);
  if (f.open(QIODevice::ReadOnly)) {
    const QString raw = QString::fromLatin1(f.readAll());
    static const QRegularExpression img_re(
        R"(q\s+([-\d.]+) 0 0 ([-\d.]+) ([-\d.]+) ([-\d.]+) cm /ImgJPEG\d+ Do Q)");
    auto it = img_re.globalMatch(raw);
    while (it.hasNext()) {
      const auto m = it.next();
      const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
      const double x = m.captured(3).toDouble(), y = m.captured(4).toDouble();
      l.images.push_back({x, y, x + w, y + h});
    }
  }
  return l;
}
