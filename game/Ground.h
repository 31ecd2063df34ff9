#pragma once

#include "runtime/core/Component.h"

/// Marks every wall object of the board.
class Ground : public rt::Component {
  public:
    void OnContactBegin(const rt::Contact&) override {}
};
