// 15: a document saved or printed says what is true of its implant now: the values it holds, a
// value still on a threshold test's step named as the test's (never shown as programmed), read
// from the document by pdftotext and held to a fresh read of the implant's image (and of its image
// before the test).
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <cmath>

#include "document_values.h"
#include "report_reading.h"
#include "session.h"

namespace explorer {

namespace {

std::string hex_of(const std::vector<std::uint8_t>& image) {
  std::string out;
  char b[4];
  for (std::uint8_t v : image) {
    std::snprintf(b, sizeof b, "%02X", v);
    out += (out.empty() ? "" : " ") + std::string(b);
  }
  return out;
}

bool same(const QString& a, const QString& b) {
  const std::optional<double> x = leading_number(a), y = leading_number(b);
  return x && y && std::fabs(*x - *y) < 1e-6;
}

}  // namespace

void Session::check_documents(const Moment& m, const QJsonObject& before, std::vector<Break>& out) {
  std::set<QString> opened_for;
  for (const char* cls : {"ReportWindow", "FollowupWindow"})
    if (const QJsonObject w = window_of(before, cls); !w.isEmpty()) opened_for.insert(w["opened_for"].toString());
  if (opened_for.size() != 1) return;
  const QString whose = *opened_for.begin();
  const Identity id{whose.section('/', 0, 0).toInt(), whose.section('/', 1, 1).toInt()};
  const auto im = facts_.implants.find(id);
  if (im == facts_.implants.end() || !known_to_program(id)) return;
  QDirIterator it(config_.folder + "/home", {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo f(path);
    if (f.lastModified().toMSecsSinceEpoch() < m.started_ms - 1000 || f.size() < 200) continue;
    // Held to the implant as it was when the file was written, not after a later event's set.
    if (!documents_written_.first_seen(path, f.lastModified().toMSecsSinceEpoch(), f.size())) continue;
    const QString text = pdf_text(path);
    const std::vector<DocumentRow> rows = document_rows(text);
    if (rows.empty()) continue;  // a picture of the page
    // It says the values may be others: nothing to hold them to.
    if (text.contains(QStringLiteral("NOT CONFIRMED"))) continue;
    const std::optional<ReadPanel> holds = reference_->read(im->second);
    if (!holds) continue;
    // The values of a test step still held: the image before the test, read likewise.
    const std::vector<std::uint8_t> now = image_bytes(im->second.image);
    std::optional<ReadPanel> was;
    if (const auto b = ledger_.before_test(id, now)) {
      SimImplant before_test = im->second;
      before_test.image = hex_of(*b);
      was = reference_->read(before_test);
    }
    coverage_.add("documents checked against the implant");
    // The notice of a test not ended (another word "test" on the page, a heading, says nothing of it).
    const bool says_test = text.contains(QStringLiteral("TEST NOT ENDED"));
    QStringList wrong;
    for (const DocumentRow& r : rows) {
      const QStringList controls = controls_of(r);
      for (int k = 0; k < controls.size(); ++k) {
        const auto h = holds->unfolded.find(controls[k]);
        if (h == holds->unfolded.end() || !leading_number(h->second)) continue;
        const QString& v = r.values[k];
        const QString b = was && was->unfolded.count(controls[k]) ? was->unfolded.at(controls[k]) : h->second;
        const bool on_test = !same(b, h->second);
        if (same(v, h->second)) {
          // The test's value, shown as programmed (nothing on its line names the test).
          if (on_test && !r.line.contains(QStringLiteral("test"), Qt::CaseInsensitive))
            wrong << QStringLiteral("%1 %2 shown as programmed: it is a threshold test's value (before the test %3)")
                         .arg(r.label, v, b.trimmed());
        } else if (on_test && same(v, b)) {
          if (!says_test)
            wrong << QStringLiteral("%1 %2: the implant holds the test's %3, and the document names no test")
                         .arg(r.label, v, h->second.trimmed());
        } else {
          wrong << QStringLiteral("%1 %2: the implant holds %3").arg(r.label, v, h->second.trimmed());
        }
      }
    }
    if (!wrong.isEmpty())
      out.push_back({document_invariant(before, id), QStringLiteral("%1, saved for %2/%3: ").arg(f.fileName()).arg(id.first).arg(id.second) +
                             wrong.mid(0, 4).join("; ")});
  }
}

}  // namespace explorer
