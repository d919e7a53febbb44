// The patient data and follow-up contact records: bytes field by field, reading back, and the
// saves through the implant's file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/text_scramble.h"
#include "logs/implant_file.h"
#include "report_test_support.h"
#include "reports/followup_record.h"
#include "reports/patient_record.h"

namespace {

QByteArray scrambled(const QByteArray& plain) {
  QByteArray b = plain;
  for (char& c : b) c = char(quint8(c) ^ kScrambleKey);
  return b;
}

// The stored form of a field: scrambled text, then plain blanks.
QByteArray stored(const QByteArray& plain, int len) {
  return scrambled(plain).leftJustified(len, ' ', true);
}

PatientRecord sample_patient() {
  PatientRecord r;
  const char* texts[] = {"Anna Berg", "71", "Main Street 4", "AV block III", "Dr Holm",
                         "City Hospital", "Cardiology", "Oslo / Norway", "T. Lund", "Sponsor Co",
                         "RA appendage", "RV apex", "RA-1234", "RV-5678", "LV-9012", "3-4-25"};
  for (int f = 0; f < PatientRecord::FieldCount; ++f) r.text[std::size_t(f)] = texts[f];
  return r;
}

}  // namespace

TEST(PatientRecordBytes, EveryFieldAtItsOffsetScrambledAndFilled) {
  const PatientRecord r = sample_patient();
  const QByteArray b = r.to_bytes();
  ASSERT_EQ(b.size(), 572);
  struct Case { int off, len; QByteArray plain; };
  const Case cases[] = {{0, 20, "Anna Berg"},       {20, 5, "71"},
                        {25, 75, "Main Street 4"},   {100, 75, "AV block III"},
                        {175, 20, "Dr Holm"},        {195, 75, "City Hospital"},
                        {270, 75, "Cardiology"},     {345, 25, "Oslo / Norway"},
                        {370, 20, "T. Lund"},        {390, 50, "Sponsor Co"},
                        {440, 20, "RA appendage"},   {460, 20, "RV apex"},
                        {500, 20, "RA-1234"},        {520, 20, "RV-5678"},
                        {540, 20, "LV-9012"},        {560, 12, "3-4-25"}};
  for (const Case& c : cases) EXPECT_EQ(b.mid(c.off, c.len), stored(c.plain, c.len)) << c.off;
  EXPECT_EQ(b.mid(480, 20), QByteArray(20, '\0'));
}

TEST(PatientRecordBytes, TrimmingCuttingAndEmptyFields) {
  PatientRecord r;
  r[PatientRecord::PatientName] = "  Abcdefghijklmnopqrstuvwxy  ";  // 25 characters inside
  r[PatientRecord::Age] = "123456";
  r[PatientRecord::Address] = " two  words ";
  const QByteArray b = r.to_bytes();
  EXPECT_EQ(b.mid(0, 20), scrambled("Abcdefghijklmnopqrst"));
  EXPECT_EQ(b.mid(20, 5), scrambled("12345"));
  EXPECT_EQ(b.mid(100, 75), QByteArray(75, ' '));  // empty diagnosis: blanks only
  const auto back = PatientRecord::from_bytes(b);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)[PatientRecord::PatientName], "Abcdefghijklmnopqrst");
  EXPECT_EQ((*back)[PatientRecord::Age], "12345");
  EXPECT_EQ((*back)[PatientRecord::Address], "two  words");
  EXPECT_EQ((*back)[PatientRecord::Diagnosis], "");
}

TEST(PatientRecordBytes, RoundTripAndShortInput) {
  const PatientRecord r = sample_patient();
  const auto back = PatientRecord::from_bytes(r.to_bytes());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, r.text);
  // A record cut short still holds what is there: every field but the cut last one whole.
  const auto cut = PatientRecord::from_bytes(r.to_bytes().left(565));
  ASSERT_TRUE(cut);
  for (int f = 0; f < PatientRecord::ImplantDate; ++f)
    EXPECT_EQ(cut->text[std::size_t(f)], r.text[std::size_t(f)]) << f;
  EXPECT_EQ((*cut)[PatientRecord::ImplantDate], r[PatientRecord::ImplantDate].left(5).trimmed());
  EXPECT_FALSE(PatientRecord::from_bytes(QByteArray()));
  // Characters outside ASCII survive as their single byte.
  PatientRecord u;
  u[PatientRecord::PatientName] = QString::fromUtf8("Åse Øberg €");
  const QByteArray b = u.to_bytes();
  EXPECT_EQ(quint8(b[0]), quint8(0xC5 ^ kScrambleKey));
  EXPECT_EQ(PatientRecord::from_bytes(b)->text[0], QString::fromUtf8("Åse Øberg €"));
}

// A damaged field whose bytes are blanks between characters (a blank is the padding, and a
// character stored as a blank is no printable one) reads as what a save keeps: read, saved and
// read again, the record holds the same texts.
TEST(PatientRecordBytes, ADamagedFieldReadsAsWhatASaveKeeps) {
  for (const QByteArray& field :
       {QByteArray("\0\0\0\0\0\x8d \x8d", 8), QByteArray(" a b ", 5), QByteArray("\x8d \x8d  ", 5),
        QByteArray(" ", 1)}) {
    const auto read = PatientRecord::from_bytes(field);
    ASSERT_TRUE(read);
    const auto saved = PatientRecord::from_bytes(read->to_bytes());
    ASSERT_TRUE(saved);
    EXPECT_EQ(PatientRecord::from_bytes(saved->to_bytes())->text, saved->text) << field.toHex().data();
    EXPECT_EQ(saved->text, read->text) << field.toHex().data();
  }
}

class PatientRecordFile : public ReportTreeTest {};

TEST_F(PatientRecordFile, SaveTwiceKeepsOneRecordAndLoadReadsIt) {
  ProgramState st;
  st.model_code = 28;
  st.serial_no = 512;
  ImplantFile file;
  PatientRecord r = sample_patient();
  QString err;
  ASSERT_TRUE(save_patient_record(st, file, r, false, &err)) << err.toStdString();
  r[PatientRecord::PatientName] = "Second Save";
  ASSERT_TRUE(save_patient_record(st, file, r, false, &err));
  const QString path = log_root() + "/Marvik/K512.imd";
  EXPECT_EQ(QFileInfo(path).size(), 572);
  EXPECT_EQ(file_bytes(path), r.to_bytes());
  const auto back = load_patient_record(st, file, false);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)[PatientRecord::PatientName], "Second Save");
  EXPECT_EQ((*back)[PatientRecord::LvLeadSerial], "LV-9012");
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(patient_name(st, file, false), "Second Save");
}

TEST_F(PatientRecordFile, AMissingOrEmptyFileHoldsNoRecordAndNothingIsMade) {
  ProgramState st;
  st.model_code = 1;
  st.serial_no = 70;
  ImplantFile file;
  const QString path = log_root() + "/Qorvane/70.imd";
  EXPECT_FALSE(read_patient_record_file(path));
  EXPECT_FALSE(load_patient_record(st, file, false));
  EXPECT_FALSE(QFileInfo::exists(path));  // reading creates nothing
  put_bytes(path, QByteArray());
  QString damage;
  EXPECT_FALSE(load_patient_record(st, file, false, &damage));
  EXPECT_TRUE(damage.isEmpty());
}

// Implants whose read writes no command-log entry have files named by serial number alone (in
// the log root when no family takes them; the Unknown Model in a folder it shares): a record saved
// for one is never another's. The first save begins the command log with the implant's header
// (read here as bytes); a second implant of that serial number finds no record of its own, and
// saves its own beside, the first's untouched.
TEST_F(PatientRecordFile, ARecordNamedBySerialAloneIsItsImplantsOnly) {
  struct Implant {
    int model_code, model_id;
  };
  struct Case {
    const char* name;
    Implant first, second;
    const char* folder;  // of the first's files, below the log root
  };
  const Case cases[] = {
      {"two implants no family takes", {0, 99}, {0, 98}, ""},
      {"the Unknown Model, then family 9 in its folder", {1, 14}, {9, 46}, "Qorvane/"},
  };
  int serial = 60000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++serial;
    auto state = [&](const Implant& i) {
      ProgramState st;
      st.model_code = i.model_code;
      st.model_id = i.model_id;
      st.serial_no = serial;
      st.sn_hi = serial / 256;
      st.sn_lo = serial % 256;
      return st;
    };
    ProgramState first = state(c.first), second = state(c.second);
    ImplantFile file;
    PatientRecord r = sample_patient();
    QString err;
    ASSERT_TRUE(save_patient_record(first, file, r, false, &err)) << err.toStdString();
    const QString base = log_root() + "/" + c.folder + QString::number(serial);
    EXPECT_EQ(file_bytes(base + ".imd"), r.to_bytes());
    const QByteArray header = file_bytes(base + ".iex");
    ASSERT_EQ(header.size(), 3);
    EXPECT_EQ(quint8(header[0]), c.first.model_id);
    EXPECT_EQ(256 * quint8(header[1]) + quint8(header[2]), serial);

    EXPECT_FALSE(load_patient_record(second, file, false));
    EXPECT_EQ(patient_name(second, file, false), QString());
    PatientRecord other;
    other[PatientRecord::PatientName] = "Other Patient";
    ASSERT_TRUE(save_patient_record(second, file, other, false, &err)) << err.toStdString();
    EXPECT_EQ(file_bytes(base + ".imd"), r.to_bytes());
    EXPECT_EQ(patient_name(first, file, false), "Anna Berg");
    EXPECT_EQ(patient_name(second, file, false), "Other Patient");
  }
}

// A record of such an implant with no command log beside it (kept by serial number alone) names
// nobody: no implant of that serial number takes it, and it is never written over.
TEST_F(PatientRecordFile, ARecordByASerialAloneIsTakenByNoImplant) {
  const QString orphan = log_root() + "/61000.imd";
  PatientRecord r = sample_patient();
  put_bytes(orphan, r.to_bytes());
  ProgramState st;
  st.model_code = 0;
  st.model_id = 99;
  st.serial_no = 61000;
  st.sn_hi = 61000 / 256;
  st.sn_lo = 61000 % 256;
  ImplantFile file;
  EXPECT_FALSE(load_patient_record(st, file, false));
  PatientRecord own;
  own[PatientRecord::PatientName] = "Own Patient";
  QString err;
  ASSERT_TRUE(save_patient_record(st, file, own, false, &err)) << err.toStdString();
  EXPECT_EQ(file_bytes(orphan), r.to_bytes());
  EXPECT_EQ(patient_name(st, file, false), "Own Patient");
}

// A record short or long by any amount is damaged, never absent: what it holds is read, the
// user is told, and only a save replaces it, keeping the damaged file aside byte for byte.
TEST_F(PatientRecordFile, ADamagedRecordIsShownToldAndKeptAsideWhenSaved) {
  ProgramState st;
  // A family whose read names its files (the Unknown Model's records are its only once its
  // command log names it).
  st.model_code = 2;
  st.serial_no = 70;
  ImplantFile file;
  const QString path = log_root() + "/Qorvane/70.imd";
  const QByteArray whole = sample_patient().to_bytes();
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"12 short", whole.left(560)},
               {"1 short", whole.left(571)},
               {"300 bytes", whole.left(300)},
               {"1 long", whole + "x"},
               {"two records", whole + whole}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : QDir(log_root() + "/Qorvane").entryList({"70.imd*"}))
      QFile::remove(log_root() + "/Qorvane/" + f);
    put_bytes(path, c.bytes);
    QString damage;
    const auto rec = load_patient_record(st, file, false, &damage);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(damage.contains(path)) << damage.toStdString();
    EXPECT_TRUE(damage.contains(QString::number(c.bytes.size()) + " bytes"));
    // The name, address, diagnosis and doctor lie in the first 195 bytes: all read.
    for (auto f : {PatientRecord::PatientName, PatientRecord::Address, PatientRecord::Diagnosis,
                   PatientRecord::DoctorName})
      EXPECT_EQ((*rec)[f], sample_patient()[f]);
    EXPECT_EQ(file_bytes(path), c.bytes);  // reading changed nothing

    PatientRecord changed = *rec;
    changed[PatientRecord::Age] = "71";
    QString err;
    ASSERT_TRUE(save_patient_record(st, file, changed, false, &err)) << err.toStdString();
    EXPECT_EQ(file_bytes(path), changed.to_bytes());
    EXPECT_EQ(file_bytes(path + ".damaged"), c.bytes);
    // A whole record is replaced without anything kept aside.
    ASSERT_TRUE(save_patient_record(st, file, changed, false, &err));
    EXPECT_FALSE(QFileInfo::exists(path + ".damaged-2"));
  }
}

TEST(FollowupRecordBytes, LayoutCountAndSpare) {
  FollowupRecord r;
  r.patient_id = "ID 42";
  r.birth_date = "5-3-62";
  r.cell_phone = "+47 123 456 789 012";  // 19 characters: cut to 15
  r.home_phone = "";
  r.email = "a@b.no";
  r.spare = QByteArray("spare-bytes-kept-20!");
  r.followup_count = 258;
  const QByteArray b = r.to_bytes();
  ASSERT_EQ(b.size(), 142);
  EXPECT_EQ(b.mid(0, 20), stored("ID 42", 20));
  EXPECT_EQ(b.mid(20, 20), stored("5-3-62", 20));
  EXPECT_EQ(b.mid(40, 15), scrambled("+47 123 456 789"));
  EXPECT_EQ(b.mid(55, 15), QByteArray(15, ' '));
  EXPECT_EQ(b.mid(70, 50), stored("a@b.no", 50));
  EXPECT_EQ(b.mid(120, 20), QByteArray("spare-bytes-kept-20!"));
  EXPECT_EQ(quint8(b[140]), 2);
  EXPECT_EQ(quint8(b[141]), 1);
  const FollowupRecord back = FollowupRecord::from_bytes(b);
  EXPECT_EQ(back.cell_phone, "+47 123 456 789");
  EXPECT_EQ(back.home_phone, "");
  EXPECT_EQ(back.followup_count, 258);
  EXPECT_EQ(back.spare, r.spare);
}

class FollowupRecordFile : public ReportTreeTest {};

TEST_F(FollowupRecordFile, SavesCountUpAndKeepSpare) {
  ProgramState st;
  st.model_code = 5;
  st.serial_no = 1234;
  ImplantFile file;
  // The base path comes from the last open that rebuilt it.
  ASSERT_TRUE(file.open_log_file(st, ".iex", 149, false));
  file.close();
  bool has = true;
  FollowupRecord r = load_followup_record(st, file, &has);
  EXPECT_FALSE(has);
  EXPECT_EQ(r.followup_count, 0);
  const QString path = log_root() + "/Marvik/1234.flp";
  EXPECT_EQ(QFileInfo(path).size(), 0);

  r.email = "x@y.z";
  ASSERT_TRUE(save_followup_record(st, file, r));
  QByteArray b = file_bytes(path);
  ASSERT_EQ(b.size(), 142);
  EXPECT_EQ(b.mid(120, 20), QByteArray(20, '\0'));
  EXPECT_EQ(quint8(b[140]), 1);

  b.replace(120, 20, QByteArray(20, 'S'));
  put_bytes(path, b);
  r.email = "";
  ASSERT_TRUE(save_followup_record(st, file, r));
  r = load_followup_record(st, file, &has);
  EXPECT_TRUE(has);
  EXPECT_EQ(r.followup_count, 2);
  EXPECT_EQ(r.email, "");
  EXPECT_EQ(r.spare, QByteArray(20, 'S'));
}

TEST_F(FollowupRecordFile, CountAtItsLimitWritesNothing) {
  ProgramState st;
  st.model_code = 5;
  st.serial_no = 1234;
  st.log_base_path = log_root() + "/Marvik/1234";
  FollowupRecord full;
  full.patient_id = "kept";
  full.followup_count = 32767;
  const QString path = log_root() + "/Marvik/1234.flp";
  put_bytes(path, full.to_bytes());
  ImplantFile file;
  FollowupRecord change;
  change.patient_id = "changed";
  QString err;
  EXPECT_FALSE(save_followup_record(st, file, change, &err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_EQ(file_bytes(path), full.to_bytes());
}

// A follow-up record one byte short keeps its texts and its count: the next save counts on from
// it and keeps the damaged file aside.
TEST_F(FollowupRecordFile, ADamagedRecordKeepsItsTextsAndCount) {
  ProgramState st;
  st.model_code = 5;
  st.serial_no = 1234;
  st.log_base_path = log_root() + "/Marvik/1234";
  FollowupRecord stored;
  stored.patient_id = "ID 42";
  stored.email = "a@b.no";
  stored.followup_count = 5;
  const QString path = log_root() + "/Marvik/1234.flp";
  const QByteArray cut = stored.to_bytes().left(141);
  put_bytes(path, cut);
  ImplantFile file;
  bool has = false;
  QString damage;
  const FollowupRecord r = load_followup_record(st, file, &has, &damage);
  EXPECT_TRUE(has);
  EXPECT_TRUE(damage.contains("141 bytes")) << damage.toStdString();
  EXPECT_EQ(r.patient_id, "ID 42");
  EXPECT_EQ(r.email, "a@b.no");
  EXPECT_EQ(r.followup_count, 5);
  EXPECT_EQ(file_bytes(path), cut);

  ASSERT_TRUE(save_followup_record(st, file, r));
  FollowupRecord expected = stored;
  expected.followup_count = 6;
  EXPECT_EQ(file_bytes(path), expected.to_bytes());
  EXPECT_EQ(file_bytes(path + ".damaged"), cut);
}

// A save given the boxes it changed writes those and keeps every other contact as stored; a
// save that counts no visit keeps the count. The implant's own record also while a copy of its
// log, picked outside the log folder, is in use: nothing beside the copy.
TEST_F(FollowupRecordFile, OnlyChangedContactsAreWrittenToTheImplantsOwnRecord) {
  for (const bool outside_copy : {false, true}) {
    SCOPED_TRACE(outside_copy);
    ProgramState st;
    st.model_code = 5;
    st.serial_no = 1234;
    st.model_id = 5;
    const QString path = log_root() + "/Marvik/1234.flp";
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    st.log_base_path = outside_copy ? elsewhere.path() + "/1234" : log_root() + "/Marvik/1234";
    st.is_log_chosen = outside_copy;
    FollowupRecord stored;
    stored.patient_id = "ID 42";
    stored.cell_phone = "0171";
    stored.email = "a@b.no";
    stored.followup_count = 3;
    put_bytes(path, stored.to_bytes());
    ImplantFile file;
    FollowupRecord typed;  // what a sheet that read nothing would hold: empty boxes
    typed.home_phone = "040 9876";
    const std::array<bool, 5> changed = {false, false, false, true, false};
    ASSERT_TRUE(save_followup_record(st, file, typed, nullptr, false, &changed));
    FollowupRecord expected = stored;
    expected.home_phone = "040 9876";
    EXPECT_EQ(file_bytes(path), expected.to_bytes());
    bool has = false;
    EXPECT_EQ(load_followup_record(st, file, &has).home_phone, "040 9876");
    EXPECT_TRUE(has);
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
    QFile::remove(path);
  }
}
