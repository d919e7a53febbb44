/*
 * Holds the family table as compile-time data and answers lookups on it by family code or by
 * Models menu entry. Each row joins what is written here (caption, nominal routine, codec
 * routines, screen, log folder) with the identity columns that row() fetches from
 * common/families.h for the same code. The lookups scan the table and hand out pointers into it;
 * the log folder and caption questions go through them. Nothing here changes at run time, so the
 * functions need no order of calls.
 */
#include "models/model_family.h"

#include "common/families.h"
#include "models/nominal_sets.h"

namespace {

constexpr std::string_view kQorScreen = "qorvN5274_screen";
constexpr std::string_view kMarvikScreen = "marvik_screen";
constexpr std::string_view kDrScreen = "MarvikDR_screen";
constexpr std::string_view kRScreen = "QorvR_screen";

// A row of this table: the identity columns (identification byte, record length, interrogation
// operation) come from the one family table in common/families.h.
constexpr ModelFamily row(int code, int menu_idx, std::string_view caption, std::string_view nominal_name,
                          NominalFn nominal, DecodeFn decoder, DecodeFn thr_decoder, EncodeFn encoder,
                          std::string_view screen, std::string_view folder) {
  // Fetched by code, so the identification byte and interrogation operation are kept in one place
  // and cannot drift from this table.
  const FamilyIdentity id = family_row(code);
  // The values are matched to the members of ModelFamily by position. Several neighbours share a
  // type (caption and nominal name, the two decoders, screen and folder), so a swapped pair would
  // still compile.
  return ModelFamily{code,    id.model_id, menu_idx, caption, nominal_name, nominal, decoder,
                     thr_decoder, encoder, screen, folder, family_serial_letter(code), log_record_length(code),
                     id.interrogation_op};
}

// clang-format off
constexpr ModelFamily kFamilies[] = {
  // code menu caption                         nominal                              decoder             threshold decoder        encoder      screen        log folder
  row(1, -1, "",                                "",                 nullptr,           decode_qorN5274,    decode_qorN5274_thr,     encode_params,   "",           "Qorvane"),
  row(2,  1, "Qorvane N5274 / N5273",           "POR_qor_N5274",    POR_qor_N5274,     decode_qorN5274,    decode_qorN5274_thr,     encode_params,   kQorScreen,   "Qorvane"),
  row(3,  2, "Qorvane V + N5288 / N5287",       "POR_qor_N5288",    POR_qor_N5288,     decode_qorN5274,    decode_qorN5274_thr,     encode_params,   kQorScreen,   "Qorvane"),
  row(4,  3, "Belvoro/Qor-T/Nimbrel+",          "POR_belvoro",      POR_belvoro,       decode_qorN5274,    decode_qorN5274_thr,     encode_params,   kQorScreen,   "Belvoro"),
  row(5,  4, "Marvik N561+",                    "POR_marvik",       POR_marvik,        decode_marvik,      nullptr,                 encode_params,   kMarvikScreen, "Marvik"),
  row(6,  7, "Tesvora CRT ",                    "POR_bivent",       POR_bivent,        decode_marvik,      nullptr,                 encode_params,   kMarvikScreen, "BiVent"),
  row(7,  5, "Marvik N561+(with 3.5V)",         "POR_marvik35",     POR_marvik35,      decode_marvik,      nullptr,                 encode_params,   kMarvikScreen, "Marvik"),
  row(8,  9, "Ruvel VDD(with 3.5V)",            "POR_ruvel35",      POR_ruvel35,       decode_marvik,      nullptr,                 encode_params,   kMarvikScreen, "Ruvel"),
  row(9,  8, "Qorvane AM",                      "POR_qorAM",        POR_qorAM,         decode_qorN5274,    decode_qorN5274_thr,     encode_params,   kQorScreen,   "Qorvane"),
  row(10,  6, "Ruvel VDD",                       "POR_ruvel",        POR_ruvel,         decode_marvik,      nullptr,                 encode_params,   kMarvikScreen, "Ruvel"),
  row(11,  0, "DOVRA",                           "POR_qorM",         POR_qorM,          decode_qorvM,       decode_qorvM_thr,        encode_params,   kQorScreen,   "DOVRA"),
  row(12, 10, "Marvik DR",                       "POR_MarvikDR",     POR_MarvikDR,      decode_marvik_DR,   decode_marvik_DR_Thr,    encode_params,   kDrScreen,    "Marvik"),
  row(13, 12, "Nimbrel-R N826",                  "POR_Nimb_R",       POR_Nimb_R,        decode_qorR,        decode_qorR_thr,         encode_params,   kRScreen,     "NimbrelR"),
  row(16, 19, "Qorvane N5274+",                  "POR_NEW_MODELS",   POR_NEW_MODELS,    decode_marvik_N_DR, decode_marvik_N_DR_thr,  encode_plus_params, "SSIR_N_screen",     "Qorvane"),
  row(19, 18, "Qorvane-R N413+",                 "POR_NEW_MODELS",   POR_NEW_MODELS,    decode_marvik_N_DR, decode_marvik_N_DR_thr,  encode_plus_params, "SSIR_N_screen",     "QorvaneR"),
  row(21, 17, "Bivent R Tesvora+",               "POR_NEW_MODELS",   POR_NEW_MODELS,    decode_marvik_N_DR, decode_marvik_N_DR_thr,  encode_plus_params, "MarvikDR_N_screen", "BiVent"),
  row(24, 20, "Marvik DR AM/AF",                 "POR_MarvikDR_AM",  POR_MarvikDR_AM,   decode_marvik_DR,   decode_marvik_DR_Thr,    encode_params,   kDrScreen,    "Marvik"),
  row(25, 11, "Qorvane SSIR+ N413",              "POR_qorR",         POR_qorR,          decode_qorR,        decode_qorR_thr,         encode_params,   kRScreen,     "QorvaneR"),
  row(27, 13, "Qorvane N5274 (AM)",              "POR_qorN5274AM",   POR_qorN5274AM,    decode_qorR,        decode_qorR_thr,         encode_params,   kRScreen,     "Qorvane"),
  row(28, 14, "Marvik DR+",                      "POR_NEW_MODELS",   POR_NEW_MODELS,    decode_marvik_N_DR, decode_marvik_N_DR_thr,  encode_plus_params, "MarvikDR_N_screen", "Marvik"),
  row(29, 15, "Belvoro (AM)",                    "POR_BelvoroAM",    POR_BelvoroAM,     decode_qorR,        decode_qorR_thr,         encode_params,   kRScreen,     "Belvoro"),
  row(30, 16, "Dovra (AM)",                      "POR_DovraAM",      POR_DovraAM,       decode_qorR,        decode_qorR_thr,         encode_params,   kRScreen,     "DOVRA"),
};
// clang-format on

}  // namespace

// The span views the static table itself, so it and pointers to its rows stay valid for the whole
// run.
std::span<const ModelFamily> model_families() { return kFamilies; }

// A scan, because codes have gaps and are not positions: code 16 sits at index 13, and code 14 has
// no row and gives nullptr.
const ModelFamily* find_family(int model_code) {
  for (const auto& f : kFamilies)
    if (f.model_code == model_code) return &f;
  return nullptr;
}

bool has_implant_files(int model_code) {
  const ModelFamily* f = find_family(model_code);
  // The null test must come first: code 0 has no row to read a folder from.
  return f && !f->log_folder.empty();
}

const ModelFamily* family_of_menu(int menu_idx) {
  // Family 1 stores -1 for "no menu entry"; without this guard a lookup of -1 would match its row.
  if (menu_idx < 0) return nullptr;
  for (const auto& f : kFamilies)
    if (f.menu_idx == menu_idx) return &f;
  // Entries 0 to 20 each belong to exactly one row, so a non-negative index ends here only above
  // 20.
  return nullptr;
}

std::string_view log_suffix(int model_code, int serial_no) {
  // The single-chamber rate-responsive implants carry "AM"; family 25 not below serial 3390.
  if (!is_single_rr_family(model_code)) return "";
  // Asked only for the single-chamber rate-responsive families, as the others have returned above.
  // The answer becomes part of a file name, so changing it would make existing logs be looked for
  // under another name.
  return has_variant(model_code, serial_no, SerialVariant::FineSensitivity) ? "" : "AM";
}

std::string_view model_menu_caption(int menu_idx) {
  const ModelFamily* f = family_of_menu(menu_idx);
  // An index without a row gives an empty view instead of reading through a null pointer.
  return f ? f->menu_caption : std::string_view{};
}

// The numbers are menu entries, not family codes: entry 0 is family 11, entry 11 is family 25,
// entry 13 is family 27 and entry 20 is family 24.
bool model_menu_visible(int menu_idx) {
  return menu_idx == 0 || menu_idx == 11 || menu_idx == 13 || menu_idx == 20;
}

// A subset of the visible entries: entry 0 is shown but cannot be chosen. The lookups by menu
// index do not consult this, so a disabled entry still resolves to its family.
bool model_menu_enabled(int menu_idx) {
  return menu_idx == 11 || menu_idx == 13 || menu_idx == 20;
}
