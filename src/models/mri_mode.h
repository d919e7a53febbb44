#pragma once
// Where the parameter image carries the "MRI Safe" mode.

#include <optional>

#include "common/program_state.h"

// The image element whose bit 6 is the mode; none for an implant without it.
std::optional<int> mri_image_element(int model_code);

// Whether the image in param_buf, as encoded for the implant in hand, sets the mode.
bool image_carries_mri(const ProgramState& st);
