// Every family read after every other family, through the real main window on the simulated
// interface: the implant read first has its feature switches set in its image, the next one is
// its family's power-on implant. What the window shows of the second (title, pending mark, every
// control shown, enabled, captioned and ticked, the menus, the report's notice, the life line,
// open pickers) is what a program that read only it shows; Program, by the button or the wand's
// key, leaves the simulator's image of it as Program after that fresh read leaves it.

#include <QCheckBox>
#include <QLabel>
#include <QMap>

#include "../../sim/families.h"
#include "app/wiring/implant_panel.h"
#include "app_on_sim.h"
#include "pickers/ui/picker_windows.h"
#include "picker_steps.h"
#include "reports/report_window_logic.h"
#include "stats/ui/fstat_n_window.h"
#include "stats_on_sim.h"

using namespace e2e;

namespace {

// The families with a panel of their own.
const std::vector<int> kFamilies = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 16, 19, 21, 24, 25, 27, 28, 29, 30};

int default_serial(int family) { return sim::find_family(family)->default_serial; }

// The feature switches of a family's image set, as the image layouts place them; bits the family
// does not own are set too where they sit beside a feature of another family.
std::vector<Bits> feature_bits(int family, const std::vector<int>& image) {
  switch (family) {
    case 2: case 3: case 4:
      return {{19, 0xFF, 0x81}};  // automatic measurement and rate drop (family 9's places)
    case 9:
      return {{19, 0xFF, 0x80}};  // automatic measurement
    case 11:
      return {{19, 0xFF, 0x80}, {21, 0xFF, 0x80}};
    case 5: case 7: case 8: case 10: {
      // Dynamic AV delay: the first step one place from the paced delay.
      const int pavi = (element(image, 19) >> 4) - 1;
      const int step = pavi > 0 ? pavi - 1 : pavi + 1;
      return {{20, 0xF0, step & 15}, {27, 0x3F, 0xC0}};
    }
    case 6:
      return {{24, 0xFF, 0x80}, {27, 0x3F, 0xC0}};  // Bivent
    case 12: case 24:
      // Hysteresis and AV hysteresis search, ARC, automatic polarity, AM (V) and AF detection.
      return {{28, 0xFF, 0xC0}, {26, 0xFF, 0x80}, {33, 0xFF, 0xA8}};
    case 13: case 25: case 27: case 29: case 30:
      // ARC and the hysteresis switch, hysteresis search, AM.
      return {{21, 0xFF, 0xC0}, {23, 0xFF, 0x20}, {24, 0xFF, 0x80}};
    case 16: case 19: case 21: case 28:
      // Hysteresis search, automatic polarity, AV hysteresis search, night rate, automatic day
      // rate, AM (V and A), lead monitor, PVC, VSP, NCAP, AF, Bivent.
      return {{28, 0xFF, 0x80}, {33, 0xFF, 0xC0}, {34, 0xFF, 0x80}, {35, 0xFF, 0x80},
              {36, 0xFF, 0xFE}, {38, 0xFF, 0x80}};
  }
  return {};
}

bool put_flagged(RunningSim& sim, int family) {
  if (!control(sim, "swap " + std::to_string(family) + " " + std::to_string(default_serial(family))))
    return false;
  const std::vector<int> image = sim_image(sim);
  for (const Bits& b : feature_bits(family, image)) {
    const int v = (element(image, b.element) & b.keep) | b.set;
    if (!control(sim, "element " + std::to_string(b.element) + " " + std::to_string(v))) return false;
  }
  return true;
}

bool put_plain(RunningSim& sim, int family) {
  return control(sim, "swap " + std::to_string(family) + " " + std::to_string(default_serial(family)));
}

// The picker a panel button opens, whatever its kind, once it shows; nullptr when none does.
pickers::PickerWindow* open_any_picker(AppOnSim& a, Ctl button) {
  FlatButton* b = a.w().panel()->button(button);
  if (!b || !b->isVisible()) return nullptr;
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  pickers::PickerWindow* shown = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (int k = 0; k < pickers::kPickerKindCount; ++k)
          if (auto* p = a.app().pickers().window(static_cast<pickers::PickerKind>(k)); p && p->isVisible())
            shown = p;
        return shown != nullptr;
      },
      kLoadedWaitMs);
  return shown;
}

// Interrogate by the button or the wand's key; true once the implant is in hand and the command
// has ended.
bool read_implant(AppOnSim& a, int family, bool by_key) {
  return read_by(a, family, default_serial(family), by_key);
}

QString widget_text(QWidget* w) {
  if (auto* b = qobject_cast<FlatButton*>(w)) return b->caption();
  if (auto* c = qobject_cast<QCheckBox*>(w)) return c->text() + (c->isChecked() ? "[x]" : "[ ]");
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

// What the window shows of the implant in hand, one line each.
QStringList shown(AppOnSim& a) {
  QStringList out;
  MainWindow& w = a.w();
  out << "title " + w.windowTitle();
  out << "pending " + QString::number(a.st().params_changed);
  out << "program tooltip " + a.panel()[Ctl::program_button].tooltip;
  for (Ctl c : PanelModel::all()) {
    if (c == Ctl::command_log_list || c == Ctl::implant_info_label) continue;
    QWidget* wid = w.panel()->widget(c);
    if (!wid) continue;
    const PanelControl& m = a.panel()[c];
    // What a hidden control holds is not shown.
    if (!wid->isVisibleTo(&w)) {
      out << PanelModel::key(c) + " hidden";
      continue;
    }
    out << QStringLiteral("%1 shown, enabled %2 '%3' tip '%4' colour %5")
               .arg(PanelModel::key(c))
               .arg(wid->isEnabled())
               .arg(widget_text(wid), wid->toolTip())
               .arg(int(m.colour));
  }
  for (const QString& n : w.view().cmds.names()) {
    const CommandItem& i = w.view().cmds[n];
    out << QStringLiteral("menu %1 shown %2 enabled %3 ticked %4").arg(n).arg(i.visible).arg(i.enabled).arg(i.checked);
  }
  out << "report notice " + implant_values_notice_of(a.st());
  out << "life line " + life_from_pacer_info(a.panel()[Ctl::implant_info_label].caption);
  out << "report life " + implant_panel(a.st(), w.view()).life;
  return out;
}

// The captions of the buttons an open picker marks, as the implant's value and as the working
// one; none when it is not open.
QStringList marks(AppOnSim& a, pickers::PickerKind kind) {
  QStringList out;
  pickers::PickerWindow* w = a.app().pickers().window(kind);
  if (!w || !w->isVisible()) return out;
  for (const pickers::PickerButton& b : a.app().pickers().model(kind).view().buttons) {
    if (!b.visible) continue;
    if (b.implant_mark) out << "implant " + QString::fromStdString(b.caption).trimmed();
    if (b.selected) out << "working " + QString::fromStdString(b.caption).trimmed();
  }
  out.sort();
  return out;
}

// The number a panel button shows first ("60 BPM": "60").
QString shown_number(AppOnSim& a, Ctl c) { return a.caption(c).split(' ', Qt::SkipEmptyParts).value(0); }


struct Fresh {
  QStringList shown;
  bool offered = false;         // Program offered (no rule broken)
  std::vector<int> programmed;  // the simulator's image once Program has run
};

}  // namespace

class CrossReadsSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

  // A program that read only `family`'s implant, then programmed it.
  static Fresh fresh_read(int family) {
    Fresh f;
    AppOnSim a(family, default_serial(family));
    if (!a.started() || !put_plain(a.sim(), family) || !read_implant(a, family, false)) return f;
    f.shown = shown(a);
    f.offered = a.w().command_button(Ctl::program_button)->isEnabled();
    if (f.offered && program_by(a, false)) f.programmed = sim_image(a.sim());
    return f;
  }

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The tabs of the plus statistics window a clinician reaches, by mouse on each tab and by the
  // arrow keys from the first one: on the single-chamber families never a two-chamber page, and
  // Read there asks for none of them.
  void singleChamberPlusStatisticsHaveNoTwoChamberTab_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("before");
    for (int f : {16, 19})
      for (int b : {0, 28, 21})
        QTest::addRow("family %d after %d", f, b) << f << b;
  }
  void singleChamberPlusStatisticsHaveNoTwoChamberTab() {
    QFETCH(int, family);
    QFETCH(int, before);
    AppOnSim a(family, default_serial(family));
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    if (before != 0) {
      QVERIFY(put_flagged(a.sim(), before));
      QVERIFY(read_implant(a, before, false));
      FstatNWindow* w = open_statistics<FstatNWindow>(a);
      QVERIFY(w);
      w->tabs()->setCurrentIndex(7);  // AF Duration of the two-chamber implant
      const QPointer<FstatNWindow> gone(w);
      QVERIFY(put_plain(a.sim(), family));
      QVERIFY(read_implant(a, family, before == 21));
      // It belonged to the implant before: closed, and gone before the next one opens.
      QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, kLoadedWaitMs));
    } else {
      QVERIFY(put_plain(a.sim(), family));
      QVERIFY(read_implant(a, family, false));
    }
    FstatNWindow* w = open_statistics<FstatNWindow>(a);
    QVERIFY(w);
    QTabBar* bar = w->tabs()->tabBar();
    const QStringList two_chamber = {"AV Conduction", "AV Histogram", "AT Duration", "AF Duration"};
    QStringList reached{w->tabs()->tabText(w->tabs()->currentIndex())};
    for (int t = 0; t < w->tabs()->count(); ++t) {
      const QRect r = bar->tabRect(t);
      if (r.isEmpty()) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
      reached << w->tabs()->tabText(w->tabs()->currentIndex());
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    bar->setFocus();
    for (int k = 0; k < 9; ++k) {
      QTest::keyClick(bar, Qt::Key_Right);
      reached << w->tabs()->tabText(w->tabs()->currentIndex());
    }
    for (int k = 0; k < 9; ++k) {
      QTest::keyClick(bar, Qt::Key_Left);
      reached << w->tabs()->tabText(w->tabs()->currentIndex());
    }
    for (const QString& t : two_chamber) QVERIFY2(!reached.contains(t), qPrintable(reached.join(", ")));
    for (const char* t : {"Pace/Sens Counts", "Rate Histogram", "Impedance Values", "Others"})
      QVERIFY2(reached.contains(t), qPrintable(reached.join(", ")));

    // Read on every tab reached by the keys: the implant is asked for pages, none of them a
    // two-chamber one (the AV sequence counts 205, the AT episodes 206 to 211, the AF episodes
    // 212 to 215), as the simulator logged what it was asked.
    const std::size_t from = a.sim().log_text().size();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    for (int k = 0; k < 9; ++k) {
      QTest::mouseClick(w->read_button(), Qt::LeftButton);
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !w->busy(); }, kLoadedWaitMs));
      QVERIFY2(!two_chamber.contains(w->tabs()->tabText(w->tabs()->currentIndex())),
               qPrintable(w->tabs()->tabText(w->tabs()->currentIndex())));
      bar->setFocus();
      QTest::keyClick(bar, Qt::Key_Right);
    }
    const std::string asked = a.sim().log_text().substr(from);
    QVERIFY2(count_of(asked, "statistics page ") > 0, asked.c_str());
    for (int page : {205, 206, 207, 208, 211, 212, 213, 214, 215})
      QVERIFY2(count_of(asked, "statistics page " + std::to_string(page)) == 0,
               qPrintable(QStringLiteral("page %1 asked for: %2").arg(page).arg(QString::fromStdString(asked))));
  }

  // A read in which the screen changes something itself (ARC on in a mode without it): the life
  // line and the report's life are those of what the implant holds, the same as for the same
  // implant with ARC off, whose screen changes nothing.
  void theLifeIsKnownAfterAReadTheScreenChanged_data() {
    QTest::addColumn<int>("family");
    for (int f : {13, 25, 27, 29, 30}) QTest::addRow("family %d", f) << f;
  }
  void theLifeIsKnownAfterAReadTheScreenChanged() {
    QFETCH(int, family);
    AppOnSim a(family, default_serial(family));
    QVERIFY(a.started());
    QVERIFY(put_plain(a.sim(), family));
    std::vector<int> image = sim_image(a.sim());
    QVERIFY(control(a.sim(), "element 21 " + std::to_string(element(image, 21) & ~0x40)));
    QVERIFY(read_implant(a, family, false));
    QCOMPARE(a.st().par.mode_idx, 0);  // VVI: no ARC
    QVERIFY2(a.st().params_changed == 0, qPrintable(a.w().windowTitle()));
    const QString life = life_from_pacer_info(a.panel()[Ctl::implant_info_label].caption);
    QVERIFY2(life != kLifeUnknown && !life.contains(QStringLiteral("--")), qPrintable(life));

    image = sim_image(a.sim());
    QVERIFY(control(a.sim(), "element 21 " + std::to_string(element(image, 21) | 0x40)));
    QVERIFY(read_implant(a, family, true));
    QCOMPARE(a.st().params_changed, 1);
    QVERIFY2(a.w().windowTitle().contains(QStringLiteral("ARC off")), qPrintable(a.w().windowTitle()));
    QCOMPARE(life_from_pacer_info(a.panel()[Ctl::implant_info_label].caption), life);
    QCOMPARE(implant_panel(a.st(), a.w().view()).life.trimmed(), life.trimmed());
  }

  // Interrogate, by the button or the wand's key, over values that break a rule: the edits go
  // without the rule's box or a feature box about them, before the request goes out.
  void interrogateDropsEditsWithoutTheirBoxes_data() {
    QTest::addColumn<bool>("by_key");
    QTest::newRow("button") << false;
    QTest::newRow("wand key") << true;
  }
  void interrogateDropsEditsWithoutTheirBoxes() {
    QFETCH(bool, by_key);
    AppOnSim a(28, default_serial(28));
    QVERIFY(a.started());
    // Rate drop on with its lower limit below the basic rate: the read itself asks once.
    QVERIFY(put_implant(a.sim(), 28, default_serial(28), {{36, 0xFE, 0x01}}));
    QVERIFY(read_implant(a, 28, false));
    const std::string rule = "Basic Rate should be less than Lower limit of rate drop";
    QCOMPARE(a.asked(rule), 1);
    const auto boxes = a.box.asked.size();
    QVERIFY(put_plain(a.sim(), 16));
    QVERIFY(read_implant(a, 16, by_key));
    QStringList texts;
    for (std::size_t i = boxes; i < a.box.asked.size(); ++i) texts << QString::fromStdString(a.box.asked[i].text);
    QVERIFY2(a.asked(rule) == 1, qPrintable(texts.join(" | ")));
    QVERIFY2(texts.isEmpty() || !texts.join('|').contains(QStringLiteral("VSP")), qPrintable(texts.join(" | ")));
  }

  // An open picker after Program and after a read: it marks as the implant's value what the
  // implant holds now (family 12: the upper rate chosen and programmed, the rate read). The
  // clicks of the panel's buttons close an open picker; the wand's keys leave it open.
  void anOpenPickerFollowsProgramAndRead() {
    AppOnSim a(12, default_serial(12));
    QVERIFY(a.started());
    QVERIFY(put_plain(a.sim(), 12));
    QVERIFY(read_implant(a, 12, false));
    const QString implant_rate = shown_number(a, Ctl::upper_rate_button);
    QVERIFY(choose_where(a, Ctl::upper_rate_button, pickers::PickerKind::Furd, [&](const QString& c) {
      return c.trimmed().toInt() > 0 && c.trimmed() != implant_rate;
    }));
    QVERIFY(a.st().params_changed == 1);
    const QString chosen = shown_number(a, Ctl::upper_rate_button);
    QVERIFY(QTest::qWaitFor([&] { return !a.app().pickers().window(pickers::PickerKind::Furd)->isVisible(); }, kLoadedWaitMs));
    QVERIFY(open_picker(a, Ctl::upper_rate_button, pickers::PickerKind::Furd));
    QCOMPARE(marks(a, pickers::PickerKind::Furd), QStringList({"implant " + implant_rate, "working " + chosen}));
    // By the wand's key: a click on the window's Program would close the picker first.
    QVERIFY(program_by(a, true));
    QCOMPARE(marks(a, pickers::PickerKind::Furd), QStringList({"implant " + chosen, "working " + chosen}));
    a.app().pickers().close_all();

    // A read that finds another rate, by the wand's key.
    pickers::PickerWindow* rate_picker = open_any_picker(a, Ctl::rate_bpm_button);
    QVERIFY(rate_picker);
    pickers::PickerKind rate_kind = pickers::PickerKind::Frt;
    for (int k = 0; k < pickers::kPickerKindCount; ++k)
      if (a.app().pickers().window(static_cast<pickers::PickerKind>(k)) == rate_picker)
        rate_kind = static_cast<pickers::PickerKind>(k);
    const QString rate_before = shown_number(a, Ctl::rate_bpm_button);
    const std::vector<int> image = sim_image(a.sim());
    QVERIFY(control(a.sim(), "element 28 " + std::to_string((element(image, 28) & 0xC0) | 17)));
    QVERIFY(read_implant(a, 12, true));
    const QString rate = shown_number(a, Ctl::rate_bpm_button);
    QVERIFY(rate != rate_before);
    QVERIFY(rate_picker->isVisible());
    QCOMPARE(marks(a, rate_kind), QStringList({"implant " + rate, "working " + rate}));
  }

  void eachFamilyAfterEveryOther_data() {
    QTest::addColumn<int>("family");
    for (int f : kFamilies) QTest::addRow("family %d", f) << f;
  }
  void eachFamilyAfterEveryOther() {
    QFETCH(int, family);
    const Fresh fresh = fresh_read(family);
    QVERIFY2(!fresh.shown.isEmpty(), "the fresh read");
    QVERIFY2(!fresh.offered || !fresh.programmed.empty(), "Program after the fresh read");

    AppOnSim a(family, default_serial(family));
    QVERIFY(a.started());
    int turn = 0;
    for (int before : kFamilies) {
      const bool by_key = turn++ % 2 == 1;
      const QByteArray trace = QByteArray("family ") + QByteArray::number(family) + " after " +
                               QByteArray::number(before) + (by_key ? " (wand keys)" : " (buttons)");
      QVERIFY2(put_flagged(a.sim(), before), trace);
      QVERIFY2(read_implant(a, before, false), trace);
      // A picker left open over the implant before.
      if (FlatButton* rate = a.w().panel()->button(Ctl::rate_bpm_button); rate->isVisible())
        QTest::mouseClick(rate, Qt::LeftButton, {}, QPoint(5, 5));
      QVERIFY2(put_plain(a.sim(), family), trace);
      QVERIFY2(read_implant(a, family, by_key), trace);
      const QStringList after = shown(a);
      QVERIFY2(after == fresh.shown, trace + "\n" + differences(fresh.shown, after).toUtf8());
      // A picker still open (the same implant read again) marks what the panel shows now.
      const QStringList open_marks = marks(a, pickers::PickerKind::Frt);
      if (!open_marks.isEmpty()) {
        const QString rate = shown_number(a, Ctl::rate_bpm_button);
        QVERIFY2(open_marks == QStringList({"implant " + rate, "working " + rate}),
                 trace + ": " + open_marks.join(", ").toUtf8());
      }

      if (!fresh.offered) continue;  // the shown state compared says Program is not offered
      QVERIFY2(program_by(a, by_key), trace);
      QVERIFY2(sim_image(a.sim()) == fresh.programmed, trace + ": the image Program left");
    }
  }
};

QTEST_MAIN(CrossReadsSim)
#include "qtest_cross_reads_sim.moc"
