#pragma once
// The names the user knows the working values by, for messages that name fields.

#include <string>
#include <string_view>
#include <vector>

#include "models/codecs.h"

// "Rate", "A Amplitude", "Rate Drop Upper Limit": the panel's name of a working value on the
// family (the chamber named only where the family has two). An unknown name comes back as given.
std::string field_label(std::string_view field, int model_code);

// The labels of the fields a decode could not read, each once, in image order.
std::vector<std::string> unread_labels(const CodecResult& result, int model_code);

// What a box says of an image that could not be made: the fields by their panel names, each
// once, never an internal name or an index ("PVARP: not a value this pacemaker takes"; a value
// the image cannot carry with the rest says why: "Dynamic AVI: ON needs ..."); empty for a result
// without issues. CodecResult::describe() keeps the internal names for the logs.
std::string issues_text(const CodecResult& result, int model_code);
