#pragma once
// Small pieces the markers and panels share: a label's outline colour, the
// look per theme, and the wiring of clicks and hover sounds.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace engine {
class Button;
class CanvasGroup;
class SceneObject;
}  // namespace engine

namespace poi {

// The outline effect of a label; the renderer draws no outline, the colour is kept.
class TextOutline : public engine::Component {
public:
    std::string TypeName() const override { return "TextOutline"; }
    engine::Color effectColor{0, 0, 0, 0.5f};
};

struct VRHotspotTheme {
    std::string name;
    std::vector<engine::SpritePtr> imgInner;
    std::vector<engine::SpritePtr> imgOuter;
    engine::Color colText = engine::Color::White();
    engine::Color colOutline{0, 0, 0, 1};
};

// The interface sounds of the scene's sound arbiter; nothing when it is missing.
void PlayHoverSound();
void PlayInteractSound();

// The button's run-time click listeners are replaced by `select` followed by
// the interaction sound when it answers true; `owner` ends the listener with
// its component.
void WireClick(engine::Button& button, std::weak_ptr<const void> owner, std::function<bool()> select);
// The object's pointer handlers become one pointer-enter entry that plays the hover sound.
void WireHover(engine::SceneObject& object);
// Alpha 1 or 0 with interaction and ray blocking following it.
void ShowGroup(engine::CanvasGroup* group, bool shown);

}  // namespace poi
