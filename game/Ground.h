#pragma once

#include "runtime/core/Component.h"

/// Marks every wall object of the board.
class Ground : public rt::Component {
  public:
    void OnCollisionEnter2D(const rt::Collision2D&) override {}
};
