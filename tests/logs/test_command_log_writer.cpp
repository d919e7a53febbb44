#include "common/families.h"
#include "link/entry_room.h"
#include "logs/command_log_reader.h"
#include "logs/command_log_format.h"
#include "writer_support.h"

namespace {

using CommandLogWriting = WriterTest;

TEST_F(CommandLogWriting, FirstEntryOfAnOlderFamilyByteForByte) {
  implant(5, 6, 0x1234);
  for (int i = 19; i <= 34; ++i) st.param_buf[std::size_t(i)] = i + 100;
  st.param_buf[35] = 0xEE;  // beyond the stored elements
  log("Interrogation OK", 1);

  const QByteArray f = file_bytes(root() + "/Marvik/4660.iex");
  ASSERT_EQ(f.size(), 298);
  EXPECT_EQ(f.left(3), QByteArray("\x06\x12\x34", 3));
  EXPECT_EQ(f.mid(3, 146), QByteArray(146, '\0'));
  QByteArray expected = scrambled_field("Interrogation OK:\r03/03/21-2:5:9 PM", 60);
  // 'I' ^ 0xAD, 'n' ^ 0xAD: the key is not the identity.
  EXPECT_EQ(std::uint8_t(expected[0]), 0xE4);
  EXPECT_EQ(std::uint8_t(expected[1]), 0xC3);
  for (int i = 19; i <= 34; ++i) expected.append(char(i + 100));
  expected.append(QByteArray(72, ' '));  // no counters outside a statistics entry
  expected.append('\x01');
  EXPECT_EQ(f.mid(149), expected);

  ASSERT_EQ(list.rows(), 1);
  EXPECT_EQ(list.row(0), "Interrogation OK:\r03/03/21-2:5:9 PM");
  EXPECT_TRUE(list.is_bold(0));
  EXPECT_EQ(list.current_row(), 0);
  EXPECT_TRUE(st.log_msg.isEmpty());
  EXPECT_FALSE(st.is_err_entry);
  EXPECT_EQ(st.listed_serial, 0x1234);
  EXPECT_EQ(fx.ecg_inits, 1);
  EXPECT_TRUE(fx.failures.isEmpty());
}

TEST_F(CommandLogWriting, FirstEntryOfAPlusFamilyByteForByte) {
  implant(28, 28, 77);
  // A statistics entry stores the pages its read staged; the parameter image is not its data.
  for (int i = 19; i <= 146; ++i) st.stat_entry_data[std::size_t(i - 19)] = (i * 7) & 0xFF;
  for (int i = 19; i <= 146; ++i) st.param_buf[std::size_t(i)] = 0x55;
  fx.clock = QDateTime(QDate(2009, 12, 31), QTime(21, 5, 3));
  log("Statistics Read OK", 63);

  const QByteArray f = file_bytes(root() + "/Marvik/K77.iex");
  ASSERT_EQ(f.size(), 378);
  EXPECT_EQ(f.left(3), QByteArray("\x1c\x00\x4d", 3));
  EXPECT_EQ(f.mid(3, 186), QByteArray(186, '\0'));
  QByteArray expected = scrambled_field("Statistics Read OK:\r31/12/09-21:5:3", 60);
  for (int i = 19; i <= 146; ++i) expected.append(char((i * 7) & 0xFF));
  expected.append(char(63));
  EXPECT_EQ(f.mid(189), expected);
  EXPECT_EQ(st.listed_log_name, "K77");
}

TEST_F(CommandLogWriting, StatisticsEntryStoresTheNineCounters) {
  implant(2, 14, 5000);
  const char* counts[9] = {"123", "0", "45", "6", "78901234", "9", "10", "11", "12"};
  for (int i = 0; i < 9; ++i) st.rec_cnt[std::size_t(i)] = counts[i];
  log("Statistics Read OK", 9);
  const QByteArray f = file_bytes(root() + "/Qorvane/5000.iex");
  ASSERT_EQ(f.size(), 298);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.mid(149 + 76 + 8 * i, 8), scrambled_field(counts[i], 8));
  }
  ASSERT_TRUE(file.open_log_file(st, ".iex", 149, false));
  const auto entries = read_log_entries(file, false);
  file.close();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].kind, 9);
  EXPECT_EQ(entries[0].counters[0], "123");
  EXPECT_EQ(entries[0].counters[4], "78901234");
}

TEST(EntryStamp, ClockFormsOfBothWriters) {
  struct Case {
    QTime time;
    const char* older;
    const char* plus;
  } cases[] = {
      {QTime(9, 5, 3), ":\r07/08/21-9:5:3 AM", ":\r07/08/21-9:5:3"},
      {QTime(21, 5, 3), ":\r07/08/21-9:5:3 PM", ":\r07/08/21-21:5:3"},
      {QTime(0, 0, 0), ":\r07/08/21-12:0:0 AM", ":\r07/08/21-0:0:0"},
      {QTime(12, 30, 59), ":\r07/08/21-12:30:59 PM", ":\r07/08/21-12:30:59"},
  };
  for (const Case& c : cases) {
    const QDateTime t(QDate(2021, 8, 7), c.time);
    EXPECT_EQ(entry_stamp(t, false), c.older);
    EXPECT_EQ(entry_stamp(t, true), c.plus);
  }
}

TEST_F(CommandLogWriting, EveryEntryHeadsTheLogWithTheImplantInHand) {
  implant(12, 12, 300);
  const QString path = root() + "/Marvik/300.iex";
  // A log begun by an error entry still gets its header.
  log("Interrogation Error", 0, true);
  EXPECT_EQ(file_bytes(path).left(3), QByteArray("\x0c\x01\x2c", 3));
  EXPECT_FALSE(st.is_err_entry);
  log("Interrogation OK", 1);
  // Another reply left other bytes where an interrogation reply has the identification: the
  // header still names the implant in hand, for an error entry and for a good one.
  st.param_buf[7] = 99;
  st.param_buf[8] = 0;
  st.param_buf[9] = 0;
  log("Impedance Error", 0, true);
  EXPECT_EQ(file_bytes(path).left(3), QByteArray("\x0c\x01\x2c", 3));
  log("Marker On OK", 0);
  const QByteArray f = file_bytes(path);
  EXPECT_EQ(f.left(3), QByteArray("\x0c\x01\x2c", 3));
  EXPECT_EQ(f.size(), 5 * 149);
  ASSERT_EQ(list.rows(), 4);
  EXPECT_TRUE(list.is_bold(3));
  EXPECT_FALSE(list.is_bold(2));
  EXPECT_EQ(list.current_row(), 3);
  EXPECT_EQ(list.top_row(), 3);
}

// An entry goes under the implant the last read identified, never under a log the window shows:
// implant 1234 of family 9 read, then the log of implant K4660 browsed (the window shows K4660);
// the entry is 1234's, and K4660's log stays as it was. A picked log of the implant read is
// written.
TEST_F(CommandLogWriting, AnEntryGoesUnderTheImplantReadNotTheLogShown) {
  implant(28, 28, 4660);
  log("Interrogation OK", 1);
  implant(9, 46, 1234);
  log("Interrogation OK", 1);
  const QString k4660 = root() + "/Marvik/K4660.iex";
  const QByteArray before = file_bytes(k4660);
  st.is_log_chosen = true;
  st.log_base_path = root() + "/Marvik/K4660";
  st.model_code = 28;
  st.model_id = 28;
  st.sn_hi = 0x12;
  st.sn_lo = 0x34;
  st.serial_no = 4660;
  log("Marker On OK", 5);
  EXPECT_EQ(file_bytes(k4660), before);
  EXPECT_EQ(before.size(), 2 * 189);
  EXPECT_FALSE(st.is_log_chosen);
  const QByteArray own = file_bytes(st.log_path);
  EXPECT_EQ(own.left(3), QByteArray("\x2e\x04\xd2", 3));
  EXPECT_EQ(own.size(), 3 * 149);
  EXPECT_EQ(list.rows(), 2);
  EXPECT_TRUE(list.row(1).startsWith("Marker On OK"));

  // K4660 read again, its log picked: the entry goes there.
  implant(28, 28, 4660);
  st.is_log_chosen = true;
  st.log_base_path = root() + "/Marvik/K4660";
  log("Marker On OK", 5);
  EXPECT_TRUE(st.is_log_chosen);
  EXPECT_EQ(file_bytes(k4660).size(), 3 * 189);
}

// Every entry keeps its whole date and time, however long its message: the list shows the
// whole text while the entry is new; the file keeps the message as far as the 60 characters hold
// it beside the whole stamp, and the list after a reload and the panel read that stamp. The
// stamps are the longest each writer makes (two-digit hours).
TEST_F(CommandLogWriting, EveryEntryKeepsItsWholeStamp) {
  const QString older_stamp = ":\r13/12/26-10:45:59 PM";  // 22 characters
  const QString plus_stamp = ":\r13/12/26-22:45:59";      // 19 characters
  const struct {
    const char* name;
    int family, id, serial;
    QString message;
    int kind;
    QString stored;  // what the entry's 60 characters hold
  } cases[] = {
      {"three-lead impedance above 1500, family 21", 21, 21, 300,
       "AImpedance>1500 ohms\rVImpedance>1500 ohms\rLVImpedance>1500 ohms", 4,
       "AImpedance>1500 ohms\rVImpedance>1500 ohms" + plus_stamp},
      {"three-lead impedance in range, family 21", 21, 21, 301,
       "AImpedance 330ohms\rVImpedance 330ohms\rLVImpedance 330ohms", 4,
       "AImpedance 330ohms\rVImpedance 330ohms\rLVI" + plus_stamp},
      {"two-chamber impedance, family 5", 5, 5, 302, "AImpedance 668 ohms\rVImpedance 300 ohms",
       0, "AImpedance 668 ohms\rVImpedance 300 ohm" + older_stamp},
      {"clock read, family 28", 28, 28, 303, "Date & Time  Reading OK(13/12/26-22:45:59)", 0,
       "Date & Time  Reading OK(13/12/26-22:45:59" + plus_stamp},
      {"clock set, family 16", 16, 16, 304, "Date & Time Set OK", 0,
       "Date & Time Set OK" + plus_stamp},
      {"threshold step, family 12", 12, 12, 305, "A Pace(Amplitude) Threshold  OK", 8,
       "A Pace(Amplitude) Threshold  OK" + older_stamp},
      {"threshold step, family 19", 19, 19, 306, "Threshold  OK", 8, "Threshold  OK" + plus_stamp},
      {"temporary pacing, family 2", 2, 14, 307, "Temporary Programming ON", 0,
       "Temporary Programming ON" + older_stamp},
      {"statistics, family 28", 28, 28, 308, "Statistics Read OK", 61,
       "Statistics Read OK" + plus_stamp},
      {"a message of exactly the room, family 2", 2, 14, 309, QString(38, 'm'), 0,
       QString(38, 'm') + older_stamp},
      {"one character more, family 2", 2, 14, 310, QString(39, 'm'), 0,
       QString(38, 'm') + older_stamp},
  };
  fx.clock = QDateTime(QDate(2026, 12, 13), QTime(22, 45, 59));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    implant(c.family, c.id, c.serial);
    const QString stamp = is_plus_family(c.family) ? plus_stamp : older_stamp;
    ASSERT_LE(c.stored.size(), 60);
    log(c.message, c.kind);
    ASSERT_EQ(list.rows(), 1);
    EXPECT_EQ(list.row(0), c.message + stamp);  // shown whole while new
    const QByteArray f = file_bytes(st.log_base_path + ".iex");
    const int len = is_plus_family(c.family) ? 189 : 149;
    ASSERT_EQ(f.size(), 2 * len);
    EXPECT_EQ(f.mid(len, 60), scrambled_field(c.stored.toLatin1(), 60));
    // The list read again from the file, and the panel, find the whole stamp.
    list.clear();
    log("Reset OK", 0);
    ASSERT_EQ(list.rows(), 2);
    EXPECT_EQ(list.row(0), c.stored.leftJustified(60, QLatin1Char(' ')));
    if (c.message.contains("Impedance")) {
      EXPECT_TRUE(panel.caption.contains("    " + stamp.mid(2))) << panel.caption.toStdString();
    }
  }
}

// The room the commands word their messages for is what the longest stamp of each writer
// leaves of the 60 characters: no time of day gives a longer stamp.
TEST(EntryRoom, IsWhatTheLongestStampLeaves) {
  qsizetype older = 0, plus = 0;
  for (int h = 0; h < 24; ++h) {
    const QDateTime t(QDate(2026, 12, 13), QTime(h, 59, 59));
    older = std::max(older, entry_stamp(t, false).size());
    plus = std::max(plus, entry_stamp(t, true).size());
  }
  EXPECT_EQ(older, QString(":\r13/12/26-12:59:59 PM").size());
  EXPECT_EQ(plus, QString(":\r13/12/26-23:59:59").size());
  EXPECT_EQ(kEntryMessageRoom, 60 - older);
  EXPECT_EQ(kPlusEntryMessageRoom, 60 - plus);
  EXPECT_EQ(entry_message_room(5), kEntryMessageRoom);
  EXPECT_EQ(entry_message_room(21), kPlusEntryMessageRoom);
}

TEST_F(CommandLogWriting, ListFollowsTheLogBeingWritten) {
  implant(5, 6, 10);
  log("Interrogation OK", 1);
  log("Program OK", 2);
  ASSERT_EQ(list.rows(), 2);

  // Another serial number: the list is reloaded from that implant's log.
  implant(5, 6, 11);
  log("Interrogation OK", 1);
  ASSERT_EQ(list.rows(), 1);
  EXPECT_EQ(st.listed_serial, 11);

  // Same serial number, another family folder: the full path tells the logs apart.
  implant(8, 8, 11);
  log("Interrogation OK", 1);
  EXPECT_EQ(list.rows(), 1);
  EXPECT_EQ(file_bytes(root() + "/Ruvel/11.iex").size(), 2 * 149);
  EXPECT_EQ(file_bytes(root() + "/Marvik/11.iex").size(), 2 * 149);

  // Back to the first log: its two entries come back, and the new one is appended after them.
  implant(5, 6, 10);
  log("Reset OK", 0);
  ASSERT_EQ(list.rows(), 3);
  EXPECT_TRUE(list.row(0).startsWith("Interrogation OK:\r03/03/21-2:5:9 PM"));
  EXPECT_EQ(list.row(0).size(), 60);
  EXPECT_EQ(file_bytes(root() + "/Marvik/10.iex").size(), 4 * 149);
}

TEST_F(CommandLogWriting, StrayBytesAfterTheLastEntryAreOverwrittenNotListed) {
  implant(5, 6, 10);
  log("Interrogation OK", 1);
  log("Program OK", 2);
  log("Reset OK", 0);
  const QString path = root() + "/Marvik/10.iex";
  put_bytes(path, file_bytes(path) + QByteArray(100, 'z'));
  list.clear();
  log("Marker On OK", 0);
  ASSERT_EQ(list.rows(), 4);
  const QByteArray f = file_bytes(path);
  EXPECT_EQ(f.size(), 5 * 149);
  EXPECT_FALSE(f.contains(QByteArray(100, 'z')));
}

TEST_F(CommandLogWriting, HeaderOnlyLogGetsItsFirstEntryAsRecordTwo) {
  implant(5, 6, 10);
  put_bytes(root() + "/Marvik/10.iex", QByteArray("\x05\x00\x0a", 3));
  log("Interrogation OK", 1);
  const QByteArray f = file_bytes(root() + "/Marvik/10.iex");
  ASSERT_EQ(f.size(), 298);
  EXPECT_EQ(f.left(3), QByteArray("\x06\x00\x0a", 3));
  EXPECT_EQ(f.mid(3, 146), QByteArray(146, '\0'));
  EXPECT_EQ(list.rows(), 1);
}

TEST_F(CommandLogWriting, AValueThatIsNoByteStoresNothingAndIsReported) {
  implant(5, 6, 10);
  log("Interrogation OK", 1);
  const QString path = root() + "/Marvik/10.iex";
  const QByteArray before = file_bytes(path);
  st.param_buf[25] = 256;
  log("Program OK", 2);
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_EQ(list.rows(), 1);
  EXPECT_FALSE(writer.last_ok());
  ASSERT_EQ(fx.failures.size(), 1);
  EXPECT_TRUE(fx.failures[0].contains("element 25"));
  EXPECT_TRUE(st.log_msg.isEmpty());
  st.param_buf[25] = 0;
  st.answered_implant->model_id = 256;  // the header's identification byte
  log("Program OK", 2);
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_EQ(fx.failures.size(), 2);
}

TEST_F(CommandLogWriting, AnUnwritableLogIsReportedAndTheListShowsOnlyWhatIsOnDisk) {
  implant(5, 6, 10);
  log("Interrogation OK", 1);
  ASSERT_TRUE(QDir(root() + "/Marvik").removeRecursively());
  log("Program OK", 2);
  EXPECT_FALSE(writer.last_ok());
  ASSERT_EQ(fx.failures.size(), 1);
  EXPECT_TRUE(fx.failures[0].contains("Marvik/10.iex"));
  // The entry kept nowhere else is named whole, with its stamp.
  EXPECT_TRUE(fx.failures[0].endsWith("\rProgram OK:\r03/03/21-2:5:9 PM")) << fx.failures[0].toStdString();
  EXPECT_EQ(list.rows(), 1);
  EXPECT_TRUE(st.log_msg.isEmpty());
  EXPECT_EQ(fx.ecg_inits, 2);
}

TEST_F(CommandLogWriting, AnEntryForANamedImplantThatCannotBeStoredIsTheOneNamed) {
  implant(5, 6, 10);
  log("Interrogation OK", 1);
  ASSERT_TRUE(QDir(root() + "/Marvik").removeRecursively());
  st.log_msg = "Urgent Programming OK";
  st.log_rec_type = 0;
  EXPECT_FALSE(writer.store_for_named(st, NamedImplant{6, 0, 11}));
  ASSERT_EQ(fx.failures.size(), 1);
  EXPECT_TRUE(fx.failures[0].contains("Marvik/11.iex")) << fx.failures[0].toStdString();
  // The entry that was lost, not the implant in hand's entry written before it.
  EXPECT_TRUE(fx.failures[0].endsWith("\rUrgent Programming OK:\r03/03/21-2:5:9 PM"))
      << fx.failures[0].toStdString();
  EXPECT_EQ(list.rows(), 1);
  EXPECT_TRUE(st.log_msg.isEmpty());
}

TEST_F(CommandLogWriting, EntriesGoToAPickedLogWhileItIsInUse) {
  implant(28, 28, 77);
  log("Interrogation OK", 1);
  st.is_log_chosen = true;
  log("Marker On OK", 5);
  EXPECT_EQ(file_bytes(root() + "/Marvik/K77.iex").size(), 3 * 189);
  EXPECT_FALSE(QFile::exists(root() + "/Marvik/K78.iex"));
  // Another implant in hand: the picked log names K77 and is not taken over; K78's entry goes
  // to its own log.
  implant(28, 28, 78);
  log("Marker Off OK", 5);
  EXPECT_EQ(file_bytes(root() + "/Marvik/K77.iex").size(), 3 * 189);
  EXPECT_EQ(file_bytes(root() + "/Marvik/K78.iex").left(3), QByteArray("\x1c\x00\x4e", 3));
  EXPECT_EQ(file_bytes(root() + "/Marvik/K78.iex").size(), 2 * 189);
  EXPECT_FALSE(st.is_log_chosen);
}

// Two programs logging one implant in turn: every entry of both is in the log once, in the
// order written, and each program's list and panel show the whole log, the other's entries
// included.
TEST_F(CommandLogWriting, TwoProgramsLoggingOneImplantLoseNothing) {
  implant(12, 12, 77);
  FixedEffects other_fx;
  ImplantLogs other(other_fx);
  ProgramState other_st = st;
  const auto log_other = [&](const QString& msg, int kind) {
    other_st.log_msg = msg;
    other_st.log_rec_type = kind;
    other.writer.show_log_entry(other_st);
  };
  QStringList expected;
  for (int i = 0; i < 5; ++i) {
    log(QStringLiteral("First %1").arg(i), 0);
    log_other(QStringLiteral("Second %1").arg(i), 0);
    expected << QStringLiteral("First %1").arg(i) << QStringLiteral("Second %1").arg(i);
  }
  log(QStringLiteral("V Impedance 480 ohms"), 0);
  expected << QStringLiteral("V Impedance 480 ohms");
  ASSERT_TRUE(file.open_log_file(st, ".iex", 149, false, FileUse::read));
  const std::vector<LogEntry> stored = read_log_entries(file, false);
  file.close();
  ASSERT_EQ(int(stored.size()), expected.size());
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(stored[std::size_t(i)].text.startsWith(expected[i] + ":")) << i;
  EXPECT_EQ(list.rows(), expected.size());
  log_other(QStringLiteral("Second end"), 0);
  EXPECT_EQ(other.list.rows(), expected.size() + 1);
  EXPECT_TRUE(other.list.row(expected.size() - 1).startsWith("V Impedance 480 ohms"));
  // The other program's panel reads the impedance the first one measured.
  EXPECT_TRUE(other.panel.caption.contains("* Impedance(Ohms)  480 ")) << other.panel.caption.toStdString();
}

}  // namespace

// An entry written after the event it records (an urgent set's, once a read said whose it is; a
// recording's end after the box in front of it) is stamped with the event's moment, given with
// it, in the log of the implant in hand and in a named implant's own log; the moment serves that
// one entry, the next is stamped when written.
TEST_F(CommandLogWriting, AnEntryIsStampedWithTheMomentOfItsEvent) {
  const QDateTime event(QDate(2021, 3, 3), QTime(14, 4, 41));  // 28 s before the clock
  const struct {
    const char* name;
    int family, id;
    bool named;  // into the own log of an implant named and not read
    QString at_event, at_write;
  } cases[] = {
      {"older family, in hand", 5, 6, false, ":\r03/03/21-2:4:41 PM", ":\r03/03/21-2:5:9 PM"},
      {"plus family, in hand", 28, 28, false, ":\r03/03/21-14:4:41", ":\r03/03/21-14:5:9"},
      {"older family, named", 5, 6, true, ":\r03/03/21-2:4:41 PM", ":\r03/03/21-2:5:9 PM"},
      {"plus family, named", 28, 28, true, ":\r03/03/21-14:4:41", ":\r03/03/21-14:5:9"},
  };
  int serial = 200;  // below 256: the named implant's serial is its low byte
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    implant(c.family, c.id, ++serial);
    const NamedImplant other{c.id, 0, ++serial};
    for (const QDateTime& at : {event, QDateTime()}) {
      st.log_msg = QStringLiteral("Urgent Programming OK");
      st.log_rec_type = 0;
      st.log_rec_type_n = 3;
      st.log_msg_time = at;
      if (!c.named)
        log(st.log_msg, 3);  // `log` keeps the moment set above
      else
        ASSERT_TRUE(writer.store_for_named(st, other)) << fx.failures.join(" / ").toStdString();
      EXPECT_FALSE(st.log_msg_time.isValid());
    }
    const QString path = c.named ? file.own_files_of(ImplantIdentity{c.family, c.id, other.serial_no()}) + ".iex"
                                 : st.log_base_path + ".iex";
    const QByteArray f = file_bytes(path);
    const int len = is_plus_family(c.family) ? 189 : 149;
    ASSERT_EQ(f.size(), 3 * len);  // the header and the two entries
    const qsizetype first = f.size() - 2 * len, second = f.size() - len;
    EXPECT_EQ(f.mid(first, 60), scrambled_field(("Urgent Programming OK" + c.at_event).toLatin1(), 60));
    EXPECT_EQ(f.mid(second, 60), scrambled_field(("Urgent Programming OK" + c.at_write).toLatin1(), 60));
  }
}
