/*
 * Gives each object its id and clears the shared token on destruction.
 */
#include "runtime/core/Object.h"

#include <atomic>

namespace rt {
namespace {
std::atomic<std::uint64_t> nextId{1};
}

Object::Object() : token_(std::make_shared<LiveToken>()), id_(nextId++) {}

Object::~Object() {
    token_->alive = false;
}

}  // namespace rt
