/*
 * Shows the values behind the battery-life estimate and the estimated and remaining life they
 * give. Parameter texts come from the main window through LongevityHost, are copied onto the
 * buttons, and are read back from there into LongevityInputs for the calculation. load_estimate()
 * sets the window up for the current model and can be run again; on_estimate_clicked()
 * recalculates for the chosen share of paced beats. The battery capacity lives in the shared
 * ProgramState, so choosing it here changes it for the program. loaded_remaining_life() gives the
 * remaining life without a window.
 */
#include "tools/ui/longevity_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/families.h"
#include "common/lang_strings.h"
#include "tools/longevity.h"
#include "tools/ui/place_over_owner.h"

namespace {

// The parameter texts are passed in because the two callers take them from different places: the
// window from its buttons, loaded_remaining_life() straight from the host. The paced share is not
// set here; the window adds it from its list.
tools::LongevityInputs inputs_from(const ProgramState& st, const LongevityHost& host,
                                   const LongevityHost::LifeTexts& t) {
  tools::LongevityInputs in;
  in.rate = t.rate;
  in.pw_a = t.pw, in.amp_a = t.amp;
  in.pw_v = t.vpw, in.amp_v = t.vamp;
  in.pw_lv = t.lvpw, in.amp_lv = t.lvamp;
  in.mode = host.mode_caption();
  in.biv_caption = host.biv_caption();
  in.biv_ticked = host.biv_ticked();
  in.model_code = st.model_code;
  in.batt_volts = st.batt_volts;
  // No voltage read: from an implant that gave none, or from none at all (start-up, a family
  // chosen from the Models menu). A remaining life needs a battery that was measured.
  in.batt_unknown = st.batt_volts == 0;
  in.batt_capacity = st.batt_capacity;
  return in;
}

}  // namespace

// A negative battery index means the model has no known battery, and the function returns before
// the host is asked for texts.
QString loaded_remaining_life(ProgramState& st, const LongevityHost& host) {
  // No family, no battery: no life to estimate (the window itself would keep its design text).
  if (tools::battery_index(st.model_code) < 0) return QStringLiteral("--");
  return tools::load_longevity(st.batt_capacity, inputs_from(st, host, host.life_texts()))
      .remaining;
}

// Builds the widgets with placeholder texts, connects them, and leaves the model-dependent part to
// load_estimate(), which must come last because it writes to nearly all of them.
LongevityWindow::LongevityWindow(ProgramState& st, LongevityHost& host, QWidget* owner)
    : QDialog(owner), st_(st), host_(host) {
  setModal(false);
  auto* grid = new QGridLayout(this);
  // A fixed window: its size is always what the fields shown need.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  auto* params = new QGroupBox(load_lang_string(st_, 94), this);
  auto* pg = new QGridLayout(params);
  mode_caption_label = new QLabel(params);
  battery_list = new QComboBox(params);
  battery_list->setEditable(true);
  battery_list->addItems({"100%", "90%", "80%", "70%", "60%", "50%", "40%", "30%", "20%", "10%", "0%"});
  battery_list->setCurrentText("100%");
  battery_list->setToolTip("Use Scroll");
  // Takes the member pointer by reference, so the new button is stored in the member itself.
  auto button = [&](QPushButton*& b) { b = new QPushButton(params); };
  button(Flongrate), button(Flongpw), button(Flongamp), button(FlongVpw), button(FlongVamp);
  button(flonglvpw), button(FlongLVamp);
  lpw = new QLabel("PW", params);
  lamp = new QLabel("AMP", params);
  lvpw = new QLabel("V PW", params);
  lvamp = new QLabel("V AMP", params);
  lvpw1 = new QLabel("LVPW", params);
  LVamp1 = new QLabel("LVAmp", params);
  // row moves on only in the last call of each grid row. A widget added after the row++ lands one
  // row lower, as with "BPM", which has to follow the rate button.
  int row = 0;
  pg->addWidget(new QLabel("Mode", params), row, 0), pg->addWidget(mode_caption_label, row++, 1);
  pg->addWidget(new QLabel("Rate", params), row, 0), pg->addWidget(Flongrate, row, 1);
  pg->addWidget(new QLabel("BPM", params), row++, 2);
  pg->addWidget(new QLabel("Pacing", params), row, 0), pg->addWidget(battery_list, row++, 1);
  pg->addWidget(lpw, row, 0), pg->addWidget(Flongpw, row, 1),
      pg->addWidget(new QLabel("ms"), row++, 2);
  pg->addWidget(lamp, row, 0), pg->addWidget(Flongamp, row, 1);
  pg->addWidget(new QLabel("Volts"), row++, 2);
  pg->addWidget(lvpw, row, 0), pg->addWidget(FlongVpw, row++, 1);
  pg->addWidget(lvamp, row, 0), pg->addWidget(FlongVamp, row++, 1);
  pg->addWidget(lvpw1, row, 0), pg->addWidget(flonglvpw, row++, 1);
  pg->addWidget(LVamp1, row, 0), pg->addWidget(FlongLVamp, row++, 1);
  grid->addWidget(params, 0, 0, 1, 2);

  auto* est = new QGroupBox(load_lang_string(st_, 91) + " " + load_lang_string(st_, 123), this);
  auto* eg = new QHBoxLayout(est);
  // A placeholder: load_estimate() replaces it, the remaining life and the measured voltage with
  // results or dashes before the constructor ends. The "2.80 V" beside this label is fixed text.
  estimated = new QLabel("5 Yrs 4 Months", est);
  eg->addWidget(estimated), eg->addWidget(new QLabel("at", est)),
      eg->addWidget(new QLabel("2.80 V", est));
  auto* rem = new QGroupBox(load_lang_string(st_, 92) + " " + load_lang_string(st_, 123), this);
  auto* rg = new QHBoxLayout(rem);
  remaining = new QLabel("5 Yrs 4 Months", rem);
  battery_caption_label = new QLabel("2.80 V", rem);
  rg->addWidget(remaining), rg->addWidget(new QLabel("at", rem)), rg->addWidget(battery_caption_label);
  grid->addWidget(est, 1, 0);
  grid->addWidget(rem, 1, 1);

  using P = LongevityHost::Param;
  // activated comes from a user's choice and not from setCurrentText, so filling the list above
  // starts no calculation.
  connect(battery_list, qOverload<int>(&QComboBox::activated), this, [this] { on_estimate_clicked(); });
  connect(Flongrate, &QPushButton::clicked, this, [this] { param_click(P::Rate, true); });
  connect(Flongpw, &QPushButton::clicked, this, [this] { param_click(P::Pw, true); });
  connect(Flongamp, &QPushButton::clicked, this, [this] { param_click(P::Amp, false); });
  connect(FlongVpw, &QPushButton::clicked, this, [this] { param_click(P::VPw, true); });
  connect(FlongVamp, &QPushButton::clicked, this, [this] { param_click(P::VAmp, true); });
  connect(flonglvpw, &QPushButton::clicked, this, [this] { param_click(P::LvPw, true); });
  connect(FlongLVamp, &QPushButton::clicked, this, [this] { param_click(P::LvAmp, true); });
  load_estimate();
}

// With refresh false the buttons keep their texts until the next update_longevity_params(). The
// life figures are not recalculated here in either case; that happens in on_estimate_clicked().
void LongevityWindow::param_click(LongevityHost::Param p, bool refresh) {
  host_.open_picker(p);
  if (refresh) update_longevity_params();
  st_.life_recalc = -1;
}

// Copies all seven texts, including those of hidden buttons, so the estimate has a full set of
// inputs whichever fields the model shows.
void LongevityWindow::update_longevity_params() {
  const auto t = host_.life_texts();
  Flongrate->setText(t.rate);
  Flongpw->setText(t.pw);
  Flongamp->setText(t.amp);
  FlongVpw->setText(t.vpw);
  FlongVamp->setText(t.vamp);
  flonglvpw->setText(t.lvpw);
  FlongLVamp->setText(t.lvamp);
}

void LongevityWindow::set_battery_capacity(int idx) {
  const double cap = tools::battery_capacity(idx);
  // A capacity of zero or less leaves the stored one unchanged, and the estimate still runs with
  // it. The stored value is what inputs_from() picks up, so it must be set before the estimate.
  if (cap > 0) st_.batt_capacity = cap;
  on_estimate_clicked();
}

bool LongevityWindow::estimates() const {
  // No family has no battery; the unknown model's values are blanks, as the information
  // panel's life line says.
  return tools::battery_index(st_.model_code) >= 0 && !is_unknown_model(st_.model_code);
}

void LongevityWindow::show_no_estimate() {
  // No figure, and none of the implant before, whatever share of paced beats is chosen.
  estimated->setText(QStringLiteral("--"));
  remaining->setText(QStringLiteral("--"));
  battery_caption_label->setText(QStringLiteral("---"));
}

void LongevityWindow::on_estimate_clicked() {
  // The host's current texts are fetched first, then read back from the buttons below, so the
  // figures match the parameters on display.
  update_longevity_params();
  if (!estimates()) {
    show_no_estimate();
    return;
  }
  LongevityHost::LifeTexts shown;
  shown.rate = Flongrate->text();
  shown.pw = Flongpw->text(), shown.amp = Flongamp->text();
  shown.vpw = FlongVpw->text(), shown.vamp = FlongVamp->text();
  shown.lvpw = flonglvpw->text(), shown.lvamp = FlongLVamp->text();
  tools::LongevityInputs in = inputs_from(st_, host_, shown);
  // Passed as the list's text, such as "80%", not as a number or a list position.
  in.paced_percent = battery_list->currentText();
  const tools::LongevityResult r = tools::estimate_longevity(in);
  estimated->setText(r.estimated);
  remaining->setText(r.remaining);
  battery_caption_label->setText(r.voltage);
}

void LongevityWindow::load_estimate() {
  setWindowTitle(load_lang_string(st_, 123) + " " + load_lang_string(st_, 93));
  // Back to the single-chamber look first. A layout that is not dual leaves the V fields and the
  // captions alone, so without this reset a model chosen after a dual one would keep its rows.
  for (QWidget* w : std::initializer_list<QWidget*>{flonglvpw, FlongLVamp, LVamp1, lvpw1, lvpw,
                                                    lvamp, FlongVpw, FlongVamp})
    w->setVisible(false);
  Flongpw->setVisible(true), Flongamp->setVisible(true);
  lpw->setText("PW"), lamp->setText("AMP");
  lpw->setVisible(true), lamp->setVisible(true);
  mode_caption_label->setText(host_.mode_caption());
  update_longevity_params();
  // set_battery_capacity() stores the capacity and calculates at once, which is why the parameter
  // texts are refreshed before it. Without an estimate the stored capacity stays as it was.
  if (estimates())
    set_battery_capacity(tools::battery_index(st_.model_code));
  else
    show_no_estimate();
  const auto layout = tools::longevity_layout(st_.model_code, host_.mode_caption(),
                                              host_.biv_caption(), host_.biv_ticked());
  // In a dual layout the plain PW and AMP rows become the atrial ones, and the A and V rows are
  // shown independently of each other. The LV rows below follow their own flag, dual or not.
  if (layout.dual) {
    lpw->setText("A PW"), lamp->setText("A AMP");
    for (QWidget* w : std::initializer_list<QWidget*>{lpw, Flongpw, lamp, Flongamp})
      w->setVisible(layout.a_fields);
    for (QWidget* w : std::initializer_list<QWidget*>{lvpw, FlongVpw, lvamp, FlongVamp})
      w->setVisible(layout.v_fields);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{flonglvpw, lvpw1, FlongLVamp, LVamp1})
    w->setVisible(layout.lv_fields);
  // Placed only after the rows are shown or hidden, because the position is worked out from the
  // window's size.
  place_over_owner(*this, 2);
  host_.update_screen();
}

// Runs on each show, so a window that was moved, hidden and shown again returns to its place over
// the owner. Without an owner it stays where it is.
void LongevityWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Shown, the window has its frame: placed again by its outer size.
  place_over_owner(*this, 2);
}

