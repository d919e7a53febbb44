#pragma once
// Where the per-implant files live: one folder per family below the log root, one base name per
// implant (family letter, serial number, "AM" suffix), the extension telling the files apart.

#include <QString>
#include <QStringList>
#include <optional>

// The log root: the application's data folder + "/LogFiles".
QString log_root();

// The family folders below the log root, in the order they are created.
const QStringList& family_log_folders();

// Creates the log root and every family folder that is missing, and gives every folder of the
// log tree owner-only access (0700) and every file in it 0600, those made by an earlier run or
// by hand included. Returns the folders that could not be made (empty when all exist).
QStringList create_family_folders();

// Gives every folder below the log root 0700 and every file 0600 (symbolic links left alone).
void restrict_log_tree();

// What the user is told when folders could not be made.
QString folder_failure_text(const QStringList& missing);

// At start: create_family_folders, and a message to the user naming the folders that could not
// be made (nothing can be saved for their implants). Returns those folders.
QStringList prepare_log_folders();

struct ImplantLogName {
  QString base_path;  // folder + name, no extension
  QString name;       // letter + serial + suffix
};

// The base path of an implant's files from its family and serial number; nullopt for a code
// without a family (the caller keeps the previous path).
std::optional<ImplantLogName> implant_log_name(int model_code, int serial_no);

// The files of an implant that no family takes: no family folder is its, so they lie in the log
// root itself, named by the serial number alone (the header names its identification byte). They
// are never those of the implant read before.
ImplantLogName no_family_log_name(int serial_no);

// An implant whose read writes no command-log entry (one no family takes, whose files lie in the
// log root, or the Unknown Model, whose files share its folder with other families'): its files
// are named by serial number alone, and only a header written for it says whose they are.
bool files_named_by_serial_alone(int model_code);

// Extensions of the per-implant files.
inline const QString kCommandLogExt = QStringLiteral(".iex");
inline const QString kMarkerLogExt = QStringLiteral(".mex");
inline const QString kThresholdLogExt = QStringLiteral(".thx");
inline const QString kPatientDataExt = QStringLiteral(".imd");
inline const QString kFollowupExt = QStringLiteral(".flp");

// A picked file's path cut before its last "." (the whole path when it has none in its name).
QString base_path_of(const QString& path);
// A picked file's name between its folder and its last "." ("K1234").
QString log_name_of(const QString& path);
