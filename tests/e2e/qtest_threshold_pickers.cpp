// The threshold row's pickers are filled from the same request the main panel's buttons for the
// same parameter and chamber send, and the opened picker becomes the secondary window.

#include <QTest>

#include "../wait_bound.h"
#include "app/wiring/tool_adapters.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "mainwin/main_window.h"
#include "panel/panel_controls.h"
#include "threshold/row_buttons.h"

using pickers::OpenRequest;
using pickers::PickerKind;

namespace {

// Takes the panel's side of the comparison. PanelControls reports a click through these callbacks,
// and the request passed to open_picker is kept instead of opening a window, so it can be compared
// field by field with the threshold row's.
struct PanelSide : panel::PanelActions {
  std::vector<OpenRequest> opened;
  void chk_active_ctrl() override {}
  void open_picker(const OpenRequest& r, double, double) override { opened.push_back(r); }
  void unload_picker(PickerKind) override {}
  void open_options(double, double) override {}
  void update_screen() override {}
  double toolbar_height_px() const override { return 30; }
  // Looks the text up with a default LinkState, so the panel's wording here does not depend on the
  // ProgramState under test.
  std::string text(int n) const override {
    LinkState st;
    return load_lang_string(st, n).toStdString();
  }
};

}  // namespace

class ThresholdPickersTest : public QObject {
  Q_OBJECT

 private:
  ScriptedMessageBox box_;

 private slots:
  // The box is registered by address, so it has to be a member that outlives the test function.
  // Assigning a fresh one first drops whatever an earlier function left in it.
  void init() {
    box_ = ScriptedMessageBox();
    set_message_box(&box_);
  }
  void cleanup() { set_message_box(nullptr); }

  // Each case gets a new program state and window. The row's click is turned into a request and
  // opened through the host, the panel button is clicked on the same state and panel model, and
  // the two captured requests must agree.
  void rowButtonsSendWhatThePanelButtonsSend() {
    struct Case {
      int family;
      int chamber;
      ThrCtl row;
      Ctl panel;
    };
    // The chamber decides which panel button is the counterpart: amplitude_row pairs with
    // amplitude_button for 0, ventricular_amplitude_button for 1 and lv_amplitude_button for 2.
    const Case cases[] = {
        {28, 0, ThrCtl::amplitude_row, Ctl::amplitude_button},  {28, 1, ThrCtl::amplitude_row, Ctl::ventricular_amplitude_button},
        {21, 2, ThrCtl::amplitude_row, Ctl::lv_amplitude_button}, {28, 0, ThrCtl::pulse_width_row, Ctl::pulse_width_button},
        {28, 1, ThrCtl::pulse_width_row, Ctl::ventricular_pulse_width_button},    {21, 2, ThrCtl::pulse_width_row, Ctl::lv_pulse_width_button},
        {28, 0, ThrCtl::sensitivity_row, Ctl::sensitivity_button}, {28, 1, ThrCtl::sensitivity_row, Ctl::ventricular_sensitivity_button},
        {28, 1, ThrCtl::paced_av_delay_row, Ctl::paced_av_delay_button}, {28, 1, ThrCtl::sensed_av_delay_row, Ctl::sensed_av_delay_button},
        {7, 0, ThrCtl::amplitude_row, Ctl::amplitude_button},   {7, 0, ThrCtl::paced_av_delay_row, Ctl::paced_av_delay_button},
    };
    for (const Case& c : cases) {
      // Names the case in a failure message, since all cases share one test function and the first
      // failed check returns from it, leaving the later cases unrun.
      const QByteArray what = QByteArray::number(c.family) + " chamber " +
                              QByteArray::number(c.chamber) + " " +
                              QByteArray::number(static_cast<int>(c.row));
      // Declared before the window, which works on this state, so that it is destroyed after it.
      ProgramState st;
      MainWindow w(st);
      w.load();
      w.showMaximized();
      QTRY_VERIFY_WITH_TIMEOUT(w.state().activated_once, kLoadedWaitMs);
      // The family in hand, set after the start-up's own model choice.
      st.model_code = c.family;
      st.par.mode_idx = 0;
      PanelModel& pm = w.view().panel;
      // Distinct captions, so a partner taken from the wrong button shows.
      const std::pair<Ctl, const char*> captions[] = {
          {Ctl::mode_button, "VDD"},  {Ctl::serial_label, "K 4660"}, {Ctl::amplitude_button, "3.5"},  {Ctl::ventricular_amplitude_button, "2.5"},
          {Ctl::lv_amplitude_button, "1.5"}, {Ctl::pulse_width_button, "0.4"},     {Ctl::ventricular_pulse_width_button, "0.5"},  {Ctl::lv_pulse_width_button, "0.6"}};
      for (const auto& [ctl, text] : captions) pm[ctl].caption = QString::fromLatin1(text);

      // Filled by the host's callback below. The picker is a plain widget standing for the real
      // one, and the pointer returned for it is what the host gets as the opened window.
      std::vector<OpenRequest> from_row;
      std::vector<QWidget*> owners;
      QWidget picker;
      // The first callback reports no threshold window, which is why a picker owned by that window
      // is expected to arrive with a null owner further down.
      WindowThresholdHost host(
          w, WindowThresholdHost::App{
                 [] { return static_cast<ThresholdWindow*>(nullptr); },
                 [] {},
                 [&](const OpenRequest& r, double, double, QWidget* owner) -> QWidget* {
                   from_row.push_back(r);
                   owners.push_back(owner);
                   picker.setObjectName(QStringLiteral("picker"));
                   picker.show();
                   return &picker;
                 },
                 [] {},
             });
      ThresholdWindowModel tw;
      tw.chamber = c.chamber;
      // Only builds the request; nothing opens until the host receives it. The result is optional,
      // so it is checked before being dereferenced.
      const auto request = row_button_click(st, tw, c.row, pm[Ctl::mode_button].caption,
                                            QStringLiteral("Rate"), PickerPlace{});
      QVERIFY2(request.has_value(), what);
      host.open_picker(*request);

      PanelSide side;
      panel::PanelControls controls(st, pm, side);
      controls.click(c.panel);
      // Exactly one request from each side: this rules out a double send and makes the two index
      // accesses below valid.
      QVERIFY2(from_row.size() == 1 && side.opened.size() == 1, what);
      const OpenRequest& a = from_row[0];
      const OpenRequest& b = side.opened[0];
      QVERIFY2(a.kind == b.kind, what);
      QVERIFY2(a.selector == b.selector, what);
      QVERIFY2(a.title == b.title, what);
      QVERIFY2(a.height_twips == b.height_twips, what);
      QVERIFY2(a.width_twips == b.width_twips, what);
      QVERIFY2(!a.offers && !b.offers, what);
      QVERIFY2(a.mode_caption == b.mode_caption, what);
      QVERIFY2(a.energy_partner == b.energy_partner, what);
      // The AV delays are owned by the main window, the others by the threshold window.
      const bool av = c.row == ThrCtl::paced_av_delay_row || c.row == ThrCtl::sensed_av_delay_row;
      QVERIFY2(owners[0] == (av ? static_cast<QWidget*>(&w) : nullptr), what);
      // The picker is now the main window's secondary window: coming back to the main window
      // unloads it, as it does for a picker opened from the panel.
      QVERIFY2(w.active().active_frm != kNoWin, what);
      w.activate_main();
      QVERIFY2(!picker.isVisible(), what);
    }
  }
};

// Supplies a main with the QApplication that the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(ThresholdPickersTest)
#include "qtest_threshold_pickers.moc"
