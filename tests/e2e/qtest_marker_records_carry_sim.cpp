// The marker log of an implant read after another one, through the real main window on the
// simulated interface: its records carry no interval text of the implant before. Each record is
// read as stored: 45 bytes, the atrial event code at byte 33 and its interval text, 4 blank-padded
// characters, at byte 37.

#include <QFile>
#include <QTest>

#include "app_on_sim.h"

using namespace e2e;

namespace {

struct AtrialField {
  int code = 0;
  QByteArray text;  // as stored, blanks and all
};

std::vector<AtrialField> atrial_fields(const QString& path) {
  const QByteArray b = file_bytes(path);
  std::vector<AtrialField> out;
  for (qint64 at = 0; at + 45 <= b.size(); at += 45)
    out.push_back({std::uint8_t(b[at + 33]), b.mid(at + 37, 4)});
  return out;
}

bool has_atrial_text(const QString& path) {
  for (const AtrialField& f : atrial_fields(path))
    if (f.code != 0 && !f.text.trimmed().isEmpty()) return true;
  return false;
}

QString marker_log_of(AppOnSim& a) { return a.st().listed_log_path.chopped(4) + QStringLiteral(".mex"); }

}  // namespace

class MarkerRecordsCarrySim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // A dual-chamber implant's marker channel runs until its records hold atrial interval texts;
  // then a single-chamber implant is read in its place (by the button, and by the wand's key)
  // and its marker channel runs: up to its own first atrial event (if any), every record's
  // atrial text is blank.
  void aNewImplantsRecordsHoldNoTextOfTheOneBefore_data() {
    QTest::addColumn<bool>("by_key");
    QTest::newRow("read by the button") << false;
    QTest::newRow("read by the wand's key") << true;
  }
  void aNewImplantsRecordsHoldNoTextOfTheOneBefore() {
    QFETCH(bool, by_key);
    AppOnSim a(12, 4660);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(12));
    const QString first = marker_log_of(a);
    QVERIFY(a.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(has_atrial_text(first), kLoadedWaitMs);
    QVERIFY(a.marker(false));

    QVERIFY(control(a.sim(), "swap 2 2222"));
    QVERIFY(read_by(a, 2, 2222, by_key));
    const QString second = marker_log_of(a);
    QVERIFY(second != first);
    QVERIFY(a.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(atrial_fields(second).size() >= 20, kLoadedWaitMs);
    QVERIFY(a.marker(false));
    const std::vector<AtrialField> fields = atrial_fields(second);
    for (std::size_t i = 2; i < fields.size(); ++i) {
      if (fields[i].code != 0) break;
      QVERIFY2(fields[i].text.trimmed().isEmpty(),
               qPrintable(QStringLiteral("record %1: '%2'").arg(i + 1).arg(QString::fromLatin1(fields[i].text))));
    }
  }
};

QTEST_MAIN(MarkerRecordsCarrySim)
#include "qtest_marker_records_carry_sim.moc"
