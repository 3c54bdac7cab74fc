#pragma once
// A cross-fade of the alpha of a few graphics, stepped each frame by the
// owner. A new fade starts from the current value and replaces the running one.
#include <array>

#include "engine/Graphic.h"
#include "engine/Handle.h"

namespace ui {

class UiFade {
public:
    static constexpr std::size_t kMax = 4;

    void Bind(std::initializer_list<engine::Graphic*> graphics);
    void To(float alpha, float seconds);
    // Sets the alpha at once and ends any fade.
    void Set(float alpha);
    void Step(float deltaTime);
    float value() const { return value_; }
    bool running() const { return running_; }

private:
    void Apply();

    std::array<engine::Handle<engine::Graphic>, kMax> graphics_{};
    float value_ = 0.0f;
    float from_ = 0.0f;
    float to_ = 0.0f;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    bool running_ = false;
};

}  // namespace ui
