#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/tween/detail/TweenCore.h"

namespace rt::detail {

/// A timeline of nested tweens and callbacks. Moving its clock moves every nested tween
/// whose span the playhead touches; callbacks run when the playhead passes them forward.
class SequenceCore final : public TweenCore {
  public:
    SequenceCore();

    void Append(std::shared_ptr<TweenCore> tween);
    void Join(std::shared_ptr<TweenCore> tween);
    void Insert(double at, std::shared_ptr<TweenCore> tween);
    void Prepend(std::shared_ptr<TweenCore> tween);
    void AppendGap(double seconds);
    void PrependGap(double seconds);
    void InsertCall(double at, std::function<void()> callback);
    void AppendCall(std::function<void()> callback) { InsertCall(duration_, std::move(callback)); }

    bool Binds(const Object* target) const override;
    SequenceCore* AsSequence() override { return this; }
    void Release() override;

  protected:
    void Render(double t, TweenMove move) override;
    void OnLoopRestart(TweenMove move) override;
    void OnKilled(bool fireCallbacks) override;

  private:
    struct Item {
        double start = 0;
        std::shared_ptr<TweenCore> tween;                 // or a callback
        std::unique_ptr<std::function<void()>> callback;  // kept aside: most items are tweens
        // A nested tween's span is fixed once it is adopted. `at` is where it was last
        // driven to (its clock); driving it there again changes nothing, so it is skipped
        // without touching the tween. NaN until first driven.
        double span = 0;
        double at = std::numeric_limits<double>::quiet_NaN();
    };

    bool Editable() const;
    bool Accept(const std::shared_ptr<TweenCore>& tween);
    void Place(Item item, bool first);
    void Shift(double seconds);
    void Drive(double to, TweenMove move);

    std::vector<Item> items_;  // by start time; insertion order among equal starts
    double lastInsert_ = 0;    // where Join places a tween
    double playhead_ = -1;     // below 0: before everything, so callbacks at 0 still run
};

}  // namespace rt::detail
