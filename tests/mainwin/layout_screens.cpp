// The main window as a user sees it at the screen size this run was started with (the test runs
// once at 1280 x 1024 and once at 1024 x 768): for every family, interrogated from the simulated
// implant, and with each fold-out group shown, every control is inside its frame and the window,
// no two overlap, every caption fits its control and no text is below 8 points; the toolbar keeps
// every button in view.

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <cstdlib>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include "../wait_bound.h"
#include "../sim/sim_fixture.h"
#include "app/wiring/programmer_app.h"
#include "common/message_box.h"
#include "layout_check.h"
#include "mainwin/param_panel.h"
#include "pickers/ui/picker_windows.h"
#include <QTableWidget>
#include <QMouseEvent>
#include "models/model_family.h"

class LayoutScreens : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir data_;
  std::unique_ptr<RunningSim> sim_;
  std::unique_ptr<ProgrammerApp> app_;
  ScriptedMessageBox box_;

  MainWindow& w() { return app_->window(); }

  QStringList faults() {
    layout_check::Options o;
    // The fold-out groups lie over the frames they fold out onto; the size button sits on the
    // strip's corner.
    o.covering = {QStringLiteral("rate_response_frame"), QStringLiteral("atrial_tachy_frame"),
                  QStringLiteral("night_rate_frame"), QStringLiteral("ecg_size_button")};
    o.unchecked = {QStringLiteral("heart_rate_picture")};
    QWidget* central = w().centralWidget();
    QStringList out = layout_check::faults(central, central, o);
    // The toolbar: no button behind the overflow arrow.
    for (QToolBar* bar : w().findChildren<QToolBar*>()) {
      for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        QWidget* b = bar->widgetForAction(a);
        if (!b || !b->isVisible() || !bar->rect().contains(b->geometry()))
          out << QStringLiteral("toolbar button \"%1\" not in view").arg(a->text());
      }
    }
    return out;
  }

  // Interrogates the implant under the wand, a fresh one of `family` unless `swap` is false.
  void interrogate(int family, bool swap = true) {
    if (swap) {
      // The simulator logs each control line it took; the swap is in force once it is there.
      const std::string logged = "control: swap " + std::to_string(family) + "\n";
      auto taken = [&] {
        const std::string text = sim_->log_text();
        int n = 0;
        for (auto at = text.find(logged); at != std::string::npos; at = text.find(logged, at + 1)) ++n;
        return n;
      };
      const int before = taken();
      sim_->command("swap " + std::to_string(family));
      QVERIFY(QTest::qWaitFor([&] { return taken() > before; }, kLoadedWaitMs));
    }
    w().command_button(Ctl::interrogate_button)->setEnabled(true);
    QTest::mouseClick(w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app_->state().model_code, family, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(app_->state().serial_no != 65535, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w().isVisible(), kLoadedWaitMs);
  }

  void click_box(Ctl c) {
    QWidget* box = w().panel()->widget(c);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  }

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    sim_ = std::make_unique<RunningSim>(options_for(25), false);
    QVERIFY2(sim_->opened(), sim_->error().c_str());
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim_->device()));
    app_ = std::make_unique<ProgrammerApp>([] { return std::vector<PortEntry>{}; });
    set_message_box(&box_);
    app_->start();
    QTRY_VERIFY_WITH_TIMEOUT(app_->state().link_seen, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!app_->splash()->isVisible(), kLoadedWaitMs);
    qInfo() << "screen" << w().screen()->geometry() << w().screen()->availableGeometry() << w().geometry() << w().centralWidget()->geometry();
  }

  void cleanupTestCase() {
    app_.reset();
    set_message_box(nullptr);
    sim_.reset();
  }

  void startUpScreenIsLegible() {
    const QStringList f = faults();
    QVERIFY2(f.isEmpty(), qPrintable(f.join(u'\n')));
  }

  // The simulator's default rhythm is 70 beats a minute; the rate shows whatever height the
  // strip has on this screen.
  void heartRateOfTheDefaultRhythmShows() {
    const QLabel* rate = w().ecg_frames().heart_rate;
    QTRY_VERIFY_WITH_TIMEOUT(!rate->text().isEmpty(), kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(rate->text().toInt() - 70) <= 1, kLoadedWaitMs);
    const QRect in_window(rate->mapTo(w().centralWidget(), QPoint(0, 0)), rate->size());
    QVERIFY(w().centralWidget()->rect().contains(in_window));
  }

  // The battery label after an interrogation, one family of each group: the implant's reading
  // as the simulator's image gives it, in the colour of its state.
  void batteryLabelShowsTheReadingInItsColour_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("status_element");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("colour");
    const QColor green(0, 128, 0), blue(0, 0, 255), red(255, 0, 0);
    QTest::newRow("single chamber 2, ERI") << 2 << 26 << 34 << 0 << 0 << " 2.4 V ERI" << blue;
    QTest::newRow("single chamber 9, OK") << 9 << 31 << 40 << 0 << 0 << " 2.52 V OK" << green;
    QTest::newRow("single chamber 11, OK") << 11 << 29 << 39 << 0 << 0 << " 2.51 V OK" << green;
    QTest::newRow("rate responsive 25, EOL")
        << 25 << 30 << 131 << 31 << 2 << " 2.52 V EOL" << red;
    QTest::newRow("rate responsive 13, ERI") << 13 << 30 << 131 << 31 << 4 << " 2.52 V ERI" << blue;
    QTest::newRow("dual chamber 7, ERI") << 7 << 30 << 43 << 0 << 0 << "2.51 ERI" << blue;
    QTest::newRow("dual chamber 5, OK") << 5 << 30 << 128 << 0 << 0 << "OK" << green;
    QTest::newRow("dual rate responsive 12") << 12 << 34 << 140 << 0 << 0 << "2.73 V" << green;
    // 313.65 / 55 = 5.7 V is no cell's: no reading, no status colour.
    QTest::newRow("dual rate responsive 12, no reading") << 12 << 34 << 200 << 0 << 0 << "---" << QColor(0, 0, 0);
    QTest::newRow("plus 28, EOL") << 28 << 43 << 120 << 0 << 0 << "2.32 EOL" << red;
  }

  void batteryLabelShowsTheReadingInItsColour() {
    QFETCH(int, family);
    QFETCH(int, element);
    QFETCH(int, value);
    QFETCH(int, status_element);
    QFETCH(int, status);
    QFETCH(QString, caption);
    QFETCH(QColor, colour);
    sim_->command("swap " + std::to_string(family));
    sim_->command("element " + std::to_string(element) + " " + std::to_string(value));
    if (status_element)
      sim_->command("element " + std::to_string(status_element) + " " + std::to_string(status));
    interrogate(family, false);
    auto* label = qobject_cast<QLabel*>(w().panel()->widget(Ctl::battery_label));
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    QVERIFY(label->isVisible());
    // The report and the printed command log read the same label.
    QCOMPARE(w().view().panel[Ctl::battery_label].caption, caption);
  }

  // The lead-monitor and automatic-measurement dialog: its opener leaves the highlight on the
  // last parameter button, and a later click on the main window leaves the dialog open. The
  // status bar names the group under the mouse; a press on the bare panel takes the highlight
  // off.
  void optionsDialogHintsAndTheBarePanel() {
    interrogate(28);
    FlatButton* mode = w().panel()->button(Ctl::mode_button);
    QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(5, 5));
    pickers::PickerWindow* modes = app_->pickers().window(pickers::PickerKind::fmd);
    QVERIFY(modes && modes->isVisible());
    QVERIFY(w().view().panel[Ctl::mode_button].option_button);
    for (Ctl opener : {Ctl::lead_monitor_button, Ctl::auto_measure_button}) {
      QVERIFY(w().panel()->widget(opener)->isVisible());
      QTest::mouseClick(w().panel()->button(opener), Qt::LeftButton, {}, QPoint(5, 5));
      QWidget* options = app_->pickers().options_window();
      QTRY_VERIFY_WITH_TIMEOUT(options && options->isVisible(), kLoadedWaitMs);
      QVERIFY(w().view().panel[Ctl::mode_button].option_button);
      QVERIFY(!w().view().panel[opener].option_button);
      // Back on the main window: the picker goes, the dialog stays.
      QTest::mouseClick(w().log_grid()->viewport(), Qt::LeftButton);
      w().activate_main();
      QVERIFY(!modes->isVisible());
      QVERIFY(options->isVisible());
      options->close();
      QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(5, 5));
    }
    auto move_over = [](QWidget* target) {
      QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &move);
    };
    const struct {
      Ctl frame;
      const char* hint;
    } hints[] = {{Ctl::mode_frame, "Mode"},        {Ctl::rate_frame, "Rate"},         {Ctl::amplitude_frame, "Amplitude"},
                 {Ctl::pulse_width_frame, "Pulse Width"}, {Ctl::refractory_frame, "Refrectory"},  {Ctl::sensing_frame, "Sensing"},
                 {Ctl::parameter_panel, "Ready"}};
    for (const auto& h : hints) {
      move_over(h.frame == Ctl::parameter_panel ? static_cast<QWidget*>(w().panel()) : w().panel()->widget(h.frame));
      QCOMPARE(w().status_panel(1)->text(), QString::fromLatin1(h.hint));
    }
    // A group without a hint leaves the last one standing.
    move_over(w().panel()->widget(Ctl::battery_frame));
    QCOMPARE(w().status_panel(1)->text(), QStringLiteral("Ready"));
    QVERIFY(w().view().panel[Ctl::mode_button].option_button);
    QTest::mouseClick(w().panel(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!w().view().panel[Ctl::mode_button].option_button);
  }

  void everyFamilyIsLegible_data() {
    QTest::addColumn<int>("family");
    for (const ModelFamily& f : model_families())
      QTest::addRow("family %d", f.model_code) << f.model_code;
  }

  void everyFamilyIsLegible() {
    QFETCH(int, family);
    interrogate(family);
    QStringList f = faults();
    // Each fold-out group shown on its own, then all that the family offers at once.
    const Ctl toggles[] = {Ctl::rate_response_show_box, Ctl::antitachy_show_box, Ctl::night_show_box, Ctl::rate_drop_button, Ctl::rate_drop_box, Ctl::bivent_box};
    QList<Ctl> offered;
    for (Ctl t : toggles)
      if (w().panel()->widget(t)->isVisible() && w().panel()->widget(t)->isEnabled()) offered << t;
    for (Ctl t : offered) {
      click_box(t);
      for (const QString& line : faults()) f << PanelModel::key(t) + QStringLiteral(": ") + line;
      // The LV polarity button stands beside the LV amplitude button it belongs to.
      QWidget* lv_pol = w().panel()->widget(Ctl::lv_polarity_button);
      QWidget* lv_amp = w().panel()->widget(Ctl::lv_amplitude_button);
      if (lv_pol->isVisible() && lv_pol->y() != lv_amp->y())
        f << QStringLiteral("lv_polarity_button at y %1 beside lv_amplitude_button at y %2").arg(lv_pol->y()).arg(lv_amp->y());
      click_box(t);
    }
    for (Ctl t : offered) click_box(t);
    for (const QString& line : faults()) f << QStringLiteral("all shown: ") + line;
    for (Ctl t : offered) click_box(t);
    f.removeDuplicates();
    QVERIFY2(f.isEmpty(), qPrintable(f.join(u'\n')));
  }

  // No visible control of the panel lies over another, whichever frames hold them: a box over
  // the polarity column hides its captions and takes its clicks. Each mode the family screen
  // knows is shown in turn (the anti-tachy toggle, for one, shows only in some), the fold-out
  // groups folded in (they lie over the frames they fold out onto by design); the anti-tachy
  // group shown leaves the polarity column clear. Cancel then gives the values read back.
  QStringList controls_over_others(QWidget* panel) {
    struct Shown {
      QString name;
      QRect rect;  // in the panel's coordinates
    };
    QList<Shown> controls;
    for (QWidget* c : panel->findChildren<QWidget*>()) {
      if (!c->isVisibleTo(panel) || qobject_cast<QGroupBox*>(c) || c->objectName().isEmpty()) continue;
      // A control's own parts (a list's viewport) are the control.
      if (c->parentWidget() != panel && !qobject_cast<QGroupBox*>(c->parentWidget())) continue;
      controls << Shown{layout_check::name_of(c), QRect(c->mapTo(panel, QPoint(0, 0)), c->size())};
    }
    QStringList over;
    for (int i = 0; i < controls.size(); ++i)
      for (int j = i + 1; j < controls.size(); ++j)
        if (controls[i].rect.intersects(controls[j].rect))
          over << controls[i].name + QStringLiteral(" over ") + controls[j].name + u' ' +
                      layout_check::rect_text(controls[i].rect) + u' ' + layout_check::rect_text(controls[j].rect);
    return over;
  }
  // The controls of the polarity column a shown fold-out group lies over.
  QStringList polarity_column_under(QWidget* panel, const char* fold_out) {
    QStringList under;
    QWidget* frame = panel->findChild<QWidget*>(QString::fromLatin1(fold_out));
    QWidget* column = panel->findChild<QWidget*>(QStringLiteral("polarity_frame"));
    if (!frame || !column || !frame->isVisibleTo(panel)) return under;
    const QRect over(frame->mapTo(panel, QPoint(0, 0)), frame->size());
    for (QWidget* c : column->findChildren<QWidget*>()) {
      if (!c->isVisibleTo(panel) || c->parentWidget() != column) continue;
      const QRect r(c->mapTo(panel, QPoint(0, 0)), c->size());
      if (over.intersects(r))
        under << QString::fromLatin1(fold_out) + QStringLiteral(" over ") + layout_check::name_of(c) + u' ' +
                     layout_check::rect_text(over) + u' ' + layout_check::rect_text(r);
    }
    return under;
  }
  void noControlOfThePanelCoversAnother_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("has_modes");  // a family screen to show its modes
    for (const ModelFamily& f : model_families())
      QTest::addRow("family %d", f.model_code) << f.model_code << !f.screen.empty();
  }
  void noControlOfThePanelCoversAnother() {
    QFETCH(int, family);
    QFETCH(bool, has_modes);
    interrogate(family);
    QWidget* panel = w().panel();
    for (const char* f : {"rate_response_frame", "atrial_tachy_frame", "night_rate_frame"}) {
      QWidget* frame = panel->findChild<QWidget*>(QString::fromLatin1(f));
      QVERIFY2(frame && !frame->isVisible(), f);
    }
    QStringList over = controls_over_others(panel);
    if (!has_modes) {
      QVERIFY2(over.isEmpty(), qPrintable(over.join(u'\n')));
      return;
    }
    const int read_mode = app_->state().par.mode_idx;
    const ParamSet par_at_read = app_->state().par;
    for (int mode = 0; mode <= 25; ++mode) {
      app_->state().par.mode_idx = mode;
      w().update_screen();
      for (const QString& line : controls_over_others(panel))
        over << QStringLiteral("mode %1: ").arg(mode) + line;
      // The anti-tachy group, where its Show box offers it, folds out clear of the polarity
      // column (Auto Pol and the sensing polarity reach below the toggles).
      auto* at_box = qobject_cast<QCheckBox*>(w().panel()->widget(Ctl::antitachy_show_box));
      if (at_box && at_box->isVisible() && at_box->isEnabled() && !at_box->isChecked()) {
        click_box(Ctl::antitachy_show_box);
        for (const QString& line : polarity_column_under(panel, "atrial_tachy_frame"))
          over << QStringLiteral("mode %1, anti-tachy shown: ").arg(mode) + line;
        click_box(Ctl::antitachy_show_box);
      }
    }
    app_->state().par.mode_idx = read_mode;
    w().cancel(app_->state());
    // The values as read again, for the rows after this one.
    QCOMPARE(app_->state().par, par_at_read);
    over.removeDuplicates();
    QVERIFY2(over.isEmpty(), qPrintable(over.join(u'\n')));
  }

  // The anti-tachy group folds out beside the polarity column: on the plus families, whose
  // column holds the Lead Monitor button, every button of the column stays where a click reaches
  // it.
  void foldOutGroupsLeaveThePolarityColumnReachable_data() {
    QTest::addColumn<int>("family");
    for (int f : {28, 21, 19, 16}) QTest::addRow("family %d", f) << f;
  }
  void foldOutGroupsLeaveThePolarityColumnReachable() {
    QFETCH(int, family);
    interrogate(family);
    QList<Ctl> shown;
    for (Ctl t : {Ctl::rate_response_show_box, Ctl::antitachy_show_box, Ctl::night_show_box}) {
      QWidget* box = w().panel()->widget(t);
      if (box->isVisible() && box->isEnabled() && !qobject_cast<QCheckBox*>(box)->isChecked()) {
        click_box(t);
        shown << t;
      }
    }
    QStringList hidden;
    QWidget* central = w().centralWidget();
    for (Ctl c : {Ctl::atrial_polarity_button, Ctl::ventricular_polarity_button, Ctl::sensing_polarity_button,
                  Ctl::lead_monitor_button, Ctl::auto_polarity_box}) {
      QWidget* b = w().panel()->widget(c);
      if (!b->isVisible()) continue;
      QWidget* top = central->childAt(b->mapTo(central, b->rect().center()));
      if (top != b && !b->isAncestorOf(top))
        hidden << PanelModel::key(c) + QStringLiteral(" under ") + (top ? top->objectName() : QStringLiteral("nothing"));
    }
    // Folded in again, as the other checks of this run expect the panel.
    for (Ctl t : shown) click_box(t);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u'\n')));
  }
};

QTEST_MAIN(LayoutScreens)
#include "layout_screens.moc"
