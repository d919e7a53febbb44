/*
 * Carries out what the ECG and marker code asks of the main window: button states, captions, the
 * serial prompt and error boxes. Button changes are written to the window's view and followed by a
 * refresh. The threshold window is looked up at each call and may be absent.
 */
#include "app/wiring/ecg_adapters.h"

#include "common/message_box.h"
#include "common/ui/text_box.h"

namespace {

void file_not_written(const QString& path) {
  MessageRequest r;
  r.text = ("File could not be written: " + path).toStdString();
  r.icon = "excl";
  message_box().ask(r);
}

}  // namespace

ThresholdDecodeInputs WindowDrawEcgEffects::threshold_inputs() const {
  ThresholdDecodeInputs in;
  in.lrms_caption = w_.view().panel[Ctl::rate_ms_button].caption;
  in.lmo_caption = w_.view().panel[Ctl::mode_button].caption;
  // With no lookup set or no window, chamber_index keeps its default.
  if (ThresholdWindow* t = threshold ? threshold() : nullptr)
    in.chamber_index = t->chamber()->currentIndex();
  return in;
}

bool WindowDrawEcgEffects::chamber_box_visible() const {
  ThresholdWindow* t = threshold ? threshold() : nullptr;
  return t && t->chamber()->isVisible();
}

// Takes the same path as a click on the test's end button, and does nothing without a threshold
// window.
void WindowDrawEcgEffects::end_threshold_test() {
  if (ThresholdWindow* t = threshold ? threshold() : nullptr) t->run().on_end_test_clicked();
}

void WindowDrawEcgEffects::report_file_error(const QString& path) { file_not_written(path); }

// The toolbar button and the "ecgrec" command are set together so that they agree.
void WindowMarkerEffects::press_recording_button(bool pressed) {
  w_.view().cmds[CommandStates::toolbar(15)].pressed = pressed;
  w_.view().cmds[u"ecgrec"].checked = pressed;
  w_.refresh();
}

QString WindowMarkerEffects::ask_text(const QString& prompt, const QString& title,
                                      const QString& default_text) {
  // Kept while open, so that an implant change can close it; closed, it answers as Cancel.
  // The toolbar's Urgent ends it as Cancel: no recording starts with a half-typed serial.
  return ask_in_text_box(&w_, title, prompt, default_text, &serial_box_).value_or(QString());
}

void WindowMarkerEffects::report_file_error(const QString& path) { file_not_written(path); }

void WindowMarkerEffects::press_marker_button(bool pressed) {
  w_.view().cmds[CommandStates::toolbar(5)].pressed = pressed;
  w_.refresh();
}

// The QPointer turns null once the box is destroyed, so a late call does nothing.
void WindowMarkerEffects::close_serial_box() {
  if (serial_box_) serial_box_->reject();
}

void WindowMarkerEffects::run_interrogate() {
  if (w_.handlers().interrogate) w_.handlers().interrogate();
  w_.refresh();
}
