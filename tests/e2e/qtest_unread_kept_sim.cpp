// A value the program could not read (programmed by another device: a rate, an upper rate, a
// dynamic rate, an amplitude or a pulse width whose code no list holds) stays in the implant as it
// was read through everything that does not choose it: Program of another value, a mode change,
// an AV delay change, a threshold test (its steps and its End). Through the real main window and
// threshold window against the simulated interface, whose image is the oracle: after each of
// them the value's bits are those set, or the change is refused with a box that names the value.
// On 5..8 and 10 the basic rate is an interval count the implant lengthens by the AV delay in the
// dual modes: kept, the count and that delay hold together.

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

enum class Action { other_value, mode, av_delay, threshold_test };

struct Kind {
  const char* name;
  int family;
  std::vector<Bits> bits;  // set in the implant before it is read
  int element, mask;       // the value's bits
  const char* label;       // how the boxes name it
  Ctl other;               // a value programmed beside it
};

// Paced AV delays of 5..8, 10 (ms, index 0..14).
constexpr int kPacedAvMs[15] = {63, 78, 94, 109, 125, 141, 156, 172, 188, 203, 219, 234, 250, 266, 281};

// The basic interval on 5..8, 10 in DDD: the count of element 25 plus the paced AV delay.
int ddd_interval(const std::vector<int>& img) {
  const int av = (element(img, 19) >> 4) - 1;
  return int(15.625 * ((element(img, 25) & 127) + 1)) + (av >= 0 && av < 15 ? kPacedAvMs[av] : 0);
}

const std::vector<Kind>& kinds() {
  constexpr Ctl v_sens = Ctl::ventricular_sensitivity_button, sens = Ctl::sensitivity_button;
  static const std::vector<Kind> k = {
      // DDD with an AV delay of 188 ms and count 54, as another device programs it: 859 + 188 =
      // 1047 ms, no rate of the list.
      {"rate", 5, {{24, 0xC0, 48}, {19, 0, 16 * 9 + 8}, {20, 0, 0x88}, {25, 0x80, 54}}, 25, 0x7F, "Rate", v_sens},
      {"rate", 7, {{24, 0xC0, 48}, {19, 0, 16 * 9 + 8}, {20, 0, 0x88}, {25, 0x80, 54}}, 25, 0x7F, "Rate", v_sens},
      // Upper-rate code 10: below every code of the list.
      {"upper rate", 5, {{24, 0xC0, 48}, {26, 0xC0, 10}}, 26, 0x3F, "Upper Rate", v_sens},
      {"upper rate", 10, {{24, 0xC0, 48}, {26, 0xC0, 10}}, 26, 0x3F, "Upper Rate", v_sens},
      // Dynamic AV delay off: the dynamic rates would follow the upper rate.
      {"dynamic rate", 5, {{24, 0xC0, 48}, {28, 0xC0, 15}}, 28, 0x3F, "Dynamic AV Rate 2", v_sens},
      {"dynamic rate", 7, {{24, 0xC0, 48}, {28, 0xC0, 15}}, 28, 0x3F, "Dynamic AV Rate 2", v_sens},
      // Pulse-width nibble 15: beyond the fifteen values.
      {"atrial pulse width", 8, {{24, 0xC0, 48}, {22, 0x0F, 0xF0}}, 22, 0xF0, "A Pulse Width", v_sens},
      {"atrial pulse width", 6, {{24, 0xC0, 48}, {22, 0x0F, 0xF0}}, 22, 0xF0, "A Pulse Width", v_sens},
      // 12: an atrial amplitude code beyond the list (element 21, bits 0..5).
      {"atrial amplitude", 12, {{21, 0xC0, 33}}, 21, 0x3F, "A Amplitude", v_sens},
      // 21: a rate index beyond the list (element 28, bits 0..6).
      {"rate", 21, {{28, 0x80, 100}}, 28, 0x7F, "Rate", v_sens},
      // 25: an amplitude code beyond the group's column (element 21, bits 0..5).
      {"amplitude", 25, {{21, 0xC0, 33}}, 21, 0x3F, "Amplitude", sens},
      // 2: an upper-rate code beyond the list (element 25).
      {"upper rate", 2, {{25, 0, 10}}, 25, 0xFF, "Upper Rate", sens},
  };
  return k;
}

bool dual(int family) { return (family >= 5 && family <= 8) || family == 10; }
// The paced AV delay button of the main window in DDD: not on the VDD families 8 and 10.
bool paced_av_shown(int family) { return family >= 5 && family <= 7; }

bool step(AppOnSim& a, QPointer<ThresholdWindow> t) {
  const auto settled = [&] {
    return !a.st().command_running && (!t || t->push(ThrCtl::start_button)->isEnabled());
  };
  if (!QTest::qWaitFor(settled, kLoadedWaitMs) || !t) return false;
  t->push(ThrCtl::start_button)->click();
  return QTest::qWaitFor(settled, kLoadedWaitMs);
}

// A box asked since `from` whose text names `label` as not readable or not kept.
bool named_since(AppOnSim& a, std::size_t from, const QString& label) {
  for (std::size_t i = from; i < a.box.asked.size(); ++i)
    if (QString::fromStdString(a.box.asked[i].text).contains(label + QStringLiteral(": not readable")))
      return true;
  return false;
}

}  // namespace

Q_DECLARE_METATYPE(Action)

class UnreadKeptSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void keptOrRefusedByName_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<Action>("action");
    for (int i = 0; i < int(kinds().size()); ++i) {
      const Kind& k = kinds()[std::size_t(i)];
      const std::pair<Action, const char*> actions[] = {{Action::other_value, "another value programmed"},
                                                        {Action::mode, "mode change"},
                                                        {Action::av_delay, "AV delay change"},
                                                        {Action::threshold_test, "threshold test"}};
      for (const auto& [action, what] : actions) {
        if (action == Action::av_delay && !paced_av_shown(k.family)) continue;
        QTest::addRow("%d %s, %s", k.family, k.name, what) << i << action;
      }
    }
  }
  void keptOrRefusedByName() {
    QFETCH(int, kind);
    QFETCH(Action, action);
    const Kind& k = kinds()[std::size_t(kind)];
    AppOnSim a(k.family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    const int serial = sim_serial(a.sim());
    QVERIFY(put_implant(a.sim(), k.family, serial, k.bits));
    const std::size_t boxes = a.box.asked.size();
    QVERIFY(a.interrogate(k.family, serial));
    bool told = false;
    for (std::size_t i = boxes; i < a.box.asked.size(); ++i)
      told = told || QString::fromStdString(a.box.asked[i].text).contains(QStringLiteral("Not readable"));
    QVERIFY2(told, "the implant's value was read: the case tests nothing");
    const std::vector<int> read = sim_image(a.sim());
    const int bits = element(read, k.element) & k.mask;
    const bool rate = QString::fromLatin1(k.label) == QStringLiteral("Rate");
    const int interval = ddd_interval(read);
    const auto kept = [&](const QString& when) {
      const std::vector<int> now = sim_image(a.sim());
      if ((element(now, k.element) & k.mask) != bits)
        return when + QStringLiteral(": element %1 holds %2, read as %3")
                          .arg(k.element)
                          .arg(element(now, k.element) & k.mask)
                          .arg(bits);
      if (rate && ddd_interval(now) != interval && (element(now, 24) & 63) == 48)
        return when + QStringLiteral(": the basic interval is %1 ms, read as %2 ms").arg(ddd_interval(now)).arg(interval);
      return QString();
    };

    const std::size_t before_change = a.box.asked.size();
    switch (action) {
      case Action::other_value: {
        // Another sensitivity.
        const QString now = a.caption(k.other).trimmed();
        QVERIFY(choose_where(a, k.other, pickers::PickerKind::Fsn,
                             [&](const QString& c) { return leading_number(c) != leading_number(now); }));
        QVERIFY(QTest::qWaitFor([&] { return a.caption(k.other).trimmed() != now; }, kLoadedWaitMs));
        break;
      }
      case Action::mode:
        QVERIFY(pick_mode(a, a.caption(Ctl::mode_button).trimmed() == QStringLiteral("VVI") ? QStringLiteral("AAI")
                                                                                            : QStringLiteral("VVI")));
        break;
      case Action::av_delay: {
        // 141 ms, or 125 ms where the implant holds 141.
        const QString now = leading_number(a.caption(Ctl::paced_av_delay_button));
        const QString to = now == QStringLiteral("141") ? QStringLiteral("125") : QStringLiteral("141");
        QVERIFY(choose_where(a, Ctl::paced_av_delay_button, pickers::PickerKind::av_delay_picker,
                             [&](const QString& c) { return leading_number(c) == to; }));
        QVERIFY(QTest::qWaitFor([&] { return leading_number(a.caption(Ctl::paced_av_delay_button)) == to; },
                                kLoadedWaitMs));
        break;
      }
      case Action::threshold_test: {
        QVERIFY(a.toolbar(9));
        QPointer<ThresholdWindow> t = a.app().threshold_window();
        QVERIFY(t);
        t->option(ThrOption::Sensitivity)->click();
        QVERIFY(step(a, t));
        QString why = kept(QStringLiteral("Start"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        if (!dual(k.family)) {
          // The interface runs the test with the bytes of its first step, from element 19 on.
          const QStringList said =
              QString::fromStdString(sim_says(a.sim(), "threshold-params")).split(QLatin1Char(' '));
          QVERIFY2(said.size() > k.element - 19 + 1, qPrintable(said.join(QLatin1Char(' '))));
          QCOMPARE(said[k.element - 19 + 1].toInt(nullptr, 16) & k.mask, bits);
        }
        QVERIFY(step(a, t));
        why = kept(QStringLiteral("Next"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        t->push(ThrCtl::end_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !t && !a.st().command_running; }, kLoadedWaitMs));
        why = kept(QStringLiteral("End"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        return;
      }
    }
    const std::size_t programmings = std::size_t(count_of(a.sim().log_text(), "rx 04"));
    QVERIFY2(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs),
             qPrintable(box_texts(a).join(QStringLiteral(" | "))));
    a.program();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && a.box.asked.size() >= before_change; },
                            kLoadedWaitMs));
    QVERIFY(loop_turns());
    const bool sent = std::size_t(count_of(a.sim().log_text(), "rx 04")) > programmings;
    if (sent) {
      const QString why = kept(QStringLiteral("Program"));
      QVERIFY2(why.isEmpty(), qPrintable(why));
    } else {
      // Refused: the box says which value could not be kept.
      QVERIFY2(named_since(a, before_change, QString::fromLatin1(k.label)),
               qPrintable(box_texts(a).join(QStringLiteral(" | "))));
      QCOMPARE(sim_image(a.sim()), read);
    }
  }
};

QTEST_MAIN(UnreadKeptSim)
#include "qtest_unread_kept_sim.moc"
