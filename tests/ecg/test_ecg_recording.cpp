#include <gtest/gtest.h>

#include "../link/recording_effects.h"
#include "common/message_box.h"
#include "ecg/ecg_recording.h"
#include "ecg/ecg_records.h"
#include "ecg_fakes.h"

namespace {

TEST(EcgRecording, SerialFromAnswer) {
  const std::pair<const char*, int> cases[] = {{"R 1234", 1234}, {"r1234", 1234},   {"K77", 77},
                                               {"Q12W34", 34},   {" 65535", 65535}, {"abc", 0},
                                               {"W", 0},         {"k 12x", 12}};
  for (auto [text, want] : cases) EXPECT_EQ(serial_from_answer(text), want) << text;
  EXPECT_FALSE(serial_from_answer("70000"));
  EXPECT_FALSE(serial_from_answer("-3"));
}

struct Rec : testing::Test {
  Rec() : files(st.serial_no) { read(28, 28, 1234); }
  // The implant a read identified, as the window shows it too.
  void read(int model_code, int model_id, int serial) {
    st.model_code = model_code;
    st.model_id = model_id;
    st.serial_no = serial;
    st.sn_hi = serial / 256;
    st.sn_lo = serial % 256;
    st.answered_implant = ImplantIdentity{model_code, model_id, serial};
  }
  void click() { ecgrec_click(st, log, fx, files); }
  ProgramState st;
  RecordingLog log;
  RecordingMarkerEffects fx;
  TempFiles files;
};

TEST_F(Rec, StartWritesHeaderNumbersAndLogs) {
  read(28, 28, 77);
  fx.serial_text = "K4000";  // the window shows another implant (a log viewed): never offered
  fx.answer = "K77";
  click();
  EXPECT_TRUE(st.ecg_rec_on);
  EXPECT_TRUE(fx.recording_button);
  ASSERT_EQ(fx.asked_prompts.size(), 1u);
  EXPECT_EQ(fx.asked_prompts[0].toStdString(),
            "Please check Serial No. and then press OK|ECG Recording|K 77");
  EXPECT_EQ(st.serial_no, 77);
  const auto header = record_file::read_record(files.path_for(".iex"), 1, 3);
  ASSERT_TRUE(header);
  EXPECT_EQ(*header, (std::vector<std::uint8_t>{28, 0, 77}));
  EXPECT_EQ(st.ecg_rec_no, 2);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].text, "ECG Recording ON");
  EXPECT_TRUE(log.entries[0].error);  // keeps the header just written
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_EQ(log.entries[0].filed_for, (ImplantIdentity{28, 28, 77}));

  click();
  EXPECT_FALSE(st.ecg_rec_on);
  EXPECT_FALSE(fx.recording_button);
  EXPECT_EQ(log.entries.back().text, "ECG Recording OFF");
  EXPECT_EQ(log.entries.back().filed_for, (ImplantIdentity{28, 28, 77}));
}

// With no identified implant in hand nothing starts: no serial question, no file, no entry, the
// button released, and the box says why, whole.
TEST_F(Rec, NoRecordingWithoutAnIdentifiedImplant) {
  const struct {
    const char* name;
    int model_code, model_id;
    bool other_unread, read;
    const char* told;  // empty: the recording starts
  } cases[] = {
      {"no family takes it", 0, 99, false, true,
       "ECG Recording is not possible: no family of this program takes the pacemaker in hand, so "
       "its serial number cannot be checked. Nothing is recorded."},
      {"no family, another unread too", 0, 99, true, false,
       "ECG Recording is not possible: no family of this program takes the pacemaker in hand, so "
       "its serial number cannot be checked. Nothing is recorded."},
      {"another implant under the wand unread", 28, 28, true, false,
       "ECG Recording is not possible: another pacemaker is under the wand and it could not be "
       "read, so the files of the pacemaker shown are not its patient's. Interrogate it first. "
       "Nothing is recorded."},
      {"nothing read since start-up (the offline model shown)", 28, 28, false, false,
       "ECG Recording is not possible: no pacemaker under the wand has been read, so nothing "
       "tells whose files would take it. Interrogate it first. Nothing is recorded."},
      {"a family-9 implant read", 9, 46, false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessageBox box;
    set_message_box(&box);
    st.ecg_rec_on = false;
    read(c.model_code, c.model_id, 300);
    if (!c.read) st.answered_implant.reset();
    st.other_implant_unread = c.other_unread;
    fx.asked_prompts.clear();
    log.entries.clear();
    QFile::remove(files.path_for(".iex"));
    QFile::remove(files.path_for(".mex"));
    fx.answer = "300";
    click();
    set_message_box(nullptr);
    if (std::string(c.told).empty()) {
      EXPECT_TRUE(st.ecg_rec_on);
      EXPECT_TRUE(box.asked.empty());
      click();
      continue;
    }
    EXPECT_FALSE(st.ecg_rec_on);
    EXPECT_FALSE(fx.recording_button);
    EXPECT_TRUE(fx.asked_prompts.empty());
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(QFile::exists(files.path_for(".iex")));
    EXPECT_FALSE(QFile::exists(files.path_for(".mex")));
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0].text, c.told);
  }
}

TEST_F(Rec, TheHeaderNamesTheImplantByItsIdentificationByte) {
  // The family code is not the identification byte for every family: a log headed 9 would be
  // read back as family 11, one headed 46 is family 9's.
  const struct {
    int model_code, model_id;
  } cases[] = {{28, 28}, {9, 46}, {11, 9}, {6, 26}, {2, 14}};
  for (const auto& c : cases) {
    st.ecg_rec_on = false;
    read(c.model_code, c.model_id, 300);
    fx.answer = "300";
    // Each implant's own new log: a log with a header is never given another one.
    QFile::remove(files.path_for(".iex"));
    click();
    ASSERT_TRUE(st.ecg_rec_on) << c.model_code;
    const auto header = record_file::read_record(files.path_for(".iex"), 1, 3);
    ASSERT_TRUE(header) << c.model_code;
    EXPECT_EQ(*header, (std::vector<std::uint8_t>{std::uint8_t(c.model_id), 1, 44}))
        << c.model_code;
  }
}

// The recording is the read implant's or none: a serial number typed over the offered one names
// no file to record into, and the program's serial number stays the implant's.
TEST_F(Rec, AnotherSerialThanTheReadOneRecordsNothing) {
  ScriptedMessageBox box;
  set_message_box(&box);
  fx.answer = "K77";
  click();
  set_message_box(nullptr);
  EXPECT_FALSE(st.ecg_rec_on);
  EXPECT_FALSE(fx.recording_button);
  EXPECT_EQ(st.serial_no, 1234);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_FALSE(QFile::exists(files.path_for(".mex")));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text,
            "The serial number 77 is not that of the pacemaker read (1234). Nothing is recorded.");
  fx.answer = "K 1234";
  click();
  EXPECT_TRUE(st.ecg_rec_on);
}

// A recording ends in its own log whatever ends it: another implant read, another one named and
// not read, the program closed; never while the implant it records is the one read.
TEST_F(Rec, ARecordingLogsItsEndInItsOwnLog) {
  const struct {
    const char* name;
    std::optional<ImplantIdentity> read_after;  // what the last read identified then
    bool closing;
  } cases[] = {
      {"another implant read", ImplantIdentity{19, 19, 4000}, false},
      {"another implant named and not read", std::nullopt, false},
      {"the program closed", ImplantIdentity{28, 28, 1234}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    read(28, 28, 1234);
    log.entries.clear();
    fx.answer = "K1234";
    click();
    ASSERT_TRUE(st.ecg_rec_on);
    end_recording_of_other_implant(st, log, fx, files);
    EXPECT_TRUE(st.ecg_rec_on);  // still the implant read
    st.answered_implant = c.read_after;
    if (c.closing)
      end_running_recording(st, log, fx, files);
    else
      end_recording_of_other_implant(st, log, fx, files);
    EXPECT_FALSE(st.ecg_rec_on);
    EXPECT_FALSE(fx.recording_button);
    EXPECT_FALSE(files.marker_recording.running());
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].text, "ECG Recording OFF");
    EXPECT_EQ(log.entries[1].filed_for, (ImplantIdentity{28, 28, 1234}));
  }
}

TEST_F(Rec, EmptyAnswerOrMarkerOnStartsNothing) {
  fx.answer = "";
  click();
  EXPECT_FALSE(st.ecg_rec_on);
  EXPECT_FALSE(fx.recording_button);
  EXPECT_TRUE(log.entries.empty());
  st.marker_on = true;
  fx.answer = "77";
  click();
  EXPECT_FALSE(st.ecg_rec_on);
  EXPECT_TRUE(fx.asked_prompts.size() == 1u);
}

TEST_F(Rec, UnwritableFolderIsReported) {
  fx.answer = "1234";
  files.dir.remove();
  click();
  EXPECT_NE(std::find_if(fx.calls.begin(), fx.calls.end(),
                         [](const std::string& c) { return c.rfind("file error", 0) == 0; }),
            fx.calls.end());
}

}  // namespace
