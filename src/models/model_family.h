#pragma once
// The family table: one row per pacemaker family with its identification byte, its Models menu
// entry, its nominal set, codec entry points, screen routine and command-log files.

#include <optional>
#include <span>
#include <string_view>

#include "common/families.h"
#include "common/program_state.h"
#include "models/codecs.h"

using NominalFn = void (*)(ModelState&);
using DecodeFn = CodecResult (*)(ProgramState&);
using EncodeFn = CodecResult (*)(ProgramState&);

// One row per family; model_id, log_record_len and interrogation_op are taken from the
// identity table of common/families.h.
struct ModelFamily {
  int model_code;
  int model_id;                 // identification byte of the family
  int menu_idx;                 // Models menu entry, -1 when the family has none
  std::string_view menu_caption;
  std::string_view nominal_name;  // name of the POR_ routine ("" when none)
  NominalFn nominal;            // nullptr when none
  DecodeFn decoder;
  DecodeFn thr_decoder;         // nullptr: a threshold result leaves the texts unchanged
  EncodeFn encoder;
  std::string_view screen;      // family screen routine ("" when none)
  std::string_view log_folder;  // folder below the log root ("Qorvane", "Marvik")
  std::string_view log_letter;  // letter before the serial number in the log name ("K" or "")
  int log_record_len;           // 149, or 189 on the plus families
  int interrogation_op;         // operation of the interrogation request
};

// Every family, in code order.
std::span<const ModelFamily> model_families();

// The row of a family code; nullptr for 0 and every code outside the table.
const ModelFamily* find_family(int model_code);

// Whether an implant of this family code has files of its own (a log folder); false for an
// implant no family takes.
bool has_implant_files(int model_code);

// The row whose Models menu entry is `menu_idx`; nullptr when none.
const ModelFamily* family_of_menu(int menu_idx);

// Command-log file name part after the serial number: "AM" on 13, 27, 29, 30 and on 25 from
// serial 3390; empty otherwise.
std::string_view log_suffix(int model_code, int serial_no);

// Models menu: 21 entries, captions by index ("" for none), and which ones the menu shows.
inline constexpr int kModelMenuEntries = 21;
std::string_view model_menu_caption(int menu_idx);
bool model_menu_visible(int menu_idx);  // 0, 11, 13, 20
bool model_menu_enabled(int menu_idx);  // 11, 13, 20
inline constexpr int kStartupMenuIdx = 11;  // ticked at start-up (family 25)
