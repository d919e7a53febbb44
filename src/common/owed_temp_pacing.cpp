/*
 * Keeps a list of the implants whose temporary pacing may still run, matched by identification
 * byte and serial number, together with a flag for the implant in hand. A start adds an entry and
 * an end removes it, each change of the list being saved at once. The flag does not follow a
 * change of implant by itself: take_up_owed_temp_pacing has to set it from the list.
 */
#include "common/owed_temp_pacing.h"

#include <algorithm>

#include "common/owed_store.h"

namespace {

auto find_owed(std::vector<OwedTempPacing>& owed, int model_id, int serial_no) {
  return std::find(owed.begin(), owed.end(), OwedTempPacing{model_id, serial_no});
}

}  // namespace

void owe_temp_pacing(ProgramState& st) {
  st.temp_end_outstanding = true;
  // A repeated start adds no second entry and saves nothing.
  if (find_owed(st.temp_pacing_owed, st.model_id, st.serial_no) != st.temp_pacing_owed.end()) return;
  st.temp_pacing_owed.push_back(OwedTempPacing{st.model_id, st.serial_no});
  // On disk at once: a close or a crash while it paces does not lose it.
  save_owed(st);
}

void settle_temp_pacing(ProgramState& st) {
  // Cleared here too, because the call below returns early, leaving the flag alone, when nothing
  // is owed.
  st.temp_end_outstanding = false;
  settle_temp_pacing_of(st, st.model_id, st.serial_no);
}

bool settle_temp_pacing_of(ProgramState& st, int model_id, int serial_no) {
  const auto at = find_owed(st.temp_pacing_owed, model_id, serial_no);
  if (at == st.temp_pacing_owed.end()) return false;
  st.temp_pacing_owed.erase(at);
  if (model_id == st.model_id && serial_no == st.serial_no) st.temp_end_outstanding = false;
  save_owed(st);
  return true;
}

bool owes_temp_pacing(const ProgramState& st, int model_id, int serial_no) {
  return std::find(st.temp_pacing_owed.begin(), st.temp_pacing_owed.end(),
                   OwedTempPacing{model_id, serial_no}) != st.temp_pacing_owed.end();
}

bool take_up_owed_temp_pacing(ProgramState& st) {
  st.temp_end_outstanding = owes_temp_pacing(st, st.model_id, st.serial_no);
  return st.temp_end_outstanding;
}

QString owed_temp_pacing_read_text(int serial) {
  return QStringLiteral(
             "Temporary pacing of this pacemaker (serial number %1) was not ended: it may still "
             "pace at the temporary rate. End temporary pacing now?")
      .arg(serial);
}

QString owed_pacing_caption_mark() {
  return QStringLiteral(
      " - temporary pacing not ended: the interface may still pace at the temporary rate");
}
