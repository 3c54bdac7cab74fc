#pragma once
// The rule of the Home entry of both menus: dimmed to alpha 0.15 and not
// clickable while the current experience stands on its first scene group at
// the first render of its first group, else alpha 1 and clickable. The entry's
// UI group carries both.
namespace engine {
class SceneObject;
}
namespace viewer {
class VREMaster;
}

namespace ui {

class HomeButtonState {
public:
    static constexpr float kDimmedAlpha = 0.15f;

    // True when the Home entry is to be dimmed.
    static bool AtHome(const viewer::VREMaster* catalogue);
    // Applies the rule to the entry's group (added when the entry has none).
    static void Apply(engine::SceneObject* homeButton, const viewer::VREMaster* catalogue);
};

}  // namespace ui
