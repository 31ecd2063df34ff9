#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace rt {

/// Shared by an object and every Ref to it; flips once, when the object is destroyed.
struct LiveToken {
    bool alive = true;
};

/// Base of everything that lives in a scene and can be destroyed: scene objects and components.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the process; never reused.
    std::uint64_t GetInstanceID() const { return id_; }
    /// True until the end-of-frame destruction has run.
    bool IsAlive() const { return token_->alive; }
    const std::shared_ptr<LiveToken>& Token() const { return token_; }

  protected:
    void MarkDead() { token_->alive = false; }

  private:
    std::shared_ptr<LiveToken> token_;
    std::uint64_t id_;
};

}  // namespace rt
