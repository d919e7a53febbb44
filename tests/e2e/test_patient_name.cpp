// The patient's name in the window caption comes from record 1 of the implant's patient file.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/wiring/programmer_app.h"
#include "logs/command_log_format.h"
#include "logs/log_paths.h"
#include "models/nominal_sets.h"

namespace {

class PatientName : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    ASSERT_TRUE(create_family_folders().isEmpty());
    POR_qorR(st);
    st.serial_no = 1234;
  }
  // Writes record 1 of the patient file with this name field (scrambled, blank-padded).
  void write_record(const QString& name) {
    ASSERT_TRUE(file.open_log_file(st, kPatientDataExt, 572, false));
    QByteArray rec = stored_text_field(name, 20);
    rec.append(QByteArray(572 - rec.size(), ' '));
    ASSERT_TRUE(file.write_record(1, rec));
    file.close();
  }
  QTemporaryDir dir;
  ProgramState st;
  ImplantFile file;
};

TEST_F(PatientName, NoRecordNoName) {
  EXPECT_EQ(read_patient_name(st, file), std::nullopt);
  EXPECT_FALSE(file.is_open());
}

TEST_F(PatientName, NameOfRecordOneWithoutItsBlanks) {
  write_record(QStringLiteral("Jane Roe"));
  EXPECT_EQ(read_patient_name(st, file), QStringLiteral("Jane Roe"));
  EXPECT_FALSE(file.is_open());
}

// A report saved with the name box empty names nobody: the caption gets no " - " of its own.
TEST_F(PatientName, BlankNameGivesNoName) {
  for (const QString& name : {QString(), QStringLiteral("   ")}) {
    write_record(name);
    EXPECT_EQ(read_patient_name(st, file), std::nullopt) << name.size();
  }
}

TEST_F(PatientName, AnotherImplantHasItsOwnFile) {
  write_record(QStringLiteral("Jane Roe"));
  st.serial_no = 1235;
  EXPECT_EQ(read_patient_name(st, file), std::nullopt);
}

}  // namespace
