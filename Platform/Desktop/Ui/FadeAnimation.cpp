/*
 * Moves a FadeAnimation's shown value to its target, either at once or through a Qt animation made
 * at the first timed change; each step and each jump calls the change callback.
 */
#include "Platform/Desktop/Ui/FadeAnimation.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <algorithm>

namespace orvane::platform::desktop {

FadeAnimation::FadeAnimation(double initial, Curve curve, std::function<void()> changed)
    : curve_(curve), changed_(std::move(changed)), target_(initial), shown_(initial) {}

FadeAnimation::~FadeAnimation() = default;

void FadeAnimation::animate(double target, Ticks duration) {
  target_ = target;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  // A zero or negative duration, or a value already at its target, jumps at once and stops any
  // running animation so its later steps cannot overwrite the value.
  if (ms <= 0 || shown_ == target) {
    if (animation_) animation_->stop();
    shown_ = target;
    if (changed_) changed_();
    return;
  }
  if (!animation_) {
    animation_ = std::make_unique<QVariantAnimation>();
    if (curve_ == Curve::EaseInOut) animation_->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation_.get(), &QVariantAnimation::valueChanged, animation_.get(),
                     [this](const QVariant& value) {
                       shown_ = value.toDouble();
                       if (changed_) changed_();
                     });
  }
  animation_->stop();
  // Restarting from the shown value keeps a retargeted fade smooth: shown at 0.4 on its way to 1
  // and sent to 0 fades from 0.4 down.
  animation_->setStartValue(shown_);
  animation_->setEndValue(target);
  // The duration is capped at 60,000 ms so it fits the int that Qt takes.
  animation_->setDuration(static_cast<int>(std::min<std::int64_t>(ms, 60'000)));
  animation_->start();
}

}  // namespace orvane::platform::desktop
