// The live strip widget and the recording viewer offscreen: drawing, scrolling, calipers, and the
// printed recording checked with the PDF tools.
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include "common/message_box.h"
#include "ecg/ecg_records.h"
#include "ecg/ecg_stream.h"
#include "ecg/record_file.h"
#include "ecg/ui/ecg_viewer.h"
#include "ecg/ui/live_strip_widget.h"
#include "ecg/ui/recording_opener.h"
#include "logs/log_paths.h"
#include "ecg_fakes.h"
#include "pair_builder.h"

namespace {

using NoFx = CountingDrawEffects;

// The serial part of the name is fixed at 77 whatever implant the program state holds, and the
// folder goes with the object, so it must outlive the stream that writes there.
class DirFiles : public EcgFiles {
 public:
  QString path_for(const QString& ext) override { return dir.filePath("77" + ext); }
  QTemporaryDir dir;
};

// A recording of n records: a sine-like trace, an atrial paced event in every tenth record and
// a biventricular paced event (LV first, A-LV index 3) at column 5 in record 5.
QString write_marker_log(const QTemporaryDir& dir, int n) {
  // The base name matters: the viewer's caption is expected to end in "K77", taken from this file
  // name.
  const QString path = dir.filePath("K77.mex");
  for (int r = 1; r <= n; ++r) {
    MarkerLogRecord rec;
    // The samples run from 128 to 227, so they fit a byte; adding r shifts the trace by one from
    // record to record.
    for (int i = 0; i < 33; ++i)
      rec.samples[std::size_t(i)] = std::uint8_t(128 + (i * 7 + r) % 100);
    if (r % 10 == 0) {
      rec.a_code = 3;
      rec.a_pos = 2;
      rec.a_text = "800";
    }
    if (r == 5) {
      rec.v_code = 196;
      // One byte holds both numbers: the high nibble 3 is the A-LV index, the low nibble 5 the
      // column.
      rec.v_pos = 0x35;
      rec.v_text = "640";
    }
    record_file::write_record(path, r, kMarkerRecordLen, rec.bytes());
  }
  return path;
}

// Blocks for up to 10 seconds and returns standard output only; a caller that needs the program's
// verdict passes `code`.
QString run(const QString& program, const QStringList& args, int* code = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(10000);
  if (code) *code = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The match is exact, so a pixel blended with its neighbour by smoothing does not count as the
// colour.
bool has_colour(const QImage& img, const QColor& c) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == c) return true;
  return false;
}

// Delivers the event at once, at the fixed height 20, so its effect can be checked on the next
// line. A move names no button, as in Qt's own move events.
void mouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF pos(x, 20);
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button,
                type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Plays the file dialog: it returns the path set beforehand, an empty one standing for a cancelled
// dialog, and keeps each filter so that a test can tell which kind of recording was asked for.
class PickedFile : public FileChooser {
 public:
  QString open_file(const FileDialogRequest& r) override {
    filters.push_back(r.filter);
    return path;
  }
  QString path;
  QStringList filters;
};

}  // namespace

// QTest runs each private slot as a test of its own. QVERIFY and QCOMPARE leave the slot at the
// first mismatch, so later lines can rely on the checks above them, such as a pointer found not
// null.
class EcgUiTest : public QObject {
  Q_OBJECT

 private slots:
  void liveStripWidgetDrawsTheStream() {
    ProgramState st;
    st.model_code = 5;
    st.marker_on = true;
    LiveStrip strip;
    LiveStripWidget w(strip);
    w.resize(818, 161);
    w.setup(st);
    QCOMPARE(strip.height(), 161);
    DirFiles files;
    NoFx fx;
    EcgStream stream(st, strip, files, fx);
    for (int i = 0; i < 12; ++i) {
      // The stamps go up by 20 to 220, which still fits a byte. Only the twelfth pair carries
      // marker bytes of its own; the others have just the two trailing bytes that make_pair adds.
      const PairFrames p =
          make_pair(std::uint8_t(i * 20), i == 11 ? std::vector<std::uint8_t>{0x51, 5, 0x13}
                                                  : std::vector<std::uint8_t>{});
      stream.draw_ecg(p.packet, p.marker);
      w.refresh(st);
    }
    QCOMPARE(strip.cursor_x(), 22);
    const QImage shot = w.grab().toImage();
    QCOMPARE(shot.height(), 161);
    QVERIFY(has_colour(strip.drawing(), QColor(255, 0, 255)));
    // During a threshold test the set-up leaves the strip as it is.
    st.thr.running = true;
    w.setup(st);
    // Twelve pairs at 11 columns each make 132; a set-up that cleared the strip would lose this
    // position.
    QCOMPARE(strip.draw_col(), 132);
  }

  void viewerScrollsAndDraws() {
    QTemporaryDir dir;
    const QString path = write_marker_log(dir, 250);
    EcgViewer v(path, false);
    QCOMPARE(v.windowTitle(), QString("Marker-ECG Window: Sr.No.-K77"));
    QCOMPARE(v.window_state().span, 74);
    QCOMPARE(v.window_state().count, 250LL);
    // isHidden() asks about the bar itself, so the answer does not depend on whether the viewer's
    // window is on screen.
    QVERIFY(!v.scroll_bar()->isHidden());
    // The last scroll position is the count less the span, 250 - 74 = 176. The first record is the
    // position plus one and the last lies one span further: position 0 shows records 1 to 75,
    // position 10 starts at record 11.
    QCOMPARE(v.scroll_bar()->maximum(), 176);
    v.redraw();
    QCOMPARE(v.first_record(), 1LL);
    QCOMPARE(v.last_record(), 75LL);
    QVERIFY(has_colour(v.screen_image(), QColor(255, 0, 0)));
    QVERIFY(has_colour(v.screen_image(), QColor(240, 0, 240)));
    v.scroll_bar()->setValue(10);
    QCOMPARE(v.first_record(), 11LL);
  }

  void emptyOrShortFileShowsNoRecords() {
    QTemporaryDir dir;
    const QString path = dir.filePath("1.mex");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 30 bytes are less than one marker record of 45, so the viewer must count no record at all
    // instead of reading a partial one.
    f.write(QByteArray(30, '\x01'));
    f.close();
    EcgViewer v(path, false);
    QCOMPARE(v.window_state().count, 0LL);
    QVERIFY(v.scroll_bar()->isHidden());
    v.redraw();
    QCOMPARE(v.last_record(), 0LL);
  }

  void calipersMeasureAndHideWhenDraggedOut() {
    QTemporaryDir dir;
    EcgViewer v(write_marker_log(dir, 20), false);
    ViewerStrip* s = v.strip();
    mouse(s, QEvent::MouseButtonPress, 100);
    mouse(s, QEvent::MouseButtonRelease, 100);
    QVERIFY(s->calipers_visible());
    // A press on the empty strip sets the first caliper at 100 and the second 30 pixels to its
    // right.
    QCOMPARE(s->caliper_x(1), 130);
    // The button is up, so this move must leave both calipers where they are. The distance stays
    // 130 - 100 = 30 pixels, at 9 ms a pixel 270 ms, and 60000 / 270 gives 222 bpm.
    mouse(s, QEvent::MouseMove, 50);
    QCOMPARE(v.ms_text(), QString(" 270 ms"));
    QCOMPARE(v.bpm_text(), QString(" 222 bpm"));
    mouse(s, QEvent::MouseButtonPress, 130);  // pick up the second caliper
    mouse(s, QEvent::MouseMove, 200);
    // The second caliper now stands at 200: 100 pixels make 900 ms, and 60000 / 900 = 66.7 is cut
    // to 66, not rounded.
    QCOMPARE(v.ms_text(), QString(" 900 ms"));
    QCOMPARE(v.bpm_text(), QString(" 66 bpm"));
    mouse(s, QEvent::MouseButtonRelease, 200);
    mouse(s, QEvent::MouseButtonPress, 100);
    // Dragging the first caliper past the left edge takes the pair off the strip.
    mouse(s, QEvent::MouseMove, -3);
    QVERIFY(!s->calipers_visible());
  }

  void printsThreeStripsAPage() {
    QTemporaryDir dir;
    const QString log = write_marker_log(dir, 250);  // 4 strips of 73 records: 2 pages
    EcgViewer v(log, false);
    const QString pdf = dir.filePath("print.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(v.print_to(printer, "ALL"));
    int code = -1;
    // qpdf gives its verdict as the exit code; `code` starts at -1 so that a value never filled in
    // cannot pass for 0.
    run("qpdf", {"--check", pdf}, &code);
    QCOMPARE(code, 0);
    QVERIFY(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\b")));
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    // The caption is printed once a page, not once a strip, hence two for four strips.
    QVERIFY2(text.count("Marker-ECG Window: Sr.No.-K77") == 2, qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression("Page\\s+1\\s+of\\s+2")), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression("Page\\s+2\\s+of\\s+2")), qPrintable(text));
    // The strips are pictures of the drawing: four of them, three on the first page.
    const QStringList images =
        run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    // The two heading lines of pdfimages are dropped above, leaving one line an image that starts
    // with its page number. The count is checked first because the lines below index the third and
    // fourth image.
    QCOMPARE(images.size(), 4);
    QVERIFY(images[2].trimmed().startsWith("1 "));
    QVERIFY(images[3].trimmed().startsWith("2 "));
  }

  void openerReplacesTheViewerAndTracksItsKind() {
    QTemporaryDir data;
    // Set before the folders are created, so that they and the log root used below lie in the
    // temporary folder and not in the user's own data.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QVERIFY(create_family_folders().isEmpty());
    ScriptedMessageBox box;
    set_message_box(&box);
    ProgramState st;
    CommandLogEffects log_fx;
    ImplantLogs logs(log_fx);
    LogLoaderHooks hooks;
    LogView view;
    PickedFile chooser;
    QPointer<EcgViewer> current;
    QWidget owner;

    // A cancelled dialog must open nothing and leave the choice of log as it was.
    chooser.path = "";
    QVERIFY(!open_recording_viewer(st, chooser, logs, view, hooks, false, current, &owner));
    QVERIFY(!st.is_log_chosen);

    QTemporaryDir dir;
    const QString mex = write_marker_log(dir, 30);
    const QString thx = log_root() + "/Marvik/K77.thx";
    // The marker copy and the threshold recording share folder and base name, so only the
    // extension and the kind asked for tell them apart.
    QFile::copy(mex, log_root() + "/Marvik/K77.mex");
    ThresholdLogRecord t;
    t.a_text = "STAR";
    QVERIFY(record_file::write_record(thx, 1, kThresholdRecordLen, t.bytes()));

    chooser.path = thx;
    EcgViewer* first = open_recording_viewer(st, chooser, logs, view, hooks, true, current, &owner);
    QVERIFY(first);
    QVERIFY(st.is_thx_view);
    // No command log beside the recording: the implant in hand keeps its own files.
    QVERIFY(!st.is_log_chosen);
    QCOMPARE(chooser.filters.back(), QString("*.thx|*.thx"));
    QCOMPARE(first->window_state().count, 1LL);
    first->redraw();
    QVERIFY(has_colour(first->screen_image(), QColor(255, 0, 255)));  // the magenta START

    chooser.path = log_root() + "/Marvik/K77.mex";
    // A QPointer turns null when its object is destroyed, which shows that the opener deleted the
    // first viewer; `first` must not be used after the next call.
    QPointer<EcgViewer> old = first;
    EcgViewer* second = open_recording_viewer(st, chooser, logs, view, hooks, false, current, &owner);
    QVERIFY(second);
    QVERIFY(!old);
    QVERIFY(!st.is_thx_view);
    QCOMPARE(chooser.filters.back(), QString("*.mex|*.mex"));
    QCOMPARE(second->windowTitle(), QString("Marker-ECG Window: Sr.No.-K77"));
    QCOMPARE(second->window_state().count, 30LL);
    delete second;
    QVERIFY(!st.is_thx_view);
    // The box is a local of this test, so the program's pointer to it has to be cleared before the
    // test ends.
    set_message_box(nullptr);
  }

  // The opener checks the file before anything changes: random bytes open no viewer and leave
  // the implant in hand as it was; a recording with a half-written last record is shown whole
  // up to it, one with damaged records is shown around them, an empty one shows its grid; each
  // says what is wrong, naming the file.
  void openerSaysWhatIsWrongWithAFile() {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QVERIFY(create_family_folders().isEmpty());
    ScriptedMessageBox box;
    set_message_box(&box);
    ProgramState st;
    // A known implant in hand, with a serial other than the 8600 in the noise file's name, so that
    // a wrongly adopted file would show in the serial.
    st.model_code = 12;
    st.serial_no = 8500;
    CommandLogEffects log_fx;
    ImplantLogs logs(log_fx);
    LogLoaderHooks hooks;
    LogView view;
    PickedFile chooser;
    QPointer<EcgViewer> current;
    QWidget owner;

    QTemporaryDir dir;
    const QString noise = dir.filePath("8600.mex");
    {
      QFile f(noise);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // The length is exactly 30 records, so the size gives nothing away and the file has to be
      // refused for its content. The bytes follow from a formula and are the same in each run.
      QByteArray b(45 * 30, '\0');
      for (int i = 0; i < b.size(); ++i) b[i] = char((i * 7919 + 13) % 251);
      f.write(b);
    }
    chooser.path = noise;
    QVERIFY(!open_recording_viewer(st, chooser, logs, view, hooks, false, current, &owner));
    QCOMPARE(int(box.asked.size()), 1);
    QVERIFY(QString::fromStdString(box.asked[0].text).contains("is no marker recording"));
    QVERIFY(QString::fromStdString(box.asked[0].text).contains(noise));
    QVERIFY(!st.is_log_chosen);
    QCOMPARE(st.serial_no, 8500);

    const QString cut = write_marker_log(dir, 30);
    {
      QFile f(cut);
      QVERIFY(f.open(QIODevice::Append));
      // 20 bytes are less than a record, so the count must stay at 30 and the rest be reported.
      f.write(QByteArray(20, '\x7f'));
    }
    box.asked.clear();
    chooser.path = cut;
    EcgViewer* v = open_recording_viewer(st, chooser, logs, view, hooks, false, current, &owner);
    QVERIFY(v);
    QCOMPARE(v->window_state().count, 30LL);
    QCOMPARE(int(box.asked.size()), 1);
    QVERIFY(QString::fromStdString(box.asked[0].text).contains("ends in 20 bytes"));
    delete v;

    // Records 1 and 12 damaged (interval texts that are no numbers): the viewer opens all the
    // same, every record keeps its place, the sound ones are drawn (the red trace) and the damaged
    // ones left blank, and the message names them.
    QTemporaryDir other;
    const QString holes = write_marker_log(other, 30);
    {
      QFile f(holes);
      // ReadWrite changes the bytes in place; WriteOnly alone would empty the file first.
      QVERIFY(f.open(QIODevice::ReadWrite));
      for (const qint64 record : {1, 12}) {
        // Records count from 1 and the interval text starts 37 bytes in: record 12 begins at 11 *
        // 45 = 495, so its text is overwritten from byte 532.
        QVERIFY(f.seek((record - 1) * 45 + 37));
        f.write("ab!?");
      }
    }
    box.asked.clear();
    chooser.path = holes;
    EcgViewer* h = open_recording_viewer(st, chooser, logs, view, hooks, false, current, &owner);
    QVERIFY(h);
    QCOMPARE(h->window_state().count, 30LL);
    QCOMPARE(int(box.asked.size()), 1);
    const QString said = QString::fromStdString(box.asked[0].text);
    QVERIFY2(said.contains("damaged at record 1 (bytes 0 to 44), record 12 (bytes 495 to 539): they "
                           "are left blank; the 28 sound records are shown."),
             qPrintable(said));
    QVERIFY(said.contains(holes));
    h->redraw();
    QCOMPARE(h->first_record(), 1LL);
    QCOMPARE(h->last_record(), 30LL);
    const QImage& img = h->screen_image();
    // Looks for the trace's red in one record's 11 columns; for record 12 these are x = 122 to
    // 131. The sum holds only while the view starts at record 1, which is checked above.
    const auto traced = [&img](int record) {
      // The columns of the record but its first, where the record before ends its line.
      for (int x = (record - 1) * 11 + 1; x < record * 11; ++x)
        for (int y = 0; y < img.height(); ++y)
          if (img.pixelColor(x, y) == QColor(255, 0, 0)) return true;
      return false;
    };
    QVERIFY(!traced(1));
    QVERIFY(!traced(12));
    // The direct neighbours of the damaged records and the last record: a blank must neither
    // spread nor shift what follows.
    for (int record : {2, 11, 13, 30}) QVERIFY2(traced(record), qPrintable(QString::number(record)));
    delete h;

    // An empty recording: the viewer shows its grid and no record, and says the file is empty.
    const QString empty = other.filePath("8700.mex");
    {
      // Opening for writing is enough to create the file with no bytes; the block closes it before
      // the opener reads it.
      QFile f(empty);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    box.asked.clear();
    chooser.path = empty;
    EcgViewer* e = open_recording_viewer(st, chooser, logs, view, hooks, false, current, &owner);
    QVERIFY(e);
    QCOMPARE(e->window_state().count, 0LL);
    QVERIFY(!e->scroll_bar()->isVisible());
    QCOMPARE(int(box.asked.size()), 1);
    QVERIFY(QString::fromStdString(box.asked[0].text).contains("is empty"));
    delete e;
    set_message_box(nullptr);
  }

  void printRangeMessagesPrintNothing() {
    ScriptedMessageBox box;
    set_message_box(&box);
    QTemporaryDir dir;
    EcgViewer v(write_marker_log(dir, 100), false);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("none.pdf"));
    // The first range is refused for its start at 0, the second because it runs past the end of
    // the recording. Each call asks one box, in this order.
    QVERIFY(!v.print_to(printer, "0-5"));
    QVERIFY(!v.print_to(printer, "5-20"));
    QCOMPARE(box.asked.size(), std::size_t(2));
    QCOMPARE(box.asked[0].text, std::string("Please Enter time > 0"));
    QCOMPARE(box.asked[1].text, std::string("Please check Entered Time, Time is out of range"));
    QCOMPARE(box.asked[1].icon, std::string("crit"));
    // The refusal has to come before painting begins, since the printer would create its output
    // file then.
    QVERIFY(!QFile::exists(dir.filePath("none.pdf")));
    set_message_box(nullptr);
  }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(EcgUiTest)
#include "qtest_ecg_ui.moc"
