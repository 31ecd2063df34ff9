#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "runtime/core/Object.h"

namespace vexa::uiframework {

/// The identity of an event handler: its target object and its operation. A handler built
/// afresh from the same object and operation has an equal key, which is what removal relies
/// on; handlers without a target compare by operation alone.
class HandlerKey {
  public:
    HandlerKey() = default;

    /// `op` is the operation's own value (member-function pointer, function pointer, key
    /// struct); its bytes and its type both take part in the identity.
    template <class Op>
    static HandlerKey Make(const void* target, const Op& op) {
        static_assert(std::is_trivially_copyable_v<Op>, "an operation key is plain bytes");
        static_assert(sizeof(Op) <= kOpSize, "operation key too large");
        HandlerKey k;
        k.target_ = target;
        k.kind_ = &typeid(Op);
        std::memcpy(k.op_.data(), &op, sizeof(Op));
        return k;
    }

    friend bool operator==(const HandlerKey& a, const HandlerKey& b) {
        return a.target_ == b.target_ && a.op_ == b.op_ &&
               (a.kind_ == b.kind_ || (a.kind_ && b.kind_ && *a.kind_ == *b.kind_));
    }

  private:
    // Member-function pointers are two words on the Itanium ABI.
    static constexpr std::size_t kOpSize = 2 * sizeof(void*);

    const void* target_ = nullptr;
    const std::type_info* kind_ = nullptr;
    std::array<unsigned char, kOpSize> op_{};
};

/// The untyped part of a handler: what an event's chain compares and checks before a call.
class HandlerBase {
  public:
    const HandlerKey& Key() const { return key_; }
    /// False once the target (a component or scene object) has been destroyed; a handler
    /// whose target is not an rt::Object is always taken as alive.
    bool IsTargetAlive() const { return !liveness_ || liveness_->alive; }

    friend bool operator==(const HandlerBase& a, const HandlerBase& b) { return a.key_ == b.key_; }

  protected:
    HandlerBase(HandlerKey key, std::shared_ptr<const rt::LiveToken> liveness)
        : key_(key), liveness_(std::move(liveness)) {}
    ~HandlerBase() = default;
    HandlerBase(const HandlerBase&) = default;
    HandlerBase& operator=(const HandlerBase&) = default;

    template <class O>
    static const void* Identity(O* target) {
        // The most-derived address, so the same object reached through different bases is one
        // target.
        if constexpr (std::is_polymorphic_v<O>)
            return dynamic_cast<const void*>(target);
        else
            return static_cast<const void*>(target);
    }
    template <class O>
    static std::shared_ptr<const rt::LiveToken> Liveness(O* target) {
        if constexpr (std::is_base_of_v<rt::Object, O>)
            return target ? target->Token() : nullptr;
        else
            return nullptr;
    }

  private:
    HandlerKey key_;
    std::shared_ptr<const rt::LiveToken> liveness_;
};

/// A handler of an event whose arguments are Args. Made from
/// - an object and one of its member functions: `{this, &MainWindow::OnScoreChange}`;
///   identity = (object, member function);
/// - a free or static function: `&OnScoreChange`; identity = the function;
/// - a closure with an explicit identity key: `Handler<>::Lambda(&kKey, [..] {..})`, or
///   `Lambda(this, &kKey, ..)` to tie it to a target object.
///
/// When the target derives from rt::Object the handler holds its liveness token, and an event
/// skips (but keeps) a handler whose target was destroyed, so a forgotten subscription never
/// calls into freed memory. Targets that are not rt::Objects must remove their handlers
/// before they go away.
template <class... Args>
class Handler : public HandlerBase {
    template <class Op, class... Bound>
    static constexpr bool Callable = std::is_invocable_v<Op, Bound..., const Args&...>;

  public:
    using Function = std::function<void(const Args&...)>;

    /// `{this, &Class::Method}`; the target must outlive the handler unless it is an
    /// rt::Object.
    template <class O, class C, class M>
    Handler(O* target, M C::*method)
        : HandlerBase(HandlerKey::Make(Identity(target), method), Liveness(target)),
          fn_([target, method](const Args&... args) { std::invoke(method, target, args...); }) {
        static_assert(std::is_member_function_pointer_v<M C::*>, "a handler calls a function");
        static_assert(Callable<M C::*, O*>, "the member function does not take these arguments");
    }

    /// A free or static function; its return value, if any, is dropped.
    template <class R, class... P>
    Handler(R (*function)(P...))
        : HandlerBase(HandlerKey::Make(nullptr, function), nullptr),
          fn_([function](const Args&... args) { function(args...); }) {
        static_assert(Callable<R (*)(P...)>, "the function does not take these arguments");
    }

    /// A closure identified by `key` alone (any address that names it, e.g. of a static).
    template <class F>
    static Handler Lambda(const void* key, F&& fn) {
        static_assert(Callable<F&>, "the closure does not take these arguments");
        return Handler(HandlerKey::Make(nullptr, LambdaKey{key}), nullptr,
                       Function(std::forward<F>(fn)));
    }
    /// A closure identified by (target, key) and skipped once the target is destroyed.
    template <class F>
    static Handler Lambda(const rt::Object* target, const void* key, F&& fn) {
        static_assert(Callable<F&>, "the closure does not take these arguments");
        return Handler(HandlerKey::Make(Identity(target), LambdaKey{key}), Liveness(target),
                       Function(std::forward<F>(fn)));
    }

    /// Calls the operation; the liveness check is the caller's (the event's).
    void operator()(const Args&... args) const { fn_(args...); }

  private:
    struct LambdaKey {
        const void* key;
    };

    Handler(HandlerKey key, std::shared_ptr<const rt::LiveToken> liveness, Function fn)
        : HandlerBase(key, std::move(liveness)), fn_(std::move(fn)) {}

    Function fn_;
};

}  // namespace vexa::uiframework
