#pragma once
// Nominal (power-on) parameter sets. Each POR_ routine makes its family current, loads the
// family's nominal working values, copies them to the implant twins (save_para) and then writes
// the stored nominal image bytes into param_buf from element 19 on.

#include <optional>
#include <span>

#include "common/state/model_state.h"

void POR_qor_N5274(ModelState& st);    // family 2
void POR_qor_N5288(ModelState& st);    // family 3
void POR_belvoro(ModelState& st);      // family 4
void POR_qorAM(ModelState& st);        // family 9
void POR_qorM(ModelState& st);         // family 11
void POR_marvik(ModelState& st);       // family 5
void POR_marvik35(ModelState& st);     // family 7
void POR_ruvel35(ModelState& st);      // family 8
void POR_bivent(ModelState& st);       // family 6
void POR_ruvel(ModelState& st);        // family 10
void POR_MarvikDR(ModelState& st);     // family 12
void POR_MarvikDR_AM(ModelState& st);  // family 24
void POR_Nimb_R(ModelState& st);       // family 13
void POR_qorR(ModelState& st);         // family 25
void POR_qorN5274AM(ModelState& st);   // family 27
void POR_BelvoroAM(ModelState& st);    // family 29
void POR_DovraAM(ModelState& st);      // family 30
// Families 28, 21, 19, 16, chosen by model_menu_idx 14, 17, 18, 19.
void POR_NEW_MODELS(ModelState& st);

// The identification byte of the nominal set in force at start-up (POR_qorR): the address of
// the day's first interrogation.
int startup_model_id();

// The stored nominal image of a family (elements 19 on); empty for a family without one.
std::span<const int> nominal_image(int model_code);

// Applies the nominal set of Models menu entry `menu_idx` with the presets every caller of the
// menu and of the log loader makes (element 30 of families 5..8, 10; rate_hyst_on of the
// single-chamber rate-responsive families; model_menu_idx). False, and nothing changed, for an
// index outside 0..20.
bool apply_menu_nominal(ModelState& st, int menu_idx);

// The same with the family code in place of the menu entry (log loader without a parameter
// entry). False, and nothing changed, for a code without a nominal set.
bool apply_family_nominal(ModelState& st, int model_code);

// The nominal set of a family without any preset (urgent programming: element 30 keeps what it
// held). False, and nothing changed, for a code without a nominal set.
bool apply_nominal_no_presets(ModelState& st, int model_code);
