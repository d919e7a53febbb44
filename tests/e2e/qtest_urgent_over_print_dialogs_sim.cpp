// What the print dialog opens, over the real program against the simulated interface: the
// question about the file it is to print to that already exists, and its "..." file chooser. The
// toolbar's Urgent clicked, the interface's urgent key with another implant under the wand, or
// the wand's Interrogate key arrives while it stands. The urgent call ends the chooser and the
// print dialog as Cancel and stacks above the question; no read runs inside them; the page
// printed names the implant its window was opened for; a second click on Urgent (over its own
// call's Retry) ends only that box, and the question still stands for the clinician. Nothing
// opens inside an urgent call: Print pressed while it waits for its reply opens its dialog once
// the call has ended (where Urgent still ends it as Cancel), and a dialog asked from inside the
// call does not open and is told. And a statistics read of several pages with slow replies ends
// between two pages for Urgent.
// Oracles: the simulator's received frames in their order (with a mark sent as the print dialog
// hides), the whole texts of the program's boxes, the printed file as pdftotext and pdfinfo read
// it.

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStyleHints>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "app_on_sim.h"
#include "common/ui/file_name_dialog.h"
#include "common/ui/print_target.h"
#include "common/ui/text_box.h"
#include "ecg/ecg_records.h"
#include "ecg/record_file.h"
#include "ecg/ui/ecg_viewer.h"
#include "reports/ui/report_window.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;

constexpr int kSerial = 1234;
constexpr int kOtherSerial = 2400;
// Sent to the simulator as the print dialog hides: frames logged before it went out before.
const std::string kHiddenMark = "delay 254 0";

enum class Window { older_stats, plus_stats, report, viewer };
enum class Asks { overwrite_question, file_chooser };
// urgent_twice: the toolbar's Urgent with its reply lost, clicked again over the call's own box
// (its Retry), which the second click ends as Cancel to send again.
enum class Event { urgent_click, interface_urgent_other_implant, interrogate_key, urgent_twice };

int family_of(Window w) { return w == Window::older_stats ? 24 : 28; }

QString pdf_tool(const QString& tool, const QString& path) {
  QProcess p;
  p.start(tool, tool == u"pdftotext" ? QStringList{QStringLiteral("-layout"), path, QStringLiteral("-")}
                                      : QStringList{path});
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The print dialog on top, nullptr when none is.
QPrintDialog* print_dialog() {
  auto* d = qobject_cast<QPrintDialog*>(blocking::top());
  return d && d->isVisible() ? d : nullptr;
}
QFileDialog* chooser() {
  auto* d = qobject_cast<QFileDialog*>(blocking::top());
  return d && d->isVisible() ? d : nullptr;
}

// A click posted to the event loop: what it opens runs its loop outside the test's tick.
void click_later(QWidget* w) {
  if (w) QTimer::singleShot(0, w, [w = QPointer<QWidget>(w)] {
      if (w) e2e::click(w);
    });
}

// A second click on `w`, posted to the event loop, as a person clicks again a while after the
// first: the click's time says so (a click soon after another is the second of a double click,
// no press of its own).
void click_again_later(QWidget* w) {
  QTimer::singleShot(0, w, [w = QPointer<QWidget>(w)] {
    if (!w) return;
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()),
                      QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
  });
}

QWidget* report_command(ReportWindow* r, const QString& text) {
  auto* bar = r->findChild<QToolBar*>(QStringLiteral("print_toolbar"));
  if (!bar) return nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == text) return bar->widgetForAction(a);
  return nullptr;
}

FlatButton* flat_button(QWidget* w, const QString& caption) {
  for (FlatButton* b : w->findChildren<FlatButton*>())
    if (b->caption() == caption) return b;
  return nullptr;
}

// The statistics window (of type W) open: its Read asked once; true once the read has ended and
// `shown` says the window shows it.
template <class W, class Shown>
bool read_shown(AppOnSim& a, QPointer<QWidget>& opened, Shown shown) {
  auto* w = qobject_cast<W*>(a.app().stats_window());
  if (!w || !w->isVisible()) return false;
  if (!opened) {
    opened = w;
    QTimer::singleShot(0, w, [w] { w->read(); });
    return false;
  }
  return !w->busy() && !a.st().command_running && shown(w);
}

// Steps run one after another from a timer's ticks, each until it says it is done; a step never
// waits inside a tick (what it starts runs from the event loop).
class Steps {
 public:
  void add(const QString& name, std::function<bool()> step) { steps_.push_back({name, std::move(step)}); }
  bool run(int bound_ms) {
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [this] {
      if (in_tick_ || at_ >= steps_.size()) return;
      in_tick_ = true;
      if (steps_[at_].second()) ++at_;
      in_tick_ = false;
    });
    tick.start();
    return QTest::qWaitFor([this] { return at_ >= steps_.size(); }, bound_ms);
  }
  QString where() const { return at_ < steps_.size() ? steps_[at_].first : QStringLiteral("done"); }

 private:
  std::vector<std::pair<QString, std::function<bool()>>> steps_;
  std::size_t at_ = 0;
  bool in_tick_ = false;
};

// Sends the mark as the print dialog hides.
class HideMark : public QObject {
 public:
  explicit HideMark(RunningSim& sim) : sim_(sim) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Hide && qobject_cast<QPrintDialog*>(o)) {
      sim_.command(kHiddenMark);
      ++hidden;
    }
    return false;
  }
  int hidden = 0;

 private:
  RunningSim& sim_;
};

// The frames received from `from` up to the mark's line (the whole log when it never came),
// and those after it.
std::pair<e2e::Received, e2e::Received> split_at_mark(const std::string& log, std::size_t from) {
  const std::string tail = log.substr(std::min(from, log.size()));
  const std::size_t mark = tail.find("control: " + kHiddenMark);
  if (mark == std::string::npos) return {e2e::received(tail), {}};
  return {e2e::received(tail.substr(0, mark)), e2e::received(tail.substr(mark))};
}

int frames_with_code(const e2e::Received& got, int code) {
  int n = 0;
  for (const std::vector<int>& f : got.frames) n += !f.empty() && f[0] == code;
  return n;
}

int urgent_sets(const e2e::Received& got) {
  int n = 0;
  for (std::size_t i = 0; i < got.frames.size(); ++i)
    n += (!got.frames[i].empty() && got.frames[i][0] == 0x0B) || got.controls[i] == "urgent-key";
  return n;
}

}  // namespace

Q_DECLARE_METATYPE(Window)
Q_DECLARE_METATYPE(Asks)
Q_DECLARE_METATYPE(Event)

class UrgentOverPrintDialogs : public QObject {
  Q_OBJECT

 private slots:
  void whatThePrintDialogOpensFollowsTheRule_data() {
    QTest::addColumn<Window>("window");
    QTest::addColumn<Asks>("asks");
    QTest::addColumn<Event>("event");
    const std::pair<Window, const char*> windows[] = {{Window::older_stats, "older statistics"},
                                                      {Window::plus_stats, "plus statistics"},
                                                      {Window::report, "report"},
                                                      {Window::viewer, "recording viewer"}};
    const std::pair<Asks, const char*> asks[] = {{Asks::overwrite_question, "overwrite question"},
                                                 {Asks::file_chooser, "file chooser"}};
    const std::pair<Event, const char*> events[] = {
        {Event::urgent_click, "Urgent click"},
        {Event::interface_urgent_other_implant, "interface urgent, another implant"},
        {Event::interrogate_key, "Interrogate key"}};
    for (const auto& [w, wn] : windows)
      for (const auto& [k, kn] : asks)
        for (const auto& [e, en] : events) QTest::addRow("%s, %s, %s", wn, kn, en) << w << k << e;
    // A second click over the question: the question stays for the clinician's answer.
    for (Window w : {Window::older_stats, Window::plus_stats})
      QTest::addRow("%s, overwrite question, Urgent twice over its own Retry",
                    w == Window::older_stats ? "older statistics" : "plus statistics")
          << w << Asks::overwrite_question << Event::urgent_twice;
  }

  void whatThePrintDialogOpensFollowsTheRule() {
    QFETCH(Window, window);
    QFETCH(Asks, asks);
    QFETCH(Event, event);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const int family = family_of(window);
    AppOnSim a(family, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(family));
    QToolButton* urgent_button = e2e::toolbar_button(a.w(), 12);
    QVERIFY(urgent_button);
    MessageBoxWindow& boxes = a.app().message_box_window();
    // The file the question is about, and the one the chooser picks.
    const QString existing = data.path() + "/kept.pdf";
    const QByteArray kept("kept, not a page");
    {
      QFile f(existing);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(kept);
    }
    const QString fresh = data.path() + "/picked.pdf";
    const QString target = asks == Asks::overwrite_question ? existing : fresh;
    const QString question = existing + " already exists.\nDo you want to overwrite it?";
    if (window == Window::viewer) {
      const QString mex = a.st().listed_log_path.chopped(4) + ".mex";
      for (int r = 1; r <= 40; ++r) {
        MarkerLogRecord rec;
        for (int i = 0; i < 33; ++i) rec.samples[std::size_t(i)] = std::uint8_t(128 + (i * 3 + r) % 50);
        QVERIFY(record_file::write_record(mex, r, kMarkerRecordLen, rec.bytes()));
      }
      e2e::pick_in_next_file_dialog(mex);
    }
    HideMark mark(a.sim());
    qApp->installEventFilter(&mark);
    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    const bool urgent = event != Event::interrogate_key;
    const int urgent_count = event == Event::urgent_twice ? 2 : urgent ? 1 : 0;
    const bool clicked = event == Event::urgent_click || event == Event::urgent_twice;
    const QString retry_box = QStringLiteral(
        "Urgent Programming Error\nNo whole answer came back: the pacemaker may hold the urgent "
        "programming values.\nInterrogate to read what it holds.");
    // The urgent call ends the chooser and the print dialog: nothing is printed then.
    const bool printed = asks == Asks::overwrite_question || !urgent;
    // The wand's key starts no command under a question: only the clinician answers it.
    const bool read_after = event == Event::interface_urgent_other_implant ||
                            (event == Event::interrogate_key && asks == Asks::file_chooser);

    QPointer<QWidget> opened;
    std::size_t log_at_open = 0;
    std::size_t frames_at_event = 0;
    QString wrong;
    bool question_stood = false;
    QPointer<QFileDialog> accepted_chooser;
    e2e::Settling settling(a);
    Steps steps;
    steps.add("window opened", [&] {
      switch (window) {
        case Window::older_stats:
        case Window::plus_stats:
          if (!a.toolbar(6)) wrong += "no Statistics; ";
          break;
        case Window::report:
          QTimer::singleShot(0, &a.w(), [&a] { a.toolbar(17); });
          break;
        case Window::viewer:
          QTimer::singleShot(0, &a.w(), [&a] { a.menu(QStringLiteral("eclog")); });
          break;
      }
      return true;
    });
    steps.add("a read shown", [&] {
      switch (window) {
        case Window::older_stats:
          return read_shown<FstatWindow>(a, opened, [](FstatWindow* w) {
            return w->model().holds_read(w->model().shown_row());
          });
        case Window::plus_stats:
          return read_shown<FstatNWindow>(a, opened, [](FstatNWindow* w) { return w->model().holds_read(0); });
        case Window::report:
          opened = a.app().report_window();
          return opened && opened->isVisible();
        case Window::viewer:
          opened = a.w().findChild<EcgViewer*>();
          return opened && opened->isVisible();
      }
      return false;
    });
    steps.add("Print pressed", [&] {
      log_at_open = a.sim().log_text().size();
      switch (window) {
        case Window::older_stats:
        case Window::plus_stats: {
          FlatButton* print = flat_button(opened, QStringLiteral("Print"));
          if (!print) {
            wrong += "no Print; ";
            return true;
          }
          click_later(print);
          break;
        }
        case Window::report:
          click_later(report_command(static_cast<ReportWindow*>(opened.data()), QStringLiteral("Print")));
          break;
        case Window::viewer:
          e2e::accept_next_input_box();
          QTimer::singleShot(0, opened, [v = static_cast<EcgViewer*>(opened.data())] { v->print_clicked(); });
          break;
      }
      return true;
    });
    steps.add("the print dialog asks", [&] {
      QPrintDialog* d = print_dialog();
      if (!d) return false;
      if (asks == Asks::file_chooser) {
        click_later(d->findChild<QToolButton*>(QStringLiteral("fileBrowser")));
        return true;
      }
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"));
      auto* buttons = d->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
      if (!name || !buttons) {
        wrong += "the print dialog has no file name or buttons; ";
        return true;
      }
      name->setText(existing);
      click_later(buttons->button(QDialogButtonBox::Ok));
      return true;
    });
    steps.add("the event while it stands", [&] {
      const bool standing = asks == Asks::file_chooser
                                ? chooser() != nullptr
                                : boxes.visible() && boxes.current()->text_label()->text() == question;
      if (!standing) return false;
      frames_at_event = e2e::received(a.sim().log_text().substr(log_at_open)).frames.size();
      switch (event) {
        case Event::urgent_click:
          e2e::click(urgent_button);
          break;
        case Event::urgent_twice:
          // The identification before the set and the set's own reply lost: the call asks Retry,
          // and once that box has gone it reads the implant to learn who took the set. Its box
          // runs a loop: the click from the event loop, not inside this step.
          a.sim().command("drop-reply-after 0");
          a.sim().command("drop-reply-to 11");
          click_later(urgent_button);
          break;
        case Event::interface_urgent_other_implant:
          a.sim().command("swap " + std::to_string(family) + " " + std::to_string(kOtherSerial));
          a.sim().command("urgent-key");
          break;
        case Event::interrogate_key:
          a.sim().command("key interrogate");
          break;
      }
      settling.start();
      return true;
    });
    steps.add("the second click over the call's own box", [&] {
      if (event != Event::urgent_twice) return true;
      if (!boxes.visible() || boxes.current()->text_label()->text() != retry_box) return false;
      click_again_later(urgent_button);
      return true;
    });
    steps.add("taken", [&] {
      // The interface's set came while the dialogs stood: the read after it waited, so it asks
      // whether the implant it read took the set. No.
      if (boxes.visible() && e2e::is_taker_question(boxes.current()->text_label()->text())) {
        boxes.current()->press_second();
        return false;
      }
      // Another box of the second call's read is answered.
      if (event == Event::urgent_twice && boxes.visible() && boxes.current()->text_label()->text() != question &&
          boxes.current()->text_label()->text() != retry_box) {
        boxes.current()->press_first();
        return false;
      }
      if (!settling.done()) return false;
      if (urgent && (urgent_sets(e2e::received(a.sim().log_text().substr(log_at_open))) < urgent_count ||
                     a.st().command_running))
        return false;
      if (asks == Asks::overwrite_question) {
        // A question: no urgent call and no wand key takes it away.
        question_stood = boxes.visible() && boxes.current()->text_label()->text() == question;
      } else if (urgent && (chooser() || print_dialog())) {
        return false;  // ended as Cancel, one at a time
      }
      return true;
    });
    steps.add("answered", [&] {
      // A box the urgent call showed above the question is answered first.
      if (boxes.visible() && boxes.current()->text_label()->text() != question) {
        boxes.current()->press_first();
        return false;
      }
      if (asks == Asks::overwrite_question) {
        if (boxes.visible()) boxes.current()->press_first();  // Yes
        return true;
      }
      if (QFileDialog* c = chooser()) {
        accepted_chooser = c;
        if (auto* name = c->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(fresh);
        c->selectFile(fresh);
        QTimer::singleShot(0, c, [c = QPointer<QFileDialog>(c)] {
          if (c) static_cast<QDialog*>(c.data())->accept();
        });
        return false;
      }
      // Hidden, the chooser no longer blocks, but its loop may not have returned yet: the print
      // dialog takes the name once the chooser is gone.
      if (accepted_chooser) return false;
      if (QPrintDialog* d = print_dialog()) {
        if (d->findChild<QLineEdit*>(QStringLiteral("filename"))->text() != fresh) {
          wrong += "the chooser's file is not the print dialog's; ";
          d->reject();
          return true;
        }
        click_later(d->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)->button(QDialogButtonBox::Ok));
      }
      return true;
    });
    steps.add("settled", [&] {
      if (boxes.visible()) {
        // What is left is a notice ("Printing was cancelled."), answered.
        boxes.current()->press_first();
        return false;
      }
      if (print_dialog() || chooser() || a.st().command_running) return false;
      // The read the event asked for has come after the dialogs.
      if (read_after && frames_with_code(split_at_mark(a.sim().log_text(), log_at_open).second, 0x01) == 0)
        return false;
      if (event == Event::interface_urgent_other_implant && a.st().serial_no != kOtherSerial) return false;
      return true;
    });
    // The report runs a loop of its own, under which the steps run: it is closed as the
    // clinician would close it, so that the test goes on.
    steps.add("the report closed", [&] {
      ReportWindow* r = a.app().report_window();
      if (!r || !r->isVisible()) return true;
      if (boxes.visible()) {
        boxes.current()->press_first();
        return false;
      }
      if (a.st().command_running || blocking::top() != r) return false;
      QTimer::singleShot(0, r, [r = QPointer<ReportWindow>(r)] {
        if (r) r->close_by_program(ReportCloseCause::other_implant);
      });
      return false;
    });
    const bool done = steps.run(kLoadedWaitMs);
    QWidget* top = blocking::top();
    QVERIFY2(done, qPrintable(QStringLiteral("stuck at %1 (on top: %2, running: %3); %4; boxes: %5")
                                  .arg(steps.where(), top ? QString::fromLatin1(top->metaObject()->className()) : QStringLiteral("nothing"))
                                  .arg(a.st().command_running)
                                  .arg(wrong, texts.texts.join(" | "))));
    QVERIFY(a.settled());
    qApp->removeEventFilter(&texts);
    qApp->removeEventFilter(&mark);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    const std::string log = a.sim().log_text();
    const auto [inside, after] = split_at_mark(log, log_at_open);
    QCOMPARE(mark.hidden, 1);
    // Exactly one urgent set for the urgent rows; none for the key.
    QCOMPARE(urgent_sets(e2e::received(log.substr(log_at_open))), urgent_count);
    // Nothing read while the dialogs stood: no statistics read went out before the print dialog
    // hid; for the key and the interface's urgent key, no frame at all.
    QCOMPARE(frames_with_code(inside, 0x07), 0);
    if (clicked) {
      // The clinician's urgent call (its own frames) stacks above the question; the chooser and
      // the print dialog it ends first.
      const e2e::Received& with_urgent = asks == Asks::overwrite_question ? inside : after;
      QCOMPARE(frames_with_code(with_urgent, 0x0B), urgent_count);
      if (asks == Asks::file_chooser) QCOMPARE(frames_with_code(inside, 0x01), 0);
    } else {
      for (std::size_t i = frames_at_event; i < inside.frames.size(); ++i)
        QVERIFY2(inside.frames[i].empty(), "a frame went out while the dialog stood");
      // The read followed once they had returned; none for a key under a question.
      QCOMPARE(frames_with_code(after, 0x01) >= 1, read_after);
    }
    // The question stood for the clinician's answer, and got it: a second click on Urgent ended
    // only its own call's box.
    if (event == Event::urgent_twice) QCOMPARE(texts.texts.count(retry_box), 1);
    if (asks == Asks::overwrite_question) {
      QVERIFY(question_stood);
      QCOMPARE(texts.texts.count(question), 1);
    } else {
      QVERIFY(!texts.texts.contains(question));
    }
    // The page: printed to the file the clinician chose, naming the implant the window was
    // opened for; or nothing printed at all.
    if (printed) {
      QVERIFY(QFile::exists(target));
      QVERIFY(e2e::file_bytes(target) != kept);
      const QString info = pdf_tool(QStringLiteral("pdfinfo"), target);
      QVERIFY2(info.contains(QStringLiteral("Pages:")), qPrintable(info));
      if (window != Window::report) {
        // The report prints its picture; the others print text.
        const QString page = pdf_tool(QStringLiteral("pdftotext"), target);
        QVERIFY2(page.contains(QString::number(kSerial)) && !page.contains(QString::number(kOtherSerial)),
                 qPrintable(page));
      }
    } else {
      QCOMPARE(e2e::file_bytes(existing), kept);
      QVERIFY(!QFile::exists(fresh));
    }
    QCOMPARE(a.st().serial_no, event == Event::interface_urgent_other_implant ? kOtherSerial : kSerial);
    qunsetenv("XDG_DATA_HOME");
  }

  // Print on the statistics window pressed while the toolbar's Urgent waits for its reply: the
  // print dialog does not open inside the urgent call (it would hold the call until closed); it
  // opens once the call, its read included, has ended. Then it is printed from, or a click on
  // Urgent ends it as Cancel and sends again: no click on Urgent is lost.
  void printAskedDuringAnUrgentCallWaitsForItsEnd_data() {
    QTest::addColumn<Window>("window");
    QTest::addColumn<bool>("urgent_over_it");
    for (Window w : {Window::older_stats, Window::plus_stats})
      for (bool over : {false, true})
        QTest::addRow("%s, %s", w == Window::older_stats ? "older statistics" : "plus statistics",
                      over ? "then Urgent over the print dialog" : "then printed")
            << w << over;
  }
  void printAskedDuringAnUrgentCallWaitsForItsEnd() {
    QFETCH(Window, window);
    QFETCH(bool, urgent_over_it);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const int family = family_of(window);
    AppOnSim a(family, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(family));
    QToolButton* urgent_button = e2e::toolbar_button(a.w(), 12);
    QVERIFY(urgent_button);
    MessageBoxWindow& boxes = a.app().message_box_window();
    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    const QString fresh = data.path() + "/printed.pdf";
    // What stood when the print dialog showed: an exchange, and how many reads had followed the
    // urgent set.
    struct Shown {
      int times = 0;
      bool command_running = false;
      int reads_after_set = 0;
    } shown;
    std::size_t log_at_click = 0;
    const auto reads_after_set = [&] {
      const e2e::Received got = e2e::received(a.sim().log_text().substr(log_at_click));
      const std::size_t at = e2e::last_urgent_at(got, 0);
      int n = 0;
      for (std::size_t i = at; at > 0 && i < got.frames.size(); ++i) n += !got.frames[i].empty() && got.frames[i][0] == 0x01;
      return n;
    };
    class ShowWatch : public QObject {
     public:
      std::function<void()> on_show;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<QPrintDialog*>(o) && on_show) on_show();
        return false;
      }
    } show_watch;
    show_watch.on_show = [&] {
      ++shown.times;
      shown.command_running = a.st().command_running;
      shown.reads_after_set = reads_after_set();
    };
    qApp->installEventFilter(&show_watch);

    QPointer<QWidget> opened;
    QString wrong;
    Steps steps;
    steps.add("window opened", [&] {
      if (!a.toolbar(6)) wrong += "no Statistics; ";
      return true;
    });
    steps.add("a read shown", [&] {
      if (window == Window::older_stats)
        return read_shown<FstatWindow>(a, opened, [](FstatWindow* w) { return w->model().holds_read(w->model().shown_row()); });
      return read_shown<FstatNWindow>(a, opened, [](FstatNWindow* w) { return w->model().holds_read(0); });
    });
    steps.add("Urgent, its reply slow", [&] {
      a.sim().command("delay 11 1500");
      log_at_click = a.sim().log_text().size();
      // The call runs its wait from the event loop, not inside this step: the next step runs in it.
      click_later(urgent_button);
      return true;
    });
    steps.add("Print while the reply is awaited", [&] {
      if (e2e::count_of(a.sim().log_text().substr(log_at_click), "rx 0B ") == 0) return false;
      FlatButton* print = flat_button(opened, QStringLiteral("Print"));
      if (!print) {
        wrong += "no Print; ";
        return true;
      }
      click_later(print);
      return true;
    });
    steps.add("the print dialog, once the call has ended", [&] {
      QPrintDialog* d = print_dialog();
      if (!d) return false;
      if (a.st().command_running) {
        // Opened inside the call, which it holds: cancelled, so that the test ends.
        wrong += "the print dialog opened inside the urgent call; ";
        d->reject();
        return true;
      }
      if (urgent_over_it) {
        click_again_later(urgent_button);
        return true;
      }
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"));
      auto* buttons = d->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
      if (!name || !buttons) {
        wrong += "the print dialog has no file name or buttons; ";
        return true;
      }
      name->setText(fresh);
      click_later(buttons->button(QDialogButtonBox::Ok));
      return true;
    });
    steps.add("settled", [&] {
      if (boxes.visible()) {
        boxes.current()->press_first();
        return false;
      }
      if (print_dialog() || a.st().command_running || a.st().urgent_waits) return false;
      const int sets = frames_with_code(e2e::received(a.sim().log_text().substr(log_at_click)), 0x0B);
      return !wrong.isEmpty() || sets == (urgent_over_it ? 2 : 1);
    });
    const bool done = steps.run(kLoadedWaitMs);
    qApp->removeEventFilter(&show_watch);
    qApp->removeEventFilter(&texts);
    QVERIFY2(done, qPrintable(QStringLiteral("stuck at %1; %2; boxes: %3").arg(steps.where(), wrong, texts.texts.join(" | "))));
    QVERIFY(a.settled());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The print dialog opened once, after the urgent call and its read had ended.
    QCOMPARE(shown.times, 1);
    QVERIFY(!shown.command_running);
    QVERIFY(shown.reads_after_set >= 1);
    // Nothing was refused: the print waited.
    for (const QString& t : texts.texts) QVERIFY2(!t.contains(QStringLiteral("did not open")), qPrintable(t));
    const e2e::Received got = e2e::received(a.sim().log_text().substr(log_at_click));
    QCOMPARE(frames_with_code(got, 0x0B), urgent_over_it ? 2 : 1);
    if (urgent_over_it) {
      // The click over the print dialog ended it as Cancel and sent again: nothing printed.
      QVERIFY(!QFile::exists(fresh));
    } else {
      QVERIFY(QFile::exists(fresh));
      const QString page = pdf_tool(QStringLiteral("pdftotext"), fresh);
      QVERIFY2(page.contains(QString::number(kSerial)), qPrintable(page));
    }
    qunsetenv("XDG_DATA_HOME");
  }

  // Where nothing waits for the call to end (a dialog asked by code that runs inside it), the
  // dialog does not open: it ends at once as its Cancel would, the urgent call goes on unheld, and
  // once it has ended a notice says the dialog did not open.
  void aDialogAskedInsideAnUrgentCallDoesNotOpen_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("notice");
    const QString tail = QStringLiteral(" did not open: Urgent Programming was under way. Ask for it again.");
    QTest::addRow("print dialog") << QStringLiteral("print") << QStringLiteral("The print dialog") + tail;
    QTest::addRow("file dialog") << QStringLiteral("file") << QStringLiteral("The file dialog") + tail;
    QTest::addRow("text box") << QStringLiteral("text") << QStringLiteral("The box \"ECG Recording\"") + tail;
  }
  void aDialogAskedInsideAnUrgentCallDoesNotOpen() {
    QFETCH(QString, dialog);
    QFETCH(QString, notice);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(28));
    QToolButton* urgent_button = e2e::toolbar_button(a.w(), 12);
    QVERIFY(urgent_button);
    MessageBoxWindow& boxes = a.app().message_box_window();
    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    // Every dialog shown, and whether an exchange held the gate then.
    class ShowWatch : public QObject {
     public:
      AppOnSim* app = nullptr;
      int shown = 0, shown_in_exchange = 0;
      bool eventFilter(QObject* o, QEvent* e) override {
        auto* d = qobject_cast<QDialog*>(o);
        if (e->type() == QEvent::Show && (qobject_cast<QPrintDialog*>(o) || qobject_cast<QFileDialog*>(o) ||
                                          qobject_cast<QInputDialog*>(o))) {
          ++shown;
          shown_in_exchange += app->st().command_running;
          // Cancelled at once, so that the step that asked it returns.
          QTimer::singleShot(0, d, [d = QPointer<QDialog>(d)] {
            if (d) d->reject();
          });
        }
        return false;
      }
    } watch;
    watch.app = &a;
    qApp->installEventFilter(&watch);
    std::optional<bool> cancelled;
    std::size_t log_at_click = 0;
    QString wrong_notice;
    Steps steps;
    steps.add("Urgent, its reply slow", [&] {
      a.sim().command("delay 11 1500");
      log_at_click = a.sim().log_text().size();
      click_later(urgent_button);
      return true;
    });
    steps.add("the dialog asked while the reply is awaited", [&] {
      if (e2e::count_of(a.sim().log_text().substr(log_at_click), "rx 0B ") == 0 || !a.st().command_running) return false;
      if (dialog == u"print") {
        QPrinter printer;
        cancelled = !choose_printer(printer, &a.w());
      } else if (dialog == u"file") {
        cancelled = save_file_name(&a.w(), QString(), data.path() + "/x.pdf", QString()).isEmpty();
      } else {
        cancelled = !ask_in_text_box(&a.w(), QStringLiteral("ECG Recording"), QStringLiteral("Serial"), QString()).has_value();
      }
      return true;
    });
    steps.add("the notice, once the call has ended", [&] {
      if (!boxes.visible()) return false;
      if (a.st().command_running) {
        wrong_notice = QStringLiteral("a box inside the call: ") + boxes.current()->text_label()->text();
        boxes.current()->press_first();
        return true;
      }
      boxes.current()->press_first();
      return true;
    });
    const bool done = steps.run(kLoadedWaitMs);
    qApp->removeEventFilter(&watch);
    qApp->removeEventFilter(&texts);
    QVERIFY2(done, qPrintable(steps.where() + QStringLiteral("; boxes: ") + texts.texts.join(" | ")));
    QVERIFY(a.settled());
    QVERIFY2(wrong_notice.isEmpty(), qPrintable(wrong_notice));
    QCOMPARE(cancelled, std::optional<bool>(true));
    QCOMPARE(watch.shown, 0);
    QCOMPARE(texts.texts, QStringList{notice});
    // The urgent call went on: its set, and the read after it.
    const e2e::Received got = e2e::received(a.sim().log_text().substr(log_at_click));
    QCOMPARE(frames_with_code(got, 0x0B), 1);
    QVERIFY(frames_with_code(got, 0x01) >= 1);
    qunsetenv("XDG_DATA_HOME");
  }

  // A plus family's AT episodes, four pages read one by one with slow replies: the toolbar's
  // Urgent clicked while the first page's reply is awaited goes out after at most one more page,
  // not after all of them, and the read writes no entry.
  void urgentEndsAReadOfSeveralPagesBetweenTwoPages() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(28));
    QToolButton* urgent_button = e2e::toolbar_button(a.w(), 12);
    QVERIFY(urgent_button);
    QVERIFY(a.toolbar(6));
    QVERIFY(QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs));
    auto* w = qobject_cast<FstatNWindow*>(a.app().stats_window());
    QVERIFY(w);
    w->tabs()->setCurrentIndex(6);
    QVERIFY(e2e::control(a.sim(), "delay 7 1200"));
    const std::size_t log_at_read = a.sim().log_text().size();
    const auto page_requests = [&] {
      return frames_with_code(e2e::received(a.sim().log_text().substr(log_at_read)), 0x07);
    };
    std::size_t frames_at_click = 0;
    Steps steps;
    steps.add("read", [&] {
      QTimer::singleShot(0, w, [w] { w->read(); });
      return true;
    });
    steps.add("urgent while the first page is awaited", [&] {
      if (page_requests() < 1) return false;
      frames_at_click = e2e::received(a.sim().log_text().substr(log_at_read)).frames.size();
      e2e::click(urgent_button);
      return true;
    });
    steps.add("urgent sent", [&] {
      if (MessageBoxWindow& b = a.app().message_box_window(); b.visible()) b.current()->press_first();
      return e2e::last_urgent_at(e2e::received(a.sim().log_text().substr(log_at_read)), 0) > 0 &&
             !a.st().command_running && !w->busy();
    });
    QVERIFY2(steps.run(kLoadedWaitMs), qPrintable(steps.where()));
    QVERIFY(a.settled());
    const e2e::Received got = e2e::received(a.sim().log_text().substr(log_at_read));
    const std::size_t urgent_at = e2e::last_urgent_at(got, 0);
    int pages_after_click = 0;
    for (std::size_t i = frames_at_click; i < urgent_at; ++i)
      pages_after_click += !got.frames[i].empty() && got.frames[i][0] == 0x07;
    QVERIFY2(pages_after_click <= 1, qPrintable(QStringLiteral("%1 pages after the click").arg(pages_after_click)));
    // And none after the urgent set: the read has ended.
    int pages_after_urgent = 0;
    for (std::size_t i = urgent_at; i < got.frames.size(); ++i)
      pages_after_urgent += !got.frames[i].empty() && got.frames[i][0] == 0x07;
    QCOMPARE(pages_after_urgent, 0);
    QVERIFY(e2e::entries_by_implant(QStringLiteral("Statistics Read OK")).empty());
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(UrgentOverPrintDialogs)
#include "qtest_urgent_over_print_dialogs_sim.moc"
