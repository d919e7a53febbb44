// The marker toggle against the simulated interface: after switch-on the marker frames carry the
// implant's events and decode into event codes; after switch-off the idle frame comes back.
#include <QTest>

#include "../wait_bound.h"
#include "../link/recording_effects.h"
#include "../sim/sim_fixture.h"
#include "common/message_box.h"
#include "ecg/ecg_stream.h"
#include "ecg/marker_decoder.h"
#include "ecg/marker_toggle.h"
#include "ecg_fakes.h"
#include "link/receive_event.h"
#include "link/serial_link.h"

namespace {

// Keeps every packet and marker frame that the receive handler passes to draw_ecg, so the test can
// look at them or feed them on later. The other effects do nothing, and the queries answer false.
class PairSink : public ReceiveEffects {
 public:
  void stop_watchdog() override {}
  void start_watchdog(int) override {}
  void set_receive_threshold(int) override {}
  void start_trouble_timer() override {}
  void draw_ecg(const Frame& packet, const Frame& marker) override {
    // One call adds to both vectors, so packets[i] and markers[i] belong to the same pair.
    packets.push_back(packet);
    markers.push_back(marker);
  }
  void feed_threshold_test() override {}
  bool message_box_visible() const override { return false; }
  void press_message_box_first_button() override {}
  void close_message_box_unanswered() override {}
  bool interrogate_enabled() const override { return false; }
  void run_interrogate() override {}
  bool program_enabled() const override { return false; }
  void run_program() override {}
  void marker_stopped_by_interface() override {}
  void show_billboard_result(const QString&) override {}
  void show_log_entry(const QString&, int, bool) override {}
  void show_plus_log_entry(const QString&, int, bool) override {}

  std::vector<Frame> packets;
  std::vector<Frame> markers;
};

using QuietStrip = CountingDrawEffects;

// Compared byte for byte, before switch-on and again after switch-off.
const std::vector<std::uint8_t> kIdleMarker = {0x07, 0x02, 0x35, 0x00, 0xED, 0x41};

}  // namespace

class MarkerEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void markerOnCarriesEventsAndOffIdles() {
    RunningSim sim(options_for(12), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    ScriptedMessageBox box;
    set_message_box(&box);
    ProgramState st;
    st.model_code = 12;
    st.model_id_var = 12;
    st.serial_no = 1234;
    // The serial number is split into two bytes: 1234 gives 4 and 210, as 4 * 256 + 210 = 1234.
    st.sn_hi = 1234 / 256;
    st.sn_lo = 1234 % 256;
    st.param_buf[19] = 0;  // a dual mode: both chambers
    SerialLink link;
    PairSink sink;
    ReceiveEvent receive(st, sink);
    link.set_receive_handler([&](std::span<const std::uint8_t> b) { receive.on_receive(b); });
    QVERIFY(link.open(QString::fromStdString(sim.device())));
    link.set_receive_threshold(46);

    // The wait runs the event loop, which lets frames arrive from the link while the condition is
    // tried again.
    QTRY_VERIFY_WITH_TIMEOUT(sink.markers.size() >= 2, kLoadedWaitMs);
    QCOMPARE(sink.markers.back().bytes, kIdleMarker);

    RecordingLog log;
    RecordingMarkerEffects fx;
    TempFiles files(st.serial_no);
    QCOMPARE(tbmark_click(st, link, log, fx, files), MarkerToggleResult::Done);
    QVERIFY(st.marker_on);
    QCOMPARE(log.entries.size(), std::size_t(1));
    QCOMPARE(log.entries[0].text, std::string("Marker On OK"));
    QCOMPARE(link.receive_threshold(), 46);

    // Events arrive with every beat (70 bpm); the packet handler decodes, draws and records
    // them in the marker log from record 3 on.
    sink.markers.clear();
    // Cleared together with the markers, because the loop below pairs the two vectors by index.
    sink.packets.clear();
    LiveStrip strip;
    strip.init(st, 818, 161, 818, 161);
    QuietStrip strip_fx;
    EcgStream stream(st, strip, files, strip_fx);
    bool atrial = false, ventricular = false;
    // The lambda is evaluated again on each try. Each pass feeds the pairs that have arrived and
    // then empties the vectors, so no pair is drawn twice. The two flags live outside it, so an
    // atrial event in one pass and a ventricular one in a later pass together end the wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          for (std::size_t i = 0; i < sink.markers.size(); ++i) {
            stream.draw_ecg(sink.packets[i], sink.markers[i]);
            // Only the record numbered ecg_rec_no after this packet is read; an event that a later
            // packet puts into the record before it is not counted here.
            const auto bytes =
                record_file::read_record(files.path_for(".mex"), st.ecg_rec_no, kMarkerRecordLen);
            if (!bytes) continue;
            const MarkerLogRecord rec = *MarkerLogRecord::from_bytes(*bytes);
            // A record with a_code 3 and v_code 0 sets only the atrial flag, and the wait goes on
            // until some record has v_code 2 or 4.
            atrial = atrial || rec.a_code == 1 || rec.a_code == 3;
            ventricular = ventricular || rec.v_code == 2 || rec.v_code == 4;
          }
          sink.markers.clear();
          sink.packets.clear();
          return atrial && ventricular;
        }(),
        kLoadedWaitMs);
    QVERIFY(st.ecg_rec_no >= 3);
    QCOMPARE(strip_fx.errors, 0);
    QVERIFY(sim.log_has("marker on"));

    // The same call as for switch-on, now made with marker_on set.
    QCOMPARE(tbmark_click(st, link, log, fx, files), MarkerToggleResult::Done);
    QVERIFY(!st.marker_on);
    QCOMPARE(log.entries.back().text, std::string("Marker Off OK"));
    // Frames gathered before the switch-off may carry events and would fail the comparison below,
    // which takes in every frame and not just the last.
    sink.markers.clear();
    QTRY_VERIFY_WITH_TIMEOUT(sink.markers.size() >= 3, kLoadedWaitMs);
    for (const Frame& m : sink.markers) QCOMPARE(m.bytes, kIdleMarker);
    // The box is a local of this test, so the global pointer to it is dropped before it goes out
    // of scope.
    set_message_box(nullptr);
  }
};

QTEST_MAIN(MarkerEndToEnd)
#include "qtest_marker_e2e.moc"
