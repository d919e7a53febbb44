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

TEST_F(EcgFilesTest, RecordingsFollowTheImplantPathScheme) {
  st.model_code = 28;
  st.serial_no = 77;
  const QString mex = files.path_for(kMarkerLogExt);
  EXPECT_EQ(mex, root() + "/Marvik/K77.mex");
  EXPECT_FALSE(QFile::exists(mex));  // named only: nothing is made before a record is written
  EXPECT_FALSE(file.is_open());
  st.model_code = 5;
  EXPECT_EQ(files.path_for(kThresholdLogExt), root() + "/Marvik/77.thx");
}

TEST_F(EcgFilesTest, PickedLogKeepsItsBasePath) {
  st.model_code = 28;
  st.serial_no = 77;
  files.path_for(".iex");
  st.is_log_chosen = true;
  st.model_code = 13;
  st.serial_no = 5;
  EXPECT_EQ(files.path_for(kMarkerLogExt), root() + "/Marvik/K77.mex");
}

TEST_F(EcgFilesTest, MissingFamilyFolderFailsTheWriteNotTheProgram) {
  st.model_code = 6;
  st.serial_no = 1;
  QDir(root() + "/BiVent").removeRecursively();
  const QString path = files.path_for(kMarkerLogExt);
  MarkerLogRecord r;
  EXPECT_FALSE(record_file::write_record(path, 3, kMarkerRecordLen, r.bytes()));
}

TEST_F(EcgFilesTest, NoFamilyHasTheLogRootsFileAndNoPathIsEverRelative) {
  // An implant no family takes: its own file in the log root, never the previous implant's.
  st.model_code = 0;
  st.serial_no = 4660;
  const QString own = files.path_for(kMarkerLogExt);
  EXPECT_EQ(own, root() + "/4660.mex");
  MarkerLogRecord r;
  EXPECT_TRUE(record_file::write_record(own, 1, kMarkerRecordLen, r.bytes()));
  EXPECT_FALSE(QFile::exists(kMarkerLogExt));

  // A picked log whose path is not named yet: no path at all, nothing written.
  st.is_log_chosen = true;
  st.log_base_path.clear();
  const QString path = files.path_for(kMarkerLogExt);
  EXPECT_TRUE(path.isEmpty());
  EXPECT_FALSE(record_file::size(path));
  EXPECT_FALSE(record_file::write_record(path, 1, kMarkerRecordLen, r.bytes()));
  EXPECT_FALSE(QFile::exists(kMarkerLogExt));
}

}  // namespace
