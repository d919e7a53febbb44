#pragma once
// Draw_ECG: one streamed pair. Decodes the marker events (and the threshold test's), fills the
// marker or threshold record, draws the packet on the live strip, counts the automatic threshold
// test's events, and writes the records. The main window feeds it from
// ReceiveEffects::draw_ecg and reads the strip and captions back through strip_updated().

#include <QString>
#include <functional>
#include <optional>

#include "common/program_state.h"
#include "ecg/ecg_records.h"
#include "ecg/live_strip.h"
#include "ecg/record_file.h"
#include "ecg/threshold_decoder.h"
#include "link/frames.h"

class DrawEcgEffects {
 public:
  virtual ~DrawEcgEffects() = default;
  // Captions of the basic-interval and mode buttons and the threshold window's chamber box.
  virtual ThresholdDecodeInputs threshold_inputs() const = 0;
  virtual bool chamber_box_visible() const = 0;
  // Captions of the sensitivity buttons sensitivity_button (first chamber) and ventricular_sensitivity_button (ventricle).
  virtual QString lstt_caption() const = 0;
  virtual QString lstv_caption() const = 0;
  // on_end_test_clicked of the threshold window: ends the running test.
  virtual void end_threshold_test() = 0;
  // Runs `action` once the receive event that drew this packet has returned (at once by
  // default): an exchange or a box inside the receive event would stop the stream meanwhile.
  virtual void after_receive(std::function<void()> action) { action(); }
  // The strip, the heart rate and the interval captions changed: repaint (unless frozen).
  virtual void strip_updated() = 0;
  // The view copy has started: a splash window still showing closes.
  virtual void close_splash() = 0;
  // A recording file could not be written (told once for each recording).
  virtual void report_file_error(const QString& path) = 0;
};

// For ReceiveEffects::feed_threshold_test after each pair: when the automatic threshold test has
// counted down its events, re-arms the count (3) and returns true: the caller then runs the
// threshold window's next step (on_start_step_clicked).
bool threshold_step_due(ProgramState& st);

class EcgStream {
 public:
  EcgStream(ProgramState& st, LiveStrip& strip, EcgFiles& files, DrawEcgEffects& fx)
      : st_(st), strip_(strip), files_(files), fx_(fx) {}

  void draw_ecg(const Frame& packet, const Frame& marker);
  // Pairs were lost before the next one (a command read the port meanwhile): no heart rate or
  // interval is measured across the gap.
  void stream_gap();
  // The stream has ended (the link is gone): the heart rate and the interval captions show no
  // reading, and nothing is measured across to a later stream.
  void stream_ended();

  // The threshold window's start of a test: the threshold log's write position past its
  // records. False when the file cannot be read.
  bool start_threshold_recording();

  // Another implant is in hand: nothing the stream carries from record to record (the interval
  // texts and the event places) is the previous implant's.
  void implant_changed();

  const MarkerLogRecord& marker_record() const { return mex_rec_; }
  const ThresholdLogRecord& thx_rec() const { return thx_rec_; }

 private:
  void fill_marker_record(const StripEvents& ev, const QString& path,
                          std::optional<MarkerLogRecord>& prev);
  bool threshold_found();
  // The recording this packet writes to, or none: `runs` while its owner keeps it on (ended
  // otherwise), `due` when this packet is recorded. One that no start opened, or one whose
  // implant file has changed, starts here, setting rec_no.
  RecordingSink* recording(RecordingSink& sink, bool runs, bool due, const QString& ext,
                           int& rec_no);
  // A recording that saves nothing is told once, with the file and the reason.
  void tell_failure(RecordingSink& sink);
  // A recording starts with no interval text or event place of an earlier one.
  void clear_carried_marker();
  void clear_carried_threshold();

  ProgramState& st_;
  LiveStrip& strip_;
  EcgFiles& files_;
  DrawEcgEffects& fx_;
  MarkerLogRecord mex_rec_;
  ThresholdLogRecord thx_rec_;
  // The marker record written last, to take an event the decoder gives to the previous packet.
  std::optional<MarkerLogRecord> last_mex_;
  int last_mex_no_ = -1;
  QString last_mex_path_;
  bool was_marking_ = false;  // the marker decoder saw the pair before
  bool was_testing_ = false;  // the threshold test's decoder saw the pair before
};
