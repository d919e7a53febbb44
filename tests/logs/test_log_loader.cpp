#include <deque>

#include "link/link_crc.h"
#include "logs/log_loader.h"
#include "models/codecs.h"
#include "models/decode_dispatch.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"
#include "writer_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class RecordingHooks : public LogLoaderHooks {
 public:
  void show_view(LogView& v) override {
    ++updates;
    order << "update";
    EXPECT_TRUE(v.open);
  }
  void report(const QString& text) override {
    reports << text;
    order << "report";
  }
  void leave_implant() override { order << "leave"; }
  void show_statistics(const LogView& v) override {
    statistics_of << v.log_file;
    order << "statistics";
  }

  int updates = 0;
  QStringList statistics_of;  // the viewed logs whose statistics were shown
  QStringList reports;
  QStringList order;
};

class LogLoading : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    set_message_box(&box);
  }
  void TearDown() override { set_message_box(nullptr); }

  // Picks a stored file as the open dialog does and views it with a fresh program state whose
  // implant is another one.
  LogLoad load(const QString& picked) {
    in_hand = ProgramState{};
    in_hand.model_code = 25;
    in_hand.model_id = 25;
    in_hand.serial_no = 3;
    in_hand.sn_hi = 0;
    in_hand.sn_lo = 3;
    return load_with(picked);
  }
  // The same with the implant in hand as it stands. `loaded` is the view's model, or the implant
  // in hand when no view opened.
  LogLoad load_with(const QString& picked) {
    view = LogView{};
    view.picked = picked;
    const LogLoad r = OpenLogFile(in_hand, file, loaded_list, view, hooks);
    EXPECT_EQ(view.open, view_opened(r));
    loaded = view.open ? view.values : in_hand;
    return r;
  }
  // A log file made by hand: header and entries of the given kinds (bytes all `fill`).
  void hand_made(const QString& path, Bytes header, std::initializer_list<int> kinds, bool plus,
                 int fill = 0) {
    QByteArray b(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
    const int len = plus ? kLogEntryLenN : kLogEntryLen;
    b.append(QByteArray(len - 3, '\0'));
    for (int k : kinds)
      b.append(encode_entry("Entry " + QString::number(k), Bytes(plus ? 128 : 16, std::uint8_t(fill)),
                            {}, k, plus));
    put_bytes(path, b);
  }

  ScriptedMessageBox box;
  ProgramState in_hand;
  LogView view;
  ProgramState loaded;
  LogListModel loaded_list;
  RecordingHooks hooks;
};

TEST_F(LogLoading, WriterThenLoaderBringsBackModelSerialAndParameters) {
  implant(12, 12, 4321);
  POR_MarvikDR(st);
  st.par.rate_idx = 7;  // an edited set, programmed
  st.param_buf[7] = 12;
  st.param_buf[8] = 4321 / 256;
  st.param_buf[9] = 4321 % 256;
  st.param_buf[34] = 0x3C;  // the battery byte, outside the nominal image
  st.param_buf[30] ^= 1;
  log("Interrogation OK", 1);
  log("Marker On OK", 0);
  const std::array<int, 151> image = st.param_buf;

  EXPECT_EQ(load(root() + "/Marvik/4321.iex"), LogLoad::snapshot);
  EXPECT_EQ(loaded.model_code, 12);
  EXPECT_EQ(loaded.model_id, 12);
  EXPECT_EQ(loaded.serial_no, 4321);
  EXPECT_EQ(view.serial, 4321);
  EXPECT_EQ(view.record, 2);  // the oldest entry
  EXPECT_FALSE(view.of_implant_in_hand);
  for (int i = 19; i <= 34; ++i) EXPECT_EQ(loaded.param_buf[std::size_t(i)], image[std::size_t(i)]) << i;
  ProgramState expected;
  expected.model_code = 12;
  expected.param_buf = loaded.param_buf;
  decode_params(expected);
  EXPECT_EQ(loaded.par, expected.par);
  ProgramState twins = loaded;  // nothing shows as changed: the twins hold the restored set
  save_para(twins);
  EXPECT_EQ(loaded.pm, twins.pm);
  ASSERT_EQ(loaded_list.rows(), 2);
  EXPECT_EQ(loaded_list.row(0), list.row(0).leftJustified(60, ' '));
  EXPECT_EQ(hooks.updates, 1);
}

// A log opened to look at is a view: whoever is in hand (the log's own implant, another serial,
// another family, nobody), the view's model holds the log's oldest values as they stand, nothing
// of them pending, and the implant in hand keeps its values, twins, identity and files. The
// caption says whose log and which entry.
TEST_F(LogLoading, AViewNeverWritesTheImplantInHand) {
  implant(12, 12, 4321);
  POR_MarvikDR(st);
  st.par.rate_idx = 7;
  save_para(st);
  encode_params(st);
  st.param_buf[7] = 12;
  st.param_buf[8] = 4321 / 256;
  st.param_buf[9] = 4321 % 256;
  log("Interrogation OK", 1);  // the oldest entry: rate index 7

  const struct {
    const char* name;
    int family, id, serial;
    bool own;
  } cases[] = {
      {"the implant in hand", 12, 12, 4321, true},
      {"another serial in hand", 12, 12, 4322, false},
      {"another family in hand", 25, 25, 4321, false},
      {"no implant in hand", 0, 0, 65535, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    in_hand = ProgramState{};
    in_hand.model_code = c.family;
    in_hand.model_id = c.id;
    in_hand.model_id_var = c.id;
    in_hand.serial_no = c.serial;
    in_hand.sn_hi = c.serial / 256;
    in_hand.sn_lo = c.serial % 256;
    if (c.family == 12) POR_MarvikDR(in_hand);
    in_hand.par.rate_idx = 9;  // the implant now holds another rate
    save_para(in_hand);
    in_hand.par.rate_idx = 8;  // and the clinician has an edit pending
    in_hand.log_base_path = root() + "/Marvik/in-hand";
    const ProgramState before = in_hand;
    EXPECT_EQ(load_with(root() + "/Marvik/4321.iex"), LogLoad::snapshot);
    EXPECT_EQ(view.values.par.rate_idx, 7);  // the log's values are what the view shows
    ProgramState twins = view.values;  // as they stand: nothing pending
    save_para(twins);
    EXPECT_EQ(view.values.pm, twins.pm);
    EXPECT_EQ(view.values.serial_no, 4321);
    EXPECT_EQ(view.of_implant_in_hand, c.own);
    EXPECT_EQ(in_hand.par, before.par);
    EXPECT_EQ(in_hand.pm, before.pm);
    EXPECT_EQ(in_hand.model_code, before.model_code);
    EXPECT_EQ(in_hand.model_id_var, before.model_id_var);
    EXPECT_EQ(in_hand.serial_no, before.serial_no);
    EXPECT_EQ(in_hand.log_base_path, before.log_base_path);
    EXPECT_FALSE(in_hand.is_log_chosen);
    const QString caption = log_view_caption(view, QStringLiteral(" 4321"));
    EXPECT_TRUE(caption.startsWith(c.own ? "Viewed command log of 4321 (the pacemaker in hand)"
                                         : "Viewed command log of 4321 (not the pacemaker in hand)"))
        << caption.toStdString();
    EXPECT_TRUE(caption.contains(" - values of entry 1: Interrogation OK: ")) << caption.toStdString();
  }
}

TEST_F(LogLoading, PlusFamilyRoundTripRestoresTwentyFiveBytes) {
  implant(28, 28, 77);
  POR_NEW_MODELS(st);  // model_menu_idx 0: keeps the family, loads the plus image
  st.model_code = 28;
  st.param_buf[7] = 28;
  st.param_buf[8] = 0;
  st.param_buf[9] = 77;
  log("Interrogation OK", 1);
  EXPECT_EQ(load(root() + "/Marvik/K77.iex"), LogLoad::snapshot);
  EXPECT_EQ(loaded.model_code, 28);
  for (int i = 19; i <= 43; ++i) EXPECT_EQ(loaded.param_buf[std::size_t(i)], st.param_buf[std::size_t(i)]) << i;
  EXPECT_EQ(loaded.param_buf[44], 0);
}

TEST_F(LogLoading, FamilyFromTheHeaderByteAndTheOldestEntry) {
  struct Case {
    Bytes header;
    int first_kind;
    int model_code;
    LogLoad outcome;
  } cases[] = {
      {{6, 0xA2, 0x1C}, 1, 10, LogLoad::snapshot},   // 41500
      {{6, 0xA0, 0x28}, 1, 5, LogLoad::snapshot},    // 41000: bounds are strict
      {{6, 0xA4, 0x10}, 2, 5, LogLoad::snapshot},    // 42000
      // Not a snapshot: the header still holds the identification byte, read by the same rule.
      {{6, 0xA2, 0x1C}, 0, 10, LogLoad::nominal_set},
      {{6, 0x00, 0x1C}, 0, 5, LogLoad::nominal_set},
      {{12, 0, 1}, 9, 12, LogLoad::nominal_set},
      {{9, 0, 1}, 0, 11, LogLoad::nominal_set},
      {{9, 0, 1}, 8, 11, LogLoad::snapshot},
      {{46, 0x27, 0x0F}, 1, 9, LogLoad::snapshot},   // 9999
      {{46, 0x27, 0x10}, 1, 0, LogLoad::no_family},  // 10000
      {{14, 0x27, 0x0F}, 1, 0, LogLoad::no_family},  // 9999
      {{14, 0x4E, 0x20}, 1, 0, LogLoad::no_family},  // 20000
      {{14, 0x1F, 0x3F}, 1, 2, LogLoad::snapshot},   // 7999
      {{14, 0xEA, 0x60}, 0, 0, LogLoad::no_family},  // 60000, no snapshot: no unknown-model path
      {{26, 0, 5}, 0, 6, LogLoad::nominal_set},  // 26 is family 6's identification byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.header[0]) << " " << c.first_kind);
    const QString path = root() + "/Qorvane/picked.iex";
    hand_made(path, c.header, {c.first_kind, 1}, false, 0);
    EXPECT_EQ(load(path), c.outcome);
    EXPECT_EQ(loaded.model_code, c.model_code);
    EXPECT_EQ(loaded.serial_no, 256 * c.header[1] + c.header[2]);
    EXPECT_EQ(loaded_list.rows(), 2);
  }
}

TEST_F(LogLoading, PlusLogWithoutSnapshotGetsItsFamilysNominalSet) {
  const QString path = root() + "/BiVent/W5.iex";
  hand_made(path, {21, 0, 5}, {5, 1}, true, 0xFF);
  EXPECT_EQ(load(path), LogLoad::nominal_set);
  EXPECT_EQ(loaded.model_code, 21);
  EXPECT_EQ(loaded.model_menu_idx, 17);
  EXPECT_EQ(loaded.param_buf[19], nominal_image(21)[0]);
}

TEST_F(LogLoading, UnknownModelAfterTheWholeLogIsListed) {
  const QString path = root() + "/Qorvane/60000.iex";
  hand_made(path, {14, 0xEA, 0x60}, {1, 0, 0}, false);
  EXPECT_EQ(load(path), LogLoad::unknown_model);
  EXPECT_EQ(loaded.model_code, 1);
  EXPECT_EQ(loaded_list.rows(), 3);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Unknown Model");
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_EQ(box.asked[0].icon, "info");
  EXPECT_TRUE(view.no_values);
  EXPECT_EQ(hooks.updates, 1);
  EXPECT_EQ(log_view_caption(view, "......"),
            "Viewed command log of ...... (not the pacemaker in hand) - its values cannot be shown");
}

TEST_F(LogLoading, ByteFiveShowsWuno) {
  const QString path = root() + "/Marvik/9.iex";
  hand_made(path, {5, 0, 9}, {1}, false);
  EXPECT_EQ(load(path), LogLoad::snapshot);
  EXPECT_EQ(loaded.model_code, 5);
  EXPECT_TRUE(view.wuno);
}

TEST_F(LogLoading, MissingEmptyShortAndStrayFiles) {
  const QString path = root() + "/Marvik/50.iex";
  // An ECG recording without a command log beside it.
  put_bytes(root() + "/Marvik/50.mex", QByteArray(45, '\1'));
  EXPECT_EQ(load(root() + "/Marvik/50.mex"), LogLoad::no_log);
  EXPECT_EQ(loaded.serial_no, 3);
  EXPECT_EQ(loaded_list.rows(), 0);

  put_bytes(path, {});
  EXPECT_EQ(load(path), LogLoad::empty_log);
  EXPECT_EQ(loaded.model_code, 25);

  put_bytes(path, QByteArray("\x05\x00", 2));
  EXPECT_EQ(load(path), LogLoad::unreadable);
  EXPECT_EQ(loaded.model_code, 25);
  ASSERT_EQ(hooks.reports.size(), 1);
  EXPECT_TRUE(hooks.reports[0].contains("50.iex"));

  // Only the header: no rows, the family's nominal set.
  put_bytes(path, QByteArray("\x0c\x00\x32", 3));
  EXPECT_EQ(load(path), LogLoad::nominal_set);
  EXPECT_EQ(loaded_list.rows(), 0);
  EXPECT_EQ(loaded.model_code, 12);

  // Three entries and 50 stray bytes: three rows.
  hand_made(path, {12, 0, 50}, {1, 0, 0}, false);
  put_bytes(path, file_bytes(path) + QByteArray(50, 'q'));
  EXPECT_EQ(load(path), LogLoad::snapshot);
  EXPECT_EQ(loaded_list.rows(), 3);
}

TEST_F(LogLoading, TheViewNamesTheLogsImplantWhateverSetItGets) {
  // The implant in hand is family 25's (model_id 25); the view names the log's identification
  // byte with its serial number, also where a nominal set of another byte applies.
  struct Case {
    Bytes header;
    int first_kind;
    bool plus;
    LogLoad outcome;
  } cases[] = {
      {{12, 0, 70}, 1, false, LogLoad::snapshot},
      {{9, 0, 70}, 0, false, LogLoad::nominal_set},   // family 9's set names byte 46
      {{6, 0, 70}, 0, false, LogLoad::nominal_set},   // family 6's set names byte 26
      {{21, 0, 70}, 0, true, LogLoad::nominal_set},
      {{46, 0, 70}, 1, false, LogLoad::snapshot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.header[0]));
    const QString path = root() + (c.plus ? "/BiVent/W70.iex" : "/Qorvane/70.iex");
    hand_made(path, c.header, {c.first_kind}, c.plus);
    EXPECT_EQ(load(path), c.outcome);
    EXPECT_EQ(loaded.model_id, c.header[0]);
    EXPECT_EQ(loaded.model_id_var, c.header[0]);
    EXPECT_EQ(loaded.serial_no, 70);
    EXPECT_EQ(in_hand.model_id, 25);
    EXPECT_EQ(in_hand.serial_no, 3);
  }
}

TEST_F(LogLoading, AnEntryThatCannotBeReadIsAProblemOfTheFile) {
  const QString path = root() + "/Marvik/80.iex";
  hand_made(path, {12, 0, 80}, {1}, false, 0xFF);
  EXPECT_EQ(load(path), LogLoad::snapshot);
  expect_file_problem(box, hooks.reports, loaded, "80.iex", "A Amplitude");
  // The panel shows what was read before the message speaks of it.
  EXPECT_EQ(hooks.order, (QStringList{"update", "report"}));
}

TEST_F(LogLoading, ALogOfNoFamilyTakesNothingOverFromTheLogBefore) {
  const QString good = root() + "/Marvik/81.iex";
  hand_made(good, {12, 0, 81}, {1}, false);
  ASSERT_EQ(load(good), LogLoad::snapshot);
  const ParamSet twins = loaded.pm;
  const QString odd = root() + "/Marvik/82.iex";
  hand_made(odd, {99, 0, 82}, {1, 0}, false);
  // The same view loads the second log.
  hooks.order.clear();
  view.picked = odd;
  EXPECT_EQ(OpenLogFile(in_hand, file, loaded_list, view, hooks), LogLoad::no_family);
  loaded = view.values;
  EXPECT_EQ(loaded.model_code, 0);
  EXPECT_EQ(loaded.serial_no, 82);
  EXPECT_TRUE(view.no_values);
  EXPECT_NE(loaded.pm, twins);  // the first log's values did not become this log's
  EXPECT_EQ(loaded.pm, ParamSet{});
  EXPECT_EQ(loaded_list.rows(), 2);
  ASSERT_EQ(hooks.reports.size(), 1);
  EXPECT_TRUE(hooks.reports[0].contains("names no pacemaker family")) << hooks.reports[0].toStdString();
  EXPECT_TRUE(hooks.reports[0].contains("82.iex"));
  EXPECT_EQ(hooks.order, (QStringList{"update", "report"}));
  EXPECT_TRUE(box.asked.empty());
}

class PickedFile : public FileChooser {
 public:
  QString open_file(const FileDialogRequest& r) override {
    last = r;
    return answer;
  }
  QString answer;
  FileDialogRequest last;
};

TEST_F(LogLoading, OpenDialogCancelledChangesNothing) {
  PickedFile chooser;
  st.log_base_path = root() + "/Marvik/61-copy";
  st.model_code = 5;
  st.serial_no = 4;
  EXPECT_FALSE(openlog_click(st, chooser, file, list, view, hooks));
  EXPECT_FALSE(view.open);
  EXPECT_EQ(st.log_base_path, root() + "/Marvik/61-copy");
  EXPECT_EQ(st.model_code, 5);
  EXPECT_EQ(chooser.last.title, "Open Pacemaker Log File");
  EXPECT_EQ(chooser.last.folder, root());
  EXPECT_EQ(chooser.last.filter, "(*.iex)|*.iex");

  EXPECT_TRUE(hooks.order.isEmpty());  // a cancelled dialog leaves the implant in hand alone

  const QString path = root() + "/Marvik/61.iex";
  hand_made(path, {12, 0, 61}, {1}, false);
  chooser.answer = path;
  EXPECT_EQ(openlog_click(st, chooser, file, list, view, hooks), LogLoad::snapshot);
  // What was opened for the implant in hand goes before the view takes the window; the implant
  // in hand and its files stay.
  ASSERT_FALSE(hooks.order.isEmpty());
  EXPECT_EQ(hooks.order.front(), "leave");
  EXPECT_TRUE(view.open);
  EXPECT_EQ(view.source, LogView::Source::command_log);
  EXPECT_EQ(view.serial, 61);
  EXPECT_FALSE(st.is_log_chosen);
  EXPECT_EQ(st.log_base_path, root() + "/Marvik/61-copy");
  EXPECT_EQ(st.serial_no, 4);
  EXPECT_EQ(st.model_code, 5);
}

TEST_F(LogLoading, PickedThresholdRecordingListsItsCommandLog) {
  PickedFile chooser;
  EXPECT_FALSE(open_picked_recording(st, chooser, kThresholdLogFilter, file, list, view, hooks));
  EXPECT_FALSE(view.open);  // a cancelled dialog changes nothing
  EXPECT_EQ(chooser.last.filter, "*.thx|*.thx");

  hand_made(root() + "/Marvik/K62.iex", {28, 0, 62}, {2}, true);
  put_bytes(root() + "/Marvik/K62.thx", QByteArray(51, '\0'));
  chooser.answer = root() + "/Marvik/K62.thx";
  EXPECT_EQ(open_picked_recording(st, chooser, kThresholdLogFilter, file, list, view, hooks),
            LogLoad::snapshot);
  EXPECT_EQ(view.source, LogView::Source::threshold_log);
  EXPECT_EQ(view.log_file, root() + "/Marvik/K62.iex");
  EXPECT_EQ(view.values.model_code, 28);
  EXPECT_EQ(st.model_code, 0);  // nobody in hand, nobody after
  EXPECT_FALSE(st.is_log_chosen);
  EXPECT_EQ(list.rows(), 1);
}

}  // namespace

namespace {

// An entry of the older families laid out by hand: 60 text bytes XOR 0xAD (blanks kept), 16
// image bytes, 72 counter bytes, the kind.
QByteArray entry149(const QByteArray& text, int kind, std::uint8_t image = 0) {
  QByteArray t = text.left(60);
  for (char& c : t) c = char(quint8(c) ^ 0xAD);
  return t.leftJustified(60, ' ') + QByteArray(16, char(image)) + QByteArray(72, ' ') +
         QByteArray(1, char(kind));
}

}  // namespace

// A damaged log is told as damaged: the file, each damaged entry, what is wrong; every sound
// entry is listed, those after the damage too. Damage is length, text or stamp, never the kind
// (a kind no reader knows is an entry of text only): a whole entry of the program's own is
// never called damaged.
TEST_F(LogLoading, DamageIsToldWithTheEntryAndTheGoodEntriesBeforeIt) {
  const QByteArray header = QByteArray("\x0c\x00\x07", 3).leftJustified(149, '\0');
  const QByteArray good = entry149("Interrogation OK:\r03/03/21-2:5:9 PM", 1);
  const QByteArray cut_stamp = entry149("A very long message that the writer had to cut:\r03/03/2", 0);
  // A message over two lines, as an impedance measurement of two chambers writes it.
  const QByteArray two_lines =
      entry149("AImpedance<250 ohms\rVImpedance 330ohms:\r03/03/21-2:5:9 PM", 0);
  // A message cut at 60 characters before its stamp, whose own text holds ":" CR.
  const QByteArray cut_message = entry149(
      "Read:\rAImpedance<250 ohms and a long tail of words that runs:\r03/03/21-2:5:9 PM", 0);
  QByteArray noise(149, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 5) % 253);
  const struct {
    const char* name;
    QByteArray bytes;
    int rows;
    const char* said;  // "" when nothing is told
  } cases[] = {
      {"good entries", header + good + good, 2, ""},
      {"a stamp cut at 60 characters", header + good + cut_stamp, 2, ""},
      {"a message over two lines, then more", header + good + two_lines + good, 3, ""},
      {"a message cut before its stamp", header + cut_message + good, 2, ""},
      {"three entries and 50 stray bytes", header + good + good + good + QByteArray(50, 'x'), 3,
       "ends in 50 bytes of an entry that was not completely written (after entry 3)"},
      {"kinds no reader takes for data", header + good + entry149("Program OK:\r03/03/21-2:5:9 PM", 60) +
           entry149("Program OK:\r03/03/21-2:5:9 PM", 67) + entry149("Program OK:\r03/03/21-2:5:9 PM", 77),
       4, ""},
      {"a stamp that is no date", header + good + entry149("Program OK:\rxx/03/21-2:5:9 PM", 2), 1,
       "entry 2 (bytes 298 to 446) its date and time cannot be read"},
      {"sound entries after a damaged one",
       header + good + entry149("Program OK:\rxx/03/21-2:5:9 PM", 2) + good + good, 3,
       "entry 2 (bytes 298 to 446) its date and time cannot be read. The 3 sound entries are "
       "listed"},
      // The system's date separator where the log was written.
      {"dates with dots", header + entry149("Interrogation OK:\r03.03.21-2:5:9 PM", 1) +
                              entry149("Reset OK:\r03.03.21-2:6:0 PM", 0), 2, ""},
      {"dates with dashes", header + entry149("Interrogation OK:\r03-03-21-2:5:9 PM", 1), 1, ""},
      {"a stamp cut after a dot", header + good + entry149(QByteArray(43, 'x') + ":\r03.03.2", 0), 2,
       ""},
      {"two separators in one date", header + good + entry149("Reset OK:\r03.03/21-2:5:9 PM", 0),
       1, "entry 2 (bytes 298 to 446) its date and time cannot be read"},
      {"random entry bodies", header + noise + good, 1, "entry 1 (bytes 149 to 297)"},
      // What a crash leaves (zero bytes) and what an erased medium holds (0xFF): never rows of
      // soft hyphens or of "R".
      {"a zero-filled entry", header + good + QByteArray(149, '\0') + good, 2,
       "entry 2 (bytes 298 to 446) it holds only zero bytes. The 2 sound entries are listed"},
      {"an erased entry", header + good + QByteArray(149, '\xff') + good, 2,
       "entry 2 (bytes 298 to 446) it holds only bytes 0xFF (erased)"},
      {"a zero-filled text", header + good + QByteArray(60, '\0') + good.mid(60), 1,
       "entry 2 (bytes 298 to 446) it holds only zero bytes"},
      {"zero bytes to the end", header + good + QByteArray(3 * 149, '\0'), 1,
       "entry 2 (bytes 298 to 446) it holds only zero bytes; entry 3 (bytes 447 to 595) it holds "
       "only zero bytes; entry 4 (bytes 596 to 744) it holds only zero bytes. The 1 sound "
       "entries are listed"},
      {"erased to the end", header + good + good + QByteArray(149 + 20, '\xff'), 2,
       "entry 3 (bytes 447 to 595) it holds only bytes 0xFF (erased)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = root() + "/Marvik/7.iex";
    put_bytes(path, c.bytes);
    hooks.reports.clear();
    load(path);
    EXPECT_EQ(loaded_list.rows(), c.rows);
    if (*c.said) {
      ASSERT_EQ(hooks.reports.size(), 1);
      EXPECT_TRUE(hooks.reports[0].contains(QString::fromLatin1(c.said))) << hooks.reports[0].toStdString();
      EXPECT_TRUE(hooks.reports[0].contains(path));
    } else {
      EXPECT_TRUE(hooks.reports.isEmpty()) << hooks.reports.join("|").toStdString();
    }
    EXPECT_EQ(file_bytes(path), c.bytes);  // read, never changed
  }
}

// A damaged oldest entry held the values the log opens with: the panel shows none, never the
// family's nominal set under the implant's serial number, whatever the damage; the sound entries
// are listed and the damage named.
TEST_F(LogLoading, ADamagedOldestEntryGivesNoValues) {
  const QByteArray header = QByteArray("\x0c\x00\x07", 3).leftJustified(149, '\0');
  // Rate index 39 (108 BPM) in the entries after it: neither they nor the nominal 120 BPM show.
  const QByteArray later = entry149("Programming OK:\r03/03/21-2:5:9 PM", 2, 0x27);
  QByteArray noise(149, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 5) % 253);
  const struct {
    const char* name;
    QByteArray oldest;
  } cases[] = {{"zero bytes", QByteArray(149, '\0')},
               {"0xFF", QByteArray(149, '\xff')},
               {"random bytes", noise},
               {"a stamp that is no date", entry149("Interrogation OK:\rxx/03/21-2:5:9 PM", 1, 0x27)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = root() + "/Marvik/7.iex";
    put_bytes(path, header + c.oldest + later + later);
    hooks.reports.clear();
    EXPECT_EQ(load(path), LogLoad::no_values);
    EXPECT_EQ(loaded.model_code, 0);
    EXPECT_EQ(loaded.serial_no, 7);
    EXPECT_TRUE(loaded.par == ProgramState{}.par);  // neither the nominal set nor a later entry
    ASSERT_EQ(loaded_list.rows(), 2);
    EXPECT_EQ(loaded_list.record_of(0), 3);
    ASSERT_EQ(hooks.reports.size(), 1);
    EXPECT_TRUE(hooks.reports[0].contains("entry 1 (bytes 149 to 297)")) << hooks.reports[0].toStdString();
    EXPECT_TRUE(hooks.reports[0].contains("The oldest entry of the command log " + path +
                                          " is damaged: the values it held cannot be shown."))
        << hooks.reports[0].toStdString();
  }
}

// Whichever entry of a log is damaged, every sound one shows: the view opens (with no values
// when the oldest is the damaged one, named and numbered as any log is), and a double-click on
// each sound snapshot's row shows that entry's values. The texts are the whole ones the
// clinician reads: the caption and the box.
TEST_F(LogLoading, EverySoundEntryOfADamagedLogShows) {
  const QString path = root() + "/Marvik/7.iex";
  const QByteArray header = QByteArray("\x0c\x00\x07", 3).leftJustified(149, '\0');
  // Three interrogations, family 12's nominal image each, told apart by their stamps.
  QByteArray image;
  for (int b : nominal_image(12).first(16)) image += char(b);
  const auto interrogation = [&](int second) {
    QByteArray t = QByteArray("Interrogation OK:\r03/03/21-2:5:") + QByteArray::number(second) + " PM";
    for (char& c : t) c = char(quint8(c) ^ 0xAD);
    return t.leftJustified(60, ' ') + image + QByteArray(72, ' ') + QByteArray(1, '\1');
  };
  const struct {
    const char* name;
    int damaged;  // entry number, 1 the oldest
  } cases[] = {{"the oldest", 1}, {"a middle one", 2}, {"the newest", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = header;
    for (int e = 1; e <= 3; ++e) bytes += e == c.damaged ? QByteArray(149, '\0') : interrogation(e);
    put_bytes(path, bytes);
    hooks.reports.clear();
    box.asked.clear();
    const LogLoad outcome = load(path);
    const QString damage = QStringLiteral("The command log %1 is damaged: entry %2 (bytes %3 to %4) "
                                          "it holds only zero bytes. The 2 sound entries are "
                                          "listed; the damaged ones are left out.")
                               .arg(path)
                               .arg(c.damaged)
                               .arg(149 * c.damaged)
                               .arg(149 * c.damaged + 148);
    ASSERT_EQ(hooks.reports.size(), 1);
    const QString first_sound = c.damaged == 1 ? "2" : "1";
    if (c.damaged == 1) {
      EXPECT_EQ(outcome, LogLoad::no_values);
      EXPECT_EQ(hooks.reports[0],
                damage + "\n\nThe oldest entry of the command log " + path +
                    " is damaged: the values it held cannot be shown. The values of the sound "
                    "entries show when their rows are double-clicked.");
      EXPECT_EQ(log_view_caption(view, " 7"),
                "Viewed command log of 7 (not the pacemaker in hand) - entry 1 is damaged: no "
                "values shown; double-click an entry to show its values");
    } else {
      EXPECT_EQ(outcome, LogLoad::snapshot);
      EXPECT_EQ(hooks.reports[0], damage);
      EXPECT_EQ(log_view_caption(view, " 7"),
                "Viewed command log of 7 (not the pacemaker in hand) - values of entry 1: "
                "Interrogation OK: 03/03/21-2:5:1 PM");
    }
    EXPECT_TRUE(view.open);
    EXPECT_EQ(view.family, 12);
    // Each sound row, double-clicked, shows its entry's values.
    ASSERT_EQ(loaded_list.rows(), 2);
    for (int row = 0; row < 2; ++row) {
      const qint64 record = loaded_list.record_of(row);
      SCOPED_TRACE(record);
      loaded_list.set_current_row(row);
      hooks.reports.clear();
      EXPECT_EQ(open_view_row(in_hand, view, file, loaded_list, hooks), ViewRowOpen::snapshot);
      EXPECT_TRUE(hooks.reports.isEmpty()) << hooks.reports.join("|").toStdString();
      EXPECT_FALSE(view.no_values);
      EXPECT_EQ(view.values.model_code, 12);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(view.values.param_buf[std::size_t(19 + i)], quint8(image[i])) << i;
      EXPECT_EQ(log_view_caption(view, " 7"),
                QStringLiteral("Viewed command log of 7 (not the pacemaker in hand) - values of "
                               "entry %1: Interrogation OK: 03/03/21-2:5:%1 PM")
                    .arg(record - 1));
    }
    EXPECT_TRUE(box.asked.empty());  // never "No data to show"
    EXPECT_EQ(in_hand.model_code, 25);
    EXPECT_EQ(in_hand.serial_no, 3);
    EXPECT_EQ(file_bytes(path), bytes);
  }
}

// A row of a view whose entry was damaged after the view listed it says so when double-clicked.
TEST_F(LogLoading, AViewRowDamagedSinceItWasListedSaysSo) {
  const QString path = root() + "/Marvik/8.iex";
  QByteArray bytes = QByteArray("\x0c\x00\x08", 3).leftJustified(149, '\0') +
                     entry149("Interrogation OK:\r03/03/21-2:5:1 PM", 1) +
                     entry149("Interrogation OK:\r03/03/21-2:5:2 PM", 1);
  put_bytes(path, bytes);
  EXPECT_EQ(load(path), LogLoad::snapshot);
  bytes.replace(2 * 149, 149, QByteArray(149, '\xff'));
  put_bytes(path, bytes);
  hooks.reports.clear();
  loaded_list.set_current_row(1);
  EXPECT_EQ(open_view_row(in_hand, view, file, loaded_list, hooks), ViewRowOpen::unreadable);
  EXPECT_EQ(hooks.reports, QStringList{"Entry 2 of the command log " + path +
                                       " is damaged: it holds only bytes 0xFF (erased). It has "
                                       "nothing to show."});
  EXPECT_TRUE(box.asked.empty());
  EXPECT_EQ(view.record, 2);  // the view still shows the entry it showed
}

// A log picked in the Log Browser that shows nothing (empty, shorter than its header) says why
// and ends nothing of the implant in hand (its marker stream, its windows); a log of its header
// alone shows its family's nominal set, so what is open for the implant in hand goes first.
TEST_F(LogLoading, ALogThatShowsNothingEndsNothing) {
  PickedFile chooser;
  const QString path = root() + "/Marvik/63.iex";
  chooser.answer = path;
  const struct {
    const char* name;
    QByteArray bytes;
    LogLoad outcome;
    bool leaves;
    QString said;
  } cases[] = {
      {"0 bytes", {}, LogLoad::empty_log, false,
       "The command log " + path + " is empty (0 bytes): it names no pacemaker and holds no "
       "entries. Nothing was opened."},
      {"2 bytes", QByteArray("\x0c\x00", 2), LogLoad::unreadable, false,
       "The command log cannot be read: " + path + " is shorter than its header"},
      {"the header alone", QByteArray("\x0c\x00\x3f", 3), LogLoad::nominal_set, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put_bytes(path, c.bytes);
    hooks.order.clear();
    hooks.reports.clear();
    EXPECT_EQ(openlog_click(st, chooser, file, list, view, hooks), c.outcome);
    EXPECT_EQ(hooks.order.contains("leave"), c.leaves) << hooks.order.join(",").toStdString();
    EXPECT_EQ(hooks.reports, c.said.isEmpty() ? QStringList{} : QStringList{c.said});
    EXPECT_EQ(view.open, c.leaves);
    EXPECT_EQ(file_bytes(path), c.bytes);
  }
}

// Codes of a viewed entry that match no value are told as what they are: the log's, shown and
// never programmed.
TEST_F(LogLoading, UnreadableFieldsOfAViewAreNotSaidToBeProgrammed) {
  const QString path = root() + "/Marvik/84.iex";
  hand_made(path, {12, 0, 84}, {1}, false, 0xFF);
  EXPECT_EQ(load(path), LogLoad::snapshot);
  ASSERT_EQ(hooks.reports.size(), 1);
  const QString said = hooks.reports[0];
  EXPECT_TRUE(said.startsWith("Not readable in the command log " + path + ": ")) << said.toStdString();
  EXPECT_TRUE(said.endsWith(" (shown as ---). These are the codes the log holds; a viewed log is "
                            "only looked at, and nothing of it is programmed."))
      << said.toStdString();
}

// One damaged log as the clinic meets it: the log browser lists it, the implant's next entries
// are written to it, and the writer lists it again after another implant's. Browser and writer
// show the same rows of the same records (every sound entry, kinds 60 and 67 among them), both
// name the damaged entries, and each new entry goes after the last record, the damaged bytes
// left as they are.
TEST_F(LogLoading, BrowserAndWriterListADamagedLogAlike) {
  const QByteArray header = QByteArray("\x0c\x00\x07", 3).leftJustified(149, '\0');
  const QByteArray bad_stamp = entry149("Program OK:\rxx/03/21-2:5:9 PM", 2);
  const QByteArray control = entry149("Reset\x01\x02 OK:\r03/03/21-2:6:0 PM", 0);
  const QByteArray original = header + entry149("Interrogation OK:\r03/03/21-2:5:9 PM", 1, 0x11) +
                              bad_stamp + entry149("Statistics A:\r03/03/21-2:5:10 PM", 60) +
                              control + entry149("Statistics B:\r03/03/21-2:5:11 PM", 67);
  const QString path = root() + "/Marvik/7.iex";
  put_bytes(path, original);
  const QStringList expected = {"Interrogation OK:\r03/03/21-2:5:9 PM", "Statistics A:\r03/03/21-2:5:10 PM",
                                "Statistics B:\r03/03/21-2:5:11 PM"};
  const std::vector<qint64> records = {2, 4, 6};
  const auto rows_of = [](const LogListModel& l) {
    QStringList out;
    for (int r = 0; r < l.rows(); ++r) out << l.row(r).trimmed();
    return out;
  };
  const auto names_both = [&](const QString& text) {
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_TRUE(text.contains("entry 2 (bytes 298 to 446) its date and time cannot be read"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("entry 4 (bytes 596 to 744) its text holds control characters"))
        << text.toStdString();
  };

  // The log browser, with the log's implant in hand.
  implant(12, 12, 7);
  view.picked = path;
  EXPECT_EQ(OpenLogFile(st, file, list, view, hooks), LogLoad::snapshot);
  EXPECT_TRUE(view.of_implant_in_hand);
  EXPECT_EQ(rows_of(list), expected);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(list.record_of(r), records[std::size_t(r)]) << r;
  ASSERT_EQ(hooks.reports.size(), 1);
  names_both(hooks.reports[0]);
  for (int i = 19; i <= 34; ++i) EXPECT_EQ(view.values.param_buf[std::size_t(i)], 0x11) << i;

  // The implant's next entry follows the last record; the writer lists its log itself, naming
  // the damage as the browser did.
  st.param_buf[7] = 12;
  st.param_buf[8] = 0;
  st.param_buf[9] = 7;
  log("Program OK", 2);
  ASSERT_EQ(fx.damages.size(), 1);
  names_both(fx.damages[0]);
  ASSERT_EQ(list.rows(), 4);
  EXPECT_EQ(list.record_of(3), 7);
  QByteArray after = file_bytes(path);
  ASSERT_EQ(after.size(), 7 * 149);
  EXPECT_EQ(after.left(original.size()), original);

  // Another implant's entry, then this one's again: the writer lists the log as the browser did.
  implant(12, 12, 8);
  log("Interrogation OK", 1);
  implant(12, 12, 7);
  log("Reset OK", 0);
  ASSERT_EQ(fx.damages.size(), 2);
  names_both(fx.damages[1]);
  ASSERT_EQ(list.rows(), 5);
  EXPECT_EQ(rows_of(list).mid(0, 3), expected);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(list.record_of(r), records[std::size_t(r)]) << r;
  EXPECT_TRUE(list.row(3).startsWith("Program OK:\r03/03/21-2:5:9 PM"));
  EXPECT_TRUE(list.row(4).startsWith("Reset OK:\r03/03/21-2:5:9 PM"));
  EXPECT_EQ(list.record_of(4), 8);
  after = file_bytes(path);
  ASSERT_EQ(after.size(), 8 * 149);
  EXPECT_EQ(after.left(original.size()), original);

  // The browser once more, on the grown log: the same rows again.
  hooks.reports.clear();
  load(path);
  EXPECT_EQ(rows_of(loaded_list), rows_of(list));
  ASSERT_EQ(hooks.reports.size(), 1);
  names_both(hooks.reports[0]);
}

// A log written where the system's date separator is not "/" is the implant's log like any
// other: listed whole, its oldest snapshot restored (never the family's nominal set), nothing
// called damaged.
TEST_F(LogLoading, DatesWithTheSystemsSeparatorReadBack) {
  const QByteArray header = QByteArray("\x0c\x00\x07", 3).leftJustified(149, '\0');
  for (const char* sep : {"/", ".", "-"}) {
    SCOPED_TRACE(sep);
    const QByteArray date = QByteArray("03") + sep + "03" + sep + "21";
    const QString path = root() + "/Marvik/7.iex";
    put_bytes(path, header + entry149("Interrogation OK:\r" + date + "-2:5:9 PM", 1, 0x11) +
                        entry149("Programming OK:\r" + date + "-11:59:59 AM", 2, 0x22));
    hooks.reports.clear();
    EXPECT_EQ(load(path), LogLoad::snapshot);
    for (const QString& r : hooks.reports) EXPECT_FALSE(r.contains("damaged")) << r.toStdString();
    ASSERT_EQ(loaded_list.rows(), 2);
    EXPECT_EQ(loaded_list.row(1).trimmed(), "Programming OK:\r" + QString::fromLatin1(date) + "-11:59:59 AM");
    for (int i = 19; i <= 34; ++i) EXPECT_EQ(loaded.param_buf[std::size_t(i)], 0x11) << i;
  }
}

// A log of only its header holds the identification byte: its family comes by the same rule as
// an interrogation's (and the "Wuno" label for byte 5), never the byte taken as a family code.
TEST_F(LogLoading, AHeaderOnlyLogIsItsImplantsFamily) {
  const struct {
    std::uint8_t id, hi, lo;
    int family;
  } cases[] = {{6, 0x00, 0x64, 5},   {6, 0xA2, 0x1C, 10}, {9, 0x00, 0x64, 11},
               {46, 0x21, 0x34, 9},  {26, 0x00, 0x05, 6}, {14, 0x2B, 0x67, 2},   // 11111
               {14, 0x4E, 0x21, 3},  {14, 0x75, 0x31, 4},                        // 20001, 30001
               {14, 0x21, 0x34, 9},  {5, 0x00, 0x07, 5}};                        // 8500
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.id));
    const QString path = root() + "/Qorvane/h.iex";
    QByteArray h(3, '\0');
    h[0] = char(c.id);
    h[1] = char(c.hi);
    h[2] = char(c.lo);
    put_bytes(path, h);
    hooks.reports.clear();
    EXPECT_EQ(load(path), LogLoad::nominal_set);
    EXPECT_EQ(loaded.model_code, c.family);
    EXPECT_EQ(loaded.model_id, c.id);
    EXPECT_EQ(loaded_list.rows(), 0);
    EXPECT_TRUE(hooks.reports.isEmpty()) << hooks.reports.join("|").toStdString();
    EXPECT_EQ(view.wuno, c.id == 5);
  }
}

namespace {

// A double-click on a row of a viewed log shows that entry in the view: a snapshot becomes the
// entry the view shows (its number and text in the caption), never the implant in hand's values;
// a statistics entry shows the viewed log's own statistics; any other has no data to show.
TEST_F(LogLoading, ARowOfAViewedLogIsShownInTheView) {
  implant(12, 12, 4321);
  POR_MarvikDR(st);
  st.param_buf[7] = 12;
  st.param_buf[8] = 4321 / 256;
  st.param_buf[9] = 4321 % 256;
  st.param_buf[19] ^= 4;  // another mode in the oldest entry
  log("Interrogation OK", 1);
  st.param_buf[19] ^= 4;
  log("Programming OK", 2);
  log("Statistics Read OK", 9);
  log("Marker On OK", 0);

  EXPECT_EQ(load(root() + "/Marvik/4321.iex"), LogLoad::snapshot);
  const int oldest_mode = view.values.par.mode_idx;
  const ProgramState before = in_hand;
  hooks.updates = 0;

  loaded_list.set_current_row(1);
  EXPECT_EQ(open_view_row(in_hand, view, file, loaded_list, hooks), ViewRowOpen::snapshot);
  EXPECT_EQ(view.record, 3);
  EXPECT_NE(view.values.par.mode_idx, oldest_mode);
  EXPECT_EQ(view.values.param_buf[19], st.param_buf[19]);
  EXPECT_EQ(hooks.updates, 1);
  const QString caption = log_view_caption(view, " 4321");
  EXPECT_TRUE(caption.contains(" - values of entry 2: Programming OK: ")) << caption.toStdString();

  loaded_list.set_current_row(2);
  EXPECT_EQ(open_view_row(in_hand, view, file, loaded_list, hooks), ViewRowOpen::statistics);
  // The viewed log's statistics, shown as the log's, with no box about the implant in hand.
  EXPECT_EQ(hooks.statistics_of, QStringList{view.log_file});
  EXPECT_TRUE(box.asked.empty());
  loaded_list.set_current_row(3);
  EXPECT_EQ(open_view_row(in_hand, view, file, loaded_list, hooks), ViewRowOpen::no_data);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "No data to show");
  EXPECT_EQ(view.record, 3);  // still the entry shown
  EXPECT_EQ(hooks.updates, 1);

  // The implant in hand is untouched throughout.
  EXPECT_EQ(in_hand.par, before.par);
  EXPECT_EQ(in_hand.pm, before.pm);
  EXPECT_EQ(in_hand.serial_no, before.serial_no);
  EXPECT_EQ(in_hand.model_id_var, before.model_id_var);
}

}  // namespace
