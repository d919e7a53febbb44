// The panel and the pickers belong to the implant in hand. Read after another implant, a family's
// panel holds what a program that read only it holds: every text, tick, colour and state of the
// parameter panel, shown or hidden (a headless sweep of every family after every other, and the
// real window on the simulated interface). An open picker follows what a read, Urgent or Cancel
// leaves (its list by the mode read back), and closes when another implant is read; with two
// pickers open each stores its own parameter; without a family no picker opens.

#include <QCheckBox>
#include <QDate>

#include "../../sim/families.h"
#include "app/wiring/implant_panel.h"
#include "app_on_sim.h"
#include "common/lang_strings.h"
#include "mainwin/core/main_lifecycle.h"
#include "models/decode_dispatch.h"
#include "models/identification.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"
#include "panel_lines.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"

using namespace e2e;
using pickers::PickerKind;

namespace {

const std::vector<int> kFamilies = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 16, 19, 21, 24, 25, 27, 28, 29, 30};

int default_serial(int family) { return sim::find_family(family)->default_serial; }

// The main window's view without its widgets, read as the interrogation reads an implant: the
// simulator's power-on image of the family, identified, decoded from a clean start and drawn by
// the display update with the family screen.
class HeadlessReads {
 public:
  HeadlessReads() {
    before_ = &message_box();
    set_message_box(&box_);
    view_.screen = {1280, 1024, 15, 15};
    WindowMetrics win;
    win.client_width = 1280;
    win.client_height = 960;
    win.toolbar_height = 28;
    win.statusbar_top = 940;
    ActiveState active;
    main_load(st_, view_, active, win, QDate(2026, 12, 14));
    show_frame_captions(view_.panel, [this](int n) { return load_lang_string(st_, n); });
    POR_qorR(st_);
    view_ = render_values(st_, view_).view;
  }
  ~HeadlessReads() { set_message_box(before_); }
  HeadlessReads(const HeadlessReads&) = delete;
  HeadlessReads& operator=(const HeadlessReads&) = delete;

  void read(int family) {
    const sim::Family* f = sim::find_family(family);
    const int serial = f->default_serial;
    const std::vector<std::uint8_t> image = sim::power_on_image(*f);
    for (std::size_t k = 0; k < image.size() && k < std::size_t(sim::kImageBytes); ++k)
      st_.param_buf[19 + k] = image[k];
    apply_interrogation_identity(st_, f->model_id, serial >> 8, serial & 255);
    start_read_clean(st_);
    decode_params(st_, ImageSource::implant, UnreadNotice::caller_asks);
    save_para(st_);
    view_ = render_values(st_, view_).view;
  }
  // The clinician ticks every "Show" box the panel shows.
  void tick_shown_boxes() {
    PanelModel& pm = view_.panel;
    const struct {
      Ctl box, frame;
    } boxes[] = {{Ctl::night_show_box, Ctl::night_rate_frame},
                 {Ctl::antitachy_show_box, Ctl::atrial_tachy_frame},
                 {Ctl::rate_response_show_box, Ctl::rate_response_frame}};
    for (const auto& b : boxes) {
      pm[b.box].value = 1;
      pm[b.box].caption = QStringLiteral("Hide");
      pm[b.frame].visible = true;
    }
  }
  const PanelModel& panel() const { return view_.panel; }

 private:
  ScriptedMessageBox box_;
  MessageBoxService* before_;
  ProgramState st_;
  MainView view_;
};

// Ticks a "Show" box of the real panel when it shows.
void tick(AppOnSim& a, Ctl box) {
  auto* b = qobject_cast<QCheckBox*>(a.w().panel()->widget(box));
  if (b && b->isVisible() && !b->isChecked()) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// The buttons an open picker shows: caption, ink and its marks, one line each; none when closed.
QStringList picker_lines(AppOnSim& a, PickerKind kind) {
  QStringList out;
  pickers::PickerWindow* w = a.app().pickers().window(kind);
  if (!w || !w->isVisible()) return out;
  for (const pickers::PickerButton& b : a.app().pickers().model(kind).view().buttons)
    if (b.visible)
      out << QStringLiteral("%1 ink %2 implant %3 working %4 enabled %5")
                 .arg(QString::fromStdString(b.caption).trimmed())
                 .arg(int(b.ink))
                 .arg(b.implant_mark)
                 .arg(b.selected)
                 .arg(b.enabled);
  return out;
}

bool picker_shown(AppOnSim& a, PickerKind kind) {
  pickers::PickerWindow* w = a.app().pickers().window(kind);
  return w && w->isVisible();
}

// The picker as opened afresh from its button now, for comparison with one set up again.
QStringList reopened(AppOnSim& a, Ctl button, PickerKind kind) {
  a.app().pickers().close(kind);
  if (!open_picker(a, button, kind)) return {QStringLiteral("did not open")};
  return picker_lines(a, kind);
}

// Clicks the visible button of an open picker whose caption's number is `number`.
bool click_value(AppOnSim& a, PickerKind kind, const QString& number) {
  pickers::PickerWindow* w = a.app().pickers().window(kind);
  if (!w || !w->isVisible()) return false;
  for (int i = 0; i < w->button_count(); ++i) {
    FlatButton* b = w->button(i);
    if (b && b->isVisible() && leading_number(b->caption()) == number) {
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

}  // namespace

class PanelOfImplantSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // Every family read after every other one (its "Show" boxes ticked), headless: the panel model
  // equals the one of a program that started and read only the second implant.
  void everyFamilyAfterEveryOtherStartsFromAFreshPanel_data() {
    QTest::addColumn<int>("family");
    for (int f : kFamilies) QTest::addRow("family %d", f) << f;
  }
  void everyFamilyAfterEveryOtherStartsFromAFreshPanel() {
    QFETCH(int, family);
    HeadlessReads fresh;
    fresh.read(family);
    const QStringList want = panel_lines(fresh.panel());
    for (int before : kFamilies) {
      if (before == family) continue;
      HeadlessReads cross;
      cross.read(before);
      cross.tick_shown_boxes();
      cross.read(family);
      const QStringList got = panel_lines(cross.panel());
      QVERIFY2(got == want, qPrintable(QStringLiteral("family %1 after %2\n").arg(family).arg(before) +
                                       differences(want, got)));
    }
  }

  // Through the real window, by the button and the wand's key: a family read after another whose
  // values and "Show" boxes the clinician had set (family 21's Bivent on and LV amplitude at its
  // top, programmed; every box ticked). The panel, the commands offered and what Program leaves in the simulator
  // are those of a program that read only the second implant.
  void aFamilyReadAfterAnotherShowsOnlyItsOwn_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("by_key");
    for (bool key : {false, true}) {
      const char* how = key ? "wand key" : "button";
      QTest::addRow("CRT 6 after plus CRT 21, %s", how) << 21 << 6 << key;
      QTest::addRow("plus 21 after plus 28, %s", how) << 28 << 21 << key;
      QTest::addRow("plus 19 after plus 21, %s", how) << 21 << 19 << key;
    }
  }
  void aFamilyReadAfterAnotherShowsOnlyItsOwn() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, by_key);
    // Family 6 with Bivent on: its LV buttons are in use.
    const std::vector<Bits> second_bits =
        second == 6 ? std::vector<Bits>{{24, 0xFF, 0x80}, {27, 0x3F, 0xC0}} : std::vector<Bits>{};
    QStringList fresh_panel;
    bool fresh_offered = false;
    std::vector<int> fresh_programmed;
    {
      AppOnSim a(second, default_serial(second));
      QVERIFY(a.started());
      QVERIFY(put_implant(a.sim(), second, default_serial(second), second_bits));
      QVERIFY(read_by(a, second, default_serial(second), false));
      fresh_panel = panel_lines(a.panel());
      fresh_offered = a.w().command_button(Ctl::program_button)->isEnabled();
      if (fresh_offered) {
        QVERIFY(program_by(a, false));
        fresh_programmed = sim_image(a.sim());
      }
    }
    AppOnSim a(first, default_serial(first));
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), first, default_serial(first)));
    QVERIFY(read_by(a, first, default_serial(first), false));
    if (first == 21) {
      // Bivent on and the top LV amplitude, programmed.
      tick(a, Ctl::bivent_box);
      QVERIFY(open_picker(a, Ctl::lv_amplitude_button, PickerKind::Fam));
      QString top;
      for (const QString& line : picker_lines(a, PickerKind::Fam)) {
        const QString n = leading_number(line);
        if (top.isEmpty() || n.toDouble() > top.toDouble()) top = n;
      }
      QVERIFY(click_value(a, PickerKind::Fam, top));
      QVERIFY(program_by(a, false));
    }
    for (Ctl box : {Ctl::night_show_box, Ctl::antitachy_show_box, Ctl::rate_response_show_box}) tick(a, box);
    QVERIFY(put_implant(a.sim(), second, default_serial(second), second_bits));
    const std::size_t boxes = a.box.asked.size();
    QVERIFY(read_by(a, second, default_serial(second), by_key));
    QStringList asked;
    for (std::size_t i = boxes; i < a.box.asked.size(); ++i) asked << QString::fromStdString(a.box.asked[i].text);
    QVERIFY2(!asked.join('|').contains(QStringLiteral("can't be selected")), qPrintable(asked.join(" | ")));
    const QStringList got = panel_lines(a.panel());
    QVERIFY2(got == fresh_panel, qPrintable(differences(fresh_panel, got)));
    QCOMPARE(a.w().command_button(Ctl::program_button)->isEnabled(), fresh_offered);
    if (fresh_offered) {
      QVERIFY(program_by(a, by_key));
      QCOMPARE(sim_image(a.sim()), fresh_programmed);
    }
  }

  // Family 9, serial 9020 lists the sensitivity by the chamber its mode senses. The picker opened
  // in AAI is open when the implant is read back in VVI (by the button in a restored window, or
  // by the wand's key): it shows what a picker opened afresh then shows, and its "1.0" is
  // programmed as 1.0 mV, as the read after Program shows.
  void anOpenPickerTakesTheListOfTheModeReadBack_data() {
    QTest::addColumn<bool>("by_key");
    QTest::newRow("button") << false;
    QTest::newRow("wand key") << true;
  }
  void anOpenPickerTakesTheListOfTheModeReadBack() {
    QFETCH(bool, by_key);
    const int serial = 9020;
    AppOnSim a(9, serial);
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), 9, serial));
    QVERIFY(read_by(a, 9, serial, false));
    // The implant set to VVI, then to AAI, by the window; the mode bytes as the simulator holds them.
    QVERIFY(choose_where(a, Ctl::mode_button, PickerKind::fmd, [](const QString& c) { return c.trimmed() == "VVI"; }));
    QVERIFY(program_by(a, true));
    const int vvi = element(sim_image(a.sim()), 19);
    QVERIFY(choose_where(a, Ctl::mode_button, PickerKind::fmd, [](const QString& c) { return c.trimmed() == "AAI"; }));
    QVERIFY(program_by(a, true));
    QVERIFY(read_by(a, 9, serial, true));
    QCOMPARE(a.caption(Ctl::mode_button).trimmed(), QStringLiteral("AAI"));
    a.w().showNormal();
    QVERIFY(QTest::qWaitFor([&] { return !a.w().isMaximized(); }, kLoadedWaitMs));
    QVERIFY(open_picker(a, Ctl::sensitivity_button, PickerKind::Fsn));
    const QStringList in_aai = picker_lines(a, PickerKind::Fsn);

    QVERIFY(control(a.sim(), "element 19 " + std::to_string(vvi)));
    QVERIFY(read_by(a, 9, serial, by_key));
    QCOMPARE(a.caption(Ctl::mode_button).trimmed(), QStringLiteral("VVI"));
    QVERIFY(picker_shown(a, PickerKind::Fsn));
    const QStringList set_up_again = picker_lines(a, PickerKind::Fsn);
    QVERIFY(set_up_again != in_aai);
    QVERIFY(click_value(a, PickerKind::Fsn, QStringLiteral("1.0")));
    QVERIFY(program_by(a, by_key));
    QVERIFY(read_by(a, 9, serial, true));
    QCOMPARE(leading_number(a.caption(Ctl::sensitivity_button)), QStringLiteral("1.0"));
    // The list set up again is the VVI list a picker opened now shows.
    const auto captions = [](const QStringList& lines) {
      QStringList c;
      for (const QString& l : lines) c << l.section(' ', 0, 0);
      return c;
    };
    QCOMPARE(captions(reopened(a, Ctl::sensitivity_button, PickerKind::Fsn)), captions(set_up_again));
  }

  // An open rate picker in a restored window over Urgent (toolbar), Cancel (button) and a read
  // of the same implant (button, wand key): it shows what a picker opened afresh then shows. A
  // read of another implant, by the button, the wand's key or inside Program (refused by the
  // other implant, then "Interrogate?" answered Yes), closes it.
  void anOpenPickerFollowsWhatTheImplantHolds_data() {
    QTest::addColumn<QString>("path");
    for (const char* p : {"urgent", "cancel", "read by button", "read by wand key",
                          "another implant by button", "another implant by wand key",
                          "another implant inside Program"})
      QTest::newRow(p) << QString::fromLatin1(p);
  }
  void anOpenPickerFollowsWhatTheImplantHolds() {
    QFETCH(QString, path);
    const int family = 12, serial = default_serial(12), other = serial + 1;
    AppOnSim a(family, serial);
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), family, serial));
    QVERIFY(read_by(a, family, serial, false));
    // A rate other than the urgent set's, programmed; then another one chosen and left pending.
    QVERIFY(pick_rate(a, a.caption(Ctl::rate_bpm_button), 4));
    QVERIFY(program_by(a, true));
    QVERIFY(pick_rate(a, a.caption(Ctl::rate_bpm_button), 2));
    QCOMPARE(a.st().params_changed, 1);
    a.w().showNormal();
    QVERIFY(QTest::qWaitFor([&] { return !a.w().isMaximized(); }, kLoadedWaitMs));
    PickerKind kind = PickerKind::Frtms;
    QTest::mouseClick(a.w().panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(QTest::qWaitFor([&] { return picker_shown(a, PickerKind::Frtms) || picker_shown(a, PickerKind::Frt); }, kLoadedWaitMs));
    if (picker_shown(a, PickerKind::Frt)) kind = PickerKind::Frt;
    const QStringList before = picker_lines(a, kind);

    if (path == u"urgent") {
      QVERIFY(a.toolbar(12));
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    } else if (path == u"cancel") {
      QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
      QVERIFY(QTest::qWaitFor([&] { return a.st().params_changed == 0; }, kLoadedWaitMs));
    } else if (path.startsWith(u"read by")) {
      QVERIFY(read_by(a, family, serial, path.endsWith(u"key")));
    } else {
      QVERIFY(put_implant(a.sim(), family, other));
      if (path.endsWith(u"Program")) {
        a.box.answer("Interrogate?", {1});
        a.program();
        QVERIFY(QTest::qWaitFor([&] { return a.st().serial_no == other && !a.st().command_running; }, kLoadedWaitMs));
      } else {
        QVERIFY(read_by(a, family, other, path.endsWith(u"key")));
      }
      QVERIFY2(!picker_shown(a, kind), qPrintable(picker_lines(a, kind).join('\n')));
      return;
    }
    QVERIFY(picker_shown(a, kind));
    const QStringList after = picker_lines(a, kind);
    // The pending rate went (Urgent and a read put in what the implant holds, Cancel takes
    // the edit back): its mark with it.
    QVERIFY(after != before);
    QCOMPARE(after, reopened(a, Ctl::rate_bpm_button, kind));
  }

  // The Unknown Model and an implant no family takes: no button of the panel opens a picker, and
  // nothing is left pending.
  void noPickerOpensWithoutAFamily_data() {
    QTest::addColumn<bool>("unknown_model");
    QTest::newRow("Unknown Model") << true;
    QTest::newRow("no family") << false;
  }
  void noPickerOpensWithoutAFamily() {
    QFETCH(bool, unknown_model);
    AppOnSim a(28, default_serial(28));
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), 28, default_serial(28)));
    QVERIFY(read_by(a, 28, default_serial(28), false));
    if (unknown_model) {
      QVERIFY(put_implant(a.sim(), 1, 60001));
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
      QVERIFY(QTest::qWaitFor([&] { return a.st().serial_no == 60001 && !a.st().command_running; }, kLoadedWaitMs));
    } else {
      QVERIFY(put_implant(a.sim(), 28, 777));
      QVERIFY(control(a.sim(), "id-byte 99"));
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
      QVERIFY(QTest::qWaitFor([&] { return a.st().model_code == 0 && a.st().serial_no == 777 && !a.st().command_running; }, kLoadedWaitMs));
    }
    const ParamSet held = a.st().par;
    int clicked = 0;
    for (Ctl c : PanelModel::all()) {
      if (ctl_info(c).kind != CtlKind::FlatButton || !in_parameter_panel(c)) continue;
      FlatButton* b = a.w().panel()->button(c);
      if (!b || !b->isVisibleTo(&a.w())) continue;
      ++clicked;
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
      for (int k = 0; k < pickers::kPickerKindCount; ++k)
        QVERIFY2(!picker_shown(a, static_cast<PickerKind>(k)), qPrintable(PanelModel::key(c)));
      auto* options = a.app().pickers().options_window();
      QVERIFY2(!options || !options->isVisible(), qPrintable(PanelModel::key(c)));
    }
    QVERIFY(clicked > 0);
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY(a.st().par == held);
  }

  // Two pickers open in a restored main window: a value chosen in the first is stored for its
  // own parameter. Program leaves the simulator's image as it does with only that picker open.
  void twoOpenPickersEachStoreTheirOwnParameter_data() {
    QTest::addColumn<int>("first");    // Ctl
    QTest::addColumn<int>("first_kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("second_kind");
    QTest::newRow("AT entry count with the upper rate open")
        << int(Ctl::at_entry_button) << int(PickerKind::Frmbeats) << "16" << int(Ctl::upper_rate_button)
        << int(PickerKind::Furd);
    QTest::newRow("upper rate with the rate-drop rate open")
        << int(Ctl::upper_rate_button) << int(PickerKind::Furd) << "100" << int(Ctl::rate_drop_rate_button)
        << int(PickerKind::frdrt);
  }
  void twoOpenPickersEachStoreTheirOwnParameter() {
    QFETCH(int, first);
    QFETCH(int, first_kind);
    QFETCH(QString, value);
    QFETCH(int, second);
    QFETCH(int, second_kind);
    std::vector<int> image_before;
    const auto programmed = [&](bool second_open) {
      AppOnSim a(28, default_serial(28));
      std::vector<int> out;
      if (!a.started()) return out;
      if (!put_implant(a.sim(), 28, default_serial(28)) || !read_by(a, 28, default_serial(28), false))
        return out;
      image_before = sim_image(a.sim());
      // Anti-tachy on and its frame shown; Rate Drop on, its frames with it, its lower limit
      // above the basic rate as its rule asks.
      tick(a, Ctl::antitachy_show_box);
      tick(a, Ctl::antitachy_box);
      tick(a, Ctl::rate_drop_box);
      const double basic = leading_number(a.caption(Ctl::rate_bpm_button)).toDouble();
      if (!choose_where(a, Ctl::rate_drop_lower_button, PickerKind::Frt,
                        [&](const QString& c) { return leading_number(c).toDouble() > basic; }))
        return out;
      // The window restored (a read maximises it).
      a.w().showNormal();
      if (!QTest::qWaitFor([&] { return !a.w().isMaximized(); }, kLoadedWaitMs)) return out;
      if (!open_picker(a, Ctl(first), PickerKind(first_kind))) return out;
      if (second_open && !open_picker(a, Ctl(second), PickerKind(second_kind))) return out;
      if (second_open && !picker_shown(a, PickerKind(first_kind))) return out;
      if (!click_value(a, PickerKind(first_kind), value) || !program_by(a, true)) return out;
      return sim_image(a.sim());
    };
    const std::vector<int> alone = programmed(false);
    QVERIFY(!alone.empty());
    QVERIFY(alone != image_before);
    const std::vector<int> both = programmed(true);
    QString diff;
    for (std::size_t e = 0; e < std::max(both.size(), alone.size()); ++e)
      if (e >= both.size() || e >= alone.size() || both[e] != alone[e])
        diff += QStringLiteral(" element %1: %2 alone, %3 with the second open;")
                    .arg(e + 19)
                    .arg(e < alone.size() ? alone[e] : -1)
                    .arg(e < both.size() ? both[e] : -1);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }
};

QTEST_MAIN(PanelOfImplantSim)
#include "qtest_panel_of_implant_sim.moc"
