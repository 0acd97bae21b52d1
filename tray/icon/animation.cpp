// Shows a list of icons in turn.
#include <utility>

#include "base/boundary.h"
#include "tray/icon/system_tray.h"

namespace tray {

bool CSystemTray::setAnimationIcons(std::span<const HICON> icons) {
    animationIcons_.clear();
    return vemo::guarded(false, [&] { return animationIcons_.assign(icons.begin(), icons.end()), true; });
}

bool CSystemTray::setAnimationIconsFromResources(UINT first, UINT last) {
    if (last < first || last > MAXWORD) return false;
    std::vector<HICON> icons;
    for (UINT id = first; id <= last; ++id) icons.push_back(LoadIconW(instance_, MAKEINTRESOURCEW(id)));
    return setAnimationIcons(icons);
}

bool CSystemTray::startAnimation(UINT delayMs, int periodSeconds) {
    if (!enabled_ || animationIcons_.empty()) return false;
    endAnimation();
    animationFrame_ = 0;
    animationStart_ = std::chrono::steady_clock::now();
    animationPeriod_ = std::chrono::seconds(periodSeconds);
    savedIcon_ = currentIcon();
    if (SetTimer(hiddenWindow_.get(), TRAY_ANIMATION_TIMER, delayMs, nullptr)) animationTimer_ = TRAY_ANIMATION_TIMER;
    return animationTimer_ != 0;
}

void CSystemTray::onAnimationTimer(UINT_PTR timerId) {
    if (timerId != animationTimer_) return;
    const auto elapsed = std::chrono::floor<std::chrono::seconds>(std::chrono::steady_clock::now() - animationStart_);
    if (animationPeriod_.count() > 0 && animationPeriod_ < elapsed) {
        endAnimation();
    } else {
        nextAnimationFrame();
    }
}

bool CSystemTray::nextAnimationFrame() {
    if (animationIcons_.empty()) return false;
    if (++animationFrame_ >= animationIcons_.size()) animationFrame_ = 0;
    return changeIcon(animationIcons_[animationFrame_]);
}

bool CSystemTray::endAnimation() {
    const bool stopped = animationTimer_ && KillTimer(hiddenWindow_.get(), std::exchange(animationTimer_, 0));
    if (savedIcon_) changeIcon(std::exchange(savedIcon_, nullptr));
    return stopped;
}

}  // namespace tray
