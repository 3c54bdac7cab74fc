/*
 * Moves one alpha value linearly over time and writes it to all bound graphics. Bind comes first,
 * To starts a fade, and Step advances it.
 */
#include "ui/UiFade.h"

#include <algorithm>

namespace ui {

void UiFade::Bind(std::initializer_list<engine::Graphic*> graphics) {
    std::size_t i = 0;
    for (engine::Graphic* g : graphics) {
        if (i == kMax) break;
        graphics_[i++] = g ? engine::Handle<engine::Graphic>(*g) : engine::Handle<engine::Graphic>();
    }
    // A null first graphic leaves the value as it was.
    if (auto* first = graphics_[0].get()) value_ = first->color.a;
}

void UiFade::To(float alpha, float seconds) {
    from_ = value_;
    to_ = alpha;
    duration_ = seconds;
    elapsed_ = 0.0f;
    running_ = true;
    // Ending at once here keeps a zero duration out of the division in Step.
    if (seconds <= 0.0f) Set(alpha);
}

void UiFade::Set(float alpha) {
    value_ = alpha;
    running_ = false;
    Apply();
}

void UiFade::Step(float deltaTime) {
    if (!running_) return;
    elapsed_ += deltaTime;
    const float k = std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
    value_ = from_ + (to_ - from_) * k;
    if (k >= 1.0f) running_ = false;
    Apply();
}

void UiFade::Apply() {
    for (auto& h : graphics_) {
        if (auto* g = h.get()) g->color.a = value_;
    }
}

}  // namespace ui
