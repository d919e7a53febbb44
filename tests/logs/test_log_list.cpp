#include "logs/family_log.h"
#include "logs/log_list_events.h"
#include "logs/log_print.h"
#include "models/decode_dispatch.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"
#include "writer_support.h"

namespace {

class RecordingListHooks : public LogListHooks {
 public:
  void close_recording_viewer() override { ++viewer_closed; }
  void show_statistics(bool plus) override { stats << plus; }
  void report(const QString& t) override { reports << t; }

  int viewer_closed = 0;
  QList<bool> stats;
  QStringList reports;
};

// The view's side: how often the window was asked to show it, and what it was told.
class RecordingViewHooks : public LogLoaderHooks {
 public:
  void leave_implant() override { ++left; }
  void show_view(LogView& v) override {
    ++updates;
    EXPECT_TRUE(v.open);
  }
  void report(const QString& t) override { reports << t; }

  int left = 0;
  int updates = 0;
  QStringList reports;
};

class LogListEvents : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    set_message_box(&box);
  }
  void TearDown() override { set_message_box(nullptr); }
  LogRowOpen open_row(int row) {
    list.set_current_row(row);
    return list1_dblclick(st, file, list, view, hooks, view_hooks);
  }
  // Nothing of the implant in hand changed since `before`: values, pending edits, twins,
  // identification and serial number.
  void expect_implant_untouched(const ProgramState& before) {
    EXPECT_EQ(st.par, before.par);
    EXPECT_EQ(st.pm, before.pm);
    EXPECT_EQ(st.param_buf, before.param_buf);
    EXPECT_EQ(st.params_changed, before.params_changed);
    EXPECT_EQ(st.model_code, before.model_code);
    EXPECT_EQ(st.model_id_var, before.model_id_var);
    EXPECT_EQ(st.sn_hi, before.sn_hi);
    EXPECT_EQ(st.sn_lo, before.sn_lo);
    EXPECT_EQ(st.serial_no, before.serial_no);
  }
  ScriptedMessageBox box;
  RecordingListHooks hooks;
  RecordingViewHooks view_hooks;
  LogView view;
};

TEST_F(LogListEvents, ClickMarksTheRowAndLeavingUnmarksIt) {
  implant(5, 6, 10);
  log("One", 0);
  log("Two", 0);
  list1_leave_cell(list);  // leaving the newest row takes its mark away
  EXPECT_FALSE(list.is_bold(1));
  list.set_current_row(0);
  list1_click(list, hooks);
  EXPECT_TRUE(list.is_bold(0));
  list1_leave_cell(list);
  EXPECT_FALSE(list.is_bold(0));
}

TEST_F(LogListEvents, OlderFamilyEntriesByKind) {
  implant(12, 12, 700);
  POR_MarvikDR(st);
  const std::array<int, 151> nominal = st.param_buf;
  st.param_buf[7] = 12;
  st.param_buf[8] = 700 / 256;
  st.param_buf[9] = 700 % 256;
  st.param_buf[19] = nominal[19] ^ 4;  // another mode in the first entry
  log("Interrogation OK", 1);
  st.param_buf[19] = nominal[19];
  log("Statistics Read OK", 9);
  log("Marker On OK", 61);
  log("Activity", 0);
  st.listed_serial = 700;
  // The implant in hand as read, with the clinician's edit pending (another rate).
  decode_params(st);
  save_para(st);
  st.par.rate_idx += 2;
  st.params_changed = 1;
  st.model_id_var = 12;
  const ProgramState before = st;

  // Row 0 is record 2, the oldest entry: a view of the log shows its values, as they stand (none
  // pending); the implant in hand and its pending edit stay as they were.
  EXPECT_EQ(open_row(0), LogRowOpen::snapshot);
  ASSERT_TRUE(view.open);
  EXPECT_EQ(view.record, 2);
  EXPECT_TRUE(view.of_implant_in_hand);
  EXPECT_EQ(view.values.param_buf[19], nominal[19] ^ 4);
  ProgramState expected;
  expected.model_code = 12;
  expected.param_buf = view.values.param_buf;
  decode_params(expected);
  EXPECT_EQ(view.values.par.mode_idx, expected.par.mode_idx);
  EXPECT_NE(view.values.par.mode_idx, st.par.mode_idx);
  EXPECT_EQ(log_view_caption(view, " 700"),
            "Viewed command log of 700 (the pacemaker in hand) - values of entry 1: "
            "Interrogation OK: 03/03/21-2:5:9 PM");
  EXPECT_EQ(list.current_row(), 0);
  EXPECT_EQ(list.rows(), 4);
  expect_implant_untouched(before);
  EXPECT_EQ(view_hooks.updates, 1);
  EXPECT_EQ(view_hooks.left, 1);  // as for any view, the implant's stream and windows go first
  EXPECT_TRUE(view_hooks.reports.isEmpty());
  EXPECT_EQ(hooks.viewer_closed, 1);

  EXPECT_EQ(open_row(1), LogRowOpen::statistics);
  EXPECT_EQ(hooks.stats, QList<bool>{false});
  EXPECT_EQ(open_row(2), LogRowOpen::no_data);  // kind 61 on an older family
  EXPECT_EQ(open_row(3), LogRowOpen::no_data);
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[0].text, "No data to show");
  EXPECT_EQ(box.asked[0].icon, "info");
  EXPECT_EQ(hooks.viewer_closed, 4);
  EXPECT_EQ(view_hooks.updates, 1);
  expect_implant_untouched(before);
}

TEST_F(LogListEvents, PlusFamilyEntriesByKind) {
  implant(28, 28, 1234);
  for (int kind : {9, 60, 61, 66, 67, 2}) log("Entry", kind);
  const LogRowOpen expected[] = {LogRowOpen::no_data,    LogRowOpen::no_data,
                                 LogRowOpen::statistics, LogRowOpen::statistics,
                                 LogRowOpen::no_data,    LogRowOpen::snapshot};
  const ProgramState before = st;
  for (int r = 0; r < 6; ++r) EXPECT_EQ(open_row(r), expected[r]) << r;
  EXPECT_EQ(hooks.stats, (QList<bool>{true, true}));
  EXPECT_EQ(view.record, 7);
  EXPECT_EQ(log_view_caption(view, serial_letter(28) + " 1234"),
            "Viewed command log of K 1234 (the pacemaker in hand) - values of entry 6: Entry: "
            "03/03/21-14:5:9");
  expect_implant_untouched(before);
}

TEST_F(LogListEvents, ASnapshotThatCannotBeReadIsAProblemOfTheFile) {
  implant(12, 12, 701);
  POR_MarvikDR(st);
  st.param_buf[21] = 0xFF;  // amplitude codes no list holds
  st.param_buf[22] = 0xFF;
  st.param_buf[34] = 0x80;  // a status byte with the magnet bit: history, not the implant now
  log("Interrogation OK", 1);
  st.batt_flags = 0;
  EXPECT_EQ(open_row(0), LogRowOpen::snapshot);
  expect_file_problem(box, view_hooks.reports, view.values, "701.iex", "A Amplitude");
  EXPECT_EQ(st.batt_flags, 0);
  EXPECT_EQ(view_hooks.updates, 1);
}

TEST_F(LogListEvents, AnUnreadableLogIsReportedAndChangesNothing) {
  implant(5, 6, 10);
  log("Interrogation OK", 1);
  log("Program OK", 2);
  // The file lost its last entry behind the list's back.
  const QString path = root() + "/Marvik/10.iex";
  put_bytes(path, file_bytes(path).left(2 * 149 + 20));
  const ParamSet before = st.par;
  EXPECT_EQ(open_row(1), LogRowOpen::unreadable);
  ASSERT_EQ(hooks.reports.size(), 1);
  EXPECT_EQ(st.par, before);
  EXPECT_EQ(view_hooks.updates, 0);
  EXPECT_FALSE(view.open);
  list.clear();
  EXPECT_EQ(list1_dblclick(st, file, list, view, hooks, view_hooks), LogRowOpen::no_row);
}

// An entry listed sound and damaged on disk since (a crash's zero bytes, an erased medium's
// 0xFF, a text of control characters), double-clicked, is said to be damaged, whatever kind its
// last byte now names: never "No data to show", never values.
TEST_F(LogListEvents, ARowDamagedSinceItWasListedSaysSo) {
  const struct {
    const char* name;
    QByteArray bytes;
    const char* fault;
  } cases[] = {{"zero bytes", QByteArray(149, '\0'), "it holds only zero bytes"},
               {"0xFF", QByteArray(149, '\xff'), "it holds only bytes 0xFF (erased)"},
               {"control characters", QByteArray(60, char(0xAD ^ 0x01)) + QByteArray(88, ' ') + '\1',
                "its text holds control characters"}};
  int serial = 702;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case its own implant and log.
    implant(12, 12, ++serial);
    log("Interrogation OK", 1);
    log("Program OK", 2);
    const QString path = root() + QStringLiteral("/Marvik/%1.iex").arg(serial);
    QByteArray bytes = file_bytes(path);
    ASSERT_EQ(bytes.size(), 3 * 149);
    bytes.replace(149, 149, c.bytes);
    put_bytes(path, bytes);
    hooks.reports.clear();
    box.asked.clear();
    const ProgramState before = st;
    EXPECT_EQ(open_row(0), LogRowOpen::unreadable);
    EXPECT_EQ(hooks.reports, QStringList{"Entry 1 of the command log " + path + " is damaged: " +
                                         c.fault + ". It has nothing to show."});
    EXPECT_TRUE(box.asked.empty());
    EXPECT_FALSE(view.open);
    expect_implant_untouched(before);
    EXPECT_EQ(file_bytes(path), bytes);
  }
}

TEST(LogPrint, LinesOfTheLogList) {
  const QStringList empty = log_print_lines("Marvik DR", "  700", "Battery OK", {});
  EXPECT_EQ(empty, (QStringList{"", "    MODEL - Marvik DR  Sr No. -   700", "    Battery OK", ""}));

  const QString short_entry = "Interrogation OK:\r03/03/21-2:5:9 PM";  // 35 characters
  const QString long_entry = QString(50, 'x') + ":\r01/01/21-1:1:1 AM";
  const QStringList lines =
      log_print_lines("M", "7", "B", {short_entry + "   ", long_entry, "  no return  "});
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[4], "    Interrogation OK:" + QString(10, ' ') + "03/03/21-2:5:9 PM");
  EXPECT_EQ(lines[4].size(), 4 + 44);
  EXPECT_EQ(lines[5], "    " + QString(50, 'x') + ":   01/01/21-1:1:1 AM");
  EXPECT_EQ(lines[6], "    no return");
}

TEST(LogPrint, ReportFilesByTheirNames) {
  // Each chosen document opens exactly once, whatever extensions its name carries.
  const struct {
    const char* chosen;
    QStringList opened;
  } cases[] = {
      {"/r/a.JPG", {"/r/a.JPG"}},
      {"/r/a.pdf", {"/r/a.pdf"}},
      {"/r/x.jpg.pdf", {"/r/x.jpg.pdf"}},  // a JPEG name saved as PDF
      {"/r/x.PDF.jpg", {"/r/x.PDF.jpg"}},
      {"/r/a.txt", {}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(report_files_to_open(QString::fromLatin1(c.chosen)), c.opened) << c.chosen;
}

class FailingPrinter : public LinePrinter {
 public:
  bool print_lines(const QStringList& l) override {
    got = l;
    return false;
  }
  QStringList got;
};

TEST(LogPrint, APrinterFailureIsReported) {
  ScriptedMessageBox box;
  set_message_box(&box);
  FailingPrinter printer;
  EXPECT_FALSE(prtlog_click(printer, "M", "7", "B", {"a"}));
  EXPECT_EQ(printer.got.size(), 5);
  EXPECT_EQ(box.asked.size(), 1u);
  set_message_box(nullptr);
}

using FamilyLog = WriterTest;

TEST_F(FamilyLog, AnEmptyLogGetsTheHeaderOfTheImplantInHand) {
  // A log that is not there is not made: no file for an implant that is not there.
  implant(13, 13, 65535);
  QString missing_error;
  ASSERT_TRUE(open_family_log(st, file, list, &missing_error)) << missing_error.toStdString();
  EXPECT_FALSE(QFile::exists(root() + "/NimbrelR/65535AM.iex"));
  // The identification byte, not the family code: family 9's nominal set names byte 46, and a
  // header byte 9 would be family 11's.
  const struct {
    int model_code, model_id;
    const char* path;
    QByteArray header;
  } cases[] = {{13, 13, "/NimbrelR/65535AM.iex", QByteArray("\x0d\xff\xff", 3)},
               {9, 46, "/Qorvane/65535.iex", QByteArray("\x2e\xff\xff", 3)}};
  for (const auto& c : cases) {
    implant(c.model_code, c.model_id, 65535);
    put_bytes(root() + c.path, QByteArray());
    QString error;
    ASSERT_TRUE(open_family_log(st, file, list, &error)) << error.toStdString();
    EXPECT_EQ(file_bytes(root() + c.path), c.header) << c.model_code;
    EXPECT_EQ(list.rows(), 0);
  }
}

TEST_F(FamilyLog, ALogWithEntriesIsListed) {
  implant(13, 13, 65535);
  const QString path = root() + "/NimbrelR/65535AM.iex";
  log("Interrogation OK", 1);
  log("Blank later", 0);
  QByteArray f = file_bytes(path);
  f.replace(2 * 149, 60, QByteArray(60, ' '));  // an entry whose text is blank
  put_bytes(path, f);
  forget_listed_log(st, list);
  EXPECT_EQ(st.listed_serial, 0);
  QString error;
  ASSERT_TRUE(open_family_log(st, file, list, &error));
  ASSERT_EQ(list.rows(), 1);
  EXPECT_EQ(list.row(0), "Interrogation OK:\r03/03/21-2:5:9 PM");
  // The next entry lists the whole log again, so the list matches the records it numbers by.
  log("Marker On OK", 0);
  EXPECT_EQ(list.rows(), 3);
  EXPECT_EQ(file_bytes(path).size(), 4 * 149);
  EXPECT_EQ(list.record_of(2), 4);
}

// A row opens the entry it shows: with a blank entry left out at start, a double click on a
// row never opens its neighbour.
TEST_F(LogListEvents, ARowOpensItsOwnEntryWhenBlankEntriesAreLeftOut) {
  implant(13, 13, 65535);
  const QString path = root() + "/NimbrelR/65535AM.iex";
  log("Blank", 1);
  st.param_buf[21] ^= 8;
  const std::uint8_t snapshot = std::uint8_t(st.param_buf[21]);
  log("Interrogation OK", 1);
  log("Telemetry Error", 0);
  QByteArray f = file_bytes(path);
  f.replace(149, 60, QByteArray(60, ' '));  // the oldest entry's text is blank
  put_bytes(path, f);
  forget_listed_log(st, list);
  QString error;
  ASSERT_TRUE(open_family_log(st, file, list, &error)) << error.toStdString();
  ASSERT_EQ(list.rows(), 2);

  st.param_buf[21] = 0;
  EXPECT_EQ(open_row(0), LogRowOpen::snapshot);  // record 3, not the blank record 2
  EXPECT_EQ(view.record, 3);
  EXPECT_EQ(view.values.param_buf[21], snapshot);
  EXPECT_EQ(st.param_buf[21], 0);
  EXPECT_EQ(list.rows(), 2);
  EXPECT_EQ(list.current_row(), 0);
  EXPECT_TRUE(box.asked.empty());
  EXPECT_EQ(open_row(1), LogRowOpen::no_data);  // record 4, not the snapshot of record 3
  EXPECT_EQ(view.record, 3);
  EXPECT_EQ(st.param_buf[21], 0);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "No data to show");
  // A row the log does not hold (a time-out noted in the list only) has no data either.
  list.add_row(QStringLiteral("Impedance Measurement Time Out"));
  EXPECT_EQ(open_row(2), LogRowOpen::no_data);
  EXPECT_EQ(box.asked.size(), 2u);
}

}  // namespace

#include "logs/file_filter.h"

namespace {

TEST(FileFilter, OpenerFiltersInQtForm) {
  EXPECT_EQ(qt_file_filter("(*.iex)|*.iex"), "(*.iex) (*.iex *.IEX)");
  EXPECT_EQ(qt_file_filter("PDF Files(*.PDF)|*.PDF|JPEG Files(*.Jpg)|*.jpg"),
            "PDF Files(*.PDF) (*.PDF *.pdf);;JPEG Files(*.Jpg) (*.jpg *.JPG)");
  EXPECT_EQ(qt_file_filter("*.thx|*.thx"), "*.thx (*.thx *.THX)");
}

}  // namespace

namespace {

// The list without a view is the implant in hand's own log: a header that names another implant
// (the file changed behind the list's back) is a problem of the file; nothing of it is taken.
TEST_F(LogListEvents, ARowOfAnotherImplantsLogIsNotTaken) {
  implant(12, 12, 702);
  POR_MarvikDR(st);
  log("Interrogation OK", 1);
  const QString path = root() + "/Marvik/702.iex";
  QByteArray bytes = file_bytes(path);
  bytes[2] = char(703 % 256);  // the header now names serial 703
  put_bytes(path, bytes);
  const ProgramState before = st;
  EXPECT_EQ(open_row(0), LogRowOpen::unreadable);
  ASSERT_EQ(hooks.reports.size(), 1);
  EXPECT_TRUE(hooks.reports[0].startsWith("The command log cannot be read: ")) << hooks.reports[0].toStdString();
  expect_implant_untouched(before);
  EXPECT_EQ(st.serial_no, 702);
  EXPECT_EQ(view_hooks.updates, 0);
  EXPECT_FALSE(view.open);
}

}  // namespace

// Rows listed from a log's bytes and rows of new entries read back alike: an ASCII text padded
// to its width when read (the list holds only the text), any other text as given, each with its
// record; the last row taken back leaves the others whole.
TEST(LogListRows, BytesAndTextsReadBackAlike) {
  LogListModel list;
  list.reserve(3);
  list.add_ascii_row("Interrogation OK:\r03/03/21-2:5:9 PM", 60, 2);
  list.add_row(QStringLiteral("V Impedance 520 ohms: \u00e9t\u00e9"), 3);
  list.add_ascii_row(QByteArray(60, 'x'), 60, 4);
  list.add_row(QStringLiteral("Program OK:\r03/03/21-2:5:10 PM"), 5);
  ASSERT_EQ(list.rows(), 4);
  EXPECT_EQ(list.row(0), QStringLiteral("Interrogation OK:\r03/03/21-2:5:9 PM").leftJustified(60, ' '));
  EXPECT_EQ(list.row(1), QStringLiteral("V Impedance 520 ohms: \u00e9t\u00e9"));
  EXPECT_EQ(list.row(2), QString(60, 'x'));
  EXPECT_EQ(list.row(3), QStringLiteral("Program OK:\r03/03/21-2:5:10 PM"));
  EXPECT_EQ(list.record_of(2), 4);
  list.remove_last_row();
  list.add_ascii_row("Reset OK", 60, 6);
  EXPECT_EQ(list.all_rows(),
            (QStringList{QStringLiteral("Interrogation OK:\r03/03/21-2:5:9 PM").leftJustified(60, ' '),
                         QStringLiteral("V Impedance 520 ohms: \u00e9t\u00e9"), QString(60, 'x'),
                         QStringLiteral("Reset OK").leftJustified(60, ' ')}));
  EXPECT_EQ(list.last_record(), 6);
}
