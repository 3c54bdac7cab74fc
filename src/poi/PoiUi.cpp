/*
 * Gives markers and panels their shared sounds, click and hover wiring, and group visibility. Both
 * wiring calls clear the earlier handlers first, so an object that is set up repeatedly reacts
 * once per event.
 */
#include "poi/PoiUi.h"

#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/EventTrigger.h"
#include "engine/SceneObject.h"
#include "viewer/AudioMaster.h"

namespace poi {

void PlayHoverSound() {
    if (auto* audio = viewer::AudioMaster::getInstance()) audio->PlayOnHoverSound();
}

void PlayInteractSound() {
    if (auto* audio = viewer::AudioMaster::getInstance()) audio->PlayOnInteractSound();
}

void WireClick(engine::Button& button, std::weak_ptr<const void> owner, std::function<bool()> select) {
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener(std::move(owner), [select = std::move(select)] {
        // The selection runs first and its answer decides on the sound, so a refused click stays
        // silent.
        if (select()) PlayInteractSound();
    });
}

void WireHover(engine::SceneObject& object) {
    auto* trigger = object.GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = &object.AddComponent<engine::EventTrigger>();
    trigger->triggers.clear();
    trigger->AddEntry(engine::EventTriggerType::PointerEnter).callback.AddListener([](engine::PointerEventData&) {
        PlayHoverSound();
    });
}

void ShowGroup(engine::CanvasGroup* group, bool shown) {
    // A missing group is accepted, so callers need not check for one.
    if (!group) return;
    group->SetAlpha(shown ? 1.0f : 0.0f);
    group->interactable = shown;
    // Without this an invisible group would go on catching the pointer.
    group->blocksRaycasts = shown;
}

}  // namespace poi
