#pragma once
// The decode entry points: hand the parameter image to the decoder of the family in hand.

#include <optional>
#include <stdexcept>
#include <string>

#include "common/program_state.h"
#include "models/codecs.h"
#include "models/identification.h"
#include "models/model_family.h"

// A fault that ends a decoder, with the description and number the decode error box shows.
class DecodeFault : public std::runtime_error {
 public:
  DecodeFault(const std::string& description, int number)
      : std::runtime_error(description), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

struct DecodeOutcome {
  bool decoded = false;             // a decoder of the family ran to its end
  CodecResult result;               // what it could not decode
  std::optional<std::string> fault; // the text of the error box when a fault ended it
};

// Runs one decoder (nullptr: nothing) with the fault handling of the two entry points below.
DecodeOutcome run_decoder(DecodeFn decoder, ProgramState& st);

// Where the image being decoded came from.
enum class ImageSource {
  implant,  // an interrogation of the implant in hand
  log,      // a command-log entry: urgent programming would reach another implant, not this one
};

// Decodes param_buf into the working set by model_code. A code with no decoder changes nothing
// (decoded false). A fault inside the decoder ends it and is shown in the decode error box
// (description, two blanks, number; "OK"; "info"); the values it set before stay. Fields the
// decoder could not read are named in one message (unread_notice).
// With UnreadNotice::caller_asks the message waits for the caller, which shows the decoded
// values first and then asks it, so that the box never stands over the values before.
enum class UnreadNotice { ask, caller_asks };
DecodeOutcome decode_params(ProgramState& st, ImageSource source = ImageSource::implant,
                          UnreadNotice notice = UnreadNotice::ask);

// The one message after a decode that could not read every field: the fields by name, that they
// show "---" and go back as read. An invalid mode byte of 12, 24 and the plus families read from
// the implant puts the advice to press Urgent (text 135) first. Nothing is shown when every
// field was read. The rate-drop settings are named only while Rate Drop is on (they are not in
// use otherwise). Returns the message shown (empty: none).
std::string unread_notice(const ProgramState& st, const CodecResult& result, ImageSource source);

// The same for the threshold-test result texts; families without a threshold decoder leave the
// texts unchanged.
DecodeOutcome decode_para_thr(ProgramState& st);

// The interrogation's identification and decoding of an accepted reply: stores the
// identification byte and serial bytes, sets model_code, and for a family of the table decodes
// the image and copies the working set to the twins. For a byte or serial that no family takes
// (and for the "Unknown Model" and "Wuno" outcomes) nothing is decoded and the twins are left
// alone: no value of the previous implant is passed off as this implant's.
struct InterrogationDecode {
  Identification id;
  DecodeOutcome decode;
};
InterrogationDecode identify_and_decode(ProgramState& st, int id_byte, int sn_hi, int sn_lo);
