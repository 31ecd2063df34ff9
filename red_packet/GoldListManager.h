#pragma once

#include <vector>

#include "net/Replies.h"
#include "ui_framework/Singleton.h"

namespace vexa {

/// Keeps the gold amounts the server handed out, to be paid one by one after merges.
class GoldListManager : public Singleton<GoldListManager> {
    friend class Singleton<GoldListManager>;

  public:
    /// Amounts not yet handed out, first to be used first.
    std::vector<int> remainList;
    /// Amounts taken from the current list since it arrived.
    int useCount = 0;

    /// Takes the login answer's gold balance and list. A missing or malformed list throws
    /// (rt::JsonError) after the balance is stored, leaving the list empty.
    void Init(const GCLogin& gcLogin);

  private:
    GoldListManager() = default;
};

}  // namespace vexa
