// The hysteresis group's Search box on the single-chamber plus families, where the group shows
// the rate hysteresis: the box is the rate hysteresis' search, and the AV hysteresis' search the
// implant holds, out of sight, goes back as read whatever the box does. Oracle: the simulator's
// image of the implant after Program, by the layout tables: element 28 bit 7 the rate
// hysteresis' search, element 33 bit 6 the AV hysteresis' search, element 23 bits 3..0 the
// rate hysteresis.

#include <QCheckBox>

#include "app_on_sim.h"
#include "picker_steps.h"

using namespace e2e;

namespace {

constexpr int kRateSearch = 0x80;  // element 28
constexpr int kAvSearch = 0x40;    // element 33

QCheckBox* search_box(AppOnSim& a) {
  return qobject_cast<QCheckBox*>(a.w().panel()->widget(Ctl::hysteresis_search_box));
}
void click_box(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

}  // namespace

class HysteresisSearchSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void theHiddenSearchStaysAsRead_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("rate_search");  // as read
    QTest::addColumn<int>("clicks");
    QTest::newRow("16, both searches on, cleared and ticked again") << 16 << true << 2;
    QTest::newRow("19, both searches on, cleared and ticked again") << 19 << true << 2;
    QTest::newRow("16, both searches on, cleared") << 16 << true << 1;
    QTest::newRow("19, both searches on, cleared") << 19 << true << 1;
    QTest::newRow("16, only the AV search on, ticked") << 16 << false << 1;
    QTest::newRow("19, only the AV search on, ticked") << 19 << false << 1;
  }
  void theHiddenSearchStaysAsRead() {
    QFETCH(int, family);
    QFETCH(bool, rate_search);
    QFETCH(int, clicks);
    const int serial = 840 + family;  // 16 and 19 may share a folder: one log each
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    // VVI with a rate hysteresis of 4 bpm (index 1), so the box can be used.
    QVERIFY(put_implant(a.sim(), family, serial,
                        {{19, 0x03, 84}, {23, 0xF0, 1}, {28, 0x7F, rate_search ? kRateSearch : 0}, {33, 0xBF, kAvSearch}}));
    const std::vector<int> read = sim_image(a.sim());
    QVERIFY(a.interrogate(family, serial));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    // Read as it is: the box shows the rate hysteresis' search, nothing is pending.
    QCheckBox* box = search_box(a);
    QVERIFY(box && box->isVisible() && box->isEnabled());
    QCOMPARE(box->isChecked(), rate_search);
    QCOMPARE(a.st().params_changed, 0);
    for (int i = 0; i < clicks; ++i) {
      click_box(box);
      QTRY_COMPARE_WITH_TIMEOUT(box->isChecked(), rate_search == (i % 2 == 1), kLoadedWaitMs);
    }
    const bool ticked = box->isChecked();
    QCOMPARE(a.st().params_changed, ticked == rate_search ? 0 : 1);
    QVERIFY(program(a));
    const std::vector<int> held = sim_image(a.sim());
    QCOMPARE(element(held, 28) & kRateSearch, ticked ? kRateSearch : 0);
    QCOMPARE(element(held, 33), element(read, 33));
    for (int e = 19; e <= 43; ++e)
      if (e != 28) QCOMPARE(element(held, e), element(read, e));
    QCOMPARE(element(held, 28) & 0x7F, element(read, 28) & 0x7F);
  }
};

QTEST_MAIN(HysteresisSearchSim)
#include "qtest_hysteresis_search_sim.moc"
