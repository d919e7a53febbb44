#include "models/model_family.h"

#include "models/nominal_sets.h"

namespace {

constexpr std::string_view kQorScreen = "qorvN5274_screen";
constexpr std::string_view kMarvikScreen = "marvik_screen";
constexpr std::string_view kDrScreen = "MarvikDR_screen";
constexpr std::string_view kRScreen = "QorvR_screen";

// clang-format off
constexpr ModelFamily kFamilies[] = {
  // code id menu caption                         nominal                              decoder             threshold decoder        encoder      screen        log folder, letter  rec op
  {1,  14, -1, "",                                "",                 nullptr,           decode_qorN5274,    decode_qorN5274_thr,     code_para,   "",           "Qorvane", "",   149, 156},
  {2,  14,  1, "Qorvane N5274 / N5273",           "POR_qor_N5274",    POR_qor_N5274,     decode_qorN5274,    decode_qorN5274_thr,     code_para,   kQorScreen,   "Qorvane", "",   149, 156},
  {3,  14,  2, "Qorvane V + N5288 / N5287",       "POR_qor_N5288",    POR_qor_N5288,     decode_qorN5274,    decode_qorN5274_thr,     code_para,   kQorScreen,   "Qorvane", "",   149, 156},
  {4,  14,  3, "Belvoro/Qor-T/Nimbrel+",          "POR_belvoro",      POR_belvoro,       decode_qorN5274,    decode_qorN5274_thr,     code_para,   kQorScreen,   "Belvoro", "",   149, 156},
  {5,   6,  4, "Marvik N561+",                    "POR_marvik",       POR_marvik,        decode_marvik,      nullptr,                 code_para,   kMarvikScreen, "Marvik", "",   149, 156},
  {6,  26,  7, "Tesvora CRT ",                    "POR_bivent",       POR_bivent,        decode_marvik,      nullptr,                 code_para,   kMarvikScreen, "BiVent", "",   149, 156},
  {7,   7,  5, "Marvik N561+(with 3.5V)",         "POR_marvik35",     POR_marvik35,      decode_marvik,      nullptr,                 code_para,   kMarvikScreen, "Marvik", "",   149, 156},
  {8,   8,  9, "Ruvel VDD(with 3.5V)",            "POR_ruvel35",      POR_ruvel35,       decode_marvik,      nullptr,                 code_para,   kMarvikScreen, "Ruvel", "",    149, 156},
  {9,  46,  8, "Qorvane AM",                      "POR_qorAM",        POR_qorAM,         decode_qorN5274,    decode_qorN5274_thr,     code_para,   kQorScreen,   "Qorvane", "",   149, 156},
  {10,  6,  6, "Ruvel VDD",                       "POR_ruvel",        POR_ruvel,         decode_marvik,      nullptr,                 code_para,   kMarvikScreen, "Ruvel", "",    149, 156},
  {11,  9,  0, "DOVRA",                           "POR_qorM",         POR_qorM,          decode_qorvM,       nullptr,                 code_para,   kQorScreen,   "DOVRA", "",     149, 156},
  {12, 12, 10, "Marvik DR",                       "POR_MarvikDR",     POR_MarvikDR,      decode_marvik_DR,   decode_marvik_DR_Thr,    code_para,   kDrScreen,    "Marvik", "",    149, 28},
  {13, 13, 12, "Nimbrel-R N826",                  "POR_Nimb_R",       POR_Nimb_R,        decode_qorR,        decode_qorR_thr,         code_para,   kRScreen,     "NimbrelR", "",  149, 28},
  {16, 16, 19, "Qorvane N5274+",                  "POR_NEW_MODELS",   POR_NEW_MODELS,    decode_marvik_N_DR, decode_marvik_N_DR_thr,  Code_Para_N, "SSIR_N_screen",     "Qorvane", "Q",  189, 28},
  {19, 19, 18, "Qorvane-R N413+",                 "POR_NEW_MODELS",   POR_NEW_MODELS,    decode_marvik_N_DR, decode_marvik_N_DR_thr,  Code_Para_N, "SSIR_N_screen",     "QorvaneR", "R", 189, 28},
  {21, 21, 17, "Bivent R Tesvora+",               "POR_NEW_MODELS",   POR_NEW_MODELS,    decode_marvik_N_DR, decode_marvik_N_DR_thr,  Code_Para_N, "MarvikDR_N_screen", "BiVent", "W",   189, 28},
  {24, 24, 20, "Marvik DR AM/AF",                 "POR_MarvikDR_AM",  POR_MarvikDR_AM,   decode_marvik_DR,   decode_marvik_DR_Thr,    code_para,   kDrScreen,    "Marvik", "",    149, 28},
  {25, 25, 11, "Qorvane SSIR+ N413",              "POR_qorR",         POR_qorR,          decode_qorR,        decode_qorR_thr,         code_para,   kRScreen,     "QorvaneR", "",  149, 28},
  {27, 27, 13, "Qorvane N5274 (AM)",              "POR_qorN5274AM",   POR_qorN5274AM,    decode_qorR,        decode_qorR_thr,         code_para,   kRScreen,     "Qorvane", "",   149, 28},
  {28, 28, 14, "Marvik DR+",                      "POR_NEW_MODELS",   POR_NEW_MODELS,    decode_marvik_N_DR, decode_marvik_N_DR_thr,  Code_Para_N, "MarvikDR_N_screen", "Marvik", "K",   189, 28},
  {29, 29, 15, "Belvoro (AM)",                    "POR_BelvoroAM",    POR_BelvoroAM,     decode_qorR,        decode_qorR_thr,         code_para,   kRScreen,     "Belvoro", "",   149, 28},
  {30, 30, 16, "Dovra (AM)",                      "POR_DovraAM",      POR_DovraAM,       decode_qorR,        decode_qorR_thr,         code_para,   kRScreen,     "DOVRA", "",     149, 28},
};
// clang-format on

}  // namespace

std::span<const ModelFamily> model_families() { return kFamilies; }

const ModelFamily* find_family(int model_code) {
  for (const auto& f : kFamilies)
    if (f.model_code == model_code) return &f;
  return nullptr;
}

const ModelFamily* family_of_menu(int menu_idx) {
  if (menu_idx < 0) return nullptr;
  for (const auto& f : kFamilies)
    if (f.menu_idx == menu_idx) return &f;
  return nullptr;
}

bool is_plus_family(int model_code) {
  return model_code == 16 || model_code == 19 || model_code == 21 || model_code == 28;
}

std::string_view log_suffix(int model_code, int serial_no) {
  switch (model_code) {
    case 13:
    case 27:
    case 29:
    case 30: return "AM";
    case 25: return serial_no >= 3390 ? "AM" : "";
    default: return "";
  }
}

std::optional<InterrogationRead> interrogation_read(int model_id) {
  switch (model_id) {
    case 14: return InterrogationRead{156, 9};
    case 46: return InterrogationRead{156, 14};
    case 6:
    case 7:
    case 8:
    case 9:
    case 26: return InterrogationRead{156, 12};
    case 12:
    case 24: return InterrogationRead{28, 16};
    case 13:
    case 25:
    case 27:
    case 29:
    case 30: return InterrogationRead{28, 14};
    case 16:
    case 19:
    case 21:
    case 28: return InterrogationRead{28, 25};
    default: return std::nullopt;
  }
}

std::string_view model_menu_caption(int menu_idx) {
  const ModelFamily* f = family_of_menu(menu_idx);
  return f ? f->menu_caption : std::string_view{};
}

bool model_menu_visible(int menu_idx) {
  return menu_idx == 0 || menu_idx == 11 || menu_idx == 13 || menu_idx == 20;
}

bool model_menu_enabled(int menu_idx) {
  return menu_idx == 11 || menu_idx == 13 || menu_idx == 20;
}
