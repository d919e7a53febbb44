#pragma once
// Default names of an implant's report files (report PDF and JPEG, patient data, follow-up PDF
// and record), and the checked name a saved document goes to.

#include <QString>

// The implant's base path (the folder and name of its command log) + ending; the bare log
// root folder with a trailing "/" for a family code without files and for serial number 65535
// (no implant in hand). own_base is the base path the implant's files were given when they
// could not take the usual one (another implant of the folder has the same serial number): its
// documents are proposed beside its own files.
QString default_report_file_name(int model_code, int serial_no, const QString& ending,
                                 const QString& own_base = QString());

// Where a document the user asked to save under chosen goes: path is the file to write, or
// refusal says why nothing may be written there. A name without an extension gets ext; a name
// with another extension than ext (or, for ".jpg", ".jpeg") is refused, so a report never
// replaces the implant's own files (logs, patient and follow-up records) whatever is typed; so is
// a folder and any file in the program's own folder (its pictures and font metrics).
struct DocumentTarget {
  QString path;
  QString refusal;
};
DocumentTarget document_target(const QString& chosen, const QString& ext,
                               const QString& program_dir);
