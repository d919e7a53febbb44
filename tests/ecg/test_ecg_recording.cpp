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
  Rec() : files(st.serial_no) {
    st.model_code = 28;
    st.model_id = 28;
  }
  void click() { ecgrec_click(st, log, fx, files); }
  ProgramState st;
  RecordingLog log;
  RecordingMarkerEffects fx;
  TempFiles files;
};

TEST_F(Rec, StartWritesHeaderNumbersAndLogs) {
  fx.answer = "K77";
  click();
  EXPECT_TRUE(st.ecg_rec_on);
  EXPECT_TRUE(fx.recording_button);
  ASSERT_EQ(fx.asked_prompts.size(), 1u);
  EXPECT_EQ(fx.asked_prompts[0].toStdString(),
            "Please check Serial No. and then press OK|ECG Recording| 1234");
  EXPECT_EQ(st.serial_no, 77);
  EXPECT_EQ(st.sn_hi, 0);
  EXPECT_EQ(st.sn_lo, 77);
  const auto header = record_file::read_record(files.path_for(".iex"), 1, 3);
  ASSERT_TRUE(header);
  EXPECT_EQ(*header, (std::vector<std::uint8_t>{28, 0, 77}));
  EXPECT_EQ(st.ecg_rec_no, 2);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].text, "ECG Recording ON");
  EXPECT_TRUE(log.entries[0].error);  // keeps the header just written
  EXPECT_EQ(log.entries[0].kind, 0);

  click();
  EXPECT_FALSE(st.ecg_rec_on);
  EXPECT_FALSE(fx.recording_button);
  EXPECT_EQ(log.entries.back().text, "ECG Recording OFF");
}

// With no identified implant in hand nothing starts: no serial question, no file, no entry, the
// button released, and the box says why, whole.
TEST_F(Rec, NoRecordingWithoutAnIdentifiedImplant) {
  const struct {
    const char* name;
    int model_code, model_id;
    bool other_unread;
    const char* told;  // empty: the recording starts
  } cases[] = {
      {"no family takes it", 0, 99, false,
       "ECG Recording is not possible: no family of this program takes the pacemaker in hand, so "
       "its serial number cannot be checked. Nothing is recorded."},
      {"no family, another unread too", 0, 99, true,
       "ECG Recording is not possible: no family of this program takes the pacemaker in hand, so "
       "its serial number cannot be checked. Nothing is recorded."},
      {"another implant under the wand unread", 28, 28, true,
       "ECG Recording is not possible: another pacemaker is under the wand and it could not be "
       "read, so the files of the pacemaker shown are not its patient's. Interrogate it first. "
       "Nothing is recorded."},
      {"a family-9 implant read", 9, 46, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessageBox box;
    set_message_box(&box);
    st.ecg_rec_on = false;
    st.model_code = c.model_code;
    st.model_id = c.model_id;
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
    st.model_code = c.model_code;
    st.model_id = c.model_id;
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

TEST_F(Rec, AnotherSerialThanThePickedLogsRecordsIntoItsOwnFiles) {
  st.is_log_chosen = true;
  st.serial_no = 1234;
  fx.answer = " 1234";  // the picked log's own implant: the log stays in use
  click();
  EXPECT_TRUE(st.is_log_chosen);
  click();
  fx.answer = "K77";
  click();
  EXPECT_FALSE(st.is_log_chosen);
  EXPECT_EQ(st.serial_no, 77);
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
  fx.answer = "77";
  files.dir.remove();
  click();
  EXPECT_NE(std::find_if(fx.calls.begin(), fx.calls.end(),
                         [](const std::string& c) { return c.rfind("file error", 0) == 0; }),
            fx.calls.end());
}

}  // namespace
