#pragma once
// Default names of an implant's report files (report PDF and JPEG, patient data, follow-up PDF
// and record), and the free name a report JPEG takes when its name is in use.

#include <QString>
#include <optional>

// The implant's base path (the folder and name of its command log) + ending; the bare log
// root folder with a trailing "/" for a family code without files.
QString default_report_file_name(int model_code, int serial_no, const QString& ending);

// The name a snapshot is written under: the given name when no file exists there (a folder does
// not count); otherwise stem + "_ " + n + ".jpg" for the first free n from 1 to 255, the stem
// being the part before the first ".jpg" (exact case), then before the last "_", without outer
// blanks. Nullopt when the name holds no ".jpg" or every numbered name is taken.
std::optional<QString> free_jpeg_name(const QString& wanted);
