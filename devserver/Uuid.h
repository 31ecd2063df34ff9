#pragma once

#include <string>

namespace brimo::devserver {

/// Random (version 4) UUIDs from libuuid, for order ids.
class Uuid {
  public:
    /// Lower-case 36-character text, e.g. "3f0c9d3e-8a1b-4c2d-9e4f-5a6b7c8d9e0f".
    static std::string random();
};

}  // namespace brimo::devserver
