#pragma once

// For headers that only mention JSON values: the full library lives in Record.h.
#include <nlohmann/json_fwd.hpp>

namespace rt {

class JsonError;

namespace json {

/// The runtime's JSON value: keys keep the order in which they were written.
using Json = nlohmann::ordered_json;

}  // namespace json
}  // namespace rt
