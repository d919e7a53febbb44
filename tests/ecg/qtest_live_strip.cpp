// The live strip's geometry, trace, ticks, view copy and heart rate, and the packet handler's
// records, drawn offscreen.
#include <QFontInfo>
#include <QPainter>
#include <QTest>
#include <climits>
#include <cmath>
#include <map>
#include <utility>

#include "common/message_box.h"
#include "ecg/ecg_stream.h"
#include "ecg/live_strip.h"
#include "ecg/log_strip_painter.h"
#include "ecg_fakes.h"
#include "pair_builder.h"
#include "../common/average_width.h"

namespace {

const QColor kRed(255, 0, 0);
const QColor kMagenta(255, 0, 255);

std::vector<std::uint8_t> flat(std::uint8_t v) { return std::vector<std::uint8_t>(33, v); }

QFont expected_label_font() { return font_from_glyphs(12, 5, 500); }

// The main window's text font (its panel captions), whose height spaces the two lines of an
// event text.
QFont window_font() {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(8.25);
  return f;
}

// A text drawn alone on white in `colour` with its top at 0, as the strip stages it.
QImage text_alone(const QFont& f, const QString& text, const QColor& colour) {
  const QFontMetrics m(f);
  QImage img(m.horizontalAdvance(text) + 6, m.height() + 2, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(QPoint(0, m.ascent()), text);
  return img;
}

bool magenta_ink(const QColor& c) { return c.red() > 127 && c.green() < 128 && c.blue() > 127; }
bool black_ink(const QColor& c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; }

// Pixels of one kind of ink in the rows [top, bottom) of an image.
int ink(const QImage& img, bool (*kind)(const QColor&), int top = 0, int bottom = INT_MAX) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(bottom, img.height()); ++y)
    for (int x = 0; x < img.width(); ++x) n += kind(img.pixelColor(x, y)) ? 1 : 0;
  return n;
}

class StreamFx : public DrawEcgEffects {
 public:
  ThresholdDecodeInputs threshold_inputs() const override { return in; }
  bool chamber_box_visible() const override { return chamber_visible; }
  QString lstt_caption() const override { return "1.0 mV"; }
  QString lstv_caption() const override { return "5.0 mV"; }
  void end_threshold_test() override { ++ended; }
  void strip_updated() override { ++updates; }
  void close_splash() override { ++splash_closes; }
  void report_file_error(const QString& p) override { errors.push_back(p); }

  ThresholdDecodeInputs in{"857 ms", "DDD", 1};
  bool chamber_visible = true;
  int ended = 0, updates = 0, splash_closes = 0;
  std::vector<QString> errors;
};

struct Stream {
  Stream() : files(st.serial_no), stream(st, strip, files, fx) {
    strip.init(st, 818, 161, 818, 161);
  }
  void feed(std::uint8_t stamp, std::vector<std::uint8_t> markers, std::uint8_t sample = 0x80) {
    const PairFrames p = make_pair(stamp, std::move(markers), sample);
    stream.draw_ecg(p.packet, p.marker);
  }
  MarkerLogRecord mex(int n) {
    const auto b = record_file::read_record(files.path_for(".mex"), n, kMarkerRecordLen);
    return b ? *MarkerLogRecord::from_bytes(*b) : MarkerLogRecord{};
  }
  ProgramState st;
  LiveStrip strip;
  TempFiles files;
  StreamFx fx;
  EcgStream stream;
};

// A strip's event-text font: Liberation Sans at the em and stretch worked out from its glyphs, a
// cell of 12 pixels, 5 pixels wide on average, weight 500.
void check_label_font(const QFont& drawn) {
  const QFont want = expected_label_font();
  QCOMPARE(QFontInfo(drawn).family(), QStringLiteral("Liberation Sans"));
  QCOMPARE(drawn.pixelSize(), want.pixelSize());
  QCOMPARE(drawn.stretch(), want.stretch());
  QCOMPARE(drawn.weight(), QFont::Weight(500));
  const QFontMetricsF m(drawn);
  QVERIFY2(std::abs(m.ascent() + m.descent() - 12.0) < 0.5, qPrintable(QString::number(m.ascent() + m.descent())));
  QVERIFY2(std::abs(weighted_average_width(m) - 5.0) < 0.1, qPrintable(QString::number(weighted_average_width(m))));
}

}  // namespace

class LiveStripTest : public QObject {
  Q_OBJECT

 private slots:
  void geometryFollowsTheHeight() {
    ProgramState st;
    st.ecg_scale = 80;
    LiveStrip s;
    s.init(st, 818, 161, 818, 161);
    QCOMPARE(s.baseline_y(), 80);
    QCOMPARE(s.marker_line_y(), 40);
    QCOMPARE(s.rest_y(), 120);
    QCOMPARE(s.hr_level_div(), 4);
    QCOMPARE(s.hr_level(), 87);
    QCOMPARE(st.ecg_scale, 20);
    // The beat level belongs to the samples, not to the screen: a strip of any height asks a
    // beat for the same sample.
    for (int h : {100, 241, 345, 1000}) {
      s.init(st, 818, h, 818, h);
      QCOMPARE(s.hr_level_div(), 4);
      QCOMPARE(s.hr_level(), 87);
    }
  }

  // Set up again (every command's log entry does), the strip starts blank and from its first
  // column, as a fresh one does, whether its size stayed or changed.
  void setUpAgainStartsBlank() {
    const auto samples = flat(255);
    StripEvents ev;
    for (int h : {161, 241}) {
      ProgramState st;
      LiveStrip s;
      s.init(st, 818, 161, 818, 161);
      for (int i = 0; i < 40; ++i) s.draw_packet(st, samples, ev, {}, "0", "0");
      QVERIFY(s.view_started());
      s.init(st, 818, h, 818, h);
      ProgramState fresh_st;
      LiveStrip fresh;
      fresh.init(fresh_st, 818, h, 818, h);
      QCOMPARE(s.drawing(), fresh.drawing());
      QCOMPARE(s.view(), fresh.view());
      QVERIFY(!s.view_started());
      QCOMPARE(s.draw_col(), 0);
      QCOMPARE(s.cursor_x(), 0);
      QCOMPARE(s.drawing().pixelColor(5, s.baseline_y()), QColor(Qt::white));
    }
  }

  void traceSpansTopToBottomOfItsBand() {
    ProgramState st;
    LiveStrip s;
    s.init(st, 818, 241, 818, 241);
    StripEvents ev;
    const auto top = flat(255);
    s.draw_packet(st, top, ev, {}, "0", "0");
    QCOMPARE(s.drawing().pixelColor(5, s.baseline_y()), kRed);
    const auto bottom = flat(0);
    s.draw_packet(st, bottom, ev, {}, "0", "0");
    QCOMPARE(s.drawing().pixelColor(16, s.baseline_y() + 110), kRed);
  }

  void viewCopyStartsAfter111Columns() {
    ProgramState st;
    LiveStrip s;
    s.init(st, 818, 161, 818, 161);
    StripEvents ev;
    const auto samples = flat(128);
    for (int i = 0; i < 10; ++i) s.draw_packet(st, samples, ev, {}, "0", "0");
    QVERIFY(!s.view_started());
    QCOMPARE(s.cursor_x(), 0);
    s.draw_packet(st, samples, ev, {}, "0", "0");
    QVERIFY(s.view_started());
    QCOMPARE(s.cursor_x(), 11);
    st.ecg_freeze_on = true;
    s.draw_packet(st, samples, ev, {}, "0", "0");
    QCOMPARE(s.cursor_x(), 11);  // frozen: drawing goes on, the view stands
    QCOMPARE(s.draw_col(), 132);
  }

  void previousPacketEventAtColumnZeroDrawsFrom318() {
    ProgramState st;
    LiveStrip s;
    s.init(st, 818, 161, 818, 161);
    StripEvents none;
    const auto samples = flat(128);
    for (int i = 0; i < 30; ++i) s.draw_packet(st, samples, none, {}, "0", "0");
    QCOMPARE(s.draw_col(), 330);
    StripEvents ev;
    ev.a_code = 3;
    ev.a_col = 2;
    ev.a_prev_pkt = true;
    s.draw_packet(st, samples, ev, {}, "500", "0");
    QCOMPARE(ev.a_code, 0);
    QCOMPARE(s.drawing().pixelColor(320, s.marker_line_y() - 5), kMagenta);
  }

  void lvOnlyPacingDrawsOnlyTheLaterLvTick() {
    ProgramState st;
    LiveStrip s;
    s.init(st, 818, 161, 818, 161);
    StripEvents ev;
    ev.v_code = 4;
    ev.v_col = 1;
    StripBiv biv{true, 0, 1, 3};
    s.draw_packet(st, flat(128), ev, biv, "0", "800");
    const int y = s.marker_line_y() - 5;
    QCOMPARE(s.drawing().pixelColor(1, y), QColor(Qt::white));
    QCOMPARE(s.drawing().pixelColor(7, y), QColor(Qt::black));
  }

  // A beat is a peak 15 + ecg_scale above the level the trace rests at, whatever the strip's
  // height on the screen.
  void heartRateBeatAtRestingLevelPlusScale() {
    for (int h : {161, 345, 1000}) {
      ProgramState st;
      LiveStrip s;
      s.init(st, 818, h, 818, h);
      QCOMPARE(s.hr_level(), 87);  // before the first packet
      StripEvents ev;
      for (int i = 0; i < 8; ++i) s.draw_packet(st, flat(128), ev, {}, "0", "0");
      QCOMPARE(s.hr_level(), 128);
      QVERIFY(!s.heart_visible());
      std::vector<std::uint8_t> beat = flat(128);
      beat[10] = 128 + 15 + 20;
      s.set_hr_state(0, 600);
      s.draw_packet(st, beat, ev, {}, "0", "0");
      QCOMPARE(s.heart_rate_text(), QString("95"));  // 600 + 3 x 10 ms
      QVERIFY(s.heart_visible());
      QCOMPARE(s.hr_peak(), 128);
      QCOMPARE(s.hr_interval_ms(), 99 - 30);
      beat[10] = 128 + 15 + 19;
      s.set_hr_state(0, 600);
      s.draw_packet(st, beat, ev, {}, "0", "0");
      QVERIFY(!s.heart_visible());
      QCOMPARE(s.hr_interval_ms(), 699);
      beat[10] = 200;
      s.set_hr_state(0, 200);  // a beat within 300 ms leaves the shown rate
      s.draw_packet(st, beat, ev, {}, "0", "0");
      QCOMPARE(s.heart_rate_text(), QString("95"));
      QCOMPARE(s.hr_interval_ms(), 69);
    }
  }

  // The event texts are drawn in Liberation Sans with an 11-pixel em stretched to 103 %: a cell of
  // 12 pixels, an average width of 5 pixels, weight 500. The start mark staged on either line
  // is, pixel for pixel, that font's word.
  void labelFontIsATwelvePixelCellFivePixelsWide() {
    ProgramState st;
    LiveStrip s;
    s.init(st, 818, 161, 818, 161);
    check_label_font(s.label_font());
    if (QTest::currentTestFailed()) return;
    const QFont want = expected_label_font();
    const QImage word = text_alone(want, QStringLiteral("START"), Qt::black);
    for (const int y : {0, 70}) {
      s.stage_start_mark(y == 70);
      QCOMPARE(s.drawing().copy(LiveStrip::kTextX, y, word.width(), word.height()), word);
    }
  }

  // The recording viewer draws every text of its strip in the same font as the live strip's
  // event texts: a cell of 12 pixels, 5 pixels wide on average, weight 500.
  void viewerStripFontIsTheLiveStripsLabelFont() {
    for (bool thx : {false, true}) {
      check_label_font(LogStripPainter(818, 201, thx).font());
      if (QTest::currentTestFailed()) return;
    }
  }

  // Both lines of an atrial and a ventricular text (interval caption with "ms", then the event
  // name) reach the strip whole, inside it, at the strip heights the main window has at
  // 1280x1024 and 1024x768, with the size button up and down.
  void eventTextsLieWholeInsideTheStrip_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("1280x1024") << 986 << 345;
    QTest::newRow("1280x1024, tall strip") << 986 << 649;
    QTest::newRow("1024x768") << 788 << 237;
    QTest::newRow("1024x768, tall strip") << 788 << 455;
  }
  void eventTextsLieWholeInsideTheStrip() {
    QFETCH(int, w);
    QFETCH(int, h);
    ProgramState st;
    LiveStrip s;
    s.init(st, w, h, w, h);
    const QString a_cap = QStringLiteral("1000"), v_cap = QStringLiteral("1999");
    StripEvents none;
    // The trace runs along the middle line (samples of 255), below the texts.
    for (int i = 0; i < 3; ++i) s.draw_packet(st, flat(255), none, {}, a_cap, v_cap);
    StripEvents ev;
    ev.a_code = 6;  // "AS-AP"
    ev.v_code = 6;  // "VS-VP"
    s.draw_packet(st, flat(255), ev, {}, a_cap, v_cap);

    const QFont f = expected_label_font();
    const QFontMetrics m(f);
    const int t = std::max(m.height(), QFontMetrics(window_font()).height());
    const int marker = qRound(h / 4.0);
    const struct Line {
      QString text;
      int top;
      QColor colour;
    } lines[] = {{a_cap + "ms", marker + 20, kMagenta},
                 {QStringLiteral("AS-AP"), marker + 20 + t + 2, kMagenta},
                 {v_cap + "ms", 0, Qt::black},
                 {QStringLiteral("VS-VP"), t + 2, Qt::black}};
    int want_magenta = 0, want_black = 0;
    for (const Line& l : lines) {
      const QRect box = m.boundingRect(l.text).translated(33, l.top + m.ascent());
      QVERIFY2(QRect(0, 0, w, h).contains(box), qPrintable(l.text));
      const QImage alone = text_alone(f, l.text, l.colour);
      (l.colour == kMagenta ? want_magenta : want_black) +=
          ink(alone, l.colour == kMagenta ? magenta_ink : black_ink);
    }
    // The ticks stand within 15 pixels of the marker line, away from both texts.
    const int a_top = marker + 16, v_bottom = marker - 15;
    for (int i = 0; i < 10; ++i) s.draw_packet(st, flat(255), none, {}, a_cap, v_cap);
    QCOMPARE(ink(s.drawing().copy(0, 0, LiveStrip::kStripCols + 1, h + 2), magenta_ink, a_top),
             want_magenta);
    QCOMPARE(ink(s.drawing().copy(0, 0, LiveStrip::kStripCols + 1, h + 2), black_ink, 0, v_bottom),
             want_black);
    for (int i = 0; i < 14; ++i) s.draw_packet(st, flat(255), none, {}, a_cap, v_cap);
    QCOMPARE(ink(s.view(), magenta_ink, a_top), want_magenta);
    QCOMPARE(ink(s.view(), black_ink, 0, v_bottom), want_black);
  }

  void markerRecordsNumberFromThreeAndTakePreviousPacketEvents() {
    Stream t;
    t.st.model_code = 5;
    t.st.param_buf[24] = 40;
    t.st.marker_on = true;
    t.st.ecg_rec_no = 2;
    t.feed(100, {0x51, 40, 0x12}, 0x90);
    t.feed(200, {0x13});  // atrial event without time pair: previous packet's
    const MarkerLogRecord first = t.mex(3);
    const MarkerLogRecord second = t.mex(4);
    QCOMPARE(int(first.samples[0]), 0x90);
    QCOMPARE(int(first.v_code), 2);
    QCOMPARE(int(first.a_code), 3);
    QCOMPARE(int(second.a_code), 0);
    QCOMPARE(int(second.samples[0]), 0x80);
    QCOMPARE(t.st.ecg_rec_no, 4);
    QCOMPARE(t.mex(1).samples, (std::array<std::uint8_t, 33>{}));  // gap stays zero
    QVERIFY(t.fx.errors.empty());
    QCOMPARE(t.fx.updates, 2);
  }

  void bivEventsAreStoredWithTheirFlags() {
    Stream t;
    t.st.model_code = 21;
    t.st.param_buf[19] = 0;
    t.st.par.biv_on = -1;
    t.st.pm.lv_first_on = 1;
    t.st.par.alv_delay_idx = 3;
    t.st.ecg_rec_on = true;
    t.st.ecg_rec_no = 2;
    t.feed(100, {0x51, 80, 0x14});  // paced at Int(80 / 19.8) = 4
    const MarkerLogRecord r = t.mex(3);
    QCOMPARE(int(r.v_code), 196);
    QCOMPARE(int(r.v_pos), 52);
  }

  void thresholdStartMarkThenAutomaticFind() {
    ScriptedMessageBox box;
    set_message_box(&box);
    Stream t;
    t.st.model_code = 1;
    t.fx.in.lmo_caption = "VVI";
    t.fx.chamber_visible = false;
    t.st.thr.running = true;
    t.st.thr.start_pending = true;
    t.st.thr.step_text = "2.5 V";
    t.st.thx_rec_no = 2;
    t.st.thr_mk.ticks_since_event = 1500;
    t.feed(100, {0x51, 40});  // L 4: one event by timing -> start mark
    auto rec = ThresholdLogRecord::from_bytes(
        *record_file::read_record(t.files.path_for(".thx"), 3, kThresholdRecordLen));
    QVERIFY(rec);
    QCOMPARE(rec->v_text, QString("STAR"));
    QCOMPARE(int(rec->v_code), 0);
    QVERIFY(!t.st.thr.start_pending);

    t.st.thr.auto_on = true;
    t.st.thr.auto_count = 1;
    t.st.thr_mk.ticks_since_event = 200;  // 100 ms: sensed against 842 ms
    t.feed(200, {0x51, 140});
    QCOMPARE(t.fx.ended, 1);
    QCOMPARE(box.asked.size(), std::size_t(1));
    QCOMPARE(box.asked[0].text, std::string("Threshold Found(1.0 mV)"));
    QCOMPARE(t.st.thx_rec_no, 3);  // the finding packet is not recorded
    set_message_box(nullptr);
  }

  // The threshold test's start mark is copied onto the strip whole, on either line: as many
  // columns as the word takes in the label font.
  void startMarkIsDrawnWhole_data() {
    QTest::addColumn<bool>("ventricular");
    QTest::newRow("atrial line") << false;
    QTest::newRow("ventricular line") << true;
  }
  void startMarkIsDrawnWhole() {
    QFETCH(bool, ventricular);
    Stream t;
    t.st.model_code = 1;
    t.strip.stage_start_mark(ventricular);
    for (int k = 0; k < 8; ++k) t.feed(std::uint8_t(10 + k), {});
    const QFont f = expected_label_font();
    const int word = QFontMetrics(f).horizontalAdvance(QStringLiteral("START"));
    const QImage& img = t.strip.drawing();
    int last_dark = -1;
    for (int x = 0; x < 150; ++x)
      for (int y = 0; y < QFontMetrics(f).height() + 2; ++y) {
        const QColor c = img.pixelColor(x, y);
        if (c.red() < 90 && c.green() < 90 && c.blue() < 90) last_dark = std::max(last_dark, x);
      }
    // The last stroke of the "T" lies within a few pixels of the word's advance.
    QVERIFY2(last_dark >= word - 4, qPrintable(QStringLiteral("%1 of %2").arg(last_dark).arg(word)));
  }

  void automaticStepAfterAPacedEventCountsDown() {
    Stream t;
    t.st.model_code = 1;
    t.fx.in.lmo_caption = "VVI";
    t.st.thr.running = true;
    t.st.thr.auto_on = true;
    t.st.thr.auto_count = 1;
    t.st.thx_rec_no = 2;
    t.st.thr_mk.ticks_since_event = 2000;  // 1 s: paced against 842 ms
    t.feed(100, {0x51, 40});
    QCOMPARE(t.st.thr.auto_count, 0);
    QCOMPARE(t.fx.ended, 0);
    QCOMPARE(t.st.thx_rec_no, 3);  // drawn and recorded
    QVERIFY(threshold_step_due(t.st));
    QCOMPARE(t.st.thr.auto_count, 3);
    QVERIFY(!threshold_step_due(t.st));
    QVERIFY(t.stream.start_threshold_recording());
    QCOMPARE(t.st.thx_rec_no, 4);  // 3 whole records in the file
  }

  // No implant's file takes the test's records (the stream may be another patient's, or no read
  // has named one): nothing is opened, nothing recorded, and no file is told as failed.
  void thresholdRecordingWithNoImplantFileTellsNothing() {
    struct NoFile : EcgFiles {
      QString path_for(const QString&) override { return {}; }
    };
    ProgramState st;
    LiveStrip strip;
    strip.init(st, 818, 161, 818, 161);
    NoFile files;
    StreamFx fx;
    EcgStream stream(st, strip, files, fx);
    QVERIFY(!stream.start_threshold_recording());
    QVERIFY(!files.threshold_recording.running());
    QCOMPARE(fx.errors, std::vector<QString>());
  }

  // A recording that is on when a threshold test runs does not change what the test records:
  // the same pairs give the same events and intervals with ECG recording on and off. Beats
  // 857 ms apart against a basic interval of 1000 ms are sensed.
  void thresholdRecordsTheSameWithRecordingOnOrOff() {
    std::map<bool, std::vector<ThresholdLogRecord>> runs;
    for (const bool recording : {false, true}) {
      Stream t;
      t.st.model_code = 2;
      t.fx.in = {"1000 ms", "VVI", 1};
      t.fx.chamber_visible = false;
      t.st.ecg_rec_on = recording;
      t.st.ecg_rec_no = 2;
      t.st.thr.running = true;
      t.st.thr.start_pending = true;  // as a step leaves it: the first beat is the start mark
      t.st.thx_rec_no = 2;
      // 100 ms packets (200 ticks); a beat every 1714 ticks, as a lone time pair.
      long beat = 300;
      for (long k = 1; k <= 60; ++k) {
        const long end = 200 * k;
        std::vector<std::uint8_t> markers;
        if (beat <= end) {
          markers = {0x51, std::uint8_t(beat % 256)};
          beat += 1714;
        }
        t.feed(std::uint8_t(end % 256), markers);
      }
      for (int n = 3; n <= 62; ++n) {
        const auto b = record_file::read_record(t.files.path_for(".thx"), n, kThresholdRecordLen);
        QVERIFY(b);
        runs[recording].push_back(*ThresholdLogRecord::from_bytes(*b));
      }
    }
    int events = 0;
    for (std::size_t i = 0; i < runs[false].size(); ++i) {
      const ThresholdLogRecord& off = runs[false][i];
      const ThresholdLogRecord& on = runs[true][i];
      QCOMPARE(on.v_code, off.v_code);
      QCOMPARE(on.v_pos, off.v_pos);
      QCOMPARE(on.v_text, off.v_text);
      if (off.v_code == 0) continue;
      ++events;
      QCOMPARE(int(off.v_code), 2);
      QVERIFY2(off.v_text.trimmed() == "857", qPrintable(off.v_text));
    }
    QVERIFY(events >= 5);
  }

  void unwritableRecordingIsReportedOnce() {
    Stream t;
    t.st.model_code = 5;
    t.st.marker_on = true;
    t.files.dir.remove();
    t.feed(100, {});
    t.feed(200, {});
    QCOMPARE(t.fx.errors.size(), std::size_t(1));
  }
};

QTEST_MAIN(LiveStripTest)
#include "qtest_live_strip.moc"
