#include <gtest/gtest.h>

#include "../logs/log_test_support.h"
#include "ecg/ecg_records.h"
#include "ecg/implant_ecg_files.h"
#include "ecg/record_file.h"

namespace {

class EcgFilesTest : public LogTreeTest {
 protected:
  ProgramState st;
  ImplantFile file;
  ImplantEcgFiles files{st, file};
};

// The files are those of the implant the last read identified, whatever the window shows.
TEST_F(EcgFilesTest, RecordingsFollowTheImplantPathScheme) {
  st.answered_implant = ImplantIdentity{28, 28, 77};
  st.model_code = 5;  // the window shows another implant (a log viewed)
  st.serial_no = 4000;
  const QString mex = files.path_for(kMarkerLogExt);
  EXPECT_EQ(mex, root() + "/Marvik/K77.mex");
  EXPECT_FALSE(QFile::exists(mex));  // named only: nothing is made before a record is written
  EXPECT_FALSE(file.is_open());
  st.answered_implant = ImplantIdentity{5, 6, 77};
  EXPECT_EQ(files.path_for(kThresholdLogExt), root() + "/Marvik/77.thx");
  // Nothing read: no path at all.
  st.answered_implant.reset();
  EXPECT_TRUE(files.path_for(kMarkerLogExt).isEmpty());
}

// An ECG recording's marker log is the recorded implant's: once another implant is read, or none
// is identified, no path takes the other patient's packets.
TEST_F(EcgFilesTest, AnEcgRecordingKeepsToItsOwnImplant) {
  st.answered_implant = ImplantIdentity{28, 28, 77};
  st.ecg_rec_on = true;
  st.ecg_rec_implant = st.answered_implant;
  EXPECT_EQ(files.path_for(kMarkerLogExt), root() + "/Marvik/K77.mex");
  st.answered_implant = ImplantIdentity{5, 6, 78};
  EXPECT_TRUE(files.path_for(kMarkerLogExt).isEmpty());
  st.answered_implant.reset();
  EXPECT_TRUE(files.path_for(kMarkerLogExt).isEmpty());
}

// A log picked in the Log Browser takes the recordings of the implant its header names when that
// is the implant read; of any other implant, never.
TEST_F(EcgFilesTest, APickedLogTakesOnlyItsOwnImplantsRecordings) {
  put_bytes(root() + "/Marvik/copy.iex", QByteArray("\x1c\x00\x4d", 3));
  st.is_log_chosen = true;
  st.log_base_path = root() + "/Marvik/copy";
  st.answered_implant = ImplantIdentity{28, 28, 77};
  EXPECT_EQ(files.path_for(kMarkerLogExt), root() + "/Marvik/copy.mex");
  st.answered_implant = ImplantIdentity{13, 13, 5};
  EXPECT_NE(files.path_for(kMarkerLogExt), root() + "/Marvik/copy.mex");
}

TEST_F(EcgFilesTest, MissingFamilyFolderFailsTheWriteNotTheProgram) {
  st.answered_implant = ImplantIdentity{6, 26, 1};
  QDir(root() + "/BiVent").removeRecursively();
  const QString path = files.path_for(kMarkerLogExt);
  MarkerLogRecord r;
  EXPECT_FALSE(record_file::write_record(path, 3, kMarkerRecordLen, r.bytes()));
}

TEST_F(EcgFilesTest, NoFamilyHasTheLogRootsFileAndNoPathIsEverRelative) {
  // An implant no family takes: its own file in the log root, never the previous implant's.
  st.answered_implant = ImplantIdentity{0, 99, 4660};
  const QString own = files.path_for(kMarkerLogExt);
  EXPECT_EQ(own, root() + "/4660.mex");
  MarkerLogRecord r;
  EXPECT_TRUE(record_file::write_record(own, 1, kMarkerRecordLen, r.bytes()));
  EXPECT_FALSE(QFile::exists(kMarkerLogExt));

  // Nothing identified: no path at all, nothing written.
  st.answered_implant.reset();
  const QString path = files.path_for(kMarkerLogExt);
  EXPECT_TRUE(path.isEmpty());
  EXPECT_FALSE(record_file::size(path));
  EXPECT_FALSE(record_file::write_record(path, 1, kMarkerRecordLen, r.bytes()));
  EXPECT_FALSE(QFile::exists(kMarkerLogExt));
}

}  // namespace
