#pragma once
// What the look-down menu's "isOpen" and "isClosed" show: its group fades in
// while the menu's animator stands in "Open" and out in "Closed", and takes
// pointer rays only while open.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class AnimatorController;
class CanvasGroup;
}  // namespace engine

namespace ui {

class MenuOpenFade : public engine::Component {
public:
    static constexpr float kFadeSeconds = 0.2f;

    std::string TypeName() const override { return "MenuOpenFade"; }

    engine::Handle<engine::CanvasGroup> group;

    // Closed and Open, switched by the triggers "isOpen" and "isClosed".
    static std::shared_ptr<engine::AnimatorController> Controller();

protected:
    void LateUpdate() override;
};

}  // namespace ui
