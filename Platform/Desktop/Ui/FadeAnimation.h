#pragma once

#include <functional>
#include <memory>

#include "Platform/Time.h"

class QVariantAnimation;

namespace orvane::platform::desktop {

// A value on screen that moves to its target at once or over a duration (a view's alpha, a
// layer's opacity): the target reads at once, shown() follows the animation, and every step
// calls `changed` (to repaint).
class FadeAnimation {
 public:
  enum class Curve { Linear, EaseInOut };
  FadeAnimation(double initial, Curve curve, std::function<void()> changed);
  ~FadeAnimation();
  FadeAnimation(const FadeAnimation&) = delete;
  FadeAnimation& operator=(const FadeAnimation&) = delete;

  double target() const { return target_; }
  double shown() const { return shown_; }
  void set(double value) { animate(value, Ticks{0}); }
  void animate(double target, Ticks duration);

 private:
  Curve curve_;
  std::function<void()> changed_;
  double target_;
  double shown_;
  std::unique_ptr<QVariantAnimation> animation_;
};

}  // namespace orvane::platform::desktop
