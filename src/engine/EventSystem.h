#pragma once
// Routes the pointer to the UI. Put one on an object in each scene with an
// input module beside it. In the Input phase of every frame, before the
// components' Update, the current event system (the first switched-on one,
// in creation order) runs its current input module, which uses the
// services below: cast the pointer, move the hover, send presses and
// clicks.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/PointerEventData.h"
#include "engine/RaycastResult.h"

namespace engine {

class BaseInputModule;
class SceneObject;

class EventSystem : public Component {
public:
    static EventSystem* current(Engine& engine);
    bool isCurrent() const;
    // The first switched-on module on this object that supports its device.
    BaseInputModule* currentInputModule() const;

    // One update: the current input module processes.
    void Tick();

    // The pointer against every switched-on ray caster, into `results`
    // (cleared first), sorted by SortRaycastResults.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
    // Nearest first (NaN distances last); equal distances: higher sorting
    // order first, then, within one canvas tree, the front-most first;
    // otherwise the ray casters' order. Stable, and allocates nothing.
    static void SortRaycastResults(std::vector<RaycastResult>& results);

    // Moves the hover to `newEnterTarget` (nullptr: off everything). Exit
    // goes first, to the old entered object and each ancestor up to (not
    // including) the one it shares with the new target, deepest first; then
    // enter to the new target and each ancestor up to the shared one,
    // deepest first. Staying on the same object sends nothing. Moving off
    // everything exits every hovered object, deepest first.
    void HandlePointerExitAndEnter(PointerEventData& eventData, SceneObject* newEnterTarget);

    // The nearest object from `target` upwards with a click handler, or nullptr.
    static SceneObject* FindClickHandler(SceneObject* target);
    // Sends the click to FindClickHandler(target) when the canvas groups
    // allow interaction both at `target` and at the handler; the object
    // that got it, or nullptr.
    SceneObject* SendPointerClick(PointerEventData& eventData, SceneObject& target);
    // Pointer down to the nearest down handler from `target` upwards; the
    // object that got it, or nullptr.
    SceneObject* SendPointerDown(PointerEventData& eventData, SceneObject& target);
    // Pointer up to `target`'s own up handlers.
    void SendPointerUp(PointerEventData& eventData, SceneObject& target);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Object and ancestors up to (not including) `stop`, deepest first.
    void CollectChain(SceneObject* from, const SceneObject* stop);

    PhaseHookToken hook_ = 0;
    std::uint64_t registryOrder_ = 0;
    std::vector<Handle<SceneObject>> chain_;
};

}  // namespace engine
